// The sequence player family over the sound-chip library (null sink, real time): content
// detection, the state table, media time rounding, suspend and resume of all players,
// single-tone slots, and players destroyed while the mixer renders them.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "media/registry/media_registry.h"
#include "media/registry/sound_chip_control.h"
#include "media/soundchip/tests/media_fixtures.h"
#include "vm/native/vm_sound_device.h"

using namespace quor;
using media_fixtures::Bytes;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class SequencePlayers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(mediaInitHandlers(), 0); }
  void TearDown() override { mediaReleaseAllPlayers(); }
  // A player of the handler with the bytes set and loaded (state 2).
  std::int32_t Loaded(std::int32_t id, const Bytes& data) {
    const MediaHandler* h = mediaFindHandler(id);
    std::int32_t check = h->checkOpen(data.data(), static_cast<std::int32_t>(data.size()));
    std::int32_t info = 0;
    EXPECT_EQ(h->check(check, &info), 0);
    h->checkClose(check);
    std::int32_t player = h->create();
    EXPECT_GT(player, 0);
    EXPECT_EQ(mediaRegisterPlayer(id, player, h), 0);
    EXPECT_EQ(h->setData(player, data.data(), static_cast<std::int32_t>(data.size()), info), 0);
    EXPECT_EQ(h->load(player), 0);
    EXPECT_EQ(h->getState(player), kMediaPrefetched);
    return player;
  }
  static std::int64_t Micros(const MediaHandler* h, std::int32_t player) {
    std::int32_t high = 0, low = 0;
    if (h->getTime(player, &high, &low) < 0) return -1;
    return static_cast<std::int64_t>(high) << 32 | static_cast<std::uint32_t>(low);
  }
};

}  // namespace

TEST_F(SequencePlayers, ContentIsDetectedByItsFirstBytes) {
  struct Case {
    Bytes bytes;
    std::int32_t id;
  };
  Bytes smaf = {'M', 'M', 'M', 'D', 0, 0, 0, 20, 'C', 'N', 'T', 'I', 0, 0, 0, 0};
  for (const Case& c : {Case{media_fixtures::Smf({{60, 10}}), kMediaMidi}, Case{media_fixtures::SineWav(440, 10), kMediaWav},
                        Case{{254, 1, 60, 8}, kMediaToneSequence}, Case{smaf, kMediaSmaf}, Case{{254, 2, 60, 8}, -1},
                        Case{{'M', 'T', 'h'}, -1}, Case{{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, -1}})
    EXPECT_EQ(mediaDetectType(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())), c.id);
  const std::uint16_t* text = nullptr;
  Bytes midi = media_fixtures::Smf({{60, 10}});
  ASSERT_EQ(mediaDetectMimeType(midi.data(), static_cast<std::int32_t>(midi.size()), &text), 10);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text), 10), u"audio/midi");
}

