// omHeap: a boundary-tag, best-fit allocator over a caller-supplied block of native
// memory (the archive library's memory context). Free blocks lie on a ring ordered by
// size; neighbours merge on release.
//
// Links are kept as byte offsets from the managed block, so the block may lie
// anywhere in memory while every layout constant (40-byte header, 16-byte block
// headers) stays as documented.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::uint32_t kOmHeapHeaderBytes = 40;
constexpr std::uint32_t kOmHeapBlockHeaderBytes = 16;
constexpr std::uint32_t kOmHeapMagic = 0x12132623;

// The heap (the block itself), or null for a null block or a size below 40.
void* omHeap_initialize(void* block, std::uint32_t size);
void* omHeap_alloc(void* heap, std::uint32_t size);
void omHeap_free(void* heap, void* address);

// Inspection for tests: number and sizes (ascending from the entry) of free blocks.
std::uint32_t omHeap_freeBlockCount(const void* heap);
std::uint32_t omHeap_freeBlockSizes(const void* heap, std::uint32_t* sizes, std::uint32_t max);

}  // namespace quor
