// Heap buffers: plain native memory carved out of the Java heap, zero-filled and
// pinned from birth (lower area first, so they do not break up the compactable part).
#pragma once

#include <cstdint>

namespace quor {

constexpr std::uint32_t kMaxHeapBufferBytes = 33554432;  // 32 MB

// NULL for 0 bytes, more than 32 MB, while the collector runs, or a full heap.
void* allocHeapBuffer(std::int64_t bytes);
// 0; -1 for NULL or when the buffer was not pinned.
int freeHeapBuffer(void* buffer);

}  // namespace quor
