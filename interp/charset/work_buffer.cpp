/*
 * Checks size limits and null, then passes work buffer requests on to the low arena.
 */
#include "interp/charset/work_buffer.h"

#include "vm/platform/low_arena.h"

namespace quor {

void* allocWorkBuffer(std::int32_t size) {
  if (size < 1 || size > kWorkBufferMaxSize) return nullptr;
  return lowArenaAllocZeroed(static_cast<std::size_t>(size));
}

void freeWorkBuffer(void* buffer) {
  if (buffer) lowArenaFree(buffer);
}

}  // namespace quor
