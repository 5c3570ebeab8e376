// The loader's fuzz property, shared by the fuzzer and the replay test: feeding any
// sequence of chunks neither crashes nor leaks, and whatever loads can be animated,
// searched, duplicated, picked and released.
#pragma once

#include <cstddef>
#include <cstdint>

namespace m3gfuzz {

// The input is split into chunks (type byte, 32-bit length clamped to what is left,
// data) and fed after a valid header chunk. True when every object is freed afterwards.
bool FeedChunks(const std::uint8_t* data, std::size_t size);

}  // namespace m3gfuzz
