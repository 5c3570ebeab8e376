/*
 * Walks the chunks of a RIFF/WAVE image held in memory and turns its first data chunk into floats.
 * A format chunk has to come earlier, since its channel count and bit depth decide how the data
 * bytes are split. On failure the result is false with the reason in error, and out may already
 * hold the format values that were refused.
 */
#include "media/soundchip/wav_reader.h"

#include <cstring>

namespace quor::soundchip {
namespace {

// Little-endian, taken from the last byte down: 44 AC (hex) gives 0xAC44, 44100.
std::uint32_t Le(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

bool ReadWav(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error) {
  out = {};
  if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return error = "no RIFF WAVE header", false;
  // A RIFF size beyond the data is common in truncated files: the data bounds hold.
  std::size_t at = 12;
  bool haveFormat = false;
  // at stays within size, so this unsigned difference cannot wrap.
  while (size - at >= 8) {
    const std::uint8_t* chunk = data + at;
    std::uint32_t length = Le(chunk + 4, 4);
    std::size_t room = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > room) return error = "format chunk size", false;
      std::uint32_t tag = Le(chunk + 8, 2);
      out.channels = static_cast<int>(Le(chunk + 10, 2));
      out.rate = static_cast<int>(Le(chunk + 12, 4));
      out.bits = static_cast<int>(Le(chunk + 22, 2));
      if (tag != 1) return error = "not integer PCM", false;
      if (out.channels < 1 || out.channels > 2) return error = "channels not 1 or 2", false;
      if (out.rate < 1000 || out.rate > 96000) return error = "sample rate out of range", false;
      if (out.bits != 8 && out.bits != 16) return error = "bits not 8 or 16", false;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return error = "data before the format", false;
      std::size_t bytes = length > room ? room : length;  // a cut file plays what is there
      std::size_t sampleBytes = static_cast<std::size_t>(out.bits / 8);
      std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(out.channels);
      // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes
      // are dropped.
      std::size_t frames = bytes / frameBytes;
      out.samples.resize(frames * static_cast<std::size_t>(out.channels));
      const std::uint8_t* p = chunk + 8;
      for (std::size_t i = 0; i < out.samples.size(); ++i, p += sampleBytes)
        out.samples[i] = out.bits == 8 ? (static_cast<int>(p[0]) - 128) / 128.0f
                                       : static_cast<std::int16_t>(Le(p, 2)) / 32768.0f;
      return true;
    }
    // Chunks start at even offsets, so an odd length has a pad byte: 5 gives a step of 14.
    std::size_t step = 8 + static_cast<std::size_t>(length) + (length & 1);
    if (step > size - at) break;
    at += step;
  }
  return error = haveFormat ? "no data chunk" : "no format chunk", false;
}

}  // namespace quor::soundchip
