// The heap block from the low arena (see heap_area.h).
#include "vm/memory/heap_area.h"

#include <cstdint>
#include <cstdio>

#include "vm/memory/heap.h"
#include "vm/platform/low_arena.h"
#include "vm/support/vm_fatal.h"

namespace quor {

// Native-only state: the arena block outlives a VM run and is replaced by the next.
static void* arenaBlock = nullptr;
static HeapAreaProvider provider = nullptr;

static void* lowArenaHeapArea(std::uint32_t requestedBytes, std::uint32_t* size) {
  if (arenaBlock) lowArenaFree(arenaBlock);
  std::uint32_t bytes = (requestedBytes ? requestedBytes : kDefaultHeapBytes) & ~3u;
  arenaBlock = lowArenaAlloc(bytes);
  *size = arenaBlock ? bytes : 0;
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
