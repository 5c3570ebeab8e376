/*
 * Checks the PSAI memory pool: the alignment of its blocks, the budget that limits their sum, and
 * its answers to bad arguments. Each test starts from empty pools through the shared fixture, so
 * the budget sums are exact and the outstanding count can be compared with zero.
 */
#include "vm/platform/log/log_capture.h"
#include "psai_test_support.h"
#include "vm/platform/vm_word.h"

#include <cstring>

using PsaiMemory = PsaiTest;

TEST_F(PsaiMemory, BlocksAreAlignedAndFitVmWords) {
  for (std::size_t size : {1u, 3u, 12u, 16u, 1000u, 1u << 20}) {
    void* block = PsaiMemoryAlloc(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(quor::fromVmWord<void>(quor::toVmWord(block)), block);
    std::memset(block, 0xAB, size);
    EXPECT_EQ(PsaiMemoryFree(block), 0);
  }
  EXPECT_EQ(PsaiMemoryOutstanding(), 0u);
}

TEST_F(PsaiMemory, TheBudgetEdgeHoldsExactly) {
  void* first = PsaiMemoryAlloc(1000);
  ASSERT_NE(first, nullptr);
  // The two blocks together use the budget to the last byte, so the second must succeed without a
  // log line and one byte more must fail.
  std::size_t remaining = PSAI_MEMORY_BUDGET - 1000;
  EmuLogCapture log;
  void* rest = PsaiMemoryAlloc(remaining);
  ASSERT_NE(rest, nullptr);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(PsaiMemoryAlloc(1), nullptr);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiMemoryAlloc() ERROR. Memory is insufficient."}));
  EXPECT_NE(log.lines()[0].find(" [PsaiMemory.cpp:"), std::string::npos);
  PsaiMemoryFree(rest);
  rest = PsaiMemoryAlloc(remaining);
  EXPECT_NE(rest, nullptr);
  PsaiMemoryFree(rest);
  PsaiMemoryFree(first);
}

TEST_F(PsaiMemory, SizeZeroIsRefusedAndLogged) {
  EmuLogCapture log;
  EXPECT_EQ(PsaiMemoryAlloc(0), nullptr);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiMemoryAlloc() ERROR !!! Illegal Argument. size = 0"}));
}

TEST_F(PsaiMemory, EmptyingThePoolsGivesTheWholeBudgetBack) {
  ASSERT_NE(PsaiMemoryAlloc(PSAI_MEMORY_BUDGET / 2), nullptr);
  ASSERT_NE(PsaiMemoryAlloc(PSAI_MEMORY_BUDGET / 4), nullptr);
  PsaiEmptyAllPools();
  EXPECT_EQ(PsaiMemoryOutstanding(), 0u);
  // Three quarters of the budget were in use, so this fits only if both blocks were given back.
  void* all = PsaiMemoryAlloc(PSAI_MEMORY_BUDGET);
  EXPECT_NE(all, nullptr);
  PsaiMemoryFree(all);
}

TEST_F(PsaiMemory, FreeingNullOrAForeignPointerChangesNothing) {
  void* block = PsaiMemoryAlloc(64);
  EXPECT_EQ(PsaiMemoryFree(nullptr), 0);
  static char notFromThePool[64];
  // The offset keeps 16 bytes of the array in front of the pointer.
  EXPECT_EQ(PsaiMemoryFree(notFromThePool + 16), -1);
  EXPECT_EQ(PsaiMemoryFree(block), 0);
  EXPECT_EQ(PsaiMemoryFree(block), -1);  // a second free is caught, not a corruption
  EXPECT_EQ(PsaiMemoryOutstanding(), 0u);
}
