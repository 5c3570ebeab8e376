// The scheduler: run-queue order, switching rules, the timer queue, suspension,
// interrupts and the fatal misuse texts.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Time stands still unless a test changes this, so the timer results are exact.
std::int64_t fakeNow = 1000;
std::int64_t fakeClock() { return fakeNow; }

// Global because a timer callback is a plain function that gets just the thread. The order of the
// entries is the firing order.
std::vector<VmThread*> fired;
void recordFired(VmThread* t) { fired.push_back(t); }

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = test::startVmWithOneThread();
    fakeNow = 1000;
    fired.clear();
    setVmClock(fakeClock);
    setVmAlertSink(test::captureAlert);
    test::capturedAlerts().clear();
  }
  // The fake clock and the capturing sink are process-wide, so they must not outlive the test.
  void TearDown() override {
    setVmClock(nullptr);
    setVmAlertSink(nullptr);
  }
  // The priority is set while the thread is still suspended, because resumeThread uses it to
  // choose the place in the run queue. The other schedule bits are kept.
  VmThread* runnable(std::uint32_t priority) {
    VmThread* t = test::newSuspendedThread();
    t->schedule = (t->schedule & ~SCHED_PRIORITY_MASK) | priority;
    resumeThread(t);
    return t;
  }
  // Head first and limited to 16 threads. The running thread is not part of it.
  std::vector<VmThread*> queue() {
    VmThread* threads[16];
    std::uint32_t n = runQueueSnapshot(threads, 16);
    return std::vector<VmThread*>(threads, threads + n);
  }
  VmThread* main_;
};

TEST_F(ThreadsTest, NewThreadDefaults) {
  VmThread* t = test::newSuspendedThread();
  EXPECT_EQ(t->priority(), 3u);
  EXPECT_EQ(t->timeSlice, 10000u);
  EXPECT_EQ(chunkDataWords(fromVmWord<std::uint32_t>(t->firstChunk)), 378u);
  EXPECT_EQ(fromVmWord<JavaObject>(t->javaThread)->fields[1], toVmWord(t));  // Thread.threadQ
  // The newest thread heads the list of all threads.
  EXPECT_EQ(allThreads(), t);
}

TEST_F(ThreadsTest, RunQueueOrdersByPriorityThenArrival) {
  struct Case {
    std::vector<std::uint32_t> priorities;
    std::vector<int> order;  // indexes into priorities, head first
  };
  const Case cases[] = {
      {{3, 3, 3}, {0, 1, 2}},
      {{3, 5, 1}, {1, 0, 2}},
      {{1, 6, 3, 6}, {1, 3, 2, 0}},
  };
  for (const Case& c : cases) {
    // A new VM empties the run queue between cases. It also leaves main_ pointing at a thread of
    // the earlier VM, so this test must not use it.
    test::startVmWithOneThread();
    std::vector<VmThread*> made;
    // Creation order is arrival order: with {1, 6, 3, 6} the two sixes keep theirs, so the queue
    // is 1, 3, 2, 0 by index.
    for (std::uint32_t p : c.priorities) made.push_back(runnable(p));
    std::vector<VmThread*> expected;
    for (int i : c.order) expected.push_back(made[i]);
    EXPECT_EQ(queue(), expected);
  }
}

// At the end of a slice the running thread goes behind those of equal priority, so two threads
// take turns and the new one gets a full slice.
TEST_F(ThreadsTest, EqualPrioritiesAlternateAtTheEndOfASlice) {
  VmThread* other = runnable(3);
  ASSERT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), other);
  EXPECT_EQ(queue(), std::vector<VmThread*>{main_});
  EXPECT_EQ(vmRegisters.timeslice, 10000);
  ASSERT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), main_);
}

TEST_F(ThreadsTest, HigherPriorityKeepsTheProcessor) {
  // Writing the field directly is enough here, as main_ is running and has no queue place to
  // correct.
  main_->schedule = (main_->schedule & ~SCHED_PRIORITY_MASK) | 5;
  runnable(3);
  ASSERT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), main_);
}

TEST_F(ThreadsTest, TopPriorityAndDisabledSwitchingDeferTheSwitch) {
  runnable(6);
  // With priority 6 main_ would normally take turns with its equal, and with 3 it would lose to
  // it. It stays in both rounds because the switch is put off, which SCHED_DEFERRED records.
  for (std::uint32_t schedule : {6u, 3u | (1u << SCHED_DISABLE_SHIFT)}) {
    // Replaces the whole word, which also clears the deferred mark left by the previous round.
    main_->schedule = schedule;
    ASSERT_EQ(SwitchThread(), 1);
    EXPECT_EQ(currentThread(), main_);
    EXPECT_TRUE(main_->schedule & SCHED_DEFERRED);
  }
}

TEST_F(ThreadsTest, YieldLetsAnEqualThreadGoFirst) {
  VmThread* other = runnable(3);
  requestYield();
  ASSERT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), other);
  EXPECT_FALSE(other->schedule & SCHED_YIELD);
}

