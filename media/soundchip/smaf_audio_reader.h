// SMAF audio reader: the first audio track ("ATR" chunk) of a SMAF file and the first
// wave data chunk ("Awa") in it, mono SMAF 4-bit ADPCM or 8-bit PCM at 4000 to 44100
// Hz, decoded to floats. Every chunk size is checked against the data. The track's
// sequence data is not read: the wave plays whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/soundchip/wav_reader.h"

namespace quor::soundchip {

// False with a reason for data that holds no playable audio track.
bool ReadSmafAudio(const std::uint8_t* data, std::size_t size, WavSound& out, std::string& error);

// The 4-bit ADPCM of SMAF audio, low nibble first; the encoder of the tests shares it.
struct SmafAdpcm {
  std::int32_t predictor = 0, step = 127;
  std::int16_t Decode(std::uint8_t nibble);
};

}  // namespace quor::soundchip
