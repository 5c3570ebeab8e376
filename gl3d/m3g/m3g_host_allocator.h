// The M3G binding's memory: every engine block and every temporary buffer of the M3G
// natives is a work buffer of the low arena (zero-filled, outside the Java heap) behind a
// header that records the caller's length. The Java heap does not bound it: what one
// M3G load may make is bounded by the Loader through the count of bytes in use.
#pragma once

#include <cstdint>

namespace quor {

struct M3gHostAllocator {
  void* (*alloc)(const M3gHostAllocator* table, std::int32_t length);
  void* (*realloc)(const M3gHostAllocator* table, void* block, std::int32_t length);
  void (*free)(const M3gHostAllocator* table, void* block);
};

// Points the binding's allocator handle at the table; later calls do nothing.
void m3gInstallHostAllocator();
const M3gHostAllocator* m3gHostAllocator();

// The caller bytes of the blocks allocated and not yet freed.
std::int64_t m3gHostBytesInUse();

}  // namespace quor
