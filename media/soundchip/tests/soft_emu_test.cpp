// The library rendered offline: an event stream sounds the note it is sent, a WAV stream
// plays its samples to the end and reports it, the stream volume scales the output, and
// a closed stream is never written to again; linked phrases start and stop in one frame,
// a 3D source pans by its bearing, reverb leaves a tail, key shift transposes. And the
// sinks the sound setting names.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/soundchip/smaf_audio_reader.h"
#include "media/soundchip/soft_emu.h"
#include "media/soundchip/sound_sink.h"
#include "media/soundchip/wav_reader.h"
#include "media/soundchip/tests/media_fixtures.h"

using namespace quor::soundchip;

namespace {

constexpr int kRate = 32000;

struct Events {
  static inline std::vector<std::pair<int, int>> seen;
  static inline std::vector<int> values;
  static void Record(std::int32_t handle, std::int32_t event, std::int32_t value) {
    seen.push_back({handle, event});
    values.push_back(value);
  }
};

class SoftEmu : public ::testing::Test {
 protected:
  void SetUp() override {
    static const char config[72] = {};
    ASSERT_EQ(SoftEmu120_initialize(0, config, nullptr, nullptr, nullptr, 0), 0);
    Events::seen.clear();
    Events::values.clear();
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
  std::vector<float> Render(int ms) { return RenderStereo(ms).first; }
  std::pair<std::vector<float>, std::vector<float>> RenderStereo(int ms) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(kRate / 1000 * ms) * 2);
    SoftEmuRenderOffline(out.data(), kRate / 1000 * ms);
    std::vector<float> left(out.size() / 2), right(out.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
      left[i] = out[i * 2] / 32768.0f;
      right[i] = out[i * 2 + 1] / 32768.0f;
    }
    return {left, right};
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

double Energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return sum;
}

// The first sample whose magnitude reaches `level`, or the length.
std::size_t Onset(const std::vector<float>& s, double level) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::fabs(double(s[i])) >= level) return i;
  return s.size();
}

// A block whose groups give the source mode, position, rolloff and listener (z forward).
Audio3DBlock SourceAt(int x, int z, int mode = 1, int reverbLevel = 0) {
  Audio3DBlock b{};
  b.word[0] = 0x2 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x8000;
  b.word[2] = x;
  b.word[4] = z;
  b.word[15] = 100000;
  b.word[16] = 100;
  b.word[17] = 0x8000;
  b.word[19] = mode;
  b.word[25] = 1;  // front (0, 0, 1)
  b.word[27] = 1;  // up (0, 1, 0)
  b.word[29] = 5;
  b.word[30] = 100;
  b.word[32] = reverbLevel;
  return b;
}

}  // namespace

TEST_F(SoftEmu, LinkedPhrasesStartInOneFrameAndStopWithTheirLeader) {
  ASSERT_EQ(SoftEmu32_setMode(2), 0);
  SoftEmu72_phraseSetEvent(Events::Record);
  // The leader plays A4 for 400 ms hard left; its follower A4 for 800 ms hard right.
  std::vector<std::uint8_t> leader = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}));
  std::vector<std::uint8_t> follower = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 200}}));
  ASSERT_EQ(SoftEmu55_phraseLoad(0, leader.data(), static_cast<std::int32_t>(leader.size()), 0), 0);
  ASSERT_EQ(SoftEmu55_phraseLoad(1, follower.data(), static_cast<std::int32_t>(follower.size()), 0), 0);
  EXPECT_EQ(SoftEmu55_phraseLoad(1, leader.data(), static_cast<std::int32_t>(leader.size()), 0), -1);  // taken
  EXPECT_EQ(SoftEmu65_phraseLength(1), 800);
  SoftEmu70_phrasePanpot(0, 0);
  SoftEmu70_phrasePanpot(1, 127);
  EXPECT_EQ(SoftEmu71_phraseSetLink(0, 1 << 0), -1);  // never to itself
  ASSERT_EQ(SoftEmu71_phraseSetLink(0, 1 << 1), 0);
  EXPECT_EQ(SoftEmu68_phraseGetLink(0), 2);
  Render(60);  // some silence first, so that the start lies inside a block
  ASSERT_EQ(SoftEmu57_phrasePlay(0, 1), 0);
  EXPECT_EQ(SoftEmu63_phraseStatus(1), kPhrasePlaying);
  auto [left, right] = RenderStereo(1000);
  std::size_t a = Onset(left, 0.01), b = Onset(right, 0.01);
  ASSERT_LT(a, left.size());
  EXPECT_LE(std::max(a, b) - std::min(a, b), 64u);  // the attacks of two patches, not two starts
  // The same note on both sides: the follower releases with the leader, frame for frame
  // (cut at the start of that block instead, it would fall up to 20 ms earlier).
  std::size_t end = a + kRate * 4 / 10;
  for (std::size_t from : {end - kRate / 25, end, end + kRate / 50})
    EXPECT_NEAR(Energy(right, from, from + kRate / 50) / Energy(left, from, from + kRate / 50), 1.0, 0.05) << from - a;
  EXPECT_EQ(SoftEmu63_phraseStatus(0), kPhraseReady);
  EXPECT_EQ(SoftEmu63_phraseStatus(1), kPhraseReady);
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(0, kPhraseEventEnd));
  // Removed, the slot leaves every link mask.
  ASSERT_EQ(SoftEmu61_phraseRemove(1), 0);
  EXPECT_EQ(SoftEmu68_phraseGetLink(0), 0);
  EXPECT_EQ(SoftEmu63_phraseStatus(1), kPhraseEmpty);
  ASSERT_EQ(SoftEmu32_setMode(1), 0);
  EXPECT_EQ(SoftEmu57_phrasePlay(2, 1), -1);
}

