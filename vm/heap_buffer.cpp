// Heap buffers (see heap_buffer.h).
#include "vm/heap_buffer.h"

#include <cstring>

#include "vm/heap.h"
#include "vm/pinning.h"

namespace quor {

void* allocHeapBuffer(std::int64_t bytes) {
  if (bytes < 1 || bytes > kMaxHeapBufferBytes || isGcActive()) return nullptr;
  auto words = static_cast<std::uint32_t>((bytes + 3) / 4);
  std::uint32_t* block = allocLowAreaObject(words, GCT_OMALLOC);
  if (!block) return nullptr;
  objectLock(block);
  std::memset(block, 0, static_cast<std::size_t>(bytes));
  return block;
}

int freeHeapBuffer(void* buffer) {
  if (!buffer) return -1;
  return objectUnlock(buffer) == 0 ? 0 : -1;
}

}  // namespace quor
