// The MNG fuzz target: untrusted bytes through the player's content check, set data,
// start, a few frames and the snapshot encoders.
#pragma once

#include <cstddef>
#include <cstdint>

int MngFuzzOne(const std::uint8_t* data, std::size_t size);
