/*
 * Checks what the PSAI resource pools have in common: fixed capacities, ids handed out from 0
 * upwards, freed ids used again, and refusal of ids that name nothing. It then fills several pools
 * at once and empties them, looking for threads, timers or ids that survive. File-level counters
 * tell the tests what the helper threads and timer callbacks did.
 */
#include "psai_test_support.h"

#include <atomic>
#include <vector>

namespace {

std::atomic<int> alive{0};

std::int32_t sleepForever(std::uintptr_t) {
  ++alive;
  // The count goes down in a destructor because the sleep does not return: a thread ended inside
  // it runs this code only while its stack is unwound.
  struct Leave {
    ~Leave() { --alive; }
  } leave;
  PsaiThreadSleep(PSAI_WAIT_FOREVER);
  return 0;
}

void neverCalled(std::uintptr_t) { ADD_FAILURE() << "timer callback ran"; }

std::atomic<int> timerFired{0};
void noteFired(std::uintptr_t) { ++timerFired; }

}  // namespace

using PsaiPools = PsaiTest;

TEST_F(PsaiPools, HaveTheirNamesAndCapacitiesInOrder) {
  struct Row {
    const char* name;
    std::int32_t capacity;
  } expected[] = {{"PsaiEvent", 40}, {"PsaiThread", 55}, {"PsaiMemory", 67108864}, {"PsaiTimer", 40}, {"PsaiMutex", 70}};
  const auto& pools = PsaiPoolList();
  ASSERT_EQ(pools.size(), 5u);
  for (std::size_t i = 0; i < pools.size(); ++i) {
    EXPECT_EQ(pools[i]->name(), expected[i].name);
    EXPECT_EQ(pools[i]->getCapacity(), expected[i].capacity);
  }
}

TEST_F(PsaiPools, TheFortyFirstEventFailsAndAFreedIdIsReusedFirst) {
  for (int i = 0; i < 40; ++i) ASSERT_EQ(PsaiEventCreate(), i);
  EXPECT_EQ(PsaiEventCreate(), -1);
  // With all 40 ids taken, 17 becomes the only free one, so the next create must return it.
  EXPECT_EQ(PsaiEventDelete(17), 0);
  EXPECT_EQ(PsaiEventCreate(), 17);
}

TEST_F(PsaiPools, MutexAndTimerPoolsStopAtTheirCapacity) {
  for (int i = 0; i < 70; ++i) ASSERT_EQ(PsaiMutexCreate(), i);
  EXPECT_EQ(PsaiMutexCreate(), -1);
  // A delay of a minute is far longer than the test, so the callback, which reports a failure, is
  // not reached.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(PsaiTimerStart(neverCalled, 60000, 0), i);
  EXPECT_EQ(PsaiTimerStart(neverCalled, 60000, 0), -1);
}

TEST_F(PsaiPools, ThreadPoolStopsAtFiftyFive) {
  // The threads are never started: a place in the pool is taken at creation.
  for (int i = 0; i < 55; ++i) ASSERT_EQ(PsaiThreadCreate(sleepForever, 0, 2, 0), i);
  EXPECT_EQ(PsaiThreadCreate(sleepForever, 0, 2, 0), -1);
}

TEST_F(PsaiPools, IdsStartAtZeroAfterEmptying) {
  PsaiEventCreate();
  PsaiEventCreate();
  PsaiEventCreate();
  PsaiEmptyAllPools();
  EXPECT_EQ(PsaiEventCreate(), 0);
  EXPECT_EQ(PsaiEventCreate(), 1);
}

TEST_F(PsaiPools, CallsOnIdsThatNameNothingAreRefused) {
  PsaiEventId event = PsaiEventCreate();
  PsaiMutexId mutex = PsaiMutexCreate();
  PsaiEventDelete(event);
  PsaiMutexDelete(mutex);
  // -1 lies below every range; 40, 55 and 70 are the first ids past the event and timer, thread,
  // and mutex pools. The deleted event had id 0, as did the deleted mutex, so the last entry tests
  // a stale id for both.
  for (std::int32_t id : {-1, 40, 70, 55, event}) {
    EXPECT_EQ(PsaiEventSet(id), -1) << id;
    EXPECT_EQ(PsaiEventReset(id), -1) << id;
    EXPECT_EQ(PsaiEventWait(id, 0), -1) << id;
    EXPECT_EQ(PsaiEventDelete(id), -1) << id;
    EXPECT_EQ(PsaiMutexRelease(id), -1) << id;
    EXPECT_EQ(PsaiMutexDelete(id), -1) << id;
    EXPECT_EQ(PsaiTimerStop(id), -1) << id;
    EXPECT_EQ(PsaiThreadStart(id), -1) << id;
    EXPECT_EQ(PsaiThreadSuspend(id), -1) << id;
    EXPECT_EQ(PsaiThreadResume(id), -1) << id;
    EXPECT_EQ(PsaiThreadTerminate(id), -1) << id;
    EXPECT_EQ(PsaiThreadDelete(id), -1) << id;
  }
  // The refused deletes must not have counted the event down a second time.
  EXPECT_EQ(PsaiEventPool().getUsed(), 0);
}

TEST_F(PsaiPools, EmptyingClosesEverythingAndEndsRegisteredThreads) {
  PsaiEventId event = PsaiEventCreate();
  PsaiMutexId mutex = PsaiMutexCreate();
  PsaiThreadId thread = PsaiThreadCreate(sleepForever, 0, 2, 0);
  PsaiThreadStart(thread);
  ASSERT_TRUE(eventually([] { return alive == 1; }));
  void* block = PsaiMemoryAlloc(100);
  ASSERT_NE(block, nullptr);
  // The timer is armed last, so that only the emptying itself stands between its start
  // and its deadline.
  using Clock = std::chrono::steady_clock;
  const auto delay = std::chrono::milliseconds(300);
  timerFired = 0;
  auto timerStart = Clock::now();
  PsaiTimerId timer = PsaiTimerStart(noteFired, delay.count(), 0);

  PsaiEmptyAllPools();
  // Taken right after the emptying: on a slow machine the timer may rightly have fired before it
  // was killed, and then its count proves nothing.
  bool emptiedInTime = Clock::now() - timerStart < delay;

  EXPECT_TRUE(eventually([] { return alive == 0; }));
  for (PsaiResourcePool* pool : PsaiPoolList()) EXPECT_EQ(pool->getUsed(), 0) << pool->name();
  EXPECT_EQ(PsaiEventSet(event), -1);
  EXPECT_EQ(PsaiMutexRelease(mutex), -1);
  EXPECT_EQ(PsaiTimerStop(timer), -1);
  EXPECT_EQ(PsaiThreadResume(thread), -1);
  std::this_thread::sleep_until(timerStart + delay + std::chrono::milliseconds(100));
  // The killed timer must not fire (unless the emptying came after its deadline).
  if (emptiedInTime) {
    EXPECT_EQ(timerFired, 0);
  }
}

TEST_F(PsaiPools, EmptyingEmptyPoolsChangesNothing) {
  // Both variants have to accept pools that are already empty, and ids must still start at 0
  // afterwards.
  PsaiEmptyAllPoolsLocked();
  PsaiEmptyAllPools();
  for (PsaiResourcePool* pool : PsaiPoolList()) EXPECT_EQ(pool->getUsed(), 0);
  EXPECT_EQ(PsaiEventCreate(), 0);
}
