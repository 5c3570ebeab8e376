// A first-fit heap laid over one caller-supplied block.
//
// Archive contexts allocate everything from a fixed work block so that a hostile
// archive or descriptor runs the block dry ("no memory") instead of the process.
// The VM's own boundary-tag heap may take its place later; callers rely only on
// null for "does not fit".
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

struct BlockHeap;

// Lays a heap over [block, block + size); null when the block cannot hold one.
BlockHeap* blockHeapInitialize(void* block, std::size_t size);
// A block of at least size bytes, 8-byte aligned, or null.
void* blockHeapAlloc(BlockHeap* heap, std::size_t size);
// Returns a block of this heap; its free neighbours are merged on later walks.
void blockHeapFree(BlockHeap* heap, void* block);

}  // namespace quor
