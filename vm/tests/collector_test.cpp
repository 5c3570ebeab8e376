// The collector: survival through each kind of root, reclamation of the unreachable,
// pinned and lower-area blocks, weak references and cleanup callbacks, the fatal
// overflow and re-entry checks, and a stress run that allocates many times its heap
// with a collection before every allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/execution/class_lookup.h"
#include "vm/memory/collector.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/execution/monitors.h"
#include "vm/rom/name_table.h"
#include "vm/memory/native_finalizer.h"
#include "vm/execution/threads.h"
#include "vm/memory/heap.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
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
    setCompactOnEveryCollection(false);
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
  lower[0] = 0xBEEF;
  std::uint32_t* boundaryBefore = lowerAreaBoundary();
  TemporaryRootsScope scope;
  std::uint32_t* reachable = newList(0);
  pushTemporaryRoot(&reachable);
  // The last request is larger than the heap: a full compaction that lowers the boundary.
  for (int i = 0; i < 3; ++i) collectGarbage(i == 2 ? 60000 : 0);
  EXPECT_EQ(headerOf(pinned)->type(), GCT_NOPOINTERS);
  EXPECT_EQ(pinned[0], 0xFEEDu);
  EXPECT_EQ(headerOf(lower)->type(), GCT_OMALLOC);
  EXPECT_EQ(lower[0], 0xBEEFu);
  EXPECT_LT(lower, boundaryBefore);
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

// Marking goes through the heap in address order with a queue of 40 for children
// behind it: a wide list whose 200 children lie below it overflows the queue, so the
// walk must repeat; each child names a neighbour above it, often inside the same
// 64-word stretch of the mark bitmap, which the walk must still meet and trace, as
// the neighbour alone keeps an object further below.
TEST_F(CollectorTest, GraphsWiderThanTheMarkQueueSurviveWithTheirNeighbours) {
  TemporaryRootsScope scope;
  constexpr std::uint32_t kChildren = 200;
  std::vector<std::uint32_t*> below, children, neighbours, garbage;
  for (std::uint32_t i = 0; i < kChildren; ++i) {
    below.push_back(newList(0));
    children.push_back(newList(1));
    garbage.push_back(newList(1));
    neighbours.push_back(newList(1));
    children.back()[1] = toVmWord(neighbours.back());
    garbage.back()[1] = toVmWord(neighbours.back());
    neighbours.back()[1] = toVmWord(below.back());
  }
  std::uint32_t* wide = newList(kChildren);
  for (std::uint32_t i = 0; i < kChildren; ++i) {
    ASSERT_LT(children[i], wide);
    ASSERT_LT(children[i], neighbours[i]);
    wide[1 + i] = toVmWord(children[i]);
  }
  pushTemporaryRoot(&wide);
  collectGarbage(0);
  for (std::uint32_t i = 0; i < kChildren; ++i) {
    ASSERT_FALSE(isFreeBlock(children[i])) << i;
    ASSERT_FALSE(isFreeBlock(neighbours[i])) << i;
    ASSERT_FALSE(isFreeBlock(below[i])) << i;
    ASSERT_EQ(children[i][1], toVmWord(neighbours[i])) << i;
    ASSERT_TRUE(isFreeBlock(garbage[i])) << i;
  }
  // The marks are gone after the collection: once the list lets go, everything dies.
  wide[0] = 0;
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(children[0]));
  EXPECT_TRUE(isFreeBlock(neighbours[kChildren - 1]));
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

void runStress(bool compactEveryTime) {
  stress = {};
  TemporaryRootsScope scope;
  pushTemporaryRoot(&stress.head);
  setAfterCollectionHook(checkList);
  setCollectOnEveryAllocation(true);
  setCompactOnEveryCollection(compactEveryTime);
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
  setCompactOnEveryCollection(false);
  EXPECT_GT(allocatedBytes, 50ull * heapBytes);
  EXPECT_GE(stress.checks, 2 * serial);
  checkList(0);
  EXPECT_FALSE(stress.broken);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, StressManyTimesTheHeapWithACollectionBeforeEveryAllocation) { runStress(false); }

