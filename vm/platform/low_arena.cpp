#include "vm/platform/low_arena.h"
#include "vm/platform/address_sanitizer.h"
#include "vm/platform/vm_word.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef QUOR_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace quor {

namespace {

// Every block starts with this 16-byte tag; the payload follows, so payloads stay
// 16-byte aligned. prevSize lets a freed block merge with its left neighbour.
struct BlockTag {
  std::uint32_t size;      // whole block in bytes, tag included; multiple of 16
  std::uint32_t prevSize;  // size of the block to the left, 0 for the first
  std::uint32_t used;
  std::uint32_t magic;
};
static_assert(sizeof(BlockTag) == 16);

constexpr std::uint32_t kMagic = 0x4c4f5721;  // "LOW!"
constexpr std::size_t kAlign = 16;
constexpr std::size_t kCandidateSizesMb[] = {768, 512, 384, 256};
// Below this many whole pages a plain clear is cheaper than asking which are resident.
constexpr std::size_t kResidencyCheckPages = 16;

std::size_t pageBytes() {
  static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return bytes;
}

// Clears the whole pages [from, from + pages * page size): resident ones in place, the
// others by handing them back to the kernel, which maps a zero page at the next touch.
// Clearing a page that is not resident would fault it in first, tens of microseconds a
// page on virtual hosts (megabytes of LCD bitmaps at every power-on); giving back a
// resident one would only move that fault to its next use.
void zeroWholePages(char* from, std::size_t pages) {
  const std::size_t page = pageBytes();
  std::vector<unsigned char> resident(pages);
  if (mincore(from, pages * page, resident.data()) != 0) {
    std::memset(from, 0, pages * page);
    return;
  }
  for (std::size_t i = 0; i < pages;) {
    const bool in = resident[i] & 1;
    std::size_t end = i + 1;
    while (end < pages && (resident[end] & 1) == in) ++end;
    char* run = from + i * page;
    std::size_t bytes = (end - i) * page;
    if (in || madvise(run, bytes, MADV_DONTNEED) != 0) std::memset(run, 0, bytes);
    i = end;
  }
}

// Clears [start, start + size), which lies in a block the caller owns; pages it shares
// with neighbouring blocks are only written, never given back.
void zeroRange(char* start, std::size_t size) {
  const std::size_t page = pageBytes();
  auto address = reinterpret_cast<std::uintptr_t>(start);
  char* first = start + ((page - address % page) % page);
  char* last = start + size - (address + size) % page;
  if (last <= first || static_cast<std::size_t>(last - first) / page < kResidencyCheckPages) {
    std::memset(start, 0, size);
    return;
  }
  std::memset(start, 0, static_cast<std::size_t>(first - start));
  std::memset(last, 0, static_cast<std::size_t>(start + size - last));
  zeroWholePages(first, static_cast<std::size_t>(last - first) / page);
}

class Arena {
 public:
  void init() {
    std::call_once(mapped_, [this] { map(); });
  }

  // zeroed: the payload reads as zeros; of it only what lies below the written limit
  // is cleared, since the mapping's untouched pages are zero already and clearing them
  // would fault every one in (megabytes of LCD bitmaps at power-on).
  void* alloc(std::size_t size, bool zeroed) {
    init();
    if (size > capacity_) return nullptr;
    std::size_t need = roundUp(size) + sizeof(BlockTag);
    char* written;
    BlockTag* block;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = free_.lower_bound(need);
      if (it == free_.end()) return nullptr;
      block = it->second;
      free_.erase(it);
      written = writtenEnd_;
      split(block, need);
      block->used = 1;
      inUse_ += block->size - sizeof(BlockTag);
      // The payload and the tag that split may have put right after it.
      char* end = reinterpret_cast<char*>(block) + block->size + sizeof(BlockTag);
      if (end > writtenEnd_) writtenEnd_ = std::min(end, base_ + capacity_);
      showToLeakSanitizer();
    }
    char* payload = reinterpret_cast<char*>(block + 1);
    if (zeroed && written > payload) zeroRange(payload, std::min<std::size_t>(size, written - payload));
    return payload;
  }

  void release(void* payload) {
    if (!payload) return;
    BlockTag* block = tagOf(payload);
    std::lock_guard<std::mutex> lock(mutex_);
    inUse_ -= block->size - sizeof(BlockTag);
    block->used = 0;
    if (BlockTag* right = next(block); right && !right->used) {
      eraseFree(right);
      absorb(block, right);
    }
    if (block->prevSize) {
      BlockTag* left = reinterpret_cast<BlockTag*>(reinterpret_cast<char*>(block) - block->prevSize);
      if (!left->used) {
        eraseFree(left);
        absorb(left, block);
        block = left;
      }
    }
    free_.emplace(block->size, block);
  }

  std::size_t blockSize(const void* payload) const { return tagOf(payload)->size - sizeof(BlockTag); }

