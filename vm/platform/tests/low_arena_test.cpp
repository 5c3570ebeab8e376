#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// How many of the whole pages of [block, block + size) are in memory.
std::size_t residentPages(const void* block, std::size_t size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  auto last = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
  std::vector<unsigned char> resident((last - first) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, resident.data()), 0);
  std::size_t count = 0;
  for (unsigned char r : resident) count += r & 1;
  return count;
}

bool allZero(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (bytes[i]) return false;
  return true;
}

}  // namespace

// Clearing arena memory clears what was written and leaves the pages nothing wrote out
// of memory: clearing those would fault each one in (megabytes of LCD bitmaps at every
// power-on, tens of microseconds a page on virtual hosts).
TEST(LowArena, ClearingFaultsInNoPageThatHoldsNothing) {
  constexpr std::size_t kSize = 8u << 20, kWritten = 64u << 10;
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* block = static_cast<unsigned char*>(lowArenaAlloc(kSize));
  ASSERT_NE(block, nullptr);
  // Whatever earlier tests left there: its pages out of memory, as if never touched.
  auto first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  ASSERT_EQ(madvise(reinterpret_cast<void*>(first), (kSize - page) / page * page, MADV_DONTNEED), 0);
  std::memset(block, 0xAB, kWritten);
  std::memset(block + kSize / 2, 0xCD, kWritten);
  lowArenaZero(block + 100, kSize - 200);
  EXPECT_LE(residentPages(block, kSize), 2 * (kWritten / page + 1));
  EXPECT_TRUE(allZero(block + 100, kSize - 200));
  EXPECT_EQ(block[99], 0xAB);  // outside the range: untouched
  lowArenaFree(block);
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
