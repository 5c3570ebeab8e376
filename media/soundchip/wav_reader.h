// RIFF/WAVE reader for the PCM the handsets carry: integer PCM of 8 or 16 bits, one or
// two channels, any rate from 1000 to 96000 Hz. Every chunk size is checked against the
// data; the samples come out as floats in -1 to 1, interleaved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quor::soundchip {

struct WavSound {
  int channels = 0, rate = 0, bits = 0;
  std::vector<float> samples;  // frames × channels
  std::size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

bool ReadWav(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error);

}  // namespace quor::soundchip
