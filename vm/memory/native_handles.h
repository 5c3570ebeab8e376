// The native handle table: 32-bit handles that keep movable heap blocks alive for
// native code, which turns a handle into an address only while it uses the block.
//
// Handles 1..255 come from a free stack of small slots; after them come large handles
// 0x10000000 | segment << 16 | page << 8 | slot, kept in pages of 255 slots grouped in
// segments of 252 pages (32 segments). One empty page and one empty segment are kept
// spare so that work around a page boundary does not allocate each time.
#pragma once

#include <cstdint>

namespace quor {

using NativeHandle = std::uint32_t;

constexpr NativeHandle kLargeHandleBit = 0x10000000;
constexpr std::uint32_t kHandleSegments = 32;
constexpr std::uint32_t kHandlePages = 252;
constexpr std::uint32_t kHandlePageSlots = 255;

// 1 created; 0 when a record could not be allocated.
int initHandleTable();
// A new movable block of ceil(bytes / 4) words (at least one) under a new handle; 0 on failure.
NativeHandle allocHandleMemory(std::int64_t bytes);
// As allocHandleMemory, -1 instead of 0.
NativeHandle allocHandleMemoryOrFail(std::int64_t bytes);
// Enters a block in the table; 0 when no handle can be had.
NativeHandle AllocHandle(void* block);
// 0 removed; -1 unknown, empty or pinned.
int freeHandle(NativeHandle handle);
// The block pinned once more; NULL for an unknown handle or a pin past 14.
void* lockHandle(NativeHandle handle);
// 0; -1 for an unknown handle or a count already 0.
int unlockHandle(NativeHandle handle);
// The block's current address (not pinned); NULL when unknown.
void* getHandleObject(NativeHandle handle);

// For tests: the spare page and segment records (null when none).
std::uint32_t* handleTableSparePage();
std::uint32_t* handleTableSpareSegment();

}  // namespace quor
