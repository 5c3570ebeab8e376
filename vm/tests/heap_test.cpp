// The heap: allocation strategies, whole-block and split rules, permanent space and
// its fallback, the forced-collection cadence, pins, and the start-up failures.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "vm/memory/collector.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_area.h"
#include "vm/platform/low_arena.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Exercises the heap allocator on heaps whose size is set to the byte, so that block positions,
// splits and free counts can be worked out by hand. A fixture supplies the memory through a
// provider, counts collections through a hook and captures alerts. Tests then allocate, pin or
// drop blocks and check the result with the heap walk and free-list validators. Later tests cover
// the allocation run, a stretch cut from the free list from which small requests are served one
// after another. Hooks and provider are global, so each test must remove them.
std::uint32_t sizeOf(const std::uint32_t* object) { return headerOf(object)->size(); }

// A heap block of exactly the given size, from the arena.
std::uint32_t exactBytes = 0;
// Kept between calls so that the next request can free the previous heap; addresses from an
// earlier heap are invalid from then on.
void* exactBlock = nullptr;
void* exactProvider(std::uint32_t, std::uint32_t* size) {
  if (exactBlock) lowArenaFree(exactBlock);
  // A zero size still allocates 4 bytes, while the size reported to the caller stays exactly as
  // asked.
  exactBlock = lowArenaAllocZeroed(exactBytes ? exactBytes : 4);
  *size = exactBytes;
  return exactBlock;
}

int collections = 0;
void countCollection(std::uint32_t) { ++collections; }

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    collections = 0;
    setCollectionHook(countCollection);
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
  }
  void TearDown() override {
    setCollectionHook(nullptr);
    setHeapAreaProvider(nullptr);
    setVmAlertSink(nullptr);
  }
  // The size and provider have to be in place before initHeap, which obtains its memory through
  // them.
  void heapOfExactly(std::uint32_t bytes) {
    exactBytes = bytes;
    setHeapAreaProvider(exactProvider);
    initHeap();
  }
};

TEST_F(HeapTest, ZeroWordsGiveOneDataWord) {
  heapOfExactly(4096);
  std::uint32_t* object = allocHeapObject(0, GCT_NOPOINTERS);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(sizeOf(object), 1u);
  EXPECT_EQ(objectGcType(object), GCT_NOPOINTERS);
  EXPECT_TRUE(heapWalkIsExact());
}

