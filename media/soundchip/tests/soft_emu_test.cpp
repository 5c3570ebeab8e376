// The library rendered offline: an event stream sounds the note it is sent, a WAV stream
// plays its samples to the end and reports it, the stream volume scales the output, and
// a closed stream is never written to again. And the sinks the sound setting names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "media/soundchip/soft_emu.h"
#include "media/soundchip/sound_sink.h"
#include "media/soundchip/wav_reader.h"
#include "media/soundchip/tests/media_fixtures.h"

using namespace quor::soundchip;

namespace {

constexpr int kRate = 32000;

struct Events {
  static inline std::vector<std::pair<int, int>> seen;
  static void Record(std::int32_t handle, std::int32_t event, std::int32_t) { seen.push_back({handle, event}); }
};

class SoftEmu : public ::testing::Test {
 protected:
  void SetUp() override {
    static const char config[72] = {};
    ASSERT_EQ(SoftEmu120_initialize(0, config, nullptr, nullptr, nullptr, 0), 0);
    Events::seen.clear();
  }
  void TearDown() override { SoftEmu121_terminate(); }
  std::int32_t Open(const std::vector<std::uint8_t>& data, std::int32_t kind, std::int32_t* position = nullptr) {
    std::int32_t h = SoftEmu42_load(data.empty() ? nullptr : data.data(), static_cast<std::int32_t>(data.size()), kind, 1);
    SoftEmuOpenRecord record;
    SoftEmu52_openDefaults(&record);
    record.callback = Events::Record;
    record.position = position;
    EXPECT_EQ(SoftEmu43_open(h, &record), 0);
    EXPECT_EQ(SoftEmu45_standby(h, 0, 0), 0);
    EXPECT_EQ(SoftEmu49_wait(h, 0), 0);
    return h;
  }
  std::vector<float> Render(int ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate / 1000 * ms) * 2);
    SoftEmuRenderOffline(out.data(), kRate / 1000 * ms);
    std::vector<float> left(out.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = out[i * 2] / 32768.0f;
    return left;
  }
};

double Peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double peak = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::fabs(double(s[i])));
  return peak;
}

// The fundamental between two sample indexes: the period (in samples, 50 Hz to 2 kHz)
// of the strongest normalised autocorrelation, refined by a parabola through its
// neighbours.
double Frequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
  auto correlation = [&](int lag) {
    double sum = 0, a = 0, b = 0;
    for (std::size_t i = from; i + lag < to; ++i) {
      sum += double(s[i]) * s[i + lag];
      a += double(s[i]) * s[i];
      b += double(s[i + lag]) * s[i + lag];
    }
    return a > 0 && b > 0 ? sum / std::sqrt(a * b) : 0;
  };
  int best = 0;
  double bestValue = -1;
  std::vector<double> values(kRate / 50 + 2);
  for (int lag = kRate / 2000; lag <= kRate / 50; ++lag) values[lag] = correlation(lag);
  // The first lag that comes near the highest: the period, not a multiple of it.
  double top = *std::max_element(values.begin(), values.end());
  for (int lag = kRate / 2000 + 1; lag < kRate / 50; ++lag)
    if (values[lag] > 0.9 * top && values[lag] >= values[lag - 1] && values[lag] >= values[lag + 1]) {
      best = lag;
      bestValue = values[lag];
      break;
    }
  if (best == 0 || bestValue <= 0) return 0;
  double l = values[best - 1], c = values[best], r = values[best + 1];
  double shift = (l - r) / (2 * (l - 2 * c + r));
  return kRate / (best + shift);
}

}  // namespace

TEST_F(SoftEmu, AnEventStreamSoundsTheNoteItIsSentAndTicks) {
  std::int32_t h = Open({}, kKindEventStream);
  ASSERT_GE(h, 0);
  std::int32_t tick = 20;
  ASSERT_EQ(SoftEmu44_control(h, kCtlTick, &tick), 0);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::uint8_t program[4] = {0xC0, 80, 0, 0}, on[4] = {0x90, 69, 100, 0};
  ASSERT_EQ(SoftEmu44_control(h, kCtlShortMessage, program), 0);
  ASSERT_EQ(SoftEmu44_control(h, kCtlShortMessage, on), 0);
  std::vector<float> s = Render(400);
  double hz = Frequency(s, kRate / 10, kRate * 4 / 10);
  EXPECT_NEAR(hz, 440.0, 4.4);
  EXPECT_EQ(Events::seen.size(), 20u);  // a tick every 20 ms
  std::uint8_t bad[4] = {0x40, 0, 0, 0};
  EXPECT_EQ(SoftEmu44_control(h, kCtlShortMessage, bad), -1);
}

