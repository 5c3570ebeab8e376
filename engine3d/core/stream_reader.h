// Thin wrapper over the caller's Lumi3DInputStream and allocator tables.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d {

// Forwards reads and memory requests to the function tables supplied by the caller. A read reports
// no error of its own, so a loader must ask failed() before it relies on the values.
struct StreamReader {
  Lumi3DInputStream* s;
  uint32_t u8() { return s->ops->readByte(s); }
  uint32_t u16() { return s->ops->readU16(s); }
  int32_t s16() { return static_cast<int16_t>(s->ops->readU16(s)); }
  int32_t s8() { return static_cast<int8_t>(s->ops->readByte(s)); }
  uint32_t u32() { return s->ops->readU32(s); }
  void skip(uint32_t n) { s->ops->skip(s, n); }
  bool failed() { return s->ops->hasError(s); }
};

// The 64-bit size lets an oversized sum be refused instead of wrapping to a small block.
inline void* allocBlock(Lumi3DAllocator* a, uint64_t size) {
  if (!a || size > 0xFFFFFFFFull) return nullptr;
  return a->ops->alloc(a, static_cast<uint32_t>(size));
}
inline void freeBlock(Lumi3DAllocator* a, void* block) {
  if (a && block) a->ops->free(a, block);
}
inline uint64_t align4(uint64_t v) { return (v + 3) & ~uint64_t(3); }

}  // namespace l3d
