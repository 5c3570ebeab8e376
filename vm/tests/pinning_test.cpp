// Pinning limits, invalid addresses, and heap buffers (size bounds, zero fill, pins,
// the forced-collection cadence).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "vm/memory/collector.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/pinning.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Checks how objects are pinned, which addresses are refused, and how buffers and pointer lists
// are built on pinned heap objects. Each test starts from reset VM data and a fresh 256 KB heap,
// with two callbacks installed: one gathers error text in errorLog, the other counts collections.
// Both globals are cleared in SetUp, since they outlive a single test. Outcomes are read from
// return codes, the callbacks and the header word in front of the object.
std::string errorLog;
void captureErrorLog(const char* line) { errorLog += line; }
int collections = 0;
void countCollection(std::uint32_t) { ++collections; }

class PinningTest : public ::testing::Test {
 protected:
  // Data sections are reset before the heap is started, and the callbacks go in last, so the log
  // and the counter begin empty for the test body.
  void SetUp() override {
    test::resetVmDataSections();
    test::startFreshHeap(256 * 1024);
    errorLog.clear();
    setVmErrorLogSink(captureErrorLog);
    collections = 0;
    setCollectionHook(countCollection);
  }
  void TearDown() override {
    setVmErrorLogSink(nullptr);
    setCollectionHook(nullptr);
  }
};

TEST_F(PinningTest, FourteenNestedPinsThenRefusalBothWays) {
  std::uint32_t* object = allocHeapObject(4, GCT_NOPOINTERS);
  std::uint32_t before = headerOf(object)->word;
  for (int i = 1; i <= 14; ++i) {
    ASSERT_EQ(objectLock(object), 0) << "pin " << i;
    EXPECT_EQ(headerOf(object)->pinCount(), static_cast<std::uint32_t>(i));
  }
  // The fifteenth pin is refused and must leave the count at 14. After 14 unpins one more is
  // refused as well, so the count neither overflows nor drops below zero.
  EXPECT_EQ(objectLock(object), -1);
  EXPECT_EQ(headerOf(object)->pinCount(), 14u);
  for (int i = 1; i <= 14; ++i) ASSERT_EQ(objectUnlock(object), 0) << "unpin " << i;
  EXPECT_EQ(objectUnlock(object), -1);
  EXPECT_EQ(headerOf(object)->word, before);  // no other header bit changed
}

TEST_F(PinningTest, InvalidAddressesAreLoggedAndRefused) {
  // Static storage puts the variable outside the VM heap, which is what the -4 case needs.
  static std::uint32_t nativeVariable = 0;
  std::uint32_t* object = allocHeapObject(4, GCT_NOPOINTERS);
  struct Case {
    const void* address;
    int code;
    const char* log;
  } cases[] = {
      {nullptr, -1, "objectLock/Unlock: invalid object 00000000\n"},
      {&nativeVariable, -4, "  not object but C variable\n"},
      {reinterpret_cast<const char*>(object) + 2, -2, "  not four-byte aligned\n"},
  };
  for (const Case& c : cases) {
    errorLog.clear();
    // The check, the lock and the unlock must give the same code, so the table holds one code per
    // address.
    EXPECT_EQ(checkPinnableObject(c.address), c.code);
    EXPECT_EQ(objectLock(const_cast<void*>(c.address)), c.code);
    EXPECT_EQ(objectUnlock(const_cast<void*>(c.address)), c.code);
    EXPECT_NE(errorLog.find(c.log), std::string::npos) << errorLog;
    // Position 0 means the log begins with the common first line. It was cleared for this case, so
    // no earlier text can stand in front.
    EXPECT_EQ(errorLog.find("objectLock/Unlock: invalid object "), 0u);
  }
  // 0 marks an ordinary object that has to be pinned. Immovable ones give 1.
  EXPECT_EQ(checkPinnableObject(object), 0);
}

TEST_F(PinningTest, ImmovableObjectsNeedNoPin) {
  std::uint32_t* permanent = allocPermanent(4);
  std::uint32_t before = permanent[-1];
  EXPECT_EQ(checkPinnableObject(permanent), 1);
  EXPECT_EQ(objectLock(permanent), 0);
  EXPECT_EQ(objectUnlock(permanent), 0);
  // A second unpin without a matching pin still succeeds, because no count is kept for an object
  // that cannot move. The unchanged header word confirms it.
  EXPECT_EQ(objectUnlock(permanent), 0);
  EXPECT_EQ(permanent[-1], before);
  EXPECT_EQ(objectLock(vmMessageBuffer), 0);
}