TEST_F(SoftEmu, AWavStreamPlaysToItsEndAtTheStreamVolume) {
  std::int32_t position = -1;
  std::int32_t h = Open(media_fixtures::SineWav(1000, 200, 8000, 0.5), kKindWav, &position);
  ASSERT_GE(h, 0);
  std::int32_t length = 0, state = 0, volume = 127, repeat = 1;
  ASSERT_EQ(SoftEmu44_control(h, kCtlLength, &length), 0);
  EXPECT_EQ(length, 200);
  SoftEmu44_control(h, kCtlVolume, &volume);
  SoftEmu44_control(h, kCtlRepeat, &repeat);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::vector<float> full = Render(100);
  EXPECT_EQ(position, 100);
  EXPECT_NEAR(Frequency(full, 0, full.size()), 1000.0, 10.0);
  volume = 32;
  SoftEmu44_control(h, kCtlVolume, &volume);
  std::vector<float> quiet = Render(150);
  EXPECT_NEAR(Peak(full, 0, full.size()), 0.5, 0.02);
  EXPECT_NEAR(Peak(quiet, 0, kRate / 20), 0.5 * 32 / 127, 0.02);
  EXPECT_LT(Peak(quiet, kRate / 10 + 32, quiet.size()), 1e-4);  // silent after its end
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
  SoftEmu44_control(h, kCtlStreamState, &state);
  EXPECT_EQ(state, kStreamReady);
  EXPECT_EQ(position, 0);
  // Closed, the stream forgets the position word and the callback.
  ASSERT_EQ(SoftEmu50_close(h), 0);
  position = 77;
  Render(40);
  EXPECT_EQ(position, 77);
  EXPECT_EQ(SoftEmu51_unload(h), 0);
  EXPECT_EQ(SoftEmu44_control(h, kCtlStreamState, &state), -1);
}

TEST_F(SoftEmu, ChecksFindTheKindAndLengthOrRefuse) {
  SoftEmuCheckInfo info{};
  std::vector<std::uint8_t> midi = media_fixtures::Smf({{60, 480}, {62, 480}});
  std::int32_t c = SoftEmu35_checkOpen(midi.data(), static_cast<std::int32_t>(midi.size()), kKindMidiCheck, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.kindFound, static_cast<std::uint32_t>(kKindMidiCheck));
  EXPECT_EQ(info.lengthMs, 1000u);
  EXPECT_EQ(SoftEmu36_checkClose(c), 0);
  EXPECT_EQ(SoftEmu36_checkClose(c), -1);
  EXPECT_EQ(SoftEmu35_checkOpen(midi.data(), 10, kKindMidiCheck, &info), -1);
  std::vector<std::uint8_t> tone = {254, 1, 69, 16};  // 500 ms at the default tempo
  c = SoftEmu35_checkOpen(tone.data(), 4, kKindToneSequence, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.lengthMs, 500u);
  SoftEmu36_checkClose(c);
}

TEST_F(SoftEmu, ASmafStreamSoundsItsScoreTrack) {
  // A4 then E5 of 400 ms each (100 units of 4 ms), square lead.
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}, {76, 100}}));
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.kindFound, static_cast<std::uint32_t>(kKindSmaf));
  EXPECT_EQ(info.lengthMs, 800u);
  SoftEmu36_checkClose(c);
  smaf[smaf.size() - 3] = 0x01;  // the CRC's neighbour: the end of sequence broken
  EXPECT_EQ(SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info), -1);
  EXPECT_EQ(SoftEmu42_load(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, 1), -1);
  smaf[smaf.size() - 3] = 0x00;
  std::int32_t h = Open(smaf, kKindSmaf);
  ASSERT_GE(h, 0);
  std::int32_t repeat = 1;
  SoftEmu44_control(h, kCtlRepeat, &repeat);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::vector<float> s = Render(900);
  EXPECT_NEAR(Frequency(s, kRate / 20, kRate * 35 / 100), 440.0, 4.4);
  EXPECT_NEAR(Frequency(s, kRate * 45 / 100, kRate * 75 / 100), 659.26, 6.6);
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
}

TEST(SoundSink, TheWavSinkKeepsAWholeFileAfterEveryBlockAndUnknownSinksFallBackToNull) {
  std::string path = ::testing::TempDir() + "/sink_test.wav";
  std::vector<std::int16_t> block(640 * 2);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::int16_t>(i * 40);
  auto readBack = [&] {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes;
    for (int c; f && (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    if (f) std::fclose(f);
    WavSound wav;
    std::string error;
    EXPECT_TRUE(ReadWav(bytes.data(), bytes.size(), wav, error)) << error;
    return wav;
  };
  {
    std::unique_ptr<SoundSink> sink = MakeSoundSink("wav:" + path, kRate);
    sink->Write(block.data(), 640);
    WavSound wav = readBack();  // while the sink is still open
    EXPECT_EQ(wav.rate, kRate);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.Frames(), 640u);
    EXPECT_NEAR(wav.samples[101], block[101] / 32768.0f, 1e-6);
    sink->Write(block.data(), 640);
    EXPECT_EQ(readBack().Frames(), 1280u);
  }
  for (const char* setting : {"bogus", "wav:/nonexistent-folder/x.wav", "null", ""})
    MakeSoundSink(setting, kRate)->Write(block.data(), 64);  // null sinks: they only keep time
  std::remove(path.c_str());
}
