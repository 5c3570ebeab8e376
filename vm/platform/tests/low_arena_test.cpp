#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

using namespace quor;

TEST(LowArena, BlocksLieBelowTwoGigabytesAndAreAligned) {
  for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 4096u, 1u << 20, 64u << 20}) {
    void* p = lowArenaAlloc(size);
    ASSERT_NE(p, nullptr) << size;
    auto address = reinterpret_cast<std::uintptr_t>(p);
    EXPECT_LT(address + size, kVmWordAddressLimit);
    EXPECT_EQ(address % 16, 0u);
    EXPECT_GE(lowArenaBlockSize(p), size);
    EXPECT_EQ(fromVmWord<void>(toVmWord(p)), p);
    lowArenaFree(p);
  }
}

TEST(LowArena, FreedNeighboursMergeSoTheWholeArenaIsUsableAgain) {
  LowArenaStats before = lowArenaStats();
  std::vector<void*> blocks;
  for (int i = 0; i < 1000; ++i) blocks.push_back(lowArenaAlloc(1000 + i));
  for (std::size_t i = 0; i < blocks.size(); i += 2) lowArenaFree(blocks[i]);
  for (std::size_t i = 1; i < blocks.size(); i += 2) lowArenaFree(blocks[i]);
  LowArenaStats after = lowArenaStats();
  EXPECT_EQ(after.inUse, before.inUse);
  EXPECT_EQ(after.largestFree, before.largestFree);
}

// Zeroed blocks read as zeros wherever they fall: over payloads written before, over the
// tags that freed and merged neighbours left inside, and over memory never touched.
TEST(LowArena, ZeroedBlocksAreZeroOverWrittenAndFreshMemoryAlike) {
  std::vector<void*> blocks;
  for (std::size_t size : {100u, 5000u, 1u << 16, 300u, 1u << 20}) {
    void* p = lowArenaAlloc(size);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, size);
    blocks.push_back(p);
  }
  for (void* p : blocks) lowArenaFree(p);
  for (std::size_t size : {4u << 20, 200u, 1u << 16, 6000u}) {
    auto* p = static_cast<unsigned char*>(lowArenaAllocZeroed(size));
    ASSERT_NE(p, nullptr);
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < size; ++i) nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u) << size;
    std::memset(p, 0xCD, size);
    lowArenaFree(p);
  }
}

TEST(LowArena, RefusesWhatDoesNotFit) {
  LowArenaStats stats = lowArenaStats();
  EXPECT_EQ(lowArenaAlloc(stats.capacity + 1), nullptr);
  EXPECT_EQ(lowArenaAlloc(stats.largestFree + 1), nullptr);
}

TEST(LowArena, ServesManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      std::vector<void*> mine;
      for (int i = 0; i < 2000; ++i) {
        void* p = lowArenaAllocZeroed(16 + (i * 7 + t) % 300);
        ASSERT_NE(p, nullptr);
        static_cast<unsigned char*>(p)[0] = static_cast<unsigned char>(t);
        mine.push_back(p);
        if (i % 3 == 0) {
          lowArenaFree(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (void* p : mine) lowArenaFree(p);
    });
  }
  for (auto& th : threads) th.join();
}

TEST(VmWordDeathTest, HighAddressAborts) {
  int onTheStack = 0;
  EXPECT_DEATH(toVmWord(&onTheStack), "does not fit a 32-bit VM word");
}

TEST(VmWord, ProgramStaticDataAndCodeFit) {
  static int inStaticData = 0;
  EXPECT_NO_FATAL_FAILURE(toVmWord(&inStaticData));
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(&lowArenaInit), kVmWordAddressLimit);
}
