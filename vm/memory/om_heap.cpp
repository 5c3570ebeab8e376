// omHeap (see om_heap.h).
#include "vm/memory/om_heap.h"

#include <cstdio>
#include <cstring>

namespace quor {

namespace {

// Header words.
constexpr std::uint32_t kBase = 0, kTotal = 1, kSentinel = 8 /* byte offset */, kEntry = 7, kCount = 8, kMagic = 9;
// Links are multiples of four, so bit 0 of a next link is free to carry the allocated flag and
// must be masked off before the link is used as an offset.
constexpr std::uint32_t kAllocated = 1;
constexpr std::uint32_t kNull = 0;  // offset 0 is the header: never a block

struct Heap {
  std::uint8_t* bytes;
  std::uint32_t* words() const { return reinterpret_cast<std::uint32_t*>(bytes); }
  std::uint32_t& at(std::uint32_t offset) const { return *reinterpret_cast<std::uint32_t*>(bytes + offset); }
  std::uint32_t total() const { return words()[kTotal]; }
  std::uint32_t& entry() const { return words()[kEntry]; }
  std::uint32_t& count() const { return words()[kCount]; }

  // Address ring: +0 next (bit 0 = allocated), +4 previous.
  std::uint32_t next(std::uint32_t b) const { return at(b) & ~kAllocated; }
  std::uint32_t prev(std::uint32_t b) const { return at(b + 4); }
  bool allocated(std::uint32_t b) const { return at(b) & kAllocated; }
  // The last block links back to the sentinel at offset 8, so its end is the heap's total size. In
  // a 1000-byte heap a last block at 68 measures 1000 - 68 = 932.
  std::uint32_t blockSize(std::uint32_t b) const { return (next(b) == kSentinel ? total() : next(b)) - b; }
  // Free ring: +8 next, +12 previous, +16 size.
  std::uint32_t& ringNext(std::uint32_t b) const { return at(b + 8); }
  std::uint32_t& ringPrev(std::uint32_t b) const { return at(b + 12); }
  std::uint32_t& size(std::uint32_t b) const { return at(b + 16); }

  // Joins b's two neighbours while keeping the allocated bit of the one before. The sentinel has
  // both link words too, so b may be first or last in the ring.
  void unlinkAddress(std::uint32_t b) const {
    std::uint32_t n = next(b), p = prev(b);
    at(p) = n | (at(p) & kAllocated);
    at(n + 4) = p;
  }
  // Touches neither the entry nor the count; takeFromRing moves the entry, and its callers adjust
  // the count.
  void unlinkRing(std::uint32_t b) const {
    ringNext(ringPrev(b)) = ringNext(b);
    ringPrev(ringNext(b)) = ringPrev(b);
  }
  void linkRingAfter(std::uint32_t anchor, std::uint32_t b) const {
    ringNext(b) = ringNext(anchor);
    ringPrev(b) = anchor;
    ringPrev(ringNext(anchor)) = b;
    ringNext(anchor) = b;
  }

  // Bisection over the size-ordered ring.
  std::uint32_t bestFit(std::uint32_t n) const {
    std::uint32_t start = entry(), c = count();
    while (c >= 2) {
      std::uint32_t half = (c + 1) / 2, mid = start;
      for (std::uint32_t i = 0; i + 1 < half; ++i) mid = ringNext(mid);
      if (size(mid) == n) return mid;
      if (n < size(mid)) {
        if (size(ringPrev(mid)) < n) return mid;
        c -= half;
      } else {
        start = ringNext(mid);
        c -= half;
      }
    }
    return start;
  }

  // Keeps the ring ascending from the entry. Block b goes behind the largest when nothing is as
  // big, otherwise in front of the block found.
  void insertFree(std::uint32_t b, std::uint32_t s) const {
    size(b) = s;
    if (entry() == kNull || count() == 0) {
      ringNext(b) = ringPrev(b) = b;
      entry() = b;
      count() = 1;
      return;
    }
    std::uint32_t found = bestFit(s);
    if (size(found) < s) {
      linkRingAfter(found, b);
    } else {
      linkRingAfter(ringPrev(found), b);
      // The ring is circular, so the smallest block's predecessor is the largest. Being smaller
      // than its predecessor therefore shows that b now comes first.
      if (s < size(ringPrev(b))) entry() = b;
    }
    ++count();
  }