TEST_F(SoftEmu, PhrasesLoadOnlyInPhraseModeAndRefuseBrokenContent) {
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}));
  EXPECT_EQ(SoftEmu55_phraseLoad(0, smaf.data(), static_cast<std::int32_t>(smaf.size()), 0), -1);
  ASSERT_EQ(SoftEmu32_setMode(2), 0);
  EXPECT_EQ(SoftEmu55_phraseLoad(0, smaf.data(), 20, 0), -1);
  EXPECT_EQ(SoftEmu55_phraseLoad(4, smaf.data(), static_cast<std::int32_t>(smaf.size()), 0), -1);
  EXPECT_EQ(SoftEmu55_phraseLoad(0, smaf.data(), static_cast<std::int32_t>(smaf.size()), 0), 0);
  EXPECT_EQ(SoftEmu62_dropPhrases(), 0);
  EXPECT_EQ(SoftEmu63_phraseStatus(0), kPhraseEmpty);
}

TEST_F(SoftEmu, ASourceInThreeDMovesTheEnergyToTheSideItIsOn) {
  std::int32_t h = Open({}, kKindEventStream);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::uint8_t program[4] = {0xC0, 80, 0, 0}, on[4] = {0x90, 69, 100, 0};
  SoftEmu44_control(h, kCtlShortMessage, program);
  SoftEmu44_control(h, kCtlShortMessage, on);
  Render(100);
  struct Case {
    int x, z;
    double minimumRatio, maximumRatio;  // right energy over left
  } cases[] = {{-1000, 0, 0, 0.01}, {1000, 0, 100, HUGE_VAL}, {0, 1000, 0.9, 1.1}, {-700, 700, 0.01, 0.3}};
  for (const Case& c : cases) {
    Audio3DBlock block = SourceAt(c.x, c.z);
    ASSERT_EQ(SoftEmu44_control(h, kCtl3dSet, &block), 0);
    ASSERT_EQ(SoftEmu44_control(h, kCtl3dCommit, nullptr), 0);
    auto [left, right] = RenderStereo(100);
    double ratio = Energy(right, kRate / 50, right.size()) / Energy(left, kRate / 50, left.size());
    EXPECT_GE(ratio, c.minimumRatio) << c.x << "," << c.z;
    EXPECT_LE(ratio, c.maximumRatio) << c.x << "," << c.z;
  }
  // Farther away is quieter; the block reads back as merged.
  Audio3DBlock near = SourceAt(0, 100), far = SourceAt(0, 1000);
  SoftEmu44_control(h, kCtl3dSet, &near);
  SoftEmu44_control(h, kCtl3dCommit, nullptr);
  double nearEnergy = Energy(RenderStereo(100).first, kRate / 50, kRate / 10);
  SoftEmu44_control(h, kCtl3dSet, &far);
  SoftEmu44_control(h, kCtl3dCommit, nullptr);
  double farEnergy = Energy(RenderStereo(100).first, kRate / 50, kRate / 10);
  EXPECT_LT(farEnergy, nearEnergy / 10);
  Audio3DBlock read{};
  ASSERT_EQ(SoftEmu44_control(h, kCtl3dGet, &read), 0);
  EXPECT_EQ(read.word[4], 1000);
  EXPECT_EQ(read.word[0] & 0xFFFF, far.word[0]);
}

TEST_F(SoftEmu, AReverbPresetLeavesATailAfterTheSoundOfASendingStream) {
  auto tail = [&](bool reverb, int level) {
    std::int32_t on = reverb ? 1 : 0, typeAndTime[2] = {1, 1800};
    SoftEmu41_setting(kSettingReverb, kReverbEnable, &on);
    SoftEmu41_setting(kSettingReverb, kReverbTypeAndTime, typeAndTime);
    std::int32_t h = Open(media_fixtures::SineWav(500, 100, 8000, 0.5), kKindWav);
    Audio3DBlock block = SourceAt(0, 0, 0, level);
    SoftEmu44_control(h, kCtl3dSet, &block);
    SoftEmu44_control(h, kCtl3dCommit, nullptr);
    SoftEmu47_start(h);
    std::vector<float> s = Render(600);
    SoftEmu51_unload(h);
    return Energy(s, kRate * 15 / 100, kRate * 6 / 10) / Energy(s, 0, kRate / 10);
  };
  EXPECT_LT(tail(false, 100), 1e-6);
  EXPECT_LT(tail(true, 0), 1e-6);  // no send, no tail
  EXPECT_GT(tail(true, 100), 1e-3);
  SoftEmuReverbRecord record{};
  ASSERT_EQ(SoftEmu41_setting(kSettingReverb, kReverbReadRecord, &record), 0);
  EXPECT_EQ(record.word[7], 1800);
  std::int32_t badType[2] = {12, 1000};
  EXPECT_EQ(SoftEmu41_setting(kSettingReverb, kReverbTypeAndTime, badType), -1);
}

TEST_F(SoftEmu, KeyShiftMovesMelodicNotesBySemitones) {
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}));
  std::int32_t h = Open(smaf, kKindSmaf);
  std::int32_t shift = 7, tooFar = 13;
  EXPECT_EQ(SoftEmu44_control(h, kCtlKeyShift, &tooFar), -1);
  ASSERT_EQ(SoftEmu44_control(h, kCtlKeyShift, &shift), 0);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::vector<float> s = Render(400);
  EXPECT_NEAR(Frequency(s, kRate / 20, kRate * 35 / 100), 440.0 * std::pow(2.0, 7 / 12.0), 6.6);
}

TEST_F(SoftEmu, AVoiceScriptSpeaksItsSyllablesAtTheKeyShiftedPitch) {
  std::string text = "HV#ka,na";  // two syllables, a pause, a syllable: 150 ms each
  std::vector<std::uint8_t> script(text.begin(), text.end());
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(script.data(), static_cast<std::int32_t>(script.size()), kKindVoiceScript, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.lengthMs, 750u);
  SoftEmu36_checkClose(c);
  std::vector<std::uint8_t> notScript = {'H', 'X', '#', 'a'};
  EXPECT_EQ(SoftEmu82_voiceLoad(notScript.data(), 4, 0), -1);
  std::vector<std::uint8_t> endless(3 + 401, 'a');
  endless[0] = 'H', endless[1] = 'V', endless[2] = '#';
  EXPECT_EQ(SoftEmu82_voiceLoad(endless.data(), static_cast<std::int32_t>(endless.size()), 0), -1) << "over a minute";
  std::int32_t h = SoftEmu82_voiceLoad(script.data(), static_cast<std::int32_t>(script.size()), 0);
  ASSERT_GE(h, 0);
  ASSERT_EQ(SoftEmu83_voiceOpen(h, 0, Events::Record), 0);
  ASSERT_EQ(SoftEmu85_voiceStandby(h), 0);
  std::int32_t shift = 7;
  ASSERT_EQ(SoftEmu44_control(h, kCtlKeyShift, &shift), 0);
  ASSERT_EQ(SoftEmu87_voiceStart(h, 0), 0);
  std::vector<float> s = Render(900);
  double shifted = 220.0 * std::pow(2.0, 7 / 12.0);
  EXPECT_NEAR(Frequency(s, kRate / 50, kRate * 13 / 100), shifted, shifted * 0.01);
  EXPECT_LT(Energy(s, kRate * 32 / 100, kRate * 43 / 100), 1e-6) << "the comma is a pause";
  EXPECT_GT(Energy(s, kRate * 47 / 100, kRate * 58 / 100), 1.0);
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
  EXPECT_EQ(SoftEmu90_voiceUnload(h), 0);
}

