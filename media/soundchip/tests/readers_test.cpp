// The SMF and WAV readers: what they take from well-formed files, and a clear refusal for
// every broken length, number and header.
#include <gtest/gtest.h>

#include "media/soundchip/smf_reader.h"
#include "media/soundchip/tests/media_fixtures.h"
#include "media/soundchip/wav_reader.h"

using namespace quor::soundchip;
using media_fixtures::Bytes;

TEST(SmfReader, TimesFollowTheTempoMap) {
  // 480 ticks at 500000 µs a quarter: 500 ms a note.
  Bytes file = media_fixtures::Smf({{60, 480}, {64, 960}});
  MidiSequence midi;
  std::string error;
  ASSERT_TRUE(ReadSmf(file.data(), file.size(), midi, error)) << error;
  ASSERT_EQ(midi.messages.size(), 5u);
  EXPECT_EQ(midi.messages[0].status, 0xC0);
  EXPECT_EQ(midi.messages[1].timeMs, 0u);
  EXPECT_EQ(midi.messages[2].timeMs, 500u);
  EXPECT_EQ(midi.messages[3].timeMs, 500u);
  EXPECT_EQ(midi.messages[4].timeMs, 1500u);
  EXPECT_EQ(midi.lengthMs, 1500u);
}

TEST(SmfReader, RunningStatusIsKept) {
  Bytes file = media_fixtures::Smf({{60, 480}});
  // Replace the note-off (0x80 60 0) by running status note-on velocity 0 (60 0).
  for (std::size_t i = 0; i + 2 < file.size(); ++i)
    if (file[i] == 0x80 && file[i + 1] == 60) {
      file.erase(file.begin() + static_cast<long>(i));
      file[i + 1] = 0;
      break;
    }
  // The track length shrinks by one byte.
  file[21] -= 1;
  MidiSequence midi;
  std::string error;
  ASSERT_TRUE(ReadSmf(file.data(), file.size(), midi, error)) << error;
  EXPECT_EQ(midi.messages.back().status, 0x90);
  EXPECT_EQ(midi.messages.back().data2, 0);
  EXPECT_EQ(midi.messages.back().timeMs, 500u);
}

TEST(SmfReader, BrokenFilesAreRefusedWithAReason) {
  Bytes good = media_fixtures::Smf({{60, 480}});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes badVlq = good, noStatus = good, division = good, shortHeader(good.begin(), good.begin() + 10);
  badVlq[22] = 0xFF, badVlq.insert(badVlq.begin() + 23, {0xFF, 0xFF, 0xFF});  // five-byte delta
  badVlq[21] += 3;
  noStatus[23] = 0x40;                                    // a data byte with no running status
  division[12] = 0x80;                                    // SMPTE division of -128 frames a second
  for (const Case& c : {Case{"variable-length number", badVlq},
                        Case{"running status", noStatus}, Case{"division", division},
                        Case{"short header", shortHeader}, Case{"empty", {}}}) {
    MidiSequence midi;
    std::string error;
    EXPECT_FALSE(ReadSmf(c.bytes.data(), c.bytes.size(), midi, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// SMPTE division: the high byte the negative frame rate, the low one the ticks per frame;
// tempo events do not apply. 25 frames of 40 ticks: a tick is a millisecond.
TEST(SmfReader, SmpteDivisionTimesTicksByFrames) {
  struct Case {
    std::uint8_t rate, ticksPerFrame;
    std::uint32_t endMs;  // of a note of 480 ticks after one of 480
  };
  for (const Case& c : {Case{0xE7, 40, 960}, Case{0xE8, 10, 4000}, Case{0xE3, 30, 1067}, Case{0xE2, 2, 16000}}) {
    Bytes file = media_fixtures::Smf({{60, 480}, {64, 480}});
    file[12] = c.rate;
    file[13] = c.ticksPerFrame;
    MidiSequence midi;
    std::string error;
    ASSERT_TRUE(ReadSmf(file.data(), file.size(), midi, error)) << error;
    EXPECT_EQ(midi.lengthMs, c.endMs) << int(c.rate);
  }
}

// A file cut short (its track length runs past the data) plays up to the last whole event
// before the cut, as desktop players have it; a break inside a whole track is refused.
TEST(SmfReader, ATruncatedFilePlaysUpToWhereItEnds) {
  Bytes whole = media_fixtures::Smf({{60, 480}, {64, 480}, {67, 480}});
  MidiSequence all;
  std::string error;
  ASSERT_TRUE(ReadSmf(whole.data(), whole.size(), all, error)) << error;
  for (std::size_t cut = 29; cut < whole.size(); ++cut) {  // from the first whole event (the tempo) on
    Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    MidiSequence midi;
    ASSERT_TRUE(ReadSmf(part.data(), part.size(), midi, error)) << "cut at " << cut << ": " << error;
    ASSERT_LE(midi.messages.size(), all.messages.size());
    for (std::size_t i = 0; i < midi.messages.size(); ++i)
      EXPECT_EQ(midi.messages[i].timeMs, all.messages[i].timeMs) << "cut at " << cut;
  }
  Bytes empty(whole.begin(), whole.begin() + 22);  // a track header whose data is gone
  MidiSequence none;
  EXPECT_FALSE(ReadSmf(empty.data(), empty.size(), none, error)) << "a track cut before its first event";
  Bytes half(whole.begin(), whole.begin() + static_cast<long>(whole.size() - 8));
  MidiSequence midi;
  ASSERT_TRUE(ReadSmf(half.data(), half.size(), midi, error)) << error;
  EXPECT_EQ(midi.lengthMs, 1000u) << "the notes before the cut";
}

TEST(WavReader, ReadsPcmAndRefusesAbsurdHeaders) {
  Bytes good = media_fixtures::SineWav(440, 100);
  WavSound wav;
  std::string error;
  ASSERT_TRUE(ReadWav(good.data(), good.size(), wav, error)) << error;
  EXPECT_EQ(wav.rate, 8000);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.Frames(), 800u);
  Bytes zeroChannels = good, hugeFormat = good, bits = good, rate = good, hugeData = good;
  zeroChannels[22] = 0;
  hugeFormat[16] = 0xFF, hugeFormat[19] = 0x7F;
  bits[34] = 12;
  rate[24] = 0, rate[25] = 0, rate[26] = 0;
  hugeData[40] = 0xFF, hugeData[41] = 0xFF, hugeData[42] = 0xFF, hugeData[43] = 0xFF;
  for (auto [name, bytes] : {std::pair{"zero channels", zeroChannels}, std::pair{"format size", hugeFormat},
                             std::pair{"bits", bits}, std::pair{"rate", rate}})
    EXPECT_FALSE(ReadWav(bytes.data(), bytes.size(), wav, error)) << name;
  // A data size beyond the file plays what is there.
  ASSERT_TRUE(ReadWav(hugeData.data(), hugeData.size(), wav, error)) << error;
  EXPECT_EQ(wav.Frames(), 800u);
}