TEST_F(CollectorTest, StressManyTimesTheHeapCompactingBeforeEveryAllocation) {
  std::uint32_t before = movingCompactionCount();
  runStress(true);
  // Dropping the oldest node leaves a hole behind the live window every time.
  EXPECT_GT(movingCompactionCount() - before, 1000u);
}

// The same without the debug modes: small nodes and payloads of many lengths come from the
// allocation run, every 32nd payload is long enough to come from the list, and collections
// come only when the heap is full (in the second case each compacting the whole heap).
constexpr std::uint32_t kChurnLiveNodes = 200;
std::uint32_t churnPayloadWords(std::uint32_t serial) { return serial % 32 == 0 ? 700 : 1 + serial % 48; }

void checkChurn(std::uint32_t) {
  ++stress.checks;
  std::uint32_t count = 0;
  std::uint32_t expected = 0;
  for (std::uint32_t* node = stress.head; node; node = fromVmWord<std::uint32_t>(node[1])) {
    auto* payload = fromVmWord<std::uint32_t>(node[2]);
    if (headerOf(node)->type() != GCT_POINTERLIST || headerOf(payload)->type() != GCT_NOPOINTERS) {
      stress.broken = true;
      return;
    }
    std::uint32_t serial = payload[0];
    if (count > 0 && serial != expected - 1) stress.broken = true;
    expected = serial;
    std::uint32_t words = churnPayloadWords(serial);
    if (headerOf(payload)->size() < words) {
      stress.broken = true;
      return;
    }
    for (std::uint32_t i = 1; i < words; ++i) {
      if (payload[i] != serial * 31 + i) stress.broken = true;
    }
    if (++count > kChurnLiveNodes + 1) stress.broken = true;
  }
}

void runChurn(bool compactEveryTime) {
  stress = {};
  TemporaryRootsScope scope;
  pushTemporaryRoot(&stress.head);
  setAfterCollectionHook(checkChurn);
  setCompactOnEveryCollection(compactEveryTime);
  std::uint32_t collectionsBefore = collectionCount();
  std::uint64_t allocatedBytes = 0;
  std::uint32_t serial = 0;
  std::uint32_t heapBytes = getHeapSize();
  while (allocatedBytes < 50ull * heapBytes) {
    TemporaryRootsScope inner;
    ++serial;
    std::uint32_t words = churnPayloadWords(serial);
    std::uint32_t* payload = allocZeroedObject(words, GCT_NOPOINTERS);
    payload[0] = serial;
    for (std::uint32_t i = 1; i < words; ++i) payload[i] = serial * 31 + i;
    pushTemporaryRoot(&payload);
    std::uint32_t* node = newList(2);
    node[1] = stress.head ? toVmWord(stress.head) : 0;
    node[2] = toVmWord(payload);
    stress.head = node;
    if (serial > kChurnLiveNodes) {
      std::uint32_t* tail = stress.head;
      for (std::uint32_t i = 1; i < kChurnLiveNodes; ++i) tail = fromVmWord<std::uint32_t>(tail[1]);
      tail[1] = 0;
    }
    allocatedBytes += (words + 1 + 4) * 4;
    ASSERT_FALSE(stress.broken) << "after serial " << serial;
  }
  setCompactOnEveryCollection(false);
  EXPECT_GT(collectionCount() - collectionsBefore, 20u);
  EXPECT_EQ(stress.checks, collectionCount() - collectionsBefore);
  checkChurn(0);
  EXPECT_FALSE(stress.broken);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, ChurnFromTheAllocationRunCollectingWhenTheHeapIsFull) { runChurn(false); }

TEST_F(CollectorTest, ChurnFromTheAllocationRunCompactingAtEveryCollection) {
  std::uint32_t before = movingCompactionCount();
  runChurn(true);
  EXPECT_GT(movingCompactionCount() - before, 20u);
}

