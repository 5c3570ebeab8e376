// omHeap: the boundary-tag best-fit allocator over a caller block.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "vm/memory/om_heap.h"

namespace quor {
namespace {

// Drives the allocator through small heaps laid over a stack block and judges it by returned
// addresses, the number of free blocks and their sizes. The arithmetic rests on a 40-byte heap
// header and 16 bytes in front of each payload. The sizes reported by freeSizes include those 16
// bytes, so a fresh 1000-byte heap shows one free block of 960. The block is aligned to 16 because
// the heap starts at its first byte and is read as 32-bit words.
struct Block {
  alignas(16) std::uint8_t bytes[4096];
};

// Copies the sizes in the order the allocator reports them, which the random test relies on for
// its sort check. Room for 256 is enough: a 4096-byte heap holds at most 4056 / 20 = 202 blocks.
std::vector<std::uint32_t> freeSizes(void* heap) {
  std::uint32_t sizes[256];
  std::uint32_t n = omHeap_freeBlockSizes(heap, sizes, 256);
  return std::vector<std::uint32_t>(sizes, sizes + n);
}

TEST(OmHeap, InitialisesHeaderAndOneFreeBlock) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, 1000);
  ASSERT_EQ(heap, block.bytes);
  auto* words = reinterpret_cast<std::uint32_t*>(block.bytes);
  EXPECT_EQ(words[1], 1000u);
  // Word 9 is the last word of the 40-byte header, at byte offset 36.
  EXPECT_EQ(words[9], kOmHeapMagic);
  EXPECT_EQ(freeSizes(heap), std::vector<std::uint32_t>{960});
}

TEST(OmHeap, RefusesNullAndTinyBlocksWithALogLine) {
  Block block;
  testing::internal::CaptureStderr();
  EXPECT_EQ(omHeap_initialize(nullptr, 100), nullptr);
  // 39 bytes is one short of the header, so the refusal limit lies exactly there.
  EXPECT_EQ(omHeap_initialize(block.bytes, 39), nullptr);
  EXPECT_EQ(omHeap_alloc(nullptr, 4), nullptr);
  EXPECT_EQ(omHeap_alloc(block.bytes, 0), nullptr);
  omHeap_free(nullptr, block.bytes);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[omHeap_initialize] cannot init heap (00000000,100)\n"), std::string::npos);
  // The block's address changes from run to run, so just the end of the line with the size is
  // compared.
  EXPECT_NE(log.find(",39)\n"), std::string::npos);
  EXPECT_NE(log.find("[omHeap_alloc] cannot allocate (00000000,4)\n"), std::string::npos);
  EXPECT_NE(log.find(",0)\n"), std::string::npos);
  EXPECT_NE(log.find("[omHeap_free] cannot free (00000000,"), std::string::npos);
}

TEST(OmHeap, FortyByteHeapAllocatesNothing) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, 40);
  ASSERT_NE(heap, nullptr);
  // The header takes all 40 bytes, so initialising succeeds but not even a one-byte request fits.
  EXPECT_EQ(omHeap_alloc(heap, 1), nullptr);
}

TEST(OmHeap, OneByteTakesTwentyBytes) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, 1000);
  auto* a = static_cast<std::uint8_t*>(omHeap_alloc(heap, 1));
  auto* b = static_cast<std::uint8_t*>(omHeap_alloc(heap, 1));
  EXPECT_EQ(a, block.bytes + 40 + 16);
  // One byte is rounded up to a word of 4, and with 16 bytes of header the next payload lies 20
  // bytes further on. Two such blocks leave 960 - 40 = 920.
  EXPECT_EQ(b - a, 20);
  EXPECT_EQ(freeSizes(heap), std::vector<std::uint32_t>{920});
}

