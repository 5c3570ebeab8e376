// Work buffers: zero-filled blocks in which native code holds converted text and
// scratch data. Their addresses lie below 2 GB, so they may go into VM words.
//
// For now they come straight from the low arena; once the collector's pinned heap
// buffers exist these two functions forward to them, with the same contract.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::int32_t kWorkBufferMaxSize = 32 * 1024 * 1024;

// NULL for a size outside 1 byte to 32 MB or when no memory is left.
void* allocWorkBuffer(std::int32_t size);
// Nothing for NULL.
void freeWorkBuffer(void* buffer);

}  // namespace quor