// ---- compaction ----------------------------------------------------------------

// A NOPOINTERS block of n words stamped from seed, and the check of its stamp.
std::uint32_t* stamped(std::uint32_t n, std::uint32_t seed) {
  std::uint32_t* block = allocZeroedObject(n, GCT_NOPOINTERS);
  for (std::uint32_t i = 0; i < n; ++i) block[i] = seed * 977 + i;
  return block;
}
bool intact(const std::uint32_t* block, std::uint32_t n, std::uint32_t seed) {
  if (headerOf(block)->type() != GCT_NOPOINTERS) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (block[i] != seed * 977 + i) return false;
  }
  return true;
}
const std::uint32_t* at(std::uint32_t word) { return fromVmWord<std::uint32_t>(word); }

// A running thread whose only frame belongs to a method with one stored map at its
// first instruction: local 0 a reference, local 1 an int, one reference on the stack.
FrameHeader* startThreadWithMappedFrame() {
  resetThreading();
  resetMonitorFreeList();
  resetIdentityHashSeed();
  VmThread* thread = createVmThread(allocInstance(getClass("java/lang/Thread")));
  markThreadStarted(thread);
  thread->state = THREAD_RUNNABLE;
  setCurrentThread(thread);
  resetToThreadBottom(0);
  MethodRecord* m = test::fakeMethod("java/lang/Object", 2, 0, 2);
  static const std::uint8_t map[] = {1, 0x80, 0, 1 << 4, 0x01 | 0x04, 0};
  m->stackMaps = toVmWord(map);
  pushMethodFrame(m);
  return vmRegisters.fp;
}

