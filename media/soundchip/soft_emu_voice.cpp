// Voice scripts: the speech of their syllables, and the voice ordinals (82 to 90), which
// play a script as a stream of its own.
//
// A script's "HV#" text is spoken as a voiced tone of 150 ms a syllable (a comma, full stop or
// space is a pause) on 220 Hz moved by the key shift, which is the player's pitch in whole
// semitones. The whole text is rendered at load, so more than 400 syllables are refused.
#include <algorithm>
#include <cmath>

#include "media/soundchip/soft_emu_state.h"

namespace quor::soundchip {
namespace emu {


// A voice script: "HV#", then its syllables, one a character (a Shift_JIS character
// takes two bytes); a comma, full stop or space is a pause. Each syllable is a voiced
// tone of 150 ms: five harmonics over a fundamental of 220 Hz moved by the key shift.
// A script of more than a minute of syllables is refused (the whole text is rendered at
// load).
constexpr int kSyllableMs = 150, kVoiceFadeMs = 10;
constexpr std::size_t kMaxSyllables = 400;

bool IsVoiceScript(const std::uint8_t* data, std::int32_t size) {
  return data && size >= 3 && data[0] == 'H' && data[1] == 'V' && data[2] == '#';
}

// The syllables of script text from `from` on, each voiced or a pause; empty for more
// than the syllables a script may have.
std::vector<bool> Syllables(const std::vector<std::uint8_t>& script, std::size_t from) {
  std::vector<bool> voiced;
  for (std::size_t i = from; i < script.size(); ++i) {
    std::uint8_t c = script[i];
    if (c < 0x20) continue;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < script.size()) ++i;
    voiced.push_back(!(c == ' ' || c == ',' || c == '.'));
    if (voiced.size() > kMaxSyllables) return {};
  }
  return voiced;
}

// The speech of syllables (stereo at the library's rate).
std::vector<float> Speak(const std::vector<bool>& voiced, std::int32_t keyShift) {
  const int syllable = kSyllableMs * kFramesPerMs, fade = kVoiceFadeMs * kFramesPerMs;
  std::vector<float> pcm(voiced.size() * static_cast<std::size_t>(syllable) * 2, 0.0f);
  double hz = 220.0 * std::pow(2.0, keyShift / 12.0);
  for (std::size_t k = 0; k < voiced.size(); ++k) {
    if (!voiced[k]) continue;
    for (int i = 0; i < syllable; ++i) {
      double t = static_cast<double>(k * static_cast<std::size_t>(syllable) + static_cast<std::size_t>(i)) / kRate;
      double v = 0;
      for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * hz * h * t) / h;
      double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(syllable - i) / fade});
      auto sample = static_cast<float>(0.2 * v * envelope);
      std::size_t at = (k * static_cast<std::size_t>(syllable) + static_cast<std::size_t>(i)) * 2;
      pcm[at] = pcm[at + 1] = sample;
    }
  }
  return pcm;
}

std::vector<float> SynthesizeVoice(const std::vector<std::uint8_t>& script, std::int32_t keyShift) {
  return Speak(Syllables(script, 3), keyShift);
}

// SMAF content lasts as long as its score or its voice part (which phrases do not
// speak), whichever ends later.
std::uint32_t SmafLengthMs(const SmafContent& smaf, std::int32_t kind) {
  if (kind != kKindSmaf) return smaf.score.lengthMs;
  auto voiceMs = static_cast<std::uint32_t>(Syllables(smaf.voiceScript, 0).size() * kSyllableMs);
  return std::max(smaf.score.lengthMs, voiceMs);
}

}  // namespace emu

using namespace emu;

std::int32_t SoftEmu82_voiceLoad(const void* data, std::int32_t size, std::int32_t) {
  return SoftEmu42_load(data, size, kKindVoiceScript, 1);
}

std::int32_t SoftEmu83_voiceOpen(std::int32_t handle, std::int32_t, SoftEmuEventCallback callback) {
  SoftEmuOpenRecord record;
  SoftEmu52_openDefaults(&record);
  record.callback = callback;
  return SoftEmu43_open(handle, &record);
}

std::int32_t SoftEmu85_voiceStandby(std::int32_t handle) { return SoftEmu45_standby(handle, 0, 0); }
std::int32_t SoftEmu86_voiceSeek(std::int32_t handle, std::int32_t, std::int32_t ms) { return SoftEmu46_seek(handle, ms); }
std::int32_t SoftEmu87_voiceStart(std::int32_t handle, std::int32_t) { return SoftEmu47_start(handle); }
std::int32_t SoftEmu88_voiceStop(std::int32_t handle) { return SoftEmu48_stop(handle); }
std::int32_t SoftEmu89_voiceClose(std::int32_t handle) { return SoftEmu50_close(handle); }
std::int32_t SoftEmu90_voiceUnload(std::int32_t handle) { return SoftEmu51_unload(handle); }

}  // namespace quor::soundchip
