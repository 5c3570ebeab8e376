/*
 * Serves allocations from one run of blocks laid end to end, with no free list. The heap record
 * sits at the start of the caller's memory, and a walk from first to end steps from header to
 * header by the stored sizes. blockHeapInitialize makes one large free block, blockHeapAlloc takes
 * the first that fits and splits it, and blockHeapFree clears the used bit. Nothing here locks, so
 * calls on one heap must not overlap.
 */
#include "archive/block_heap.h"

#include <cstring>

namespace quor {

namespace {

constexpr std::size_t kAlign = 8;
// Block sizes are even, so the lowest bit of the word is free for this flag.
constexpr std::size_t kUsedBit = 1;
// Each block starts with one word: its total size (header included) and the used bit.
constexpr std::size_t kHeaderSize = sizeof(std::size_t);
constexpr std::size_t kMinBlock = kHeaderSize + kAlign;

std::size_t roundUp(std::size_t value) { return (value + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

struct BlockHeap {
  std::uint8_t* first;
  std::uint8_t* end;
};

namespace {

std::size_t& headerOf(std::uint8_t* block) { return *reinterpret_cast<std::size_t*>(block); }
std::size_t sizeOf(std::uint8_t* block) { return headerOf(block) & ~kUsedBit; }
bool isUsed(std::uint8_t* block) { return (headerOf(block) & kUsedBit) != 0; }

// Joins the free blocks that follow a free block into it.
void mergeFollowingFree(BlockHeap* heap, std::uint8_t* block) {
  std::size_t size = sizeOf(block);
  while (block + size < heap->end && !isUsed(block + size)) size += sizeOf(block + size);
  headerOf(block) = size;
}

}  // namespace

BlockHeap* blockHeapInitialize(void* block, std::size_t size) {
  if (block == nullptr) return nullptr;
  auto address = reinterpret_cast<std::uintptr_t>(block);
  std::size_t skip = roundUp(address) - address;
  if (size < skip + roundUp(sizeof(BlockHeap)) + kMinBlock) return nullptr;
  auto* heap = reinterpret_cast<BlockHeap*>(static_cast<std::uint8_t*>(block) + skip);
  heap->first = reinterpret_cast<std::uint8_t*>(heap) + roundUp(sizeof(BlockHeap));
  std::size_t usable = (size - skip - roundUp(sizeof(BlockHeap))) & ~(kAlign - 1);
  heap->end = heap->first + usable;
  headerOf(heap->first) = usable;
  return heap;
}

void* blockHeapAlloc(BlockHeap* heap, std::size_t size) {
  if (heap == nullptr || size == 0) return nullptr;
  // Besides refusing early, this bounds size so that rounding up and adding the header below
  // cannot wrap.
  if (size > static_cast<std::size_t>(heap->end - heap->first)) return nullptr;
  std::size_t needed = roundUp(size) + kHeaderSize;
  for (std::uint8_t* block = heap->first; block < heap->end; block += sizeOf(block)) {
    if (isUsed(block)) continue;
    mergeFollowingFree(heap, block);
    std::size_t available = sizeOf(block);
    if (available < needed) continue;
    // A remainder below kMinBlock stays with the block: with 8-byte headers, 40 available and 32
    // needed leave 8, under the minimum of 16, so all 40 are taken.
    if (available - needed >= kMinBlock) {
      headerOf(block + needed) = available - needed;
      available = needed;
    }
    headerOf(block) = available | kUsedBit;
    return block + kHeaderSize;
  }
  return nullptr;
}

void blockHeapFree(BlockHeap* heap, void* block) {
  if (heap == nullptr || block == nullptr) return;
  std::uint8_t* header = static_cast<std::uint8_t*>(block) - kHeaderSize;
  headerOf(header) &= ~kUsedBit;
  mergeFollowingFree(heap, header);
}

}  // namespace quor
