// The native handle table: numbering, reuse, invalid handles, pins, spare pages, and
// blocks kept alive (and only kept alive) by their handles across collections.
#include <gtest/gtest.h>

#include <vector>

#include "vm/memory/collector.h"
#include "vm/memory/heap.h"
#include "vm/memory/native_handles.h"
#include "vm/rom/rom_image.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Whether the object now lies inside a free block (dead runs merge into one block).
bool isFreeBlock(const void* object) {
  // The header is the word just before the object. Later code compares headers because the walk
  // goes from block to block.
  auto* header = static_cast<const std::uint32_t*>(object) - 1;
  // The size in a header doesn't count the header itself, hence the + 1 to reach the next block.
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += (b[0] >> ObjectHeader::kSizeShift) + 1) {
    std::uint32_t* next = b + (b[0] >> ObjectHeader::kSizeShift) + 1;
    // A range check is needed because a dead block may have been merged into a free one that
    // starts lower down.
    if (header >= b && header < next) return headerOf(b + 1)->type() == GCT_FREE;
  }
  return false;
}

// Sets up a 2 MB heap and creates no thread, so the tests see what the handle table alone keeps
// alive.
class NativeHandlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    setHeapAreaProvider(nullptr);
    setRequestedHeapSize(2 * 1024 * 1024);
    initMemorySystem();
    resetRomStatics();
  }
};

TEST_F(NativeHandlesTest, SmallHandlesFirstThenLargeOnes) {
  std::vector<NativeHandle> handles;
  for (int i = 0; i < 258; ++i) handles.push_back(allocHandleMemory(4));
  for (int i = 0; i < 255; ++i) ASSERT_EQ(handles[i], static_cast<NativeHandle>(i + 1));
  // Handle numbers 1 to 255 are used up first. The 256th allocation starts the large handles,
  // which count up from 0x10000000.
  EXPECT_EQ(handles[255], 0x10000000u);
  EXPECT_EQ(handles[256], 0x10000001u);
  EXPECT_EQ(handles[257], 0x10000002u);
}

TEST_F(NativeHandlesTest, FreedHandlesAreReused) {
  // 300 allocations use the 255 small handles and 45 large ones, so both kinds have slots to free.
  for (int i = 0; i < 300; ++i) allocHandleMemory(4);
  EXPECT_EQ(freeHandle(7), 0);
  EXPECT_EQ(allocHandleMemory(4), 7u);
  EXPECT_EQ(freeHandle(0x10000005), 0);
  EXPECT_EQ(allocHandleMemory(4), 0x10000005u);  // the hint is the last freed slot
}

TEST_F(NativeHandlesTest, InvalidHandlesAreRefused) {
  for (int i = 0; i < 260; ++i) allocHandleMemory(4);
  // After 260 allocations the large handles go from 0x10000000 to 0x10000004. 0x10000050 has the
  // right form but was never given out; 256 is past the small range and below the large one.
  NativeHandle invalid[] = {0, 256, 0x100000FF, 0x10FC0000, 0x10000100, 0x10200000, 0x0FFFFFFF, 0x10000050};
  for (NativeHandle h : invalid) {
    EXPECT_EQ(getHandleObject(h), nullptr) << std::hex << h;
    EXPECT_EQ(freeHandle(h), -1) << std::hex << h;
    EXPECT_EQ(lockHandle(h), nullptr) << std::hex << h;
    EXPECT_EQ(unlockHandle(h), -1) << std::hex << h;
  }
  // Bits 24-27 and 29-31 are ignored in a large handle.
  EXPECT_EQ(getHandleObject(0xF7000001), getHandleObject(0x10000001));
  // Needed beside the comparison above, which two null results would also pass.
  EXPECT_NE(getHandleObject(0x10000001), nullptr);
}

TEST_F(NativeHandlesTest, PinnedBlockCannotBeFreed) {
  NativeHandle h = allocHandleMemory(16);
  void* block = lockHandle(h);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(headerOf(block)->pinCount(), 1u);
  // A pinned block may be in use through its raw address, so freeing is refused and the handle
  // stays valid.
  EXPECT_EQ(freeHandle(h), -1);
  EXPECT_EQ(getHandleObject(h), block);
  EXPECT_EQ(unlockHandle(h), 0);
  // The pin count is already 0, and a further unlock must fail instead of going below it.
  EXPECT_EQ(unlockHandle(h), -1);
  EXPECT_EQ(freeHandle(h), 0);
  EXPECT_EQ(getHandleObject(h), nullptr);
}

TEST_F(NativeHandlesTest, ZeroBytesGiveAOneWordBlock) {
  NativeHandle h = allocHandleMemory(0);
  ASSERT_NE(h, 0u);
  // A request for no bytes still gets one word, so the handle has a block to refer to.
  EXPECT_EQ(headerOf(getHandleObject(h))->size(), 1u);
  EXPECT_EQ(allocHandleMemory(-1), 0u);
  // 33554433 is one more than 2 to the power of 25 and is refused like a negative size, with 0.
  // The variant below reports the same failure as -1.
  EXPECT_EQ(allocHandleMemory(33554433), 0u);
  EXPECT_EQ(allocHandleMemoryOrFail(-1), static_cast<NativeHandle>(-1));
}

TEST_F(NativeHandlesTest, EmptiedPageBecomesSpareAndIsReused) {
  // Uses up the small handles, so that the next allocation has to open the first page of large
  // ones.
  for (int i = 0; i < 255; ++i) allocHandleMemory(4);
  NativeHandle large = allocHandleMemory(4);
  ASSERT_EQ(large, 0x10000000u);
  std::uint32_t* page = nullptr;
  EXPECT_EQ(handleTableSparePage(), nullptr);
  EXPECT_EQ(freeHandle(large), 0);
  page = handleTableSparePage();
  ASSERT_NE(page, nullptr);
  // The segment lost its last page, so it is spare too.
  EXPECT_NE(handleTableSpareSegment(), nullptr);
  // Read after the page and segment became spare. If either were allocated again, the difference
  // below would be more than the 8 bytes of one header and one data word.
  std::uint32_t freeBefore = getFreeMemory();
  EXPECT_EQ(allocHandleMemory(4), 0x10000000u);
  EXPECT_EQ(handleTableSparePage(), nullptr);
  EXPECT_EQ(handleTableSpareSegment(), nullptr);
  EXPECT_EQ(freeBefore - getFreeMemory(), 8u);  // only the block itself was allocated
}

TEST_F(NativeHandlesTest, HandlesKeepTheirBlocksAliveAcrossCollections) {
  NativeHandle kept = allocHandleMemory(40);
  NativeHandle dropped = allocHandleMemory(40);
  // Raw addresses don't keep a block alive. They serve here to fill one block and to find the
  // place of the other later.
  auto* keptBlock = static_cast<std::uint32_t*>(getHandleObject(kept));
  auto* droppedBlock = static_cast<std::uint32_t*>(getHandleObject(dropped));
  keptBlock[0] = 0x1234;
  ASSERT_EQ(freeHandle(dropped), 0);
  collectGarbage(0);
  // The block is fetched again through its handle, because the address read before the collection
  // may be out of date.
  EXPECT_EQ(static_cast<std::uint32_t*>(getHandleObject(kept))[0], 0x1234u);
  EXPECT_EQ(headerOf(getHandleObject(kept))->type(), GCT_OMALLOC);
  EXPECT_TRUE(isFreeBlock(droppedBlock));
}

}  // namespace
}  // namespace quor