  // Takes b off the ring, moving the entry on when b held it.
  void takeFromRing(std::uint32_t b) const {
    // This tests the count with b still included, so callers must lower it afterwards, not before.
    if (entry() == b) entry() = count() == 1 ? kNull : ringNext(b);
    unlinkRing(b);
  }
};

Heap heapOf(void* heap) { return Heap{static_cast<std::uint8_t*>(heap)}; }

}  // namespace

void* omHeap_initialize(void* block, std::uint32_t size) {
  if (!block || size < kOmHeapHeaderBytes) {
    std::fprintf(stderr, "[omHeap_initialize] cannot init heap (%08x,%d)\n",
                 static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block)), static_cast<int>(size));
    return nullptr;
  }
  Heap h = heapOf(block);
  std::memset(block, 0, kOmHeapHeaderBytes);
  h.words()[kBase] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(block));
  h.words()[kTotal] = size;
  h.words()[kMagic] = kOmHeapMagic;
  std::uint32_t first = (kOmHeapHeaderBytes + 3) & ~3u;
  // The first block needs room for its own links; a 40-byte heap has none to give.
  if (size < first + 20) {
    h.at(kSentinel) = kSentinel | kAllocated;
    h.at(kSentinel + 4) = kSentinel;
    h.entry() = kNull;
    h.count() = 0;
    return block;
  }
  h.at(kSentinel) = first | kAllocated;
  h.at(kSentinel + 4) = first;
  h.at(first) = kSentinel;
  h.at(first + 4) = kSentinel;
  h.ringNext(first) = h.ringPrev(first) = first;
  // Sizes cover a block from its own start, including its 16 header bytes: a 1000-byte heap begins
  // with one free block of 960.
  h.size(first) = size - kOmHeapHeaderBytes;
  h.entry() = first;
  h.count() = 1;
  return block;
}

void* omHeap_alloc(void* heap, std::uint32_t size) {
  if (!heap || size < 1) {
    std::fprintf(stderr, "[omHeap_alloc] cannot allocate (%08x,%d)\n",
                 static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(heap)), static_cast<int>(size));
    return nullptr;
  }
  Heap h = heapOf(heap);
  // Comes before the rounding, which would wrap a request of 0xFFFFFFFF round to 0.
  if (size > h.total()) return nullptr;
  // A request of 10 rounds to a = 12 and needs 28 bytes with the block header.
  std::uint32_t a = (size + 3) & ~3u, need = a + kOmHeapBlockHeaderBytes;
  if (h.entry() == kNull || h.count() == 0) return nullptr;
  std::uint32_t b = h.bestFit(need);
  if (h.size(b) < need) return nullptr;
  std::uint32_t blockSize = h.size(b);
  h.takeFromRing(b);
  --h.count();
  // Splits when more than 20 bytes would be left over; a smaller rest stays inside the allocated
  // block. Taking 28 from the 960-byte block at 40 leaves 932 free bytes at offset 68.
  if (blockSize > a + 36) {
    std::uint32_t rest = b + need;
    h.at(rest) = h.next(b);
    h.at(rest + 4) = b;
    h.at(h.next(b) + 4) = rest;
    // Must come after the lines above, which still read b's old next link.
    h.at(b) = rest;
    h.insertFree(rest, blockSize - need);
  }
  h.at(b) |= kAllocated;
  return h.bytes + b + kOmHeapBlockHeaderBytes;
}

void omHeap_free(void* heap, void* address) {
  if (!heap) {
    std::fprintf(stderr, "[omHeap_free] cannot free (%08x,%08x)\n", 0u,
                 static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)));
    return;
  }
  if (!address) return;
  Heap h = heapOf(heap);
  std::uint32_t b =
      (static_cast<std::uint32_t>(static_cast<std::uint8_t*>(address) - h.bytes) - kOmHeapBlockHeaderBytes) & ~3u;
  h.at(b) &= ~kAllocated;
  // The size word at +16 was the start of the caller's data while b was allocated, so the size is
  // worked out from the address links.
  std::uint32_t s = h.blockSize(b);

  std::uint32_t n = h.next(b);
  if (n != kSentinel && !h.allocated(n)) {
    s += h.size(n);
    bool only = h.count() == 1;
    h.takeFromRing(n);
    h.unlinkAddress(n);
    // If n was the sole free block, b takes over its place in the ring and the count stays 1. The
    // block before b cannot be free then, so no further merge is needed.
    if (only) {
      h.ringNext(b) = h.ringPrev(b) = b;
      h.size(b) = s;
      h.entry() = b;
      return;
    }
    --h.count();
  }
  std::uint32_t p = h.prev(b);
  if (p != kSentinel && !h.allocated(p)) {
    std::uint32_t merged = h.size(p) + s;
    bool only = h.count() == 1;
    h.unlinkAddress(b);
    // A ring of one stays ordered whatever its size, so p just grows in place.
    if (only) {
      h.size(p) = merged;
      return;
    }
    // The larger p may belong elsewhere in the size order, so it is taken out and inserted again.
    h.takeFromRing(p);
    --h.count();
    h.insertFree(p, merged);
    return;
  }
  h.insertFree(b, s);
}

std::uint32_t omHeap_freeBlockCount(const void* heap) {
  return heapOf(const_cast<void*>(heap)).count();
}

// The ring has no end mark, so the count bounds the walk. Returns how many sizes were written, at
// most max.
std::uint32_t omHeap_freeBlockSizes(const void* heap, std::uint32_t* sizes, std::uint32_t max) {
  Heap h = heapOf(const_cast<void*>(heap));
  std::uint32_t n = 0, b = h.entry();
  for (std::uint32_t i = 0; b != kNull && i < h.count() && n < max; ++i, b = h.ringNext(b)) sizes[n++] = h.size(b);
  return n;
}

}  // namespace quor
