// The collector: survival through each kind of root, reclamation of the unreachable,
// pinned and lower-area blocks, weak references and cleanup callbacks, the fatal
// overflow and re-entry checks, and a stress run that allocates many times its heap
// with a collection before every allocation.
#include <gtest/gtest.h>

#include <string>

#include "vm/class_lookup.h"
#include "vm/collector.h"
#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/monitors.h"
#include "vm/threads.h"
#include "vm/heap.h"
#include "vm/rom_image.h"
#include "vm/temporary_roots.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Whether the object now lies inside a free block (dead runs merge into one block,
// so only a heap walk tells).
bool isFreeBlock(const void* object) {
  auto* header = static_cast<const std::uint32_t*>(object) - 1;
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += (b[0] >> ObjectHeader::kSizeShift) + 1) {
    std::uint32_t* next = b + (b[0] >> ObjectHeader::kSizeShift) + 1;
    if (header >= b && header < next) return headerOf(b + 1)->type() == GCT_FREE;
  }
  return false;
}

// A POINTERLIST {n, words...}.
std::uint32_t* newList(std::uint32_t n) {
  std::uint32_t* list = allocZeroedObject(n + 1, GCT_POINTERLIST);
  list[0] = n;
  return list;
}

int cleanupCalls = 0;
std::uint32_t lastCleanedObject = 0;
void countCleanup(void** slot) {
  ++cleanupCalls;
  lastCleanedObject = toVmWord(*slot);
}
void otherCleanup(void**) {}

class CollectorTest : public ::testing::Test {
 protected:
  void start(std::uint32_t heapBytes) {
    test::resetVmDataSections();
    setHeapAreaProvider(nullptr);
    setRequestedHeapSize(heapBytes);
    initMemorySystem();
    resetRomStatics();
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
    cleanupCalls = 0;
  }
  void SetUp() override { start(256 * 1024); }
  void TearDown() override {
    setCollectOnEveryAllocation(false);
    setAfterCollectionHook(nullptr);
    setVmAlertSink(nullptr);
  }
};

TEST_F(CollectorTest, RootKindsKeepTheirObjectsAndTheRestIsReclaimed) {
  TemporaryRootsScope scope;
  std::uint32_t* viaPointer = newList(1);
  std::uint32_t* child = newList(0);
  viaPointer[1] = toVmWord(child);
  static std::uint32_t viaWord;
  viaWord = toVmWord(allocZeroedObject(3, GCT_NOPOINTERS));
  static std::uint32_t* viaGlobal;
  viaGlobal = allocZeroedObject(3, GCT_NOPOINTERS);
  std::uint32_t* chunk = allocZeroedObject(20, GCT_EXECSTACK);
  std::uint32_t* interior = chunk + 7;
  std::uint32_t* garbage = newList(2);
  pushTemporaryRoot(&viaPointer);
  pushTemporaryRootWord(&viaWord);
  pushTemporaryRootTriple(reinterpret_cast<void**>(&interior), chunk);
  registerGlobalRoot(&viaGlobal);

  std::uint32_t freeBefore = getFreeMemory();
  collectGarbage(0);
  for (const void* live : {static_cast<const void*>(viaPointer), static_cast<const void*>(child),
                           static_cast<const void*>(fromVmWord<void>(viaWord)), static_cast<const void*>(viaGlobal),
                           static_cast<const void*>(chunk)}) {
    EXPECT_FALSE(isFreeBlock(live));
    EXPECT_EQ(headerOf(live)->word & ObjectHeader::kMarkBit, 0u);  // marks are cleared by the sweep
  }
  EXPECT_EQ(interior, chunk + 7);
  EXPECT_TRUE(isFreeBlock(garbage));
  EXPECT_EQ(getFreeMemory() - freeBefore, 4u * 4);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, PoppedTemporaryRootNoLongerKeepsItsObject) {
  std::uint32_t* object = newList(0);
  {
    TemporaryRootsScope scope;
    pushTemporaryRoot(&object);
    collectGarbage(0);
    EXPECT_FALSE(isFreeBlock(object));
  }
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(object));
}

TEST_F(CollectorTest, PinnedAndLowerAreaBlocksNeverMoveOrDie) {
  std::uint32_t* pinned = allocZeroedObject(8, GCT_NOPOINTERS);
  std::uint32_t* lower = allocLowAreaObject(8, GCT_OMALLOC);
  ASSERT_EQ(pinHeapBlock(pinned), 0);
  ASSERT_EQ(pinHeapBlock(lower), 0);
  pinned[0] = 0xFEED;
  TemporaryRootsScope scope;
  std::uint32_t* reachable = newList(0);
  pushTemporaryRoot(&reachable);
  for (int i = 0; i < 3; ++i) collectGarbage(i == 2 ? 60000 : 0);
  EXPECT_EQ(headerOf(pinned)->type(), GCT_NOPOINTERS);
  EXPECT_EQ(pinned[0], 0xFEEDu);
  EXPECT_EQ(headerOf(lower)->type(), GCT_OMALLOC);
  EXPECT_LT(lower, lowerAreaBoundary());
  ASSERT_EQ(unpinHeapBlock(pinned), 0);
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(pinned));
}