// A run too short for a request leaves its rest as a dead block: the next sweep frees it.
TEST_F(CollectorTest, TheRestOfAReplacedRunIsFreedByTheNextSweep) {
  TemporaryRootsScope scope;
  std::uint32_t* last = stamped(1, 1);
  pushTemporaryRoot(&last);
  std::uint32_t* next = nullptr;
  while ((next = allocZeroedObject(40, GCT_NOPOINTERS)) == last + headerOf(last)->size() + 1) last = next;
  std::uint32_t* rest = last + headerOf(last)->size() + 1;
  ASSERT_EQ(headerOf(rest)->type(), GCT_NOPOINTERS);
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(rest));
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, CompactionMovesObjectsAndRewritesEveryRootKind) {
  FrameHeader* frame = startThreadWithMappedFrame();
  std::uint32_t* hole = allocZeroedObject(4000, GCT_NOPOINTERS);
  TemporaryRootsScope scope;
  // Temporary roots: an object array (holding a child, its monitor inflated) and a word.
  auto* array = reinterpret_cast<JavaArray*>(allocZeroedObject(3 + 1, GCT_OBJECTARRAY));
  array->length = 1;
  array->data[0] = toVmWord(stamped(5, 1));
  auto* arrayMonitor = reinterpret_cast<MonitorRecord*>(allocZeroedObject(5, GCT_MONITOR));
  arrayMonitor->hash = 0x1234;
  array->monitor = toVmWord(arrayMonitor) + kInflated;
  pushTemporaryRoot(&array);
  std::uint32_t word = toVmWord(stamped(5, 2));
  pushTemporaryRootWord(&word);
  // Global roots of both kinds.
  static std::uint32_t* global;
  global = stamped(5, 3);
  registerGlobalRoot(&global);
  static std::uint32_t globalWord;
  globalWord = toVmWord(stamped(5, 4));
  registerGlobalRootWord(&globalWord);
  // A reference static of the ROM image, a class's and an interned string's monitors.
  std::uint32_t* statics = fromVmWord<std::uint32_t>(romImage()->staticBlock);
  statics[1] = toVmWord(stamped(5, 5));
  ClassRecord* clazz = getClass("java/lang/Thread");
  std::uint32_t* classMonitor = allocZeroedObject(5, GCT_MONITOR);
  classMonitor[3] = 0x5678;
  clazz->monitor = toVmWord(classMonitor) + kInflated;
  JavaString* interned = internString("moved-monitor", 13, true);
  std::uint32_t* stringMonitor = allocZeroedObject(5, GCT_MONITOR);
  stringMonitor[3] = 0x9ABC;
  interned->monitor = toVmWord(stringMonitor) + kInflated;
  // A weak reference whose referent lives on.
  std::uint32_t* weak = allocZeroedObject(4, GCT_WEAKREFERENCE);
  std::uint32_t* referent = stamped(5, 6);
  weak[2] = toVmWord(referent);
  pushTemporaryRoot(&weak);
  pushTemporaryRoot(&referent);
  // The frame: local 0 and the stack slot by the map; local 1 an int equal to the address
  // of a moving object, which must stay as it is; the synchronized object.
  std::uint32_t* lookalike = stamped(5, 7);
  pushTemporaryRoot(&lookalike);
  std::uint32_t lookalikeWord = toVmWord(lookalike);
  vmRegisters.lp[0] = toVmWord(stamped(5, 8));
  vmRegisters.lp[1] = lookalikeWord;
  *++vmRegisters.sp = toVmWord(stamped(5, 9));
  frame->syncObject = toVmWord(stamped(5, 10));
  saveThreadRegisters(currentThread());

  const std::uint32_t before[] = {toVmWord(array), word, toVmWord(global), globalWord, statics[1],
                                  clazz->monitor, interned->monitor, weak[2], vmRegisters.lp[0],
                                  *vmRegisters.sp, frame->syncObject, lookalikeWord};
  std::uint32_t moves = movingCompactionCount();
  setCompactOnEveryCollection(true);
  collectGarbage(1);
  setCompactOnEveryCollection(false);
  EXPECT_GT(movingCompactionCount(), moves);
  // The dead block's room now holds moved objects.
  EXPECT_FALSE(isFreeBlock(hole));
  const std::uint32_t after[] = {toVmWord(array), word, toVmWord(global), globalWord, statics[1],
                                 clazz->monitor, interned->monitor, weak[2], vmRegisters.lp[0],
                                 *vmRegisters.sp, frame->syncObject, toVmWord(lookalike)};
  for (std::size_t i = 0; i < sizeof before / sizeof before[0]; ++i) EXPECT_LT(after[i], before[i]) << "root " << i;
  EXPECT_TRUE(intact(at(array->data[0]), 5, 1));
  EXPECT_EQ(getMonitorRecord(reinterpret_cast<JavaObject*>(array))->hash, 0x1234u);
  EXPECT_TRUE(intact(at(word), 5, 2));
  EXPECT_TRUE(intact(global, 5, 3));
  EXPECT_TRUE(intact(at(globalWord), 5, 4));
  EXPECT_TRUE(intact(at(statics[1]), 5, 5));
  EXPECT_EQ(at(clazz->monitor - kInflated)[3], 0x5678u);
  EXPECT_EQ(at(interned->monitor - kInflated)[3], 0x9ABCu);
  EXPECT_EQ(weak[2], toVmWord(referent));
  EXPECT_TRUE(intact(referent, 5, 6));
  EXPECT_TRUE(intact(at(vmRegisters.lp[0]), 5, 8));
  EXPECT_TRUE(intact(at(*vmRegisters.sp), 5, 9));
  EXPECT_TRUE(intact(at(frame->syncObject), 5, 10));
  EXPECT_EQ(vmRegisters.lp[1], lookalikeWord) << "an int slot is never rewritten";
  EXPECT_EQ(unmappedFrameCount(), 0u);
  EXPECT_TRUE(intact(lookalike, 5, 7));
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
  clazz->monitor = 0;
}

