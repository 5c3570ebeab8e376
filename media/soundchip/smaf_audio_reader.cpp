#include "media/soundchip/smaf_audio_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quor::soundchip {

namespace {

constexpr int kRates[] = {4000, 8000, 11025, 22050, 44100};
constexpr int kFormatPcm = 0, kFormatAdpcm = 1;
// The ATR header: format type, sequence type, wave type, wave base bit, two timebases.
constexpr std::size_t kTrackHeader = 6;

struct Span {
  const std::uint8_t* p;
  std::size_t size;
};

std::uint32_t Be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The body of the first chunk in `in` whose id starts with the three bytes of `prefix`.
bool FindChunk(Span in, const char* prefix, Span& body) {
  std::size_t at = 0;
  while (in.size - at >= 8) {
    std::uint32_t length = Be32(in.p + at + 4);
    if (length > in.size - at - 8) return false;
    if (std::memcmp(in.p + at, prefix, 3) == 0) {
      body = {in.p + at + 8, length};
      return true;
    }
    at += 8 + length;
  }
  return false;
}

}  // namespace

std::int16_t SmafAdpcm::Decode(std::uint8_t nibble) {
  static const int kDifference[16] = {1, 3, 5, 7, 9, 11, 13, 15, -1, -3, -5, -7, -9, -11, -13, -15};
  static const int kScale[8] = {230, 230, 230, 230, 307, 409, 512, 614};
  nibble &= 0x0F;
  predictor = std::clamp(predictor + step * kDifference[nibble] / 8, -32768, 32767);
  step = std::clamp(step * kScale[nibble & 7] >> 8, 127, 24576);
  return static_cast<std::int16_t>(predictor);
}

bool ReadSmafAudio(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error) {
  Span file{data, size}, smaf{}, track{}, wave{};
  if (!data || size < 8 || std::memcmp(data, "MMMD", 4) != 0 || !FindChunk(file, "MMM", smaf))
    return error = "not a SMAF file", false;
  if (!FindChunk(smaf, "ATR", track)) return error = "no audio track", false;
  if (track.size < kTrackHeader) return error = "audio track cut", false;
  std::uint8_t waveType = track.p[2];
  int format = waveType >> 4 & 7, rateCode = waveType & 0x0F;
  if (waveType & 0x80) return error = "stereo audio", false;
  if (rateCode >= static_cast<int>(sizeof kRates / sizeof kRates[0])) return error = "unknown sampling rate", false;
  if (format != kFormatPcm && format != kFormatAdpcm) return error = "unknown wave format", false;
  Span subchunks{track.p + kTrackHeader, track.size - kTrackHeader};
  if (!FindChunk(subchunks, "Awa", wave) || wave.size == 0) return error = "no wave data", false;
  out = WavSound{};
  out.channels = 1;
  out.rate = kRates[rateCode];
  out.bits = format == kFormatAdpcm ? 4 : 8;
  try {
    if (format == kFormatAdpcm) {
      out.samples.reserve(wave.size * 2);
      SmafAdpcm adpcm;
      for (std::size_t i = 0; i < wave.size; ++i) {
        out.samples.push_back(adpcm.Decode(wave.p[i] & 0x0F) / 32768.0f);
        out.samples.push_back(adpcm.Decode(wave.p[i] >> 4) / 32768.0f);
      }
    } else {
      out.samples.reserve(wave.size);
      for (std::size_t i = 0; i < wave.size; ++i) out.samples.push_back(static_cast<std::int8_t>(wave.p[i]) / 128.0f);
    }
  } catch (const std::bad_alloc&) {
    return error = "out of memory", false;
  }
  return true;
}

}  // namespace quor::soundchip