TEST_F(CollectorTest, ObjectArraysMonitorsAndTheRegistryAreTraced) {
  TemporaryRootsScope scope;
  auto* array = reinterpret_cast<JavaArray*>(allocZeroedObject(3 + 2, GCT_OBJECTARRAY));
  array->length = 2;
  std::uint32_t* element = newList(0);
  std::uint32_t* monitor = allocZeroedObject(5, GCT_MONITOR);
  array->data[1] = toVmWord(element);
  array->monitor = toVmWord(monitor) + 3;
  pushTemporaryRoot(&array);
  collectGarbage(0);
  EXPECT_FALSE(isFreeBlock(element));
  EXPECT_FALSE(isFreeBlock(monitor));
  array->monitor = 0;
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(monitor));
}

TEST_F(CollectorTest, ThreadsStacksInstanceFieldsAndThePreallocatedErrorSurvive) {
  resetThreading();
  resetMonitorFreeList();
  resetIdentityHashSeed();
  vmPreallocatedOutOfMemoryError = toVmWord(allocInstance(getClass("java/lang/OutOfMemoryError")));
  // Throwable's first instance field (its message) is a reference, two classes up.
  std::uint32_t* message = newList(0);
  fromVmWord<JavaObject>(vmPreallocatedOutOfMemoryError)->fields[0] = toVmWord(message);
  VmThread* thread = createVmThread(allocInstance(getClass("java/lang/Thread")));
  markThreadStarted(thread);
  thread->state = THREAD_RUNNABLE;
  setCurrentThread(thread);
  resetToThreadBottom(0);
  // A reference held only in an operand slot of the running thread.
  std::uint32_t* onStack = newList(0);
  *++vmRegisters.sp = toVmWord(onStack);
  std::uint32_t* garbage = newList(0);
  collectGarbage(0);
  for (const void* live : {static_cast<const void*>(thread), static_cast<const void*>(fromVmWord<void>(thread->javaThread)),
                           static_cast<const void*>(fromVmWord<void>(thread->firstChunk)),
                           static_cast<const void*>(fromVmWord<void>(vmPreallocatedOutOfMemoryError)),
                           static_cast<const void*>(message), static_cast<const void*>(onStack)}) {
    EXPECT_FALSE(isFreeBlock(live));
  }
  EXPECT_TRUE(isFreeBlock(garbage));
  EXPECT_TRUE(heapWalkIsExact());
}

// A WEAKREFERENCE {class, monitor, referent, gcReserved}.
std::uint32_t* newWeakReference(std::uint32_t* referent) {
  std::uint32_t* ref = allocZeroedObject(4, GCT_WEAKREFERENCE);
  ref[2] = toVmWord(referent);
  return ref;
}

TEST_F(CollectorTest, WeakReferencesAreClearedInTheSameCollection) {
  TemporaryRootsScope scope;
  std::uint32_t* strong = newList(0);
  std::uint32_t* weakOnly = newList(0);
  pushTemporaryRoot(&strong);
  // Both references, and a list that reaches the weak-only object only weakly.
  std::uint32_t* refs = newList(3);
  pushTemporaryRoot(&refs);
  refs[1] = toVmWord(newWeakReference(strong));
  refs[2] = toVmWord(newWeakReference(weakOnly));
  refs[3] = toVmWord(newWeakReference(weakOnly));
  collectGarbage(0);
  EXPECT_EQ(fromVmWord<std::uint32_t>(refs[1])[2], toVmWord(strong));
  EXPECT_EQ(fromVmWord<std::uint32_t>(refs[2])[2], 0u);
  EXPECT_EQ(fromVmWord<std::uint32_t>(refs[3])[2], 0u);
  EXPECT_TRUE(isFreeBlock(weakOnly));
}

TEST_F(CollectorTest, CleanupCallbackRunsOnceForADyingObject) {
  TemporaryRootsScope scope;
  void* dying = newList(0);
  void* living = newList(0);
  pushTemporaryRootVariable(&living);
  addCleanupCallback(&dying, countCleanup);
  addCleanupCallback(&living, countCleanup);
  std::uint32_t dyingWord = toVmWord(dying);
  collectGarbage(0);
  EXPECT_EQ(cleanupCalls, 1);
  EXPECT_EQ(lastCleanedObject, dyingWord);
  EXPECT_TRUE(isFreeBlock(dying));
  collectGarbage(0);
  EXPECT_EQ(cleanupCalls, 1);
  // At VM end the callbacks run for the objects still registered.
  runCleanupCallbacks();
  EXPECT_EQ(cleanupCalls, 2);
  EXPECT_EQ(lastCleanedObject, toVmWord(living));
  setGcActive(false);
}