TEST_F(SoftEmu, SystemExclusiveGoesToTheSynthesiserWhenWhole) {
  std::int32_t h = Open({}, kKindEventStream);
  std::uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, cut[] = {0xF0, 0x7E, 0x7F};
  SoftEmuSystemExclusive whole{reset, 6}, broken{cut, 3}, none{nullptr, 6};
  EXPECT_EQ(SoftEmu44_control(h, kCtlSystemExclusive, &whole), 0);
  EXPECT_EQ(SoftEmu44_control(h, kCtlSystemExclusive, &broken), -1);
  EXPECT_EQ(SoftEmu44_control(h, kCtlSystemExclusive, &none), -1);
}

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

// The amplitude of a steady stretch (RMS over 50 ms windows), for level ratios.
double Level(const std::vector<float>& s, std::size_t from, std::size_t to) {
  return std::sqrt(Energy(s, from, to) / static_cast<double>(to - from));
}

TEST_F(SoftEmu, SmafChannelVolumesScaleTheirChannelsAsMidiVolumeDoes) {
  // A4 on channel 0 for 1 s, rendered whole (the patch's detuned voices beat), with the
  // channel volumes set before the start.
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 250}}));
  auto level = [&](std::uint8_t channel, std::uint8_t volume) {
    std::int32_t h = Open(smaf, kKindSmaf);
    std::uint8_t bytes[4] = {channel, volume, 0, 0};
    EXPECT_EQ(SoftEmu44_control(h, kCtlChannelVolume, bytes), 0);
    EXPECT_EQ(SoftEmu47_start(h), 0);
    std::vector<float> s = Render(1000);
    SoftEmu50_close(h);
    SoftEmu51_unload(h);
    return Level(s, 0, s.size());
  };
  double full = level(0, 127);
  EXPECT_NEAR(level(1, 0) / full, 1.0, 0.01) << "another channel";
  // General MIDI's volume curve, 40 log10(volume / 127) dB: (64 / 127)^2 in amplitude.
  EXPECT_NEAR(level(0, 64) / full, (64.0 / 127) * (64.0 / 127), 0.01);
  std::int32_t h = Open(smaf, kKindSmaf);
  std::uint8_t channel16[4] = {16, 64, 0, 0}, loud[4] = {0, 128, 0, 0}, half[4] = {0, 64, 0, 0};
  EXPECT_EQ(SoftEmu44_control(h, kCtlChannelVolume, channel16), -1);
  EXPECT_EQ(SoftEmu44_control(h, kCtlChannelVolume, loud), -1);
  std::int32_t midi = Open(media_fixtures::Smf({{69, 480}}), kKindMidi);
  EXPECT_EQ(SoftEmu44_control(midi, kCtlChannelVolume, half), -1) << "SMAF streams only";
}

TEST_F(SoftEmu, ASmafVoicePartSpeaksItsScriptBesideTheScoreAtTheVoicePartVolume) {
  // A score without notes beside four voiced syllables of 150 ms: 600 ms in all.
  std::vector<std::uint8_t> smaf =
      media_fixtures::Smaf(media_fixtures::SmafMobileNotes({}), 2, 0x02, 5, "ST:Tune,", {}, "aaaa");
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.lengthMs, 600u);
  SoftEmu36_checkClose(c);
  std::int32_t h = Open(smaf, kKindSmaf);
  std::int32_t length = 0, quarter = 32, loud = 128;
  ASSERT_EQ(SoftEmu44_control(h, kCtlLength, &length), 0);
  EXPECT_EQ(length, 600);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::vector<float> full = Render(300);
  EXPECT_NEAR(Frequency(full, kRate / 50, kRate * 14 / 100), 220.0, 2.2);
  ASSERT_EQ(SoftEmu44_control(h, kCtlVoicePartVolume, &quarter), 0);
  EXPECT_EQ(SoftEmu44_control(h, kCtlVoicePartVolume, &loud), -1);
  std::vector<float> quiet = Render(400);
  EXPECT_NEAR(Level(quiet, kRate / 50, kRate * 13 / 100) / Level(full, kRate / 50, kRate * 13 / 100), 32.0 / 127, 0.01);
  EXPECT_LT(Peak(quiet, kRate * 3 / 10 + 32, quiet.size()), 1e-4) << "silent after the script";
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
  std::int32_t wav = Open(media_fixtures::SineWav(440, 100), kKindWav);
  EXPECT_EQ(SoftEmu44_control(wav, kCtlVoicePartVolume, &quarter), -1) << "SMAF streams only";
}