TEST_F(ThreadsTest, YieldWithAnEmptyQueueKeepsTheThread) {
  requestYield();
  ASSERT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), main_);
}

// A new timer goes before those with the same wake time, so b fires before a, while c comes first
// with its earlier time.
TEST_F(ThreadsTest, TimersOfEqualWakeTimeFireInReverseInsertionOrder) {
  VmThread* a = test::newSuspendedThread();
  VmThread* b = test::newSuspendedThread();
  VmThread* c = test::newSuspendedThread();
  addThreadTimer(a, 50, recordFired);
  addThreadTimer(b, 50, recordFired);
  addThreadTimer(c, 20, recordFired);
  std::int64_t next = -1;
  // No time has passed, so nothing fires and next is the wait until the earliest timer, 20.
  serviceTimerQueue(&next);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(next, 20);
  fakeNow += 50;
  serviceTimerQueue(&next);
  EXPECT_EQ(fired, (std::vector<VmThread*>{c, b, a}));
  // Zero here means that the queue is empty.
  EXPECT_EQ(next, 0);
  EXPECT_FALSE(isInTimerQueue(a));
}

TEST_F(ThreadsTest, HugeSleepDoesNotWrapIntoThePast) {
  VmThread* sleeper = test::newSuspendedThread();
  // Added to the current time of 1000, this delay exceeds the 64-bit range. A wrapped sum would be
  // negative and the timer would fire at once.
  addThreadTimer(sleeper, std::numeric_limits<std::int64_t>::max(), recordFired);
  std::int64_t next = 0;
  serviceTimerQueue(&next);
  EXPECT_TRUE(fired.empty());
  EXPECT_GT(next, 0);
}

TEST_F(ThreadsTest, InterruptingASleeperWakesItWithInterruptedException) {
  VmThread* sleeper = test::newSuspendedThread();
  addThreadTimer(sleeper, 1000, resumeThread);
  interruptThread(sleeper);
  EXPECT_FALSE(isInTimerQueue(sleeper));
  EXPECT_EQ(sleeper->state, THREAD_RUNNABLE);
  EXPECT_STREQ(sleeper->pendingClass(), "java/lang/InterruptedException");
  // The pending exception is thrown when the thread runs.
  std::uint32_t thrown = catchVmThrow([] { SwitchThread(); });
  ASSERT_NE(thrown, 0u);
  EXPECT_EQ(test::classNameOf(thrown), "java/lang/InterruptedException");
  EXPECT_EQ(currentThread(), sleeper);
  EXPECT_EQ(sleeper->pendingClass(), nullptr);
}

TEST_F(ThreadsTest, InterruptingARunningThreadOnlySetsItsFlag) {
  interruptThread(main_);
  EXPECT_EQ(main_->interrupted, 1u);
  EXPECT_EQ(main_->pendingClass(), nullptr);
}

TEST_F(ThreadsTest, MisuseEndsTheVm) {
  struct Case {
    // A plain function pointer, so the lambdas capture nothing and reach their thread through
    // currentThread().
    void (*misuse)();
    const char* alert;
  };
  const Case cases[] = {
      {[] { resumeThread(currentThread()); }, "ALERT: Attempting to resume a non-suspended thread\n"},
      {[] { currentThread()->state = THREAD_SUSPENDED; resumeThread(currentThread()); },
       "ALERT: Attempting to resume current thread\n"},
      {[] { currentThread()->setPending("java/lang/Error", nullptr); SwitchThread(); },
       "ALERT: Bad pendingException in SwitchThread()\n"},
      {[] { currentThread()->state = THREAD_SUSPENDED; SwitchThread(); },
       "ALERT: Attempting to switch to an inactive thread\n"},
  };
  for (const Case& c : cases) {
    // Each misuse leaves a thread in a broken state, so the next case needs a new VM. The second
    // case sets THREAD_SUSPENDED itself to get past the check that the first one trips.
    test::startVmWithOneThread();
    test::capturedAlerts().clear();
    EXPECT_EQ(runInExitFrame(c.misuse), kFatalExitCode);
    EXPECT_EQ(test::capturedAlerts(), c.alert);
  }
}

TEST_F(ThreadsTest, TerminatingTheRunningThreadLeavesTheOthers) {
  VmThread* other = runnable(3);
  terminateCurrentThread();
  EXPECT_EQ(main_->state, THREAD_DEAD);
  // Ending the thread does not choose a successor: there is no current thread until SwitchThread
  // takes one from the queue.
  EXPECT_EQ(currentThread(), nullptr);
  EXPECT_EQ(liveThreadCount(), 1u);
  EXPECT_EQ(allThreads(), other);
  EXPECT_EQ(SwitchThread(), 1);
  EXPECT_EQ(currentThread(), other);
  EXPECT_TRUE(isVmThreadAlive(other));
  EXPECT_FALSE(isVmThreadAlive(main_));
}

}  // namespace
}  // namespace quor
