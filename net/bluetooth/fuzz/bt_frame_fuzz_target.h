// What the frame fuzzer and the seed replay test feed arbitrary bytes through: the L2CAP
// frame reader over a stream cut into pieces, with buffer sizes and a frame limit taken
// from the input. Aborts when a read breaks a rule that must hold for any input.
#pragma once

#include <cstddef>
#include <cstdint>

void fuzzBtFrames(const std::uint8_t* data, std::size_t size);