TEST_F(SoftEmu, UserEventsOfTheScoreReachTheCallbackAtTheirTime) {
  // User event 5 at 200 ms (timebase 4 ms), then A4 for 100 ms.
  std::vector<std::uint8_t> s{0x00, 0xC0, 80, 50};
  for (std::uint8_t b : media_fixtures::SmafUserEvent(5)) s.push_back(b);
  s.insert(s.end(), {0, 0x90, 69, 100, 25, 25, 0xFF, 0x2F, 0x00});
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(s);
  std::int32_t h = Open(smaf, kKindSmaf);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  Render(180);
  EXPECT_TRUE(Events::seen.empty());
  Render(40);
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventUser));
  EXPECT_EQ(Events::values[0], 5);
  SoftEmu50_close(h);
  SoftEmu51_unload(h);
  // A phrase reports the event by its number, with the slot.
  ASSERT_EQ(SoftEmu32_setMode(2), 0);
  SoftEmu72_phraseSetEvent(Events::Record);
  ASSERT_EQ(SoftEmu55_phraseLoad(2, smaf.data(), static_cast<std::int32_t>(smaf.size()), 0), 0);
  ASSERT_EQ(SoftEmu57_phrasePlay(2, 1), 0);
  Render(220);
  ASSERT_EQ(Events::seen.size(), 2u);
  EXPECT_EQ(Events::seen[1], std::make_pair(2, 5));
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

// tune.mmf of the project's resources, written by make_resources.py: G4 250 ms, B4 250 ms
// and D5 500 ms on channel 0.
TEST_F(SoftEmu, ReferenceEventsAreTheNotesOfThePartInAFileOfTheEncoder) {
  std::ifstream file(std::string(MEDIA_RESOURCES) + "/tune.mmf", std::ios::binary);
  std::vector<std::uint8_t> smaf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(smaf.empty());
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info);
  ASSERT_GE(c, 0);
  std::int32_t times[4] = {-1, -1, -1, -1};
  std::int16_t values[4] = {-1, -1, -1, -1};
  SoftEmuReferenceRecord record{times, values, 4};
  ASSERT_EQ(SoftEmu39_referenceEvents(c, 0, &record), 0);
  EXPECT_EQ(record.count, 3);
  EXPECT_EQ(std::vector<std::int32_t>(times, times + 4), (std::vector<std::int32_t>{0, 250, 500, -1}));
  EXPECT_EQ(std::vector<std::int16_t>(values, values + 4), (std::vector<std::int16_t>{67, 71, 74, -1}));
  record = {times, values, 2};  // a short record takes the first events
  ASSERT_EQ(SoftEmu39_referenceEvents(c, 0, &record), 0);
  EXPECT_EQ(record.count, 2);
  record = {times, values, 4};
  ASSERT_EQ(SoftEmu39_referenceEvents(c, 1, &record), 0);  // a silent part
  EXPECT_EQ(record.count, 0);
  record = {times, values, 4};
  EXPECT_EQ(SoftEmu39_referenceEvents(c, 16, &record), -1);
  record = {times, values, -1};
  EXPECT_EQ(SoftEmu39_referenceEvents(c, 0, &record), -1);
  SoftEmu36_checkClose(c);
  record = {times, values, 4};
  EXPECT_EQ(SoftEmu39_referenceEvents(c, 0, &record), -1);  // the check is gone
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
    // After a sleep: silence to the first block due after the waking call, none for a call
    // before the last block.
    sink->SkipTo(std::chrono::steady_clock::now() - std::chrono::seconds(1), 640);
    EXPECT_EQ(readBack().Frames(), 1280u);
    sink->SkipTo(std::chrono::steady_clock::now() + std::chrono::milliseconds(45), 640);
    wav = readBack();
    EXPECT_EQ(wav.Frames() % 640, 0u);
    EXPECT_GE(wav.Frames(), 1280u + 45 * 32);
    EXPECT_TRUE(std::all_of(wav.samples.begin() + 1280 * 2, wav.samples.end(), [](float v) { return v == 0; }));
  }
  for (const char* setting : {"bogus", "wav:/nonexistent-folder/x.wav", "null", ""})
    MakeSoundSink(setting, kRate)->Write(block.data(), 64);  // null sinks: they only keep time
  std::remove(path.c_str());
}

TEST(SmafAudioAdpcm, TheDecoderFollowsTheStepRules) {
  // From rest (step 127): code 7 adds 127 × 15 / 8 and scales the step by 614/256; code
  // 8 subtracts step / 8 and scales by 230/256; the step never falls below 127.
  SmafAdpcm adpcm;
  EXPECT_EQ(adpcm.Decode(7), 238);
  EXPECT_EQ(adpcm.step, 304);
  EXPECT_EQ(adpcm.Decode(8), 200);
  EXPECT_EQ(adpcm.step, 273);
  for (int i = 0; i < 20; ++i) adpcm.Decode(0);
  EXPECT_EQ(adpcm.step, 127);
  for (int i = 0; i < 40; ++i) adpcm.Decode(7);
  EXPECT_EQ(adpcm.predictor, 32767) << "clipped";
  EXPECT_EQ(adpcm.step, 24576);
}

TEST_F(SoftEmu, SmafAudioPlaysItsWaveAtItsRateAndRefusesWhatItCannotRead) {
  using media_fixtures::Bytes;
  using media_fixtures::SmafAudio;
  Bytes adpcm = SmafAudio(media_fixtures::AdpcmOf(media_fixtures::Sine(500, 400, 8000, 0.5)), 0x11);
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(adpcm.data(), static_cast<std::int32_t>(adpcm.size()), kKindAudio, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.kindFound, static_cast<std::uint32_t>(kKindAudio));
  EXPECT_EQ(info.lengthMs, 400u);
  SoftEmu36_checkClose(c);
  Bytes pcm8;
  for (std::int16_t v : media_fixtures::Sine(1000, 100, 22050, 0.5)) pcm8.push_back(static_cast<std::uint8_t>(v >> 8));
  struct Refused {
    Bytes data;
    const char* why;
  } refused[] = {
      {SmafAudio(pcm8, 0x93), "stereo"},
      {SmafAudio(pcm8, 0x23), "an unknown format"},
      {SmafAudio(pcm8, 0x07), "an unknown rate"},
      {SmafAudio({}, 0x11), "no wave data"},
      {media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 80}})), "no audio track"},
      {Bytes(adpcm.begin(), adpcm.end() - 20), "cut"},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(SoftEmu73_audioLoad(r.data.data(), static_cast<std::int32_t>(r.data.size()), 1), -1) << r.why;
    EXPECT_LT(SoftEmu35_checkOpen(r.data.data(), static_cast<std::int32_t>(r.data.size()), kKindAudio, &info), 0)
        << r.why;
  }
  std::int32_t h = SoftEmu73_audioLoad(adpcm.data(), static_cast<std::int32_t>(adpcm.size()), 1);
  ASSERT_GE(h, 0);
  ASSERT_EQ(SoftEmu74_audioOpen(h, 0, Events::Record), 0);
  ASSERT_EQ(SoftEmu76_audioStandby(h), 0);
  std::int32_t volume = 127, repeat = 1;
  SoftEmu75_audioControl(h, kCtlVolume, &volume);
  SoftEmu75_audioControl(h, kCtlRepeat, &repeat);
  ASSERT_EQ(SoftEmu78_audioStart(h, 0), 0);
  std::vector<float> s = Render(500);
  EXPECT_NEAR(Frequency(s, kRate / 10, kRate * 3 / 10), 500.0, 5.0);
  EXPECT_NEAR(Peak(s, kRate / 10, kRate * 3 / 10), 0.5, 0.1);
  EXPECT_LT(Peak(s, kRate * 41 / 100, s.size()), 1e-4) << "silent after the wave";
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
  EXPECT_EQ(SoftEmu80_audioClose(h), 0);
  EXPECT_EQ(SoftEmu81_audioUnload(h), 0);
}