TEST(OmHeap, SmallExcessIsGivenWhole) {
  // Need = 8 bytes + 16 of header; a rest of 20 bytes or less stays inside the block.
  for (std::uint32_t excess : {0u, 4u, 20u, 24u}) {
    Block block;
    // One free block of exactly 8 + 16 + excess bytes.
    void* heap = omHeap_initialize(block.bytes, 40 + 24 + excess);
    ASSERT_NE(omHeap_alloc(heap, 8), nullptr) << excess;
    // With an excess of 20 the free block is 44 bytes and goes out whole, leaving none. With 24 it
    // is 48 bytes, and the 24 not needed stay behind as a free block.
    EXPECT_EQ(omHeap_freeBlockCount(heap), excess > 20 ? 1u : 0u) << excess;
  }
}

TEST(OmHeap, FreeingMergesNeighboursButNeverTheSentinel) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, 1000);
  void* a = omHeap_alloc(heap, 100);
  void* b = omHeap_alloc(heap, 100);
  void* c = omHeap_alloc(heap, 100);
  void* d = omHeap_alloc(heap, 100);
  omHeap_free(heap, a);
  omHeap_free(heap, c);
  // Each block takes 116 bytes, so the two freed ones and the tail of 960 - 464 = 496 are three
  // separate free blocks.
  EXPECT_EQ(omHeap_freeBlockCount(heap), 3u);
  omHeap_free(heap, b);  // between two free blocks
  EXPECT_EQ(omHeap_freeBlockCount(heap), 2u);
  // Freeing b joins a, b and c into 3 * 116 = 348, while d still keeps that block apart from the
  // tail.
  EXPECT_EQ(freeSizes(heap), (std::vector<std::uint32_t>{348, 496}));
  omHeap_free(heap, d);  // merges up to the end and with the big block below
  EXPECT_EQ(freeSizes(heap), std::vector<std::uint32_t>{960});
  // 944 plus 16 of header is the whole 960, so this succeeds only when the merged block is usable
  // from its start.
  EXPECT_EQ(omHeap_alloc(heap, 944), static_cast<void*>(block.bytes + 56));
}

TEST(OmHeap, BestFitTakesTheSmallestBlockThatFits) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, 4000);
  std::vector<void*> parts;
  // The 16-byte blocks in between stay allocated, so the three freed ones cannot merge.
  for (std::uint32_t size : {200u, 16u, 100u, 16u, 50u, 16u}) parts.push_back(omHeap_alloc(heap, size));
  omHeap_free(heap, parts[0]);
  omHeap_free(heap, parts[2]);
  omHeap_free(heap, parts[4]);
  // The free blocks here are 216, 116 and 68 bytes plus the tail. 60 needs 76, so 68 is too small
  // and 116 is taken. 40 then needs 56, and the 40 bytes left from that split are too few, so 68
  // is taken.
  EXPECT_EQ(omHeap_alloc(heap, 60), parts[2]);
  EXPECT_EQ(omHeap_alloc(heap, 40), parts[4]);
}

TEST(OmHeap, RandomTrafficKeepsTheRingSortedAndReturnsAllMemory) {
  Block block;
  void* heap = omHeap_initialize(block.bytes, sizeof block.bytes);
  // A fixed seed keeps the traffic the same in every run.
  std::mt19937 random(3);
  std::vector<void*> live;
  for (int step = 0; step < 4000; ++step) {
    // About two steps in three allocate, so the heap fills up. A refused allocation is expected
    // then and is simply not recorded.
    if (live.empty() || random() % 3) {
      if (void* p = omHeap_alloc(heap, 1 + random() % 120)) live.push_back(p);
    } else {
      std::size_t i = random() % live.size();
      omHeap_free(heap, live[i]);
      live.erase(live.begin() + static_cast<long>(i));
    }
    std::vector<std::uint32_t> sizes = freeSizes(heap);
    ASSERT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << step;
    ASSERT_EQ(sizes.size(), omHeap_freeBlockCount(heap));
  }
  for (void* p : live) omHeap_free(heap, p);
  EXPECT_EQ(freeSizes(heap), std::vector<std::uint32_t>{sizeof block.bytes - 40});
}

}  // namespace
}  // namespace quor