TEST_F(SequencePlayers, StatesTimesAndRounding) {
  const MediaHandler* h = mediaFindHandler(kMediaMidi);
  std::int32_t p = Loaded(kMediaMidi, media_fixtures::Smf({{60, 960}, {62, 960}}));  // 2000 ms
  std::int32_t high = 0, low = 0;
  ASSERT_EQ(h->duration(p, &high, &low), 0);
  EXPECT_EQ(low, 2000000);
  EXPECT_EQ(h->restart(p), -1);  // not paused
  ASSERT_EQ(h->start(p, 1), 0);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  Sleep(200);
  ASSERT_EQ(h->pause(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPaused);
  std::int64_t paused = Micros(h, p);
  EXPECT_GT(paused, 100000);
  Sleep(100);
  EXPECT_EQ(Micros(h, p), paused);  // a paused player keeps its time
  // Set time rounds to the millisecond, halves up.
  ASSERT_EQ(h->setTime(p, 0, 100400), 0);
  EXPECT_EQ(Micros(h, p), 100000);
  ASSERT_EQ(h->setTime(p, 0, 100500), 0);
  EXPECT_EQ(Micros(h, p), 101000);
  ASSERT_EQ(h->setTime(p, 1, 0), 0);  // beyond the end: clipped to the length
  EXPECT_EQ(Micros(h, p), 2000000);
  ASSERT_EQ(h->restart(p), 0);
  ASSERT_EQ(h->stop(p), 0);
  EXPECT_EQ(h->getState(p), kMediaPrefetched);
  EXPECT_EQ(Micros(h, p), 0);
  ASSERT_EQ(h->unload(p), 0);
  EXPECT_EQ(h->getState(p), kMediaDataSet);
  EXPECT_EQ(h->getState(12345), kMediaUnknownPlayer);
}

TEST_F(SequencePlayers, SuspendClosesEveryStreamOnceAndResumeGoesOn) {
  const MediaHandler* h = mediaFindHandler(kMediaWav);
  std::int32_t p = Loaded(kMediaWav, media_fixtures::SineWav(440, 3000));
  ASSERT_EQ(h->start(p, 1), 0);
  Sleep(300);
  ASSERT_EQ(mediaSuspendAllPlayers(), 0);
  ASSERT_EQ(mediaSuspendAllPlayers(), 0);  // a second suspend does nothing
  EXPECT_EQ(h->getState(p), kMediaStarted);  // kept while the stream is closed
  std::int64_t before = Micros(h, p);
  Sleep(300);
  EXPECT_EQ(Micros(h, p), before);  // nothing plays while suspended
  ASSERT_EQ(mediaResumeAllPlayers(), 0);
  EXPECT_EQ(h->getState(p), kMediaStarted);
  std::int64_t resumed = Micros(h, p);
  EXPECT_GE(resumed, 250000);
  EXPECT_LT(resumed, before + 100000);
  Sleep(200);
  EXPECT_GT(Micros(h, p), resumed);  // playing again
}

TEST_F(SequencePlayers, PlayersDestroyedWhileTheMixerRendersThemLeaveNothingBehind) {
  Bytes midi = media_fixtures::Smf({{60, 240}, {64, 240}, {67, 240}});
  for (int i = 0; i < 12; ++i) {
    std::int32_t p = Loaded(kMediaMidi, midi);
    ASSERT_EQ(mediaFindHandler(kMediaMidi)->start(p, 0), 0);  // endless
    Sleep(i % 3 * 10);
    EXPECT_EQ(mediaUnregisterPlayer(kMediaMidi, p), 0);
    EXPECT_EQ(mediaUnregisterPlayer(kMediaMidi, p), -1);
  }
  for (int i = 0; i < 4; ++i) mediaFindHandler(kMediaWav)->start(Loaded(kMediaWav, media_fixtures::SineWav(440, 500)), 1);
  EXPECT_EQ(mediaRegisteredPlayerCount(), 4);
  EXPECT_EQ(mediaReleaseAllPlayers(), 0);
  EXPECT_EQ(mediaRegisteredPlayerCount(), 0);
  EXPECT_EQ(soundChipSequenceActive(), 0);  // every stream gave the library back
}

TEST_F(SequencePlayers, FourSingleTonesSoundAtOnceAndTheirSlotsComeBack) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(singleToneStart(60 + i, 100, 100), 0);
  EXPECT_EQ(singleToneStart(70, 100, 100), -1);  // a fifth
  EXPECT_EQ(singleToneStart(128, 100, 100), -1);
  Sleep(400);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(singleToneStart(60 + i, 100, 100), 0);
  singleToneStopAll();
  EXPECT_EQ(soundChipSequenceActive(), 0);
}

// Without a media event queue (no VM runs) the hand-over is done at once: taking the
// device (code -1) ends the single tones, and each kind runs its own slot's completion once.
TEST_F(SequencePlayers, TheSoundDeviceHandOverWithoutAVmRunsItsCompletionAtOnce) {
  static std::vector<std::vector<std::int32_t>> runs;
  runs.clear();
  auto record = [](std::int32_t a, std::int32_t b, std::int32_t c) { runs.push_back({a, b, c}); };
  ASSERT_EQ(singleToneStart(60, 5000, 100), 0);
  EXPECT_EQ(mediaSetCompletionCallback(record, 300, 7, 1, 1), 0);
  EXPECT_EQ(mediaSetCompletionCallback(record, 321, 8, 1, 0), 0);
  EXPECT_EQ(mediaPostResourceEvent(-1, 1), 0);
  EXPECT_EQ(runs, (std::vector<std::vector<std::int32_t>>{{300, 7, 1}}));
  EXPECT_EQ(soundChipSequenceActive(), 0) << "the single tone was ended";
  EXPECT_EQ(mediaPostResourceEvent(-1, 1), 0);
  EXPECT_EQ(runs.size(), 1u) << "a completion runs once";
  EXPECT_EQ(mediaPostResourceEvent(-1, 0), 0);
  EXPECT_EQ(runs.back(), (std::vector<std::int32_t>{321, 8, 1}));
  EXPECT_EQ(mediaRunCompletionCallback(0), 0);  // an empty slot: nothing
  EXPECT_EQ(runs.size(), 2u);
}

// Installed, this hand-over is the one the platform's notifiers reach: taking the device
// for the sequencer's media (code -3) ends the single tones before the completion runs.
TEST_F(SequencePlayers, ThePlatformsNotifiersReachTheInstalledHandOver) {
  static std::vector<std::vector<std::int32_t>> runs;
  runs.clear();
  mediaInstallSoundDevice();
  ASSERT_EQ(singleToneStart(62, 5000, 100), 0);
  vmSoundDevice().setCompletion(1, [](std::int32_t a, std::int32_t b, std::int32_t c) { runs.push_back({a, b, c}); },
                                301, 2, 1);
  vmSoundDevice().postResourceEvent(-3, 1);
  EXPECT_EQ(soundChipSequenceActive(), 0) << "the single tone was ended";
  EXPECT_EQ(runs, (std::vector<std::vector<std::int32_t>>{{301, 2, 1}}));
  setVmSoundDevice(nullptr);
}