TEST_F(SoftEmu, SpeedStretchesASequenceButNotItsPositionsMeaning) {
  std::vector<std::uint8_t> midi = media_fixtures::Smf({{69, 480}, {72, 480}});  // 500 ms each
  std::int32_t position = -1;
  std::int32_t h = Open(midi, kKindMidi, &position);
  std::int32_t half = 50, none = 0, tooFast = 1001;
  EXPECT_EQ(SoftEmu44_control(h, kCtlSpeed, &none), -1);
  EXPECT_EQ(SoftEmu44_control(h, kCtlSpeed, &tooFast), -1);
  ASSERT_EQ(SoftEmu44_control(h, kCtlSpeed, &half), 0);
  ASSERT_EQ(SoftEmu47_start(h), 0);
  std::vector<float> s = Render(1200);
  // The first note sounds for a second of real time, the second starts at media time 500 ms.
  EXPECT_NEAR(Frequency(s, kRate / 10, kRate * 95 / 100), 440.0, 4.4);
  EXPECT_NEAR(Frequency(s, kRate * 105 / 100, kRate * 12 / 10), 523.25, 5.2);
  EXPECT_EQ(position, 600);
  EXPECT_TRUE(Events::seen.empty());
  Render(850);
  ASSERT_EQ(Events::seen.size(), 1u);
  EXPECT_EQ(Events::seen[0], std::make_pair(h, kEventEnd));
}

TEST_F(SoftEmu, ContentItemsAreReadByTagFromChecksAndStreams) {
  std::vector<std::uint8_t> wav = media_fixtures::SineWav(440, 100);  // 800 frames of 16 bits
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(wav.data(), static_cast<std::int32_t>(wav.size()), kKindWav, &info);
  ASSERT_GE(c, 0);
  std::int32_t value = 0;
  SoftEmuItem rate{kItemContentsInfo, {'W', '2'}, &value, 4};
  EXPECT_EQ(SoftEmu37_checkItem(c, &rate), 4);
  EXPECT_EQ(value, 8000);
  SoftEmuItem missing{kItemContentsInfo, {'S', 'T'}, &value, 4};
  EXPECT_EQ(SoftEmu37_checkItem(c, &missing), -1);
  SoftEmu36_checkClose(c);
  std::int32_t h = Open(wav, kKindWav);
  SoftEmuItem size{kItemContentsInfo, {'W', '6'}, &value, 4};
  EXPECT_EQ(SoftEmu44_control(h, kCtlItem, &size), 4);
  EXPECT_EQ(value, 1600);
  // A SMAF title is longer than the buffer: the whole length, the buffer filled.
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 10}}));
  std::int32_t s = Open(smaf, kKindSmaf);
  char title[2] = {};
  SoftEmuItem name{kItemContentsInfo, {'S', 'T'}, title, 2};
  std::int32_t length = SoftEmu44_control(s, kCtlItem, &name);
  EXPECT_GT(length, 2);
  EXPECT_NE(title[0], 0);
}

TEST_F(SoftEmu, SectionMarkersAreAnsweredByChecksAndStreams) {
  std::vector<std::uint8_t> smaf = media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}), 2, 0x02, 5,
                                                        "ST:Tune,", media_fixtures::PhraseItem('I', 25, 75));
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info);
  ASSERT_GE(c, 0);
  std::int32_t start = -1, end = -1;
  EXPECT_EQ(SoftEmu38_checkMarker(c, "PI", &start, &end), 0);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 300);
  EXPECT_EQ(SoftEmu38_checkMarker(c, "PA", &start, &end), -1);
  SoftEmu36_checkClose(c);
  std::int32_t h = Open(smaf, kKindSmaf);
  SoftEmuMarker intro{{'P', 'I'}, -1, -1}, refrain{{'P', 'R'}, -1, -1};
  EXPECT_EQ(SoftEmu44_control(h, kCtlMarker, &intro), 0);
  EXPECT_EQ(intro.startMs, 100);
  EXPECT_EQ(intro.endMs, 300);
  EXPECT_EQ(SoftEmu44_control(h, kCtlMarker, &refrain), -1);
}

