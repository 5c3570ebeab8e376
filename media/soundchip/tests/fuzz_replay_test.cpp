// The reader fuzzers' inputs run cleanly: well-formed seeds of each reader (SMAF with
// pictures and SMAF audio among them) and deterministic mutations of them (bytes changed, cut, lengths set to extremes). The fuzz
// bodies abort when a reader breaks its own bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "media/soundchip/fuzz/reader_fuzz_targets.h"
#include "media/soundchip/tests/media_fixtures.h"

using media_fixtures::Bytes;

namespace {

// SMAF with a graphics track: two pictures on the two planes, a clear, a background.
Bytes PictureSeed() {
  Bytes sequence;
  media_fixtures::ShowPicture(sequence, 0, 1, 0, 1, 1);
  media_fixtures::ShowPicture(sequence, 5, 2, 1, -1, 2);
  media_fixtures::ClearPlane(sequence, 5, 1);
  media_fixtures::SetBackground(sequence, 0, 0x001F);
  media_fixtures::EndGraphics(sequence, 0);
  Bytes track = media_fixtures::SmafGraphicsTrack(
      6, 4, 0, {media_fixtures::FilledPicture(3, 2, 0x7C00), media_fixtures::FilledPicture(2, 2, 0x83E0)}, sequence);
  return media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 10}}), 2, 0x02, 5, "ST:Tune,", {}, "", track);
}

std::vector<Bytes> Seeds() {
  return {PictureSeed(), media_fixtures::SmafAudio(media_fixtures::AdpcmOf(media_fixtures::Sine(440, 20, 8000, 0.5))),
          media_fixtures::Smf({{60, 480}, {64, 240}, {67, 120}}), media_fixtures::SineWav(440, 20),
          media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 100}, {64, 200}})),
          media_fixtures::Smaf({0x00, 0x00, 0x30, 80, 0x00, 0x00, 0x32, 0x81, 0x00, 0x29, 100, 100, 0x50, 0x80, 0x48,
                                0x00, 0xFF, 0xF0, 0x03, 0x43, 0x01, 0xF7, 0x80, 0x48, 0x00, 0x00, 0x00},
                               0, 0x11, 1),
          Bytes{254, 1, 253, 30, 252, 64, 251, 0, 60, 8, 247, 3, 62, 8, 250, 0, 249, 0, 248, 50, 255, 16, 249, 0},
          media_fixtures::Smaf(media_fixtures::HuffmanCompress(media_fixtures::SmafMobileNotes({{60, 100}, {64, 200}})), 1),
          media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{60, 100}}), 2, 0x02, 5, "ST:Tune,",
                               media_fixtures::PhraseItem('A', 0, 50))};
}

void RunAll(const Bytes& b) {
  FuzzSmfReader(b.data(), b.size());
  FuzzSmafReader(b.data(), b.size());
  FuzzWavReader(b.data(), b.size());
  FuzzToneSequence(b.data(), b.size());
}

}  // namespace

TEST(MediaReaderFuzzReplay, SeedsAndTheirMutationsRunCleanly) {
  std::mt19937 random(63);
  int runs = 0;
  for (const Bytes& seed : Seeds()) {
    RunAll(seed);
    for (std::size_t cut = 0; cut < seed.size(); ++cut) RunAll(Bytes(seed.begin(), seed.begin() + static_cast<long>(cut)));
    for (int i = 0; i < 3000; ++i) {
      Bytes b = seed;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) {
        std::size_t at = random() % b.size();
        static const std::uint8_t kExtremes[] = {0x00, 0x7F, 0x80, 0xFF, 0xF7, 0xF0, 0x2F, 0xFB, 0xFA, 0xF9, 0xF7};
        b[at] = random() % 2 ? kExtremes[random() % sizeof kExtremes] : static_cast<std::uint8_t>(random());
      }
      RunAll(b);
      ++runs;
    }
  }
  EXPECT_EQ(runs, 27000);
}

// Inputs the fuzzers found, kept in fuzz_fixtures/.
TEST(MediaReaderFuzzReplay, KeptFindingsRunCleanly) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MEDIA_FUZZ_FIXTURES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RunAll(bytes);
    ++replayed;
  }
  EXPECT_GE(replayed, 1);
}

// The media files the other tests play (SMAF with user events among them) pass every
// check of the harnesses: a check that no longer follows its reader fails here.
TEST(MediaReaderFuzzReplay, TheTestsOwnMediaFilesRunCleanly) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MEDIA_RESOURCES)) {
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RunAll(bytes);
    ++replayed;
  }
  EXPECT_GE(replayed, 10);
}
