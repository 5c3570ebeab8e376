/*
 * Puts a 16-byte header before each block so that its length can be found again from the pointer
 * alone, and keeps a running total of those lengths. The global hooks m3gHostAlloc, m3gHostRealloc
 * and m3gHostFree go through one table, installed on first use, so they need no set-up call. A
 * block must go back through these hooks and not to freeWorkBuffer, because its pointer lies past
 * the start of the work buffer.
 */
#include "gl3d/m3g/m3g_host_allocator.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "interp/charset/work_buffer.h"
#include "m3g/m3g_engine.h"

namespace quor {

namespace {

// The header keeps the caller's bytes 16-byte aligned, as the engine's objects need;
// only its first word (the length) is used.
constexpr std::int32_t kHeaderBytes = 16;
// Header and caller bytes together stay within 32 MiB, so the sum in allocBlock cannot overflow.
constexpr std::int32_t kMaxLength = 32 * 1024 * 1024 - kHeaderBytes;

// The caller bytes of every block not yet freed.
std::atomic<std::int64_t> bytesInUse{0};

std::int32_t lengthOf(void* block) {
  std::int32_t length;
  std::memcpy(&length, static_cast<char*>(block) - kHeaderBytes, sizeof length);
  return length;
}

void* allocBlock(const M3gHostAllocator*, std::int32_t length) {
  if (length < 0 || length > kMaxLength) return nullptr;
  auto* raw = static_cast<char*>(allocWorkBuffer(length + kHeaderBytes));
  if (!raw) return nullptr;
  std::memcpy(raw, &length, sizeof length);
  bytesInUse += length;
  return raw + kHeaderBytes;
}

void freeBlock(const M3gHostAllocator*, void* block) {
  if (!block) return;
  // The length lies in the header, so it must be read before the buffer goes back.
  bytesInUse -= lengthOf(block);
  freeWorkBuffer(static_cast<char*>(block) - kHeaderBytes);
}

// When no new block can be had, the old one stays valid and counted. A null block makes this a
// plain allocation. Growing 100 bytes to 300 copies 100, and so does shrinking 300 to 100.
void* reallocBlock(const M3gHostAllocator* table, void* block, std::int32_t length) {
  if (length < 0) return nullptr;
  void* grown = allocBlock(table, length);
  if (!grown || !block) return grown;
  const std::uint32_t old = static_cast<std::uint32_t>(lengthOf(block));
  std::memcpy(grown, block, std::min<std::uint32_t>(old, static_cast<std::uint32_t>(length)));
  freeBlock(table, block);
  return grown;
}

const M3gHostAllocator kTable{allocBlock, reallocBlock, freeBlock};
const M3gHostAllocator* installed = nullptr;

}  // namespace

void m3gInstallHostAllocator() {
  if (!installed) installed = &kTable;
}

const M3gHostAllocator* m3gHostAllocator() {
  m3gInstallHostAllocator();
  return installed;
}

std::int64_t m3gHostBytesInUse() { return bytesInUse; }

}  // namespace quor

// The engine's memory hooks.
void* m3gHostAlloc(std::int32_t, std::int32_t size) {
  const quor::M3gHostAllocator* a = quor::m3gHostAllocator();
  return a->alloc(a, size);
}

void* m3gHostRealloc(void* block, std::int32_t size) {
  const quor::M3gHostAllocator* a = quor::m3gHostAllocator();
  return a->realloc(a, block, size);
}

void m3gHostFree(void* block) {
  const quor::M3gHostAllocator* a = quor::m3gHostAllocator();
  a->free(a, block);
}