TEST_F(HeapTest, InitialLayoutSplitsAtOneEighth) {
  heapOfExactly(4096);
  // 4096 bytes are 1024 words, and one eighth of that is 128.
  EXPECT_EQ(lowerAreaBoundary() - heapStart(), 128);
  // Free memory counts block headers too, so an untouched heap reports its full size.
  EXPECT_EQ(getFreeMemory(), 4096u);
  EXPECT_EQ(getHeapSize(), 4096u);
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(HeapTest, TinyHeapIsNotSplit) {
  heapOfExactly(28);
  EXPECT_EQ(headerOf(heapStart() + 1)->size(), 6u);  // one block of 7 words
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_EQ(getFreeMemory(), 28u);
}

TEST_F(HeapTest, BlockOneWordLongerIsGivenWhole) {
  heapOfExactly(256);  // lower block 8 words, upper block 56 words
  std::uint32_t* object = allocHeapObject(54, GCT_ARRAY);  // needs 55 words
  ASSERT_NE(object, nullptr);
  // The upper block has 56 words and the request needs 55. The one word left could hold a header
  // but no data, so the object gets it and reports 55 data words, not 54.
  EXPECT_EQ(sizeOf(object), 55u);
  EXPECT_GE(object, lowerAreaBoundary());
  EXPECT_EQ(getFreeMemory(), 32u);  // the lower block only
}

TEST_F(HeapTest, SplitLeavesTheRemainderInTheList) {
  heapOfExactly(256);
  std::uint32_t* object = allocHeapObject(10, GCT_ARRAY);
  EXPECT_EQ(sizeOf(object), 10u);
  // Ten data words and a header take 11 words, or 44 bytes.
  EXPECT_EQ(getFreeMemory(), 256u - 44);
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(HeapTest, OrdinaryRequestFallsBackToTheLowerArea) {
  heapOfExactly(256);
  ASSERT_NE(allocHeapObject(54, GCT_ARRAY), nullptr);  // fills the upper area
  // The lower area is only a second choice for ordinary requests, used here because the first
  // object took all 56 upper words.
  std::uint32_t* low = allocHeapObject(3, GCT_ARRAY);
  ASSERT_NE(low, nullptr);
  EXPECT_LT(low, lowerAreaBoundary());
}

TEST_F(HeapTest, HeapBufferGoesLowFirstThenHigh) {
  heapOfExactly(256);
  // Seven data words and the header fill the 8-word lower block exactly, so the next low-area
  // request has to go high.
  std::uint32_t* first = allocLowAreaObject(7, GCT_OMALLOC);  // the whole lower block
  ASSERT_NE(first, nullptr);
  EXPECT_LT(first, lowerAreaBoundary());
  std::uint32_t* second = allocLowAreaObject(2, GCT_OMALLOC);
  ASSERT_NE(second, nullptr);
  EXPECT_GE(second, lowerAreaBoundary());
  // An ordinary allocation afterwards uses strategy 0 again: upper area first.
  EXPECT_GE(allocHeapObject(1, GCT_ARRAY), lowerAreaBoundary());
}

TEST_F(HeapTest, NoRoomCollectsOnceThenGivesNull) {
  heapOfExactly(256);
  // The request needs 101 words and the whole heap has 64, so no collection could help; the
  // allocator must try once and then give up.
  EXPECT_EQ(allocHeapObject(100, GCT_ARRAY), nullptr);
  EXPECT_EQ(collections, 1);
}

TEST_F(HeapTest, ThrowingAllocatorWithoutOutOfMemoryErrorIsFatal) {
  heapOfExactly(256);
  // No OutOfMemoryError object exists in this bare set-up, so the throw has nothing to raise and
  // ends the VM with an alert. The exit frame turns that into a return code.
  EXPECT_EQ(runInExitFrame([] { allocObjectOrThrow(100, GCT_ARRAY); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: THROW called with NULL\n");
}

TEST_F(HeapTest, PermanentRequestThatFitsMovesOnlyThePointer) {
  heapOfExactly(64 * 1024);
  std::uint32_t* end = heapEnd();
  std::uint32_t* first = allocPermanent(10);
  // The heap end drops by a full 512 words for a request of 10. The next 20 words come from the
  // 502 still unused, so the end stays put, and blocks are handed out downwards from the old end.
  EXPECT_EQ(heapEnd(), end - 512);
  EXPECT_EQ(first, end - 10);
  std::uint32_t* second = allocPermanent(20);
  EXPECT_EQ(heapEnd(), end - 512);
  EXPECT_EQ(second, first - 20);
  // 64 KB are 16384 words with the boundary at word 2048; it moves down by the same 512 words as
  // the end, to 1536.
  EXPECT_EQ(lowerAreaBoundary(), heapStart() + 2048 - 512);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
  EXPECT_TRUE(isImmovableAddress(second));
  // Permanent space lies beyond the lowered heap end, so it classifies as outside the heap while
  // still counting as immovable.
  EXPECT_EQ(classifyHeapAddress(second), -4);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(second[i], 0u);
}

TEST_F(HeapTest, PermanentTakesTheExactAmountWhenA512StepDoesNotFit) {
  heapOfExactly(4096);  // 1024 words, upper area from word 128
  ASSERT_NE(allocHeapObject(600, GCT_ARRAY), nullptr);  // words 128..728 used, free from 729
  std::uint32_t* end = heapEnd();
  std::uint32_t* block = allocPermanent(100);
  // Words 729 to 1023 are free, 295 in all. That is too few for a 512-word step but enough for the
  // 100 words asked.
  EXPECT_EQ(heapEnd(), end - 100);
  EXPECT_EQ(block, end - 100);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(HeapTest, PermanentFallsBackToPinnedHeapBlocks) {
  heapOfExactly(4096);
  ASSERT_NE(allocHeapObject(895, GCT_ARRAY), nullptr);  // the whole upper area: the top is not free
  std::uint32_t* end = heapEnd();
  std::uint32_t* block = allocPermanent(4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(heapEnd(), end);
  EXPECT_EQ(objectGcType(block), GCT_PERMANENT);
  // A pin count of 15 marks a block as permanently pinned. Pin and unpin both report success on it
  // and leave the count alone, so it can never be released by unpinning.
  EXPECT_EQ(headerOf(block)->pinCount(), 15u);
  EXPECT_GE(collections, 1);  // a full collection was tried first
  EXPECT_EQ(pinHeapBlock(block), 0);
  EXPECT_EQ(unpinHeapBlock(block), 0);
  EXPECT_EQ(headerOf(block)->pinCount(), 15u);
}

TEST_F(HeapTest, PinsNestFourteenDeep) {
  heapOfExactly(4096);
  std::uint32_t* object = allocHeapObject(4, GCT_ARRAY);
  std::uint32_t before = headerOf(object)->word;
  EXPECT_EQ(unpinHeapBlock(object), -1);
  for (int i = 0; i < 14; ++i) ASSERT_EQ(pinHeapBlock(object), 0) << i;
  // Ordinary pins stop at 14 because 15 is the permanent mark; one more pin must fail and not turn
  // the block permanent.
  EXPECT_EQ(pinHeapBlock(object), -1);
  EXPECT_EQ(headerOf(object)->pinCount(), 14u);
  for (int i = 0; i < 14; ++i) ASSERT_EQ(unpinHeapBlock(object), 0);
  // Comparing the whole header word also shows that pinning disturbed neither size nor type.
  EXPECT_EQ(headerOf(object)->word, before);
}

TEST_F(HeapTest, LowAreaCallsForceACollectionEvery101) {
  heapOfExactly(1024 * 1024);
  std::vector<int> collectedAt;
  for (int call = 1; call <= 304; ++call) {
    int before = collections;
    ASSERT_NE(allocLowAreaObject(1, GCT_OMALLOC), nullptr);
    if (collections != before) collectedAt.push_back(call);
  }
  // The first 101 calls pass without a collection and the 102nd forces one, then every 101st after
  // it: 102, 203, 304.
  EXPECT_EQ(collectedAt, (std::vector<int>{102, 203, 304}));
}

TEST_F(HeapTest, AddressClassification) {
  heapOfExactly(4096);
  std::uint32_t* object = allocHeapObject(2, GCT_ARRAY);
  EXPECT_EQ(classifyHeapAddress(object), 0);
  // The results tell three cases apart: 0 for an object, -2 for an address off the word grid, -4
  // for one outside the heap.
  EXPECT_EQ(classifyHeapAddress(reinterpret_cast<char*>(object) + 1), -2);
  int local = 0;
  EXPECT_EQ(classifyHeapAddress(&local), -4);
  EXPECT_FALSE(isImmovableAddress(object));
  EXPECT_TRUE(isImmovableAddress(vmMessageBuffer));
}

TEST_F(HeapTest, TooLargeHeapIsFatal) {
  exactBytes = 33554432;
  setHeapAreaProvider([](std::uint32_t, std::uint32_t* size) -> void* {
    *size = 33554432;
    return reinterpret_cast<void*>(0x1000);  // never touched: the size check comes first
  });
  EXPECT_EQ(runInExitFrame([] { initHeap(); }), kFatalExitCode);
  // 33554432 bytes are 2^23 words, one more than the size field of a header can count, as it
  // starts at bit 9 of a 32-bit word.
  EXPECT_EQ(test::capturedAlerts(), "ALERT: too large memory 33554432. memory size must be less than 33554428.\n");
}

TEST_F(HeapTest, MisalignedHeapBlockIsFatal) {
  setHeapAreaProvider([](std::uint32_t, std::uint32_t* size) -> void* {
    *size = 4096;
    return reinterpret_cast<void*>(0x1002);
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(runInExitFrame([] { initHeap(); }), kFatalExitCode);
  // The address goes to standard output and not to the alert sink, so it has to be captured
  // separately.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Heap address is 0x00001002\n");
  EXPECT_EQ(test::capturedAlerts(), "ALERT: Heap address is not four-byte aligned\n");
}

TEST_F(HeapTest, NoHeapBlockIsFatal) {
  setHeapAreaProvider([](std::uint32_t, std::uint32_t* size) -> void* {
    *size = 0;
    return nullptr;
  });
  EXPECT_EQ(runInExitFrame([] { initHeap(); }), kFatalExitCode);
  EXPECT_EQ(test::capturedAlerts(), "ALERT: Not enough memory to initialize the system\n");
}

// ---- the allocation run: a 1 MB heap runs 4096 words at a time, for requests of up to
// 64 words ----

constexpr std::uint32_t kRunHeapBytes = 1024 * 1024;
constexpr std::uint32_t kRunWords = 4096;

// Adding the size skips the data and reaches the next header; one more word gives that block's
// data, which is what allocators return.
std::uint32_t* blockAfter(std::uint32_t* object) { return object + headerOf(object)->size() + 1; }

TEST_F(HeapTest, SmallRequestsFollowEachOtherInTheRunAndTheCountsStayExact) {
  heapOfExactly(kRunHeapBytes);
  std::uint32_t freeBefore = getFreeMemory();
  std::uint32_t* a = allocHeapObject(4, GCT_NOPOINTERS);
  std::uint32_t* b = allocZeroedObject(10, GCT_ARRAY);
  std::uint32_t* c = allocZeroedObject(0, GCT_NOPOINTERS);
  EXPECT_GE(a, lowerAreaBoundary());
  EXPECT_EQ(b, blockAfter(a));
  EXPECT_EQ(c, blockAfter(b));
  EXPECT_EQ(sizeOf(c), 1u);
  EXPECT_EQ(objectGcType(b), GCT_ARRAY);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], 0u);
  // The zero-word request still costs two words. The total is 18 words, or 72 bytes, so the unused
  // rest of the run continues to count as free memory.
  EXPECT_EQ(freeBefore - getFreeMemory(), (5 + 11 + 2) * 4u);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
  EXPECT_EQ(collections, 0);
}

TEST_F(HeapTest, ARunTooShortForASmallRequestIsReplacedAndItsRestLeftDead) {
  heapOfExactly(kRunHeapBytes);
  // The first small request creates the run, so its header is the run's first word.
  std::uint32_t* last = allocHeapObject(1, GCT_NOPOINTERS);
  std::uint32_t* runStart = last - 1;
  std::uint32_t* next = nullptr;
  while ((next = allocHeapObject(63, GCT_NOPOINTERS)) == blockAfter(last)) last = next;
  std::uint32_t* rest = blockAfter(last);
  EXPECT_EQ(objectGcType(rest), GCT_NOPOINTERS) << "a dead block for the next sweep";
  // The first block takes 2 of the 4096 words and 63 blocks of 64 words take 4032. That leaves 62,
  // too short for another, and those words get a header so that the heap can still be walked.
  EXPECT_LT(sizeOf(rest) + 1, 64u + 2);
  EXPECT_EQ(rest - 1 + sizeOf(rest) + 1, runStart + kRunWords) << "the rest reaches the old run's end";
  EXPECT_EQ(next, runStart + kRunWords + 1) << "the new run is cut first-fit, just after the old one";
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(HeapTest, LongerRequestsTakeFromTheRunWhileItHasRoomElseFromTheList) {
  heapOfExactly(kRunHeapBytes);
  std::uint32_t* small = allocHeapObject(3, GCT_NOPOINTERS);
  std::uint32_t* inRun = allocHeapObject(1000, GCT_NOPOINTERS);
  EXPECT_EQ(inRun, blockAfter(small));
  // The run has 4096 - 4 - 1001 = 3091 words left and this request needs 4001, so it goes to the
  // list without giving the run up.
  std::uint32_t* fromList = allocHeapObject(4000, GCT_NOPOINTERS);
  EXPECT_EQ(fromList, small - 1 + kRunWords + 1) << "first fit in the list, past the run";
  EXPECT_EQ(allocHeapObject(3, GCT_NOPOINTERS), blockAfter(inRun)) << "the run stays";
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(HeapTest, ADroppedRunJoinsTheBlockItWasCutFrom) {
  heapOfExactly(kRunHeapBytes);
  std::uint32_t largest = largestFreeBlockWords();
  std::uint32_t* a = allocHeapObject(3, GCT_NOPOINTERS);
  EXPECT_LT(largestFreeBlockWords(), largest - kRunWords + 1);
  dropAllocationRun();
  // Only the 4 words of the first object are missing: the unused rest of the run has merged with
  // the free block behind it.
  EXPECT_EQ(largestFreeBlockWords(), largest - 4);
  EXPECT_TRUE(freeListIsValid());
  EXPECT_EQ(allocHeapObject(5000, GCT_NOPOINTERS), blockAfter(a)) << "first fit from the dropped run on";
  dropAllocationRun();  // none: nothing changes
  EXPECT_TRUE(freeListIsValid());
  EXPECT_TRUE(heapWalkIsExact());
}

TEST_F(HeapTest, WithNoBlockLongEnoughForARunSmallRequestsUseTheListWithoutCollecting) {
  heapOfExactly(kRunHeapBytes);
  auto lowerWords = static_cast<std::uint32_t>(lowerAreaBoundary() - heapStart());
  auto upperWords = static_cast<std::uint32_t>(heapEnd() - lowerAreaBoundary());
  // This leaves 99 free words in the lower area and the next request leaves 1999 in the upper one.
  // Neither can hold a 4096-word run, yet both still have room for small blocks.
  ASSERT_NE(allocLowAreaObject(lowerWords - 100, GCT_OMALLOC), nullptr);
  std::uint32_t* big = allocHeapObject(upperWords - 2000, GCT_NOPOINTERS);
  ASSERT_NE(big, nullptr);
  std::uint32_t* a = allocHeapObject(5, GCT_NOPOINTERS);
  std::uint32_t* b = allocHeapObject(5, GCT_NOPOINTERS);
  EXPECT_EQ(a, blockAfter(big));
  EXPECT_EQ(b, blockAfter(a));
  EXPECT_EQ(collections, 0);
  EXPECT_TRUE(freeListIsValid());
  // A rebuild of the list (as after a sweep) lets the next request try a run again.
  rebuildFreeList();
  EXPECT_EQ(allocHeapObject(5, GCT_NOPOINTERS), blockAfter(b));
  EXPECT_TRUE(heapWalkIsExact());
}

TEST_F(HeapTest, CollectingOnEveryAllocationStillCollectsOnceARunExists) {
  heapOfExactly(kRunHeapBytes);
  // The run has to exist before the switch is set, since a request served from the run could
  // otherwise skip the collection. Each of the three requests below must still collect.
  allocHeapObject(3, GCT_NOPOINTERS);  // makes the run
  setCollectOnEveryAllocation(true);
  for (int i = 0; i < 3; ++i) allocZeroedObject(2, GCT_NOPOINTERS);
  setCollectOnEveryAllocation(false);
  EXPECT_EQ(collections, 3);
  EXPECT_TRUE(freeListIsValid());
}

// Random traffic of both strategies with permanent requests keeps the walk exact and
// every rover position valid (free blocks come from the collector's rebuild).
TEST_F(HeapTest, RandomTrafficKeepsTheFreeListAndIndexesValid) {
  // The fixed seed repeats the same traffic on each run, so a failing step number can be
  // reproduced.
  heapOfExactly(256 * 1024);
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    std::uint32_t words = random() % 64;
    switch (random() % 8) {
      case 0: allocLowAreaObject(words, GCT_OMALLOC); break;
      // One step in 64 on average asks for permanent space, which keeps it from using up the heap
      // early.
      case 1: if (random() % 8 == 0) allocPermanent(words + 1); break;
      default: allocHeapObject(words, GCT_ARRAY); break;
    }
    // About one step in 50 walks the heap and marks roughly a third of the live blocks free.
    // Permanent blocks are skipped, and no test code holds pointers to the others.
    if (random() % 50 == 0) {
      // Free a random live block the way the collector's sweep would, then rebuild.
      for (std::uint32_t* b = heapStart(); b < heapEnd(); b += (b[0] >> 9) + 1) {
        if (random() % 3 == 0 && ((b[0] >> 5) & 15) != GCT_FREE && ((b[0] >> 5) & 15) != GCT_PERMANENT)
          b[0] = ObjectHeader::make(b[0] >> 9, GCT_FREE);
      }
      // Changing headers alone does not put blocks on the free list, so it must be rebuilt before
      // the check below and before the next allocation.
      rebuildFreeList();
    }
    ASSERT_TRUE(freeListIsValid()) << "step " << step;
  }
  EXPECT_TRUE(heapWalkIsExact());
}

}  // namespace
}  // namespace quor