TEST_F(CollectorTest, PinnedBlocksAndCustomCodeFrameObjectsStayWhileTheirNeighboursMove) {
  startThreadWithMappedFrame();
  // The class-initialisation pseudo-method's slots carry no map: what they name stays put.
  pushMethodFrame(runCustomCodeMethod());
  std::uint32_t* hole = allocZeroedObject(3000, GCT_NOPOINTERS);
  TemporaryRootsScope scope;
  std::uint32_t* pinned = stamped(6, 1);
  ASSERT_EQ(pinHeapBlock(pinned), 0);
  std::uint32_t* held = stamped(6, 2);
  *++vmRegisters.sp = toVmWord(held);
  saveThreadRegisters(currentThread());
  std::uint32_t* mover = stamped(6, 3);
  pushTemporaryRoot(&mover);
  std::uint32_t* moverBefore = mover;
  setCompactOnEveryCollection(true);
  collectGarbage(1);
  setCompactOnEveryCollection(false);
  EXPECT_EQ(mover + 0, hole) << "moved into the dead block's room, past the blocks that stay";
  EXPECT_TRUE(intact(pinned, 6, 1));
  EXPECT_EQ(headerOf(pinned)->pinCount(), 1u);
  EXPECT_EQ(*vmRegisters.sp, toVmWord(held));
  EXPECT_TRUE(intact(held, 6, 2));
  EXPECT_LT(mover, moverBefore);
  EXPECT_TRUE(intact(mover, 6, 3));
  EXPECT_TRUE(heapWalkIsExact());
}

TEST_F(CollectorTest, RequestSizeChoosesNoCompactionOnePassOrAFullOneThatLowersTheBoundary) {
  TemporaryRootsScope scope;
  std::uint32_t* hole = allocZeroedObject(2000, GCT_NOPOINTERS);
  std::uint32_t* live = stamped(8, 1);
  pushTemporaryRoot(&live);
  std::uint32_t* first = live;
  collectGarbage(0);  // Runtime.gc: sweeps only
  EXPECT_TRUE(isFreeBlock(hole));
  EXPECT_EQ(live, first);
  std::uint32_t* boundary = lowerAreaBoundary();
  collectGarbage(heapEnd() - heapStart());  // at least three quarters of the largest block
  EXPECT_LT(live, first);
  EXPECT_TRUE(intact(live, 8, 1));
  EXPECT_LT(lowerAreaBoundary(), boundary);
  EXPECT_EQ(lowerAreaBoundary(), heapStart());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, APassEndsWithAFullBreakTableAndTheNextCollectionGoesOn) {
  TemporaryRootsScope scope;
  constexpr std::uint32_t kPairs = 300;
  std::uint32_t* keep = newList(kPairs);
  pushTemporaryRoot(&keep);
  std::vector<std::uint32_t> original;
  for (std::uint32_t i = 0; i < kPairs; ++i) {
    allocZeroedObject(1, GCT_NOPOINTERS);  // garbage: each live block slides by a new distance
    keep[1 + i] = toVmWord(stamped(1, i));
    original.push_back(keep[1 + i]);
  }
  auto movedCount = [&] {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < kPairs; ++i) {
      EXPECT_TRUE(intact(at(keep[1 + i]), 1, i)) << i;
      if (keep[1 + i] != original[i]) ++n;
    }
    return n;
  };
  // Between a quarter and three quarters of the largest free block: one pass.
  std::uint32_t request = (heapEnd() - heapStart()) / 4;
  collectGarbage(request);
  EXPECT_EQ(movedCount(), 99u);
  collectGarbage(request);
  EXPECT_EQ(movedCount(), 2 * 99u);
  EXPECT_TRUE(heapWalkIsExact());
  EXPECT_TRUE(freeListIsValid());
}

TEST_F(CollectorTest, SpareStackChunksAreReclaimed) {
  startThreadWithMappedFrame();
  std::uint32_t* chunk = fromVmWord<std::uint32_t>(vmRegisters.fp->chunk);
  std::uint32_t* spare = allocZeroedObject(200, GCT_EXECSTACK);
  spare[1] = 198;
  chunk[0] = toVmWord(spare);
  saveThreadRegisters(currentThread());
  collectGarbage(0);
  EXPECT_EQ(chunk[0], 0u);
  EXPECT_TRUE(isFreeBlock(spare));
  EXPECT_FALSE(isFreeBlock(chunk));
}

