// Allocator and input stream over plain memory for the engine tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "lumi3d/lumi3d_types.h"

namespace l3dtest {

// Counts live blocks and can be told to fail after a number of allocations. Blocks are
// filled with `fill` (the library must not rely on contents) and followed by guard
// bytes, so a write past a block shows in guardsIntact().
struct TestAllocator : Lumi3DAllocator {
  static constexpr uint32_t kGuardBytes = 64;
  static constexpr uint8_t kGuardValue = 0xA5;
  std::set<void*> live;
  std::map<void*, uint32_t> sizes;
  int64_t failAfter = -1;  // allocations left before alloc answers null; -1 never
  uint64_t allocations = 0;
  uint8_t fill = 0xCD;
  bool overrun = false;  // a freed block had its guard written

  TestAllocator() { ops = &kOps; }
  // Releases what the code under test left allocated, so a leak has to be checked through `live`
  // before this runs.
  ~TestAllocator() {
    for (void* p : live) std::free(p);
  }
  static bool guardIntact(void* p, uint32_t size) {
    const auto* g = static_cast<const uint8_t*>(p) + size;
    for (uint32_t i = 0; i < kGuardBytes; ++i)
      if (g[i] != kGuardValue) return false;
    return true;
  }
  // Covers both kinds of block: `overrun` remembers damage found when a block was freed, and
  // `sizes` lists the blocks still allocated.
  bool guardsIntact() const {
    if (overrun) return false;
    for (const auto& [p, size] : sizes)
      if (!guardIntact(p, size)) return false;
    return true;
  }
  // With failAfter at 2, two calls succeed and every later one answers null, because the counter
  // stays at 0. Refused calls are not counted in `allocations`.
  static void* doAlloc(Lumi3DAllocator* self, uint32_t size) {
    auto* a = static_cast<TestAllocator*>(self);
    if (a->failAfter == 0) return nullptr;
    if (a->failAfter > 0) --a->failAfter;
    // Widening before the addition keeps a size near the 32-bit limit from wrapping where size_t
    // is 64 bits.
    void* p = std::malloc(static_cast<size_t>(size) + kGuardBytes);
    std::memset(p, a->fill, size);
    std::memset(static_cast<uint8_t*>(p) + size, kGuardValue, kGuardBytes);
    a->live.insert(p);
    a->sizes[p] = size;
    ++a->allocations;
    return p;
  }
  static int32_t doUnused(Lumi3DAllocator*) { return 0; }
  static void doFree(Lumi3DAllocator* self, void* block) {
    auto* a = static_cast<TestAllocator*>(self);
    // Null, an unknown pointer or a block already freed is not in `live` and is ignored.
    if (!a->live.erase(block)) return;
    // The guard must be read before the size entry and the memory are gone.
    if (!guardIntact(block, a->sizes[block])) a->overrun = true;
    a->sizes.erase(block);
    std::free(block);
  }
  static constexpr Lumi3DAllocatorOps kOps = {doAlloc, doUnused, doFree};
};

struct MemoryStream : Lumi3DInputStream {
  std::vector<uint8_t> data;
  size_t pos = 0;
  bool error = false;

  explicit MemoryStream(std::vector<uint8_t> bytes) : data(std::move(bytes)) { ops = &kOps; }
  // Checks for n bytes without moving pos; the callers advance it after reading. A failure is
  // sticky: with 3 bytes left, readU32 gives 0 and sets error, and even a later readByte fails. As
  // pos never passes the end, the subtraction cannot wrap.
  bool take(size_t n) {
    if (error || data.size() - pos < n) {
      error = true;
      return false;
    }
    return true;
  }
  static MemoryStream* self(Lumi3DInputStream* s) { return static_cast<MemoryStream*>(s); }
  static uint8_t readByte(Lumi3DInputStream* s) {
    auto* m = self(s);
    return m->take(1) ? m->data[m->pos++] : 0;
  }
  static uint16_t readU16(Lumi3DInputStream* s) {
    auto* m = self(s);
    if (!m->take(2)) return 0;
    uint16_t v = static_cast<uint16_t>(m->data[m->pos] | (m->data[m->pos + 1] << 8));
    m->pos += 2;
    return v;
  }
  static uint32_t readU32(Lumi3DInputStream* s) {
    auto* m = self(s);
    if (!m->take(4)) return 0;
    uint32_t v = 0;
    // Goes from the highest byte down, so 78 56 34 12 becomes 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | m->data[m->pos + i];
    m->pos += 4;
    return v;
  }
  // All or nothing: a short stream leaves the buffer untouched and returns 0, which hasError tells
  // apart from a request for 0 bytes.
  static uint32_t readBytes(Lumi3DInputStream* s, void* buffer, uint32_t count) {
    auto* m = self(s);
    if (!m->take(count)) return 0;
    std::memcpy(buffer, m->data.data() + m->pos, count);
    m->pos += count;
    return count;
  }
  static uint32_t skip(Lumi3DInputStream* s, uint32_t count) {
    auto* m = self(s);
    if (!m->take(count)) return 0;
    m->pos += count;
    return count;
  }
  static bool hasError(Lumi3DInputStream* s) { return self(s)->error; }
  static constexpr Lumi3DInputStreamOps kOps = {readByte, readU16, readU32, readBytes, skip, hasError};
};

}  // namespace l3dtest