namespace {

struct Paints {
  struct Paint {
    std::int32_t kind;
    std::vector<std::int16_t> rect, destination;
    std::vector<std::uint16_t> pixels;
    std::int32_t width, height;
  };
  static inline std::vector<Paint> seen;
  static void Record(std::int32_t kind, std::intptr_t, std::intptr_t, const std::int16_t* rect,
                     const std::int16_t* destination, const std::uint16_t* pixels, std::int32_t width,
                     std::int32_t height) {
    seen.push_back({kind, {rect, rect + 4}, {destination, destination + 2},
                    {pixels, pixels + static_cast<std::size_t>(width) * height}, width, height});
  }
  // A screen 5 pixels wide.
  static void Size(std::intptr_t, std::int32_t width, std::int32_t height, std::int32_t* outWidth,
                   std::int32_t* outHeight) {
    *outWidth = std::min(width, 5);
    *outHeight = height;
  }
};

constexpr std::uint16_t kRed = 0x7C00, kGreen = 0x03E0;

// A 6 x 4 display: a red 2 x 2 square at (1, 1) from the start, a green one at (3, 2) on
// the upper plane from 100 ms; the score lasts 400 ms.
std::vector<std::uint8_t> PictureSmaf() {
  media_fixtures::Bytes sequence;
  media_fixtures::ShowPicture(sequence, 0, 1, 0, 1, 1);
  media_fixtures::ShowPicture(sequence, 25, 2, 1, 3, 2);
  media_fixtures::EndGraphics(sequence, 0);
  media_fixtures::Bytes track = media_fixtures::SmafGraphicsTrack(
      6, 4, 0, {media_fixtures::FilledPicture(2, 2, kRed), media_fixtures::FilledPicture(2, 2, kGreen)}, sequence);
  return media_fixtures::Smaf(media_fixtures::SmafMobileNotes({{69, 100}}), 2, 0x02, 5, "ST:Tune,", {}, "", track);
}

// The display by the rules: red at columns 1-2 of rows 1-2, then green over columns 3-4
// of rows 2-3.
std::vector<std::uint16_t> PictureAt(bool green) {
  std::vector<std::uint16_t> frame(24, 0);
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 3; ++x) frame[y * 6 + x] = kRed;
  if (green)
    for (int y = 2; y < 4; ++y)
      for (int x = 3; x < 5; ++x) frame[y * 6 + x] = kGreen;
  return frame;
}

}  // namespace

TEST_F(SoftEmu, SmafPicturesGoToThePaintCallbackWhereTheDisplayRectangleSays) {
  SoftEmu121_terminate();
  static const char config[72] = {};
  ASSERT_EQ(SoftEmu120_initialize(0, config, Paints::Size, nullptr, Paints::Record, 0), 0);
  Paints::seen.clear();
  std::vector<std::uint8_t> smaf = PictureSmaf();
  SoftEmuCheckInfo info{};
  std::int32_t c = SoftEmu35_checkOpen(smaf.data(), static_cast<std::int32_t>(smaf.size()), kKindSmaf, &info);
  ASSERT_GE(c, 0);
  EXPECT_EQ(info.width, 5) << "the size callback clips the width to the screen";
  EXPECT_EQ(info.height, 4);
  SoftEmu36_checkClose(c);
  std::int32_t h = Open(smaf, kKindSmaf);
  Render(40);
  EXPECT_TRUE(Paints::seen.empty()) << "no display rectangle yet";
  std::int16_t rect[6] = {0, 0, 6, 4, 10, 20};  // offset, size, place
  ASSERT_EQ(SoftEmu44_control(h, kCtlDisplayRect, rect), 0);
  Render(20);
  ASSERT_EQ(Paints::seen.size(), 1u);
  EXPECT_EQ(Paints::seen[0].kind, 0) << "display mode 0 paints on the display";
  EXPECT_EQ(Paints::seen[0].rect, (std::vector<std::int16_t>{0, 0, 6, 4}));
  EXPECT_EQ(Paints::seen[0].destination, (std::vector<std::int16_t>{10, 20}));
  EXPECT_EQ(Paints::seen[0].pixels, PictureAt(false));
  Render(200);
  EXPECT_EQ(Paints::seen.size(), 1u) << "nothing changes while the stream stands";
  ASSERT_EQ(SoftEmu47_start(h), 0);
  Render(140);
  ASSERT_EQ(Paints::seen.size(), 2u);
  EXPECT_EQ(Paints::seen[1].pixels, PictureAt(true)) << "the green square from 100 ms";
  // Mode 2 paints nothing; a repaint paints at once in the mode it finds.
  std::int32_t mode = 2;
  ASSERT_EQ(SoftEmu44_control(h, kCtlDisplayMode, &mode), 0);
  ASSERT_EQ(SoftEmu48_stop(h), 0);
  ASSERT_EQ(SoftEmu46_seek(h, 0), 0);
  Render(100);
  EXPECT_EQ(Paints::seen.size(), 2u);
  mode = 1;
  ASSERT_EQ(SoftEmu44_control(h, kCtlDisplayMode, &mode), 0);
  std::int16_t offset[6] = {-2, -1, 3, 2, 0, 0};  // the content moved 2 left, 1 up; 3 x 2 shown
  ASSERT_EQ(SoftEmu44_control(h, kCtlDisplayRect, offset), 0);
  ASSERT_EQ(SoftEmu44_control(h, kCtlRepaint, nullptr), 0);
  ASSERT_EQ(Paints::seen.size(), 3u);
  EXPECT_EQ(Paints::seen[2].kind, 1) << "mode 1 paints into the off-screen surface";
  EXPECT_EQ(Paints::seen[2].rect, (std::vector<std::int16_t>{2, 1, 3, 2}));
  EXPECT_EQ(Paints::seen[2].destination, (std::vector<std::int16_t>{0, 0}));
  EXPECT_EQ(Paints::seen[2].pixels, PictureAt(false)) << "back at the start";
  mode = 3;
  EXPECT_EQ(SoftEmu44_control(h, kCtlDisplayMode, &mode), -1);
}

namespace {

// The voluntary context switches of every thread of this process: its wake-ups.
long WakeUps() {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
  }
  return total;
}

WavSound ReadWavFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  WavSound sound;
  std::string error;
  EXPECT_TRUE(ReadWav(bytes.data(), bytes.size(), sound, error)) << error;
  return sound;
}

// The runs of sound in a WAV file the mixer wrote: [first, end) frames in which no 20 ms
// window is all zero (a sine's own zero crossings stay inside a run).
std::vector<std::pair<std::size_t, std::size_t>> SoundRuns(const WavSound& wav) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  std::size_t frames = wav.Frames(), lastSound = 0;
  bool inRun = false;
  for (std::size_t f = 0; f < frames; ++f) {
    bool sound = wav.samples[f * 2] != 0 || wav.samples[f * 2 + 1] != 0;
    if (sound && !inRun) runs.push_back({f, f + 1});
    if (sound) {
      inRun = true;
      lastSound = f;
      runs.back().second = f + 1;
    } else if (inRun && f - lastSound >= 640) {
      inRun = false;
    }
  }
  return runs;
}