int finalizerCalls = 0;
int finalizerKeeps = 0;
std::uint32_t finalizedObject = 0;
int countingFinalizer(void* object) {
  ++finalizerCalls;
  finalizedObject = toVmWord(object);
  return finalizerKeeps-- > 0 ? 1 : 0;
}

TEST_F(CollectorTest, NativeFinalizersSeeDyingInstancesAndMayKeepThemOnce) {
  static NativeFinalizerRecord record;
  record = NativeFinalizerRecord{nullptr, getClass("java/lang/Throwable"), countingFinalizer};
  registerNativeFinalizer(&record);
  finalizerCalls = 0;
  finalizerKeeps = 1;
  // A subclass instance matches the superclass's record.
  JavaObject* dying = allocInstance(getClass("java/lang/RuntimeException"));
  ClassRecord* other = getClass("java/lang/StringBuffer");
  allocInstance(other);
  collectGarbage(0);
  EXPECT_EQ(finalizerCalls, 1);
  EXPECT_EQ(finalizedObject, toVmWord(dying));
  EXPECT_FALSE(isFreeBlock(dying)) << "kept by its finalizer";
  EXPECT_EQ(other->noNativeFinalizer, 1) << "a class without a record is not asked again";
  collectGarbage(0);
  EXPECT_EQ(finalizerCalls, 2);
  EXPECT_TRUE(isFreeBlock(dying));
  // At VM end every instance still in the heap is offered.
  TemporaryRootsScope scope;
  JavaObject* survivor = allocInstance(getClass("java/lang/Error"));
  pushTemporaryRoot(&survivor);
  runCleanupCallbacks();
  EXPECT_EQ(finalizerCalls, 3);
  EXPECT_EQ(finalizedObject, toVmWord(survivor));
  setGcActive(false);
}

// A finalizer that ends the run, as a toolkit error on a forged handle does.
int endingFinalizer(void*) {
  ++finalizerCalls;
  vmFatalError("finalizer failed");
}

TEST_F(CollectorTest, AFinalizerThatEndsTheRunLetsTheCollectionFinishFirst) {
  static NativeFinalizerRecord record;
  record = NativeFinalizerRecord{nullptr, getClass("java/lang/Throwable"), endingFinalizer};
  registerNativeFinalizer(&record);
  finalizerCalls = 0;
  JavaObject* first = allocInstance(getClass("java/lang/Error"));
  JavaObject* second = allocInstance(getClass("java/lang/Error"));
  void* cleaned = newList(0);
  addCleanupCallback(&cleaned, countCleanup);
  EXPECT_EQ(runInExitFrame([] { collectGarbage(0); }), kFatalExitCode);
  EXPECT_EQ(finalizerCalls, 2) << "every dying instance is still offered";
  EXPECT_EQ(cleanupCalls, 1);
  EXPECT_TRUE(isFreeBlock(first));
  EXPECT_TRUE(isFreeBlock(second));
  EXPECT_TRUE(freeListIsValid());
  EXPECT_EQ(runInExitFrame([] { collectGarbage(0); }), 0) << "the collector is not left inside a collection";
  // At VM end as well: every callback runs, then the run ends.
  TemporaryRootsScope scope;
  JavaObject* survivor = allocInstance(getClass("java/lang/Error"));
  void* registered = newList(0);
  pushTemporaryRoot(&survivor);
  pushTemporaryRootVariable(&registered);
  addCleanupCallback(&registered, countCleanup);
  finalizerCalls = 0;
  EXPECT_EQ(runInExitFrame(runCleanupCallbacks), kFatalExitCode);
  EXPECT_EQ(finalizerCalls, 1);
  EXPECT_EQ(cleanupCalls, 2);
  setGcActive(false);
}

}  // namespace
}  // namespace quor
