// The VM heap: one block from the host holding the movable heap (with its lower area
// for pinned native buffers) and, above it, permanent space growing downwards.
//
// Sizes are in 32-bit words, headers excluded, unless said otherwise. VM thread only.
//
// The heap comes from the low arena and is advised for 2 MB pages over its aligned part
// (heap_area.cpp): allocation touches it in address order, and a first touch of each 4 KB
// page costs a fault (some 190 ms for a 16 MB heap on a virtual host). Free blocks are one
// address-ordered first-fit list with rover indexes per area. Small ordinary requests (up
// to 64 words, and longer ones while there is room) take from an allocation run, a 64th of
// the heap up to 4096 words cut from the list at a time, by a bump of its cursor; the run's
// rest is always one FREE block outside the list, so heap walks stay exact. A collection,
// every rebuild of the list and the collect-on-every-allocation mode give the run back.
// allocPermanent never moves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

constexpr std::uint32_t kMaxHeapBytes = 33554428;  // 0x1FFFFFC
constexpr std::uint32_t kPermanentStepWords = 512;
constexpr std::uint32_t kLowAreaCollectEvery = 100;

enum AllocStrategy : std::uint32_t { ALLOC_ORDINARY = 0, ALLOC_PINNED_BUFFER = 1 };

void initHeap();

// The allocation run: free words [cursor, end) that small ordinary requests take one
// after the other, carved from the upper area's free list a few thousand words at a
// time so that most allocations neither search the list nor touch its indexes. The
// words from cursor on always form one FREE block (at least two words long) that the
// list does not hold, so a heap walk stays exact; a collection, a rebuild of the list
// and the debug mode that collects on every allocation drop the run (both null).
struct AllocationRun {
  std::uint32_t* cursor;
  std::uint32_t* end;
};
extern AllocationRun allocationRun;

std::uint32_t* allocHeapObject(std::uint32_t words, GcType type);
std::uint32_t* allocObjectOrThrow(std::uint32_t words, GcType type);
std::uint32_t* allocZeroedObjectSlow(std::uint32_t words, GcType type);

// A block of `words` data words (at least one) from the run, its header made and its
// data left as it was; null when the run has no room for it and its two-word tail.
inline std::uint32_t* takeFromAllocationRun(std::uint32_t words, GcType type) {
  std::uint32_t* block = allocationRun.cursor;
  std::uint32_t m = words + 1;
  if (static_cast<std::size_t>(allocationRun.end - block) < static_cast<std::size_t>(m) + 2) return nullptr;
  std::uint32_t* tail = block + m;
  tail[0] = ObjectHeader::make(static_cast<std::uint32_t>(allocationRun.end - tail) - 1, GCT_FREE);
  allocationRun.cursor = tail;
  block[0] = ObjectHeader::make(words, type);
  return block + 1;
}

// The zeroed block of `words` data words (one when 0); throws OutOfMemoryError when
// even a collection leaves no room.
inline std::uint32_t* allocZeroedObject(std::uint32_t words, GcType type) {
  if (words != 0 && words <= 32) {
    if (std::uint32_t* object = takeFromAllocationRun(words, type)) {
      // A few plain stores: the compiler would otherwise turn the loop into a memset or
      // a string instruction, whose start-up costs more than such a block.
      volatile std::uint32_t* data = object;
      for (std::uint32_t i = 0; i < words; ++i) data[i] = 0;
      return object;
    }
  }
  return allocZeroedObjectSlow(words, type);
}
std::uint32_t* allocRawBytes(std::uint32_t bytes);
std::uint32_t* allocLowAreaObject(std::uint32_t words, GcType type);
std::uint32_t* allocPermanent(std::uint32_t words);

GcType objectGcType(const void* object);
int pinHeapBlock(void* object);
int unpinHeapBlock(void* object);
// -4 outside the movable heap, -2 inside but not 4-aligned, 0 otherwise.
int classifyHeapAddress(const void* address);
int isImmovableAddress(const void* address);
std::uint32_t getHeapSize();
std::uint32_t getFreeMemory();
bool isGcActive();
void setGcActive(bool active);

// Bounds, for the collector, the tables' purge and tests.
std::uint32_t* heapStart();
std::uint32_t* heapEnd();
std::uint32_t* permanentPointer();
std::uint32_t* permanentTop();
std::uint32_t* lowerAreaBoundary();
// True for an address in [heap start, permanent top): heap blocks and permanent space.
bool isInHeapBlock(const void* address);
// The requested heap size in bytes (the -heapsize option); 0 leaves the default.
void setRequestedHeapSize(std::uint32_t bytes);
std::uint32_t requestedHeapSize();

// Free-list maintenance for the collector: rebuild the address-ordered list from a heap
// walk, and reset both rover indexes.
void rebuildFreeList();
// Gives the rest of the allocation run back to the list (joined with the free block it
// was cut from, when that is still free), so that blocks come first-fit again.
void dropAllocationRun();
void resetFreeListIndexes();
// Merges every run of FREE blocks into one, clears their headers to size only and
// rebuilds the list and both indexes (after compaction).
void coalesceFreeBlocks();
// Length (header included) of the largest free block, 0 when none.
std::uint32_t largestFreeBlockWords();
// Moves the lower-area boundary (full compaction); clamped to the heap.
void setLowerAreaBoundary(std::uint32_t* boundary);
// Debug walks: every block steps to the heap end exactly; the free list is address
// ordered, holds exactly the FREE blocks and every index start is a valid position.
bool heapWalkIsExact();
bool freeListIsValid();

}  // namespace quor
