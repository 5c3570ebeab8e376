// The heap block from the low arena (see heap_area.h).
#include "vm/memory/heap_area.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>

#include "vm/memory/heap.h"
#include "vm/platform/low_arena.h"
#include "vm/support/vm_fatal.h"

namespace quor {

// Native-only state: the arena block outlives a VM run and is replaced by the next.
static void* arenaBlock = nullptr;
static HeapAreaProvider provider = nullptr;

// The heap's pages are touched in address order as objects are allocated, and a first
// touch of a small page costs a fault (tens of microseconds on virtual hosts: a 16 MB
// heap took some 190 ms to fault in). Large pages where the kernel offers them on
// request turn thousands of faults into a few; elsewhere the advice changes nothing.
static void adviseLargePages(void* block, std::uint32_t bytes) {
  constexpr std::uintptr_t kLargePage = 2u << 20;
  auto from = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

static void* lowArenaHeapArea(std::uint32_t requestedBytes, std::uint32_t* size) {
  if (arenaBlock) lowArenaFree(arenaBlock);
  std::uint32_t bytes = (requestedBytes ? requestedBytes : kDefaultHeapBytes) & ~3u;
  arenaBlock = lowArenaAlloc(bytes);
  *size = arenaBlock ? bytes : 0;
  if (arenaBlock) adviseLargePages(arenaBlock, bytes);
  return arenaBlock;
}

void setHeapAreaProvider(HeapAreaProvider replacement) { provider = replacement; }

void* omMemory_getHeapArea(std::uint32_t* size) {
  HeapAreaProvider use = provider ? provider : lowArenaHeapArea;
  void* base = use(requestedHeapSize(), size);
  *size &= ~3u;
  if (reinterpret_cast<std::uintptr_t>(base) % 4) {
    std::printf("Heap address is 0x%08x\n", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base)));
    vmFatalError("Heap address is not four-byte aligned");
  }
  return base;
}

}  // namespace quor