TEST_F(CollectorTest, CleanupGroupsGrowAndTheirEntriesAreReused) {
  TemporaryRootsScope scope;
  std::uint32_t* keep = newList(8);
  pushTemporaryRoot(&keep);
  for (int i = 1; i <= 7; ++i) {
    void* object = newList(0);
    keep[i] = toVmWord(object);
    addCleanupCallback(&object, countCleanup);
  }
  keep[3] = 0;
  keep[5] = 0;
  collectGarbage(0);
  EXPECT_EQ(cleanupCalls, 2);
  void* again = newList(0);
  keep[8] = toVmWord(again);
  addCleanupCallback(&again, countCleanup);
  runCleanupCallbacks();
  EXPECT_EQ(cleanupCalls, 2 + 6);
  setGcActive(false);
}

TEST_F(CollectorTest, FatalRegistryAndReentryErrors) {
  struct Case {
    void (*body)();
    const char* alert;
  } cases[] = {
      {[] {
         static std::uint32_t* variable;
         for (int i = 0; i < 60; ++i) registerGlobalRoot(&variable);
       },
       "ALERT: Global root overflow\n"},
      {[] {
         static std::uint32_t* variable;
         for (int i = 0; i < 60; ++i) pushTemporaryRoot(&variable);
       },
       "ALERT: TemporaryRoots overflow: more than 50 entries are held at once\n"},
      {[] {
         static void (*callbacks[66])(void**);
         void* object = newList(0);
         pushTemporaryRootVariable(&object);
         // 65 distinct functions: a table of distinct lambdas would be long, so reuse
         // addresses inside one function's code.
         for (int i = 0; i < 65; ++i) {
           callbacks[i] = reinterpret_cast<void (*)(void**)>(reinterpret_cast<char*>(&otherCleanup) + i);
           addCleanupCallback(&object, callbacks[i]);
         }
       },
       "ALERT: Error, too many cleanup registrations\n"},
      {[] {
         setCollectionHook([](std::uint32_t) { collectGarbage(0); });
         collectGarbage(0);
       },
       "ALERT: Circular GC invocation!\n"},
  };
  for (const Case& c : cases) {
    start(256 * 1024);
    EXPECT_EQ(runInExitFrame(c.body), 127) << c.alert;
    EXPECT_EQ(test::capturedAlerts(), c.alert);
    setCollectionHook(nullptr);
  }
}

// The stress run: a list of nodes {next, payload} with payloads stamped by serial,
// the oldest dropped as new ones arrive, checked after every collection.
struct StressState {
  std::uint32_t* head;
  std::uint32_t checks;
  bool broken;
};
StressState stress;
constexpr std::uint32_t kPayloadWords = 250;
constexpr std::uint32_t kLiveNodes = 40;

void checkList(std::uint32_t) {
  ++stress.checks;
  std::uint32_t count = 0;
  std::uint32_t expected = 0;
  for (std::uint32_t* node = stress.head; node; node = fromVmWord<std::uint32_t>(node[1])) {
    auto* payload = fromVmWord<std::uint32_t>(node[2]);
    if (headerOf(node)->type() != GCT_POINTERLIST || headerOf(payload)->type() != GCT_NOPOINTERS) {
      stress.broken = true;
      return;
    }
    if (count > 0 && payload[0] != expected - 1) stress.broken = true;
    expected = payload[0];
    for (std::uint32_t i = 1; i < kPayloadWords; ++i) {
      if (payload[i] != payload[0] * 31 + i) stress.broken = true;
    }
    if (++count > kLiveNodes + 1) stress.broken = true;
  }
}

TEST_F(CollectorTest, StressManyTimesTheHeapWithACollectionBeforeEveryAllocation) {
  stress = {};
  TemporaryRootsScope scope;
  pushTemporaryRoot(&stress.head);
  setAfterCollectionHook(checkList);
  setCollectOnEveryAllocation(true);
  std::uint64_t allocatedBytes = 0;
  std::uint32_t serial = 0;
  std::uint32_t heapBytes = getHeapSize();
  while (allocatedBytes < 20u * 1024 * 1024) {
    TemporaryRootsScope inner;
    std::uint32_t* payload = allocObjectOrThrow(kPayloadWords, GCT_NOPOINTERS);
    ++serial;
    payload[0] = serial;
    for (std::uint32_t i = 1; i < kPayloadWords; ++i) payload[i] = serial * 31 + i;
    pushTemporaryRoot(&payload);
    std::uint32_t* node = newList(2);
    node[1] = stress.head ? toVmWord(stress.head) : 0;
    node[2] = toVmWord(payload);
    stress.head = node;
    // Drop the oldest node beyond the live window.
    std::uint32_t* last = stress.head;
    for (std::uint32_t i = 1; i < kLiveNodes && last[1]; ++i) last = fromVmWord<std::uint32_t>(last[1]);
    last[1] = 0;
    allocatedBytes += (kPayloadWords + 1 + 4) * 4;
    ASSERT_FALSE(stress.broken) << "after serial " << serial;
  }
  setCollectOnEveryAllocation(false);
  EXPECT_GT(allocatedBytes, 50ull * heapBytes);
  EXPECT_GE(stress.checks, 2 * serial);
  checkList(0);
  EXPECT_FALSE(stress.broken);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

}  // namespace
}  // namespace quor
