// The VM heap: one block from the host holding the movable heap (with its lower area
// for pinned native buffers) and, above it, permanent space growing downwards.
//
// Sizes are in 32-bit words, headers excluded, unless said otherwise. VM thread only.
#pragma once

#include <cstdint>

#include "vm/rom/vm_records.h"

namespace quor {

constexpr std::uint32_t kMaxHeapBytes = 33554428;  // 0x1FFFFFC
constexpr std::uint32_t kPermanentStepWords = 512;
constexpr std::uint32_t kLowAreaCollectEvery = 100;

enum AllocStrategy : std::uint32_t { ALLOC_ORDINARY = 0, ALLOC_PINNED_BUFFER = 1 };

void initHeap();

std::uint32_t* allocHeapObject(std::uint32_t words, GcType type);
std::uint32_t* allocObjectOrThrow(std::uint32_t words, GcType type);
std::uint32_t* allocZeroedObject(std::uint32_t words, GcType type);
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