std::atomic<bool> gStalled{false};

void HoldThisThread(int) {
  gStalled = true;
  timespec pause{0, 100 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// Holds every other thread of this process (the mixer's) for 100 ms in a signal handler, as
// a loaded machine may hold a thread that was woken: it runs again well after the call.
void StallOtherThreads() {
  struct sigaction action = {};
  action.sa_handler = HoldThisThread;
  ASSERT_EQ(sigaction(SIGUSR1, &action, nullptr), 0);
  gStalled = false;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    pid_t tid = std::stoi(task.path().filename().string());
    if (tid != gettid()) tgkill(getpid(), tid, SIGUSR1);
  }
  while (!gStalled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

// With nothing to sound the mixer thread sleeps instead of mixing silence every 20 ms, over
// every sink; a start wakes it and the stream plays on. A WAV file gets the time slept as
// silence: it still holds the mix at real time.
TEST_F(SoftEmu, TheMixerSleepsWhileNothingSoundsAndAStartWakesIt) {
  using namespace std::chrono;
  std::string wav = ::testing::TempDir() + "/mixer_sleep.wav";
  for (const char* sink : {"null", "wav:"}) {
    bool toFile = std::string(sink) == "wav:";
    setenv("QUOR_SOUND_SINK", toFile ? ("wav:" + wav).c_str() : sink, 1);
    auto began = steady_clock::now();
    ASSERT_EQ(SoftEmu29_start(), 0);
    std::this_thread::sleep_for(milliseconds(500));  // past the silence the mixer waits for
    long before = WakeUps();
    std::this_thread::sleep_for(seconds(2));
    EXPECT_LT(WakeUps() - before, 10) << sink << ": wake-ups in two seconds of silence";
    std::int32_t position = -1;
    std::int32_t h = Open(media_fixtures::SineWav(1000, 400, 8000, 0.5), kKindWav, &position);
    ASSERT_GE(h, 0);
    ASSERT_EQ(SoftEmu47_start(h), 0);
    std::this_thread::sleep_for(milliseconds(250));
    EXPECT_GT(position, 100) << sink << ": the started stream plays";
    SoftEmu30_stop();
    auto ended = steady_clock::now();
    SoftEmu51_unload(h);
    if (!toFile) continue;
    // The file keeps real time; a mixer on a loaded machine may lag it by up to 200 ms.
    double fileMs = ReadWavFile(wav).Frames() / 32.0, elapsedMs = duration_cast<milliseconds>(ended - began).count();
    EXPECT_LE(fileMs, elapsedMs + 20) << "the file keeps real time";
    EXPECT_GE(fileMs, elapsedMs - 200) << "the time slept is in the file";
  }
  unsetenv("QUOR_SOUND_SINK");
  std::remove(wav.c_str());
}

// Streams that wait open (prefetched players) let the mixer sleep: a game may keep many
// effects ready at no cost. A message that makes one of them sound wakes it, and once the
// note has died away it sleeps again.
TEST_F(SoftEmu, StreamsWaitingOpenLetTheMixerSleepUntilOneSounds) {
  using namespace std::chrono;
  std::string wav = ::testing::TempDir() + "/waiting_streams.wav";
  setenv("QUOR_SOUND_SINK", ("wav:" + wav).c_str(), 1);
  ASSERT_EQ(SoftEmu29_start(), 0);
  const std::vector<std::uint8_t> midi = media_fixtures::Smf({{69, 480}});
  std::vector<std::int32_t> waiting;
  for (int i = 0; i < 8; ++i) waiting.push_back(Open(midi, kKindMidi));
  auto quietWakeUps = [] {
    std::this_thread::sleep_for(seconds(2));  // past the release and the silence the mixer waits for
    long before = WakeUps();
    std::this_thread::sleep_for(seconds(2));
    return WakeUps() - before;
  };
  EXPECT_LT(quietWakeUps(), 10) << "wake-ups in two seconds with 8 streams waiting open";
  std::uint8_t on[4] = {0x90, 69, 100, 0}, off[4] = {0x80, 69, 0, 0};
  ASSERT_EQ(SoftEmu44_control(waiting[3], kCtlShortMessage, on), 0);
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_EQ(SoftEmu44_control(waiting[3], kCtlShortMessage, off), 0);
  EXPECT_LT(quietWakeUps(), 10) << "wake-ups in two seconds once the note died away";
  SoftEmu30_stop();
  for (std::int32_t h : waiting) SoftEmu51_unload(h);
  unsetenv("QUOR_SOUND_SINK");
  auto runs = SoundRuns(ReadWavFile(wav));
  std::remove(wav.c_str());
  ASSERT_EQ(runs.size(), 1u) << "the note sounded once";
  EXPECT_GE(runs[0].second - runs[0].first, 280u * 32) << "the note sounded while it was held";
}

// Every sequenced stream plays from one loaded SoundFont: one unloaded while another sounds
// takes nothing from the other, and a stream loaded after it sounds as the first did.
TEST_F(SoftEmu, StreamsShareOneSoundFontThatOutlivesEachOfThem) {
  const std::vector<std::uint8_t> a4 = media_fixtures::Smf({{69, 960}}), e5 = media_fixtures::Smf({{76, 960}});
  std::int32_t first = Open(a4, kKindMidi), second = Open(e5, kKindMidi);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_EQ(SoftEmu47_start(first), 0);
  ASSERT_EQ(SoftEmu47_start(second), 0);
  Render(300);
  EXPECT_EQ(SoftEmu51_unload(first), 0);
  std::vector<float> alone = Render(400);
  EXPECT_NEAR(Frequency(alone, kRate / 10, kRate * 4 / 10), 659.26, 6.6) << "the second plays on";
  EXPECT_EQ(SoftEmu51_unload(second), 0);
  std::int32_t third = Open(a4, kKindMidi);
  ASSERT_EQ(SoftEmu47_start(third), 0);
  std::vector<float> again = Render(400);
  EXPECT_NEAR(Frequency(again, kRate / 10, kRate * 4 / 10), 440.0, 4.4) << "a later stream sounds";
  EXPECT_EQ(SoftEmu51_unload(third), 0);
}

// Each note started while the mixer sleeps lands in the WAV file whole, one block (20 ms)
// after its start call, at the frame the call's time gives, not on a block's start. Also
// when the mixer thread runs again only long after that call.
TEST_F(SoftEmu, NotesStartedWhileTheMixerSleepsLandOneBlockAfterTheirCall) {
  using namespace std::chrono;
  std::string wav = ::testing::TempDir() + "/mixer_notes.wav";
  setenv("QUOR_SOUND_SINK", ("wav:" + wav).c_str(), 1);
  constexpr int kNoteMs = 200;
  struct Called {
    double fromMs, toMs;  // from the library's start, before the open and after the start
  };
  std::vector<Called> calls;
  auto began = steady_clock::now();
  auto msSinceBegan = [&] { return duration_cast<microseconds>(steady_clock::now() - began).count() / 1000.0; };
  ASSERT_EQ(SoftEmu29_start(), 0);
  for (bool stalled : {false, true, false}) {
    std::vector<std::uint8_t> sine = media_fixtures::SineWav(1000, kNoteMs, 8000, 0.5);
    std::int32_t h = SoftEmu42_load(sine.data(), static_cast<std::int32_t>(sine.size()), kKindWav, 1);
    ASSERT_GE(h, 0);
    std::this_thread::sleep_for(milliseconds(500));  // the mixer sleeps
    if (stalled) StallOtherThreads();
    SoftEmuOpenRecord record;
    SoftEmu52_openDefaults(&record);
    double from = msSinceBegan();
    ASSERT_EQ(SoftEmu43_open(h, &record), 0);
    ASSERT_EQ(SoftEmu45_standby(h, 0, 0), 0);
    ASSERT_EQ(SoftEmu47_start(h), 0);
    calls.push_back({from, msSinceBegan()});
    std::this_thread::sleep_for(milliseconds(kNoteMs + 100));
    SoftEmu51_unload(h);
  }
  SoftEmu30_stop();
  unsetenv("QUOR_SOUND_SINK");
  auto runs = SoundRuns(ReadWavFile(wav));
  std::remove(wav.c_str());
  ASSERT_EQ(runs.size(), calls.size()) << "each note is one run";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::size_t start = runs[i].first - 1;  // the sine's first frame is 0
    EXPECT_EQ(runs[i].second - start, kNoteMs * 32u) << "note " << i << " is whole";
    // The file starts with the library (just after `began`): its frame n is due n / 32 ms
    // from there.
    EXPECT_GE(start / 32.0, calls[i].fromMs + 20 - 5) << "note " << i << " starts a block after its call";
    EXPECT_LE(start / 32.0, calls[i].toMs + 20 + 0.1) << "note " << i << " starts a block after its call";
  }
}

namespace {

// When a stream played by the mixer thread ended, seen from the thread that waits for it.
struct EndOfMedia {
  static inline std::mutex lock;
  static inline std::condition_variable ended;
  static inline std::optional<std::chrono::steady_clock::time_point> at;
  static void Record(std::int32_t, std::int32_t event, std::int32_t) {
    if (event != kEventEnd) return;
    std::lock_guard<std::mutex> guard(lock);
    at = std::chrono::steady_clock::now();
    ended.notify_all();
  }
  static bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(lock);
    return ended.wait_until(guard, deadline, [] { return at.has_value(); });
  }
};

}  // namespace

// The null sink discards the mix, so a MIDI file is not synthesised for it; its media time
// still runs at real time and its end comes at its length, as over the WAV sink, which
// gets every sample.
TEST_F(SoftEmu, OverTheNullSinkAMidiFilePlaysToItsEndUnsynthesised) {
  using namespace std::chrono;
  std::string wav = ::testing::TempDir() + "/unsynthesised.wav";
  const std::vector<std::uint8_t> midi = media_fixtures::Smf({{69, 480}, {72, 480}});  // 2 notes of 500 ms
  for (const char* sink : {"null", "wav:"}) {
    bool toFile = std::string(sink) == "wav:";
    setenv("QUOR_SOUND_SINK", toFile ? ("wav:" + wav).c_str() : sink, 1);
    ASSERT_EQ(SoftEmu29_start(), 0);
    std::int32_t h = SoftEmu42_load(midi.data(), static_cast<std::int32_t>(midi.size()), kKindMidi, 1);
    ASSERT_GE(h, 0);
    std::int32_t position = -1, lengthMs = 0;
    SoftEmuOpenRecord record;
    SoftEmu52_openDefaults(&record);
    record.callback = EndOfMedia::Record;
    record.position = &position;
    ASSERT_EQ(SoftEmu43_open(h, &record), 0);
    ASSERT_EQ(SoftEmu45_standby(h, 0, 0), 0);
    ASSERT_EQ(SoftEmu44_control(h, kCtlLength, &lengthMs), 0);
    ASSERT_EQ(lengthMs, 1000);
    EndOfMedia::at.reset();
    std::int64_t synthesised = SoftEmuSynthesizedFrames();
    auto started = steady_clock::now();
    ASSERT_EQ(SoftEmu47_start(h), 0);
    std::this_thread::sleep_for(milliseconds(lengthMs / 2));
    EXPECT_GT(position, 0) << sink << ": media time runs";
    ASSERT_TRUE(EndOfMedia::WaitUntil(started + milliseconds(lengthMs) + seconds(10))) << sink << ": the end came";
    // The mixer mixes a block ahead of the sink: the end may come one block early.
    EXPECT_GE(duration_cast<milliseconds>(*EndOfMedia::at - started).count(), lengthMs - 40) << sink;
    std::int64_t frames = SoftEmuSynthesizedFrames() - synthesised;
    SoftEmu30_stop();
    SoftEmu51_unload(h);
    if (toFile) {
      EXPECT_GE(frames, lengthMs * 32) << "the WAV sink gets the notes";
      EXPECT_EQ(SoundRuns(ReadWavFile(wav)).size(), 1u) << "the notes are in the file";
    } else {
      EXPECT_EQ(frames, 0) << "nothing is synthesised for the null sink";
    }
  }
  unsetenv("QUOR_SOUND_SINK");
  std::remove(wav.c_str());
}
