// The M3G binding's memory: every engine block and every temporary buffer of the M3G
// natives is a VM heap buffer (pinned, zero-filled, inside the Java heap) behind a
// header that records the caller's length, so the Java heap size bounds 3D content.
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

}  // namespace quor
