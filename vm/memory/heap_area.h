// Where the VM's heap block comes from. The host sets aside one block per VM run;
// until the host layer provides it, the block is taken from the low arena so that
// every heap address fits a 32-bit VM word.
#pragma once

#include <cstdint>

namespace quor {

// Base of the heap block (4-aligned) and its byte size rounded down to 4, or null.
void* omMemory_getHeapArea(std::uint32_t* size);

using HeapAreaProvider = void* (*)(std::uint32_t requestedBytes, std::uint32_t* size);
// Replaces the provider (tests; the host layer). Null restores the low-arena provider.
void setHeapAreaProvider(HeapAreaProvider provider);

constexpr std::uint32_t kDefaultHeapBytes = 256 * 1024;

}  // namespace quor