  bool contains(const void* address) const {
    auto* p = static_cast<const char*>(address);
    return base_ && p >= base_ && p < base_ + capacity_;
  }

  LowArenaStats stats() {
    init();
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t largest = free_.empty() ? 0 : free_.rbegin()->first - sizeof(BlockTag);
    return {capacity_, inUse_, largest};
  }

 private:
  static std::size_t roundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

  BlockTag* tagOf(const void* payload) const {
    auto* block = const_cast<BlockTag*>(static_cast<const BlockTag*>(payload) - 1);
    if (!contains(block) || block->magic != kMagic || !block->used) {
      std::fprintf(stderr, "low arena: bad block %p\n", payload);
      std::abort();
    }
    return block;
  }

  BlockTag* next(BlockTag* block) const {
    char* end = reinterpret_cast<char*>(block) + block->size;
    return end < base_ + capacity_ ? reinterpret_cast<BlockTag*>(end) : nullptr;
  }

  void split(BlockTag* block, std::size_t need) {
    if (block->size - need < sizeof(BlockTag) + kAlign) return;
    auto* rest = reinterpret_cast<BlockTag*>(reinterpret_cast<char*>(block) + need);
    *rest = {static_cast<std::uint32_t>(block->size - need), static_cast<std::uint32_t>(need), 0, kMagic};
    block->size = static_cast<std::uint32_t>(need);
    if (BlockTag* after = next(rest)) after->prevSize = rest->size;
    free_.emplace(rest->size, rest);
  }

  // Merges right into left; both are unlinked from the free map by the caller.
  void absorb(BlockTag* left, BlockTag* right) {
    left->size += right->size;
    right->magic = 0;
    if (BlockTag* after = next(left)) after->prevSize = left->size;
  }

  void eraseFree(BlockTag* block) {
    auto range = free_.equal_range(block->size);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == block) {
        free_.erase(it);
        return;
      }
    }
  }

  void map() {
    for (std::size_t mb : kCandidateSizesMb) {
      std::size_t bytes = mb << 20;
      void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE,
                     -1, 0);
      if (p == MAP_FAILED) continue;
      if (reinterpret_cast<std::uintptr_t>(p) + bytes > kVmWordAddressLimit) {
        munmap(p, bytes);  // valgrind and some hosts ignore MAP_32BIT
        continue;
      }
      base_ = static_cast<char*>(p);
      capacity_ = bytes;
      auto* first = reinterpret_cast<BlockTag*>(base_);
      *first = {static_cast<std::uint32_t>(bytes), 0, 0, kMagic};
      writtenEnd_ = base_ + sizeof(BlockTag);
      free_.emplace(first->size, first);
      return;
    }
    std::fprintf(stderr,
                 "FATAL: cannot map the low memory arena below 2 GB (MAP_32BIT); "
                 "the VM's 32-bit words cannot hold addresses on this host\n");
    std::exit(127);
  }

  // LeakSanitizer looks for pointers only in the malloc heap, stacks and static data, so
  // host blocks that only arena blocks point at (a font's face, say) would count as
  // leaks: the written part of the arena is one of its root regions, grown 16 MB at a
  // time. Under the mutex.
  void showToLeakSanitizer() {
#ifdef QUOR_ADDRESS_SANITIZER
    constexpr std::size_t kStep = 16u << 20;
    std::size_t written = static_cast<std::size_t>(writtenEnd_ - base_);
    if (written <= leakRootBytes_) return;
    if (leakRootBytes_) __lsan_unregister_root_region(base_, leakRootBytes_);
    leakRootBytes_ = std::min(capacity_, (written + kStep - 1) / kStep * kStep);
    __lsan_register_root_region(base_, leakRootBytes_);
#endif
  }

  std::size_t leakRootBytes_ = 0;
  std::once_flag mapped_;
  std::mutex mutex_;
  char* base_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t inUse_ = 0;
  // Above it nothing was ever written: payloads and tags all lie below.
  char* writtenEnd_ = nullptr;
  std::multimap<std::size_t, BlockTag*> free_;
};

Arena& arena() {
  static Arena* instance = new Arena;  // never destroyed: blocks may be freed during exit
  return *instance;
}

}  // namespace

void vmWordOverflow(const void* address) {
  std::fprintf(stderr, "FATAL: address %p does not fit a 32-bit VM word (not from the low arena or program image)\n",
               address);
  std::abort();
}

void lowArenaInit() { arena().init(); }
void* lowArenaAlloc(std::size_t size) { return arena().alloc(size, false); }
void* lowArenaAllocZeroed(std::size_t size) { return arena().alloc(size, true); }
void lowArenaFree(void* block) { arena().release(block); }
void lowArenaZero(void* start, std::size_t size) { zeroRange(static_cast<char*>(start), size); }
std::size_t lowArenaBlockSize(const void* block) { return arena().blockSize(block); }
bool lowArenaContains(const void* address) { return arena().contains(address); }
LowArenaStats lowArenaStats() { return arena().stats(); }

}  // namespace quor
