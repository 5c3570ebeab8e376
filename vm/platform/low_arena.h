// The low arena: one mapping below 2 GB, made at start-up, that serves the VM heap,
// the permanent space and PsaiMemoryAlloc. Its addresses fit the VM's 32-bit words.
//
// Thread-safe. Blocks are 16-byte aligned and zero-filled on request only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

struct LowArenaStats {
  std::size_t capacity;    // bytes mapped
  std::size_t inUse;       // bytes handed out (payload, rounded to 16)
  std::size_t largestFree; // largest block that could be handed out now
};

// Maps the arena if not yet done; ends the process with a clear message when no
// mapping below 2 GB can be had. Called implicitly by the first allocation.
void lowArenaInit();

// nullptr when the arena has no block of that size left. size 0 gives a valid block.
void* lowArenaAlloc(std::size_t size);
void* lowArenaAllocZeroed(std::size_t size);
void lowArenaFree(void* block);
// Zeros part of a live block without faulting in its pages that are not resident.
void lowArenaZero(void* start, std::size_t size);
// Payload size of a live block (the rounded size).
std::size_t lowArenaBlockSize(const void* block);
bool lowArenaContains(const void* address);
LowArenaStats lowArenaStats();

}  // namespace quor