TEST_F(PinningTest, HeapBufferSizeBounds) {
  struct Case {
    std::int64_t bytes;
    bool succeeds;
  } cases[] = {{0, false}, {-1, false}, {33554433, false}, {1, true}, {5, true}, {4096, true}};
  // The upper limit is 32 * 1024 * 1024 = 33554432 bytes, so 33554433 is the first size over it.
  for (const Case& c : cases) {
    void* buffer = allocHeapBuffer(c.bytes);
    EXPECT_EQ(buffer != nullptr, c.succeeds) << c.bytes;
    if (buffer) {
      // The words asked for and room to move the buffer onto the alignment of any object.
      std::uint32_t* block = heapBufferBlock(buffer);
      ASSERT_NE(block, nullptr) << c.bytes;
      // For 5 bytes the request is (5 + 3) / 4 = 2 words, and the alignment room is added to that.
      // The buffer may begin past the start of its object, so the object is found through
      // heapBufferBlock.
      EXPECT_EQ(headerOf(block)->size(), (c.bytes + 3) / 4 + kHeapBufferAlignment / 4) << c.bytes;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % alignof(std::max_align_t), 0u) << c.bytes;
      EXPECT_LE(static_cast<std::uint8_t*>(buffer) + c.bytes,
                reinterpret_cast<std::uint8_t*>(block + headerOf(block)->size())) << c.bytes;
    }
  }
  // The largest request is attempted, and this heap cannot hold it.
  EXPECT_EQ(allocHeapBuffer(33554432), nullptr);
}

TEST_F(PinningTest, HeapBufferIsZeroedPinnedInTheLowerAreaAndFreedByUnpinning) {
  // Dirty the memory the buffer will reuse.
  std::uint32_t* dirty = allocLowAreaObject(16, GCT_NOPOINTERS);
  // 64 bytes are the 16 words of the object. Its header is then rewritten as a free block of the
  // same size, and the free list has to be rebuilt before an allocation can find it.
  std::memset(dirty, 0xAB, 64);
  headerOf(dirty)->word = ObjectHeader::make(16, GCT_FREE);
  rebuildFreeList();
  auto* buffer = static_cast<std::uint8_t*>(allocHeapBuffer(61));
  ASSERT_NE(buffer, nullptr);
  EXPECT_LT(reinterpret_cast<std::uint32_t*>(buffer), lowerAreaBoundary());
  for (int i = 0; i < 61; ++i) ASSERT_EQ(buffer[i], 0) << i;
  std::uint32_t* block = heapBufferBlock(buffer);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(headerOf(block)->pinCount(), 1u);
  EXPECT_EQ(headerOf(block)->type(), GCT_OMALLOC);
  EXPECT_EQ(freeHeapBuffer(buffer), 0);
  // No collection has run since the free, so the header can still be read. Freeing just drops the
  // pin, which is why a second free fails like an unpin at zero.
  EXPECT_EQ(headerOf(block)->pinCount(), 0u);
  EXPECT_EQ(freeHeapBuffer(buffer), -1);
  EXPECT_EQ(freeHeapBuffer(nullptr), -1);
}

TEST_F(PinningTest, HeapBufferRefusedWhileCollecting) {
  setGcActive(true);
  // An EXPECT lets the test go on after a failure, so the flag is cleared again in any case.
  EXPECT_EQ(allocHeapBuffer(16), nullptr);
  setGcActive(false);
}

TEST_F(PinningTest, EveryHundredAndFirstBufferCollectsFirst) {
  for (int call = 1; call <= 304; ++call) {
    int before = collections;
    void* buffer = allocHeapBuffer(8);
    ASSERT_NE(buffer, nullptr);
    freeHeapBuffer(buffer);
    // Comparing with the count before the call ties a collection to this very call. Calls 1 to 101
    // run without one, call 102 collects, and the next follow 101 calls apart, at 203 and 304.
    bool collected = collections > before;
    EXPECT_EQ(collected, call == 102 || call == 203 || call == 304) << call;
  }
}

TEST_F(PinningTest, PointerListIsAStackWithRemovalAndItsNodesArePinnedBuffers) {
  PtrList list;
  ptrListInit(&list);
  int values[4] = {};
  EXPECT_EQ(ptrListTakeLast(&list), nullptr);
  for (int& v : values) ASSERT_EQ(ptrListAppend(&list, &v), 0);
  EXPECT_EQ(headerOf(heapBufferBlock(list.first))->pinCount(), 1u);
  for (PtrListNode* node = list.first; node; node = node->next) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(node) % alignof(PtrListNode), 0u) << "nodes hold native pointers";
  }
  PtrListNode* second = list.first->next;
  // The block is looked up before the removal, because the node's buffer is given back by it.
  std::uint32_t* secondBlock = heapBufferBlock(second);
  EXPECT_EQ(ptrListRemove(&list, &values[1]), &values[1]);
  EXPECT_EQ(headerOf(secondBlock)->pinCount(), 0u);  // its node went back to the heap
  EXPECT_EQ(ptrListRemove(&list, &values[1]), nullptr);
  // Taking from the end gives 3, 2 and 0, as value 1 was removed from the middle. The final null
  // shows the list is empty, and both end pointers must then be null too.
  struct Step {
    int* expected;
  } order[] = {{&values[3]}, {&values[2]}, {&values[0]}, {nullptr}};
  for (const Step& step : order) EXPECT_EQ(ptrListTakeLast(&list), step.expected);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
}

}  // namespace
}  // namespace quor
