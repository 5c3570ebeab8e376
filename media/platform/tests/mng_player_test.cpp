// The MNG player over a four-frame animation of 200 ms frames (tests/make_fixtures.py):
// measuring, the frame rule, passes and loops, seeking and snapshots of the shown frame.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "media/platform/mng_player.h"
#include "media/platform/platform_family.h"
#include "media/platform/snapshot_encoding.h"

namespace quor {
namespace {

// Measures, plays, seeks and snapshots small animations through the MNG handler's function tables.
// The fixture holds the file's bytes and one player id; Player() creates the player, hands it the
// bytes and loads it, so a test that wants another file replaces bytes_ first. Playback runs
// against the real clock, which is why the tests check lower bounds on elapsed time and poll for
// the end state with a generous limit.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> FourColours() { return ReadFile(std::string(MEDIA_PLATFORM_FIXTURES) + "/four_colours.mng"); }

// Written by ImageMagick with a TERM chunk that repeats the animation for ever
// (media/tests/make_resources.py): red, lime and blue frames.
std::vector<std::uint8_t> ImageMagickFile(const char* name) {
  return ReadFile(std::string(MEDIA_TEST_RESOURCES) + "/" + name);
}

class Mng : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = FourColours();
    ASSERT_FALSE(bytes_.empty());
  }
  // A test that destroys its own player sets player_ back to 0, which keeps the id from being
  // destroyed twice here.
  void TearDown() override {
    if (player_ > 0) h_->destroy(player_);
  }
  // Remembers the id for TearDown and WaitForState. A second call overwrites it, so the earlier
  // player has to be destroyed first.
  std::int32_t Player() {
    player_ = h_->create();
    EXPECT_EQ(h_->setData(player_, bytes_.data(), static_cast<std::int32_t>(bytes_.size()), 0), 0);
    EXPECT_EQ(h_->load(player_), 0);
    return player_;
  }
  const MediaFrameFunctions* Frames() const { return static_cast<const MediaFrameFunctions*>(h_->controllers->frame); }
  // Polls every 10 ms and returns as soon as the state is seen. The limit counts the sleeps and
  // not the clock, so the real wait can be somewhat longer than ms, and a state shorter than one
  // sleep can be missed.
  bool WaitForState(std::int32_t state, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (h_->getState(player_) == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  const MediaHandler* h_ = mngHandler();
  std::vector<std::uint8_t> bytes_;
  std::int32_t player_ = 0;
};

TEST_F(Mng, MeasuringFindsFramesSizeAndPlayTime) {
  std::int32_t width = 0, height = 0, playTime = 0;
  // The return value is the number of frames: 4 frames of 200 ms make the 800 ms below.
  EXPECT_EQ(mngMeasure(bytes_.data(), static_cast<std::int32_t>(bytes_.size()), &width, &height, &playTime), 4);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(playTime, 800);
  // The probe needs the 8 bytes of the MNG signature; with 7 it says no.
  EXPECT_EQ(mngProbe(bytes_.data(), 8), 1);
  EXPECT_EQ(mngProbe(bytes_.data(), 7), 0);
  std::int32_t check = h_->checkOpen(bytes_.data(), static_cast<std::int32_t>(bytes_.size()));
  // Ids of content checks lie above kCheckIdBase, and duration takes them as well as player ids:
  // it succeeds but reports -1.
  ASSERT_GT(check, kCheckIdBase);
  std::int32_t high = 0, low = 0;
  EXPECT_EQ(h_->duration(check, &high, &low), 0);
  EXPECT_EQ(low, -1) << "a content check has no duration";
  EXPECT_EQ(h_->checkClose(check), 0);
}

TEST_F(Mng, FramesAndTimesMapByTheFrameRule) {
  std::int32_t p = Player();
  std::int32_t high = 0, low = 0;
  ASSERT_EQ(h_->duration(p, &high, &low), 0);
  // Times are in microseconds, split into a high and a low half: 800 ms is 800000 with nothing in
  // the high half.
  EXPECT_EQ(low, 800000);
  const MediaFrameFunctions* f = Frames();
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(f->frameToTime(p, frame, &high, &low), 0);
    EXPECT_EQ(low, frame * 200000) << frame;
  }
  // Frame 99 is treated as frame 3, which starts at 3 * 200000 = 600000.
  f->frameToTime(p, 99, &high, &low);
  EXPECT_EQ(low, 600000) << "past the end: the last frame";
  // The cases sit on the edges: 199999 still belongs to frame 0, 200000 is the first microsecond
  // of frame 1, and 5000000, far past the end, gives the last frame.
  struct Case {
    std::int32_t micros, frame;
  } cases[] = {{0, 0}, {199999, 0}, {200000, 1}, {600000, 3}, {5000000, 3}};
  for (const Case& c : cases) {
    // Starting from -2, a value that no case expects, shows up a call that succeeds without
    // writing the frame.
    std::int32_t frame = -2;
    ASSERT_EQ(f->timeToFrame(p, 0, c.micros, &frame), 0);
    EXPECT_EQ(frame, c.frame) << c.micros;
  }
  EXPECT_EQ(h_->setTime(p, 1, 0), -1) << "a high half";
}

TEST_F(Mng, TwoPassesEndInStateTwoAndEndlessLoopsKeepPlaying) {
  std::int32_t p = Player();
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(h_->start(p, 2), 0);
  EXPECT_EQ(h_->getState(p), kMediaStarted);
  ASSERT_TRUE(WaitForState(kMediaPrefetched, 5000));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  // Two passes take 1600 ms; the bound leaves 100 ms for the grain of the timers.
  EXPECT_GE(ms, 1500) << "two passes of 800 ms";
  // A count of 0 means no end. The 2000 ms below are two and a half passes, so a player that
  // stopped after one or two would be caught.
  ASSERT_EQ(h_->start(p, 0), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_EQ(h_->getState(p), kMediaStarted) << "endless";
  EXPECT_EQ(h_->stop(p), 0);
  EXPECT_EQ(h_->getState(p), kMediaPrefetched);
  // Stopping goes back to the first frame, unlike playing to the end, which leaves the last frame
  // showing.
  EXPECT_EQ(Frames()->currentFrame(p), 0);
}

TEST_F(Mng, ASnapshotIsTheLastShownFrame) {
  std::int32_t p = Player();
  ASSERT_EQ(h_->start(p, 1), 0);
  // 300 ms falls in the second frame, which runs from 200 to 400 ms. The sleep may overrun, so the
  // test asks only for frame 1 or later.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(h_->pause(p), 0);
  const auto* s = static_cast<const MediaSnapshotFunctions*>(h_->controllers->snapshot);
  // The order matters: capture takes the shown frame, encode turns it into a file, getImage hands
  // out the bytes, and releaseImage comes once they are no longer needed.
  ASSERT_EQ(s->capture(p), 0);
  std::int32_t frame = Frames()->currentFrame(p);
  EXPECT_GE(frame, 1);
  ASSERT_EQ(s->encode(p), 0) << "JPEG without a chosen encoding";
  std::int32_t size = 0;
  EXPECT_NE(s->getImage(p, &size), nullptr);
  EXPECT_GT(size, 0);
  s->releaseImage(p);
}

// The player repeats passes itself, so the file's own endless repeat must not keep a pass
// from ending; the application's bytes are left as they were. The last frame lasts the
// delay ImageMagick wrote into the TERM chunk.
TEST_F(Mng, ImageMagickAnimationsPlayTheirPassesAndEnd) {
  struct Case {
    const char* file;
    std::size_t size;
    std::int32_t lastFrameMicros, playTimeMs;
  };
  // The last frame starts where the others end: 200 + 200 = 400 ms in the first file and 200 + 500
  // = 700 ms in the second, whose play time is 700 + 1110 = 1810 ms.
  for (const Case& c : {Case{"imagemagick.mng", 380, 400000, 600},  // 200 ms frames, no FRAM chunks
                        Case{"imagemagick_delays.mng", 446, 700000, 1810}}) {  // 200, 500 and 1110 ms
    SCOPED_TRACE(c.file);
    bytes_ = ImageMagickFile(c.file);
    ASSERT_EQ(bytes_.size(), c.size);
    // A copy to compare with after Player(), since setData gets a pointer to these very bytes.
    const std::vector<std::uint8_t> original = bytes_;
    std::int32_t width = 0, height = 0, playTime = 0;
    EXPECT_EQ(mngMeasure(bytes_.data(), static_cast<std::int32_t>(bytes_.size()), &width, &height, &playTime), 3);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);
    EXPECT_EQ(playTime, c.playTimeMs);
    std::int32_t p = Player();
    EXPECT_EQ(bytes_, original);
    std::int32_t high = 0, low = 0;
    ASSERT_EQ(h_->duration(p, &high, &low), 0);
    EXPECT_EQ(low, c.playTimeMs * 1000);
    ASSERT_EQ(Frames()->frameToTime(p, 2, &high, &low), 0);
    EXPECT_EQ(low, c.lastFrameMicros);
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(h_->start(p, 2), 0);
    // The limit is three passes plus two seconds, 3800 ms for the first file, so a pass that never
    // ends fails the test and does not hang it.
    ASSERT_TRUE(WaitForState(kMediaPrefetched, 3 * c.playTimeMs + 2000)) << "two passes end";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(ms, 2 * c.playTimeMs - 100) << "two passes";
    EXPECT_EQ(Frames()->currentFrame(p), 2) << "the last frame shows at the end";
    // The next round makes its own player, and the 0 tells TearDown that this one is gone.
    h_->destroy(p);
    player_ = 0;
  }
}

TEST_F(Mng, BrokenAnimationsAreRefused) {
  std::vector<std::uint8_t> truncated(bytes_.begin(), bytes_.begin() + 60);
  // Player() is not used because it expects setData and load to succeed. Storing the id in player_
  // still leaves the clean-up to TearDown.
  player_ = h_->create();
  EXPECT_EQ(h_->setData(player_, truncated.data(), static_cast<std::int32_t>(truncated.size()), 0), -1);
  EXPECT_EQ(h_->getState(player_), kMediaNoData);
  EXPECT_EQ(h_->start(player_, 1), -1) << "no animation";
  std::int32_t high = 0, low = 0;
  EXPECT_EQ(h_->getTime(player_, &high, &low), -1);
}

// An animation whose loops libmng would replay beyond the bound is refused at check open
// and at set data with a code of its own, and the player keeps no data; a loop within the
// bound plays its passes.
TEST_F(Mng, LoopsBeyondTheBoundAreRefusedAndLoopsWithinItPlay) {
  bytes_ = ReadFile(std::string(MEDIA_PLATFORM_FIXTURES) + "/../../fuzz/seeds/loop_endless_empty.mng");
  // A missing file would read as an empty vector; the exact size makes sure that the intended seed
  // was loaded.
  ASSERT_EQ(bytes_.size(), 90u);
  auto length = static_cast<std::int32_t>(bytes_.size());
  // The code comes back in place of a check id, so there is no check to close.
  EXPECT_EQ(h_->checkOpen(bytes_.data(), length), kMngLoopsBeyondBound);
  player_ = h_->create();
  EXPECT_EQ(h_->setData(player_, bytes_.data(), length, 0), kMngLoopsBeyondBound);
  EXPECT_EQ(h_->getState(player_), kMediaNoData);
  // Destroyed here because Player() below overwrites player_.
  h_->destroy(player_);
  player_ = 0;

  bytes_ = ReadFile(std::string(MEDIA_PLATFORM_FIXTURES) + "/loop_three_passes.mng");
  ASSERT_FALSE(bytes_.empty());
  std::int32_t width = 0, height = 0, playTime = 0;
  // The result must be above 0 to be a frame count, as refusals come back through the same return
  // value.
  EXPECT_GT(mngMeasure(bytes_.data(), static_cast<std::int32_t>(bytes_.size()), &width, &height, &playTime), 0);
  EXPECT_EQ(width, 4);
  std::int32_t p = Player();
  ASSERT_EQ(h_->start(p, 1), 0);
  EXPECT_TRUE(WaitForState(kMediaPrefetched, 3000)) << "the pass ends";
}

}  // namespace
}  // namespace quor
