// Monitor word transitions, contention hand-over, wait/notify with timeouts and
// interrupts, and IllegalMonitorStateException.
#include <gtest/gtest.h>

#include <vector>

#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// The VM reads its time from this variable through fakeClock, so a test moves time by assigning
// it. It outlives each test, which is why SetUp puts it back to 0.
std::int64_t fakeNow = 0;
std::int64_t fakeClock() { return fakeNow; }

class MonitorsTest : public ::testing::Test {
 protected:
  // The heap and the running thread come from startVmWithOneThread, so it goes before the two
  // allocations. fakeNow is zeroed before the clock is installed, so a timeout of 100 falls due
  // when a test sets fakeNow to 100.
  void SetUp() override {
    self_ = test::startVmWithOneThread();
    fakeNow = 0;
    setVmClock(fakeClock);
    object_ = allocInstance(getClass("java/lang/Object"));
    other_ = allocInstance(getClass("java/lang/Object"));
  }
  // Passing nullptr takes the fake clock out again, so tests of other fixtures don't run on a
  // frozen time.
  void TearDown() override { setVmClock(nullptr); }
  std::uint32_t me() { return toVmWord(self_); }
  // Runs f as thread t, then switches back to the test's own thread.
  template <typename F>
  void as(VmThread* t, F f) {
    // f has to return normally, because the switch back is plain code after the call. An ASSERT
    // that fails inside f leaves just the lambda, so the previous thread is still restored.
    VmThread* was = currentThread();
    setCurrentThread(t);
    t->state = THREAD_RUNNABLE;
    f();
    // If f made t wait, t is no longer the current thread and its state holds wait flags such as
    // THREAD_MONITOR_WAIT. Overwriting them with THREAD_SUSPENDED would lose what the tests check
    // next.
    if (currentThread() == t) t->state = THREAD_SUSPENDED;
    setCurrentThread(was);
  }
  VmThread* self_;
  JavaObject* object_;
  JavaObject* other_;
};

TEST_F(MonitorsTest, LockThenUnlockLeavesZero) {
  EXPECT_EQ(enterMonitor(object_), MONITOR_OK);
  // A lock taken once on a free word is stored in the object itself: the owner's VM address plus
  // the tag 1.
  EXPECT_EQ(object_->monitor, me() + 1);
  EXPECT_EQ(exitMonitor(object_, nullptr), MONITOR_RELEASED);
  EXPECT_EQ(object_->monitor, 0u);
}

// The inline paths take only a free heap object's word and give back only the current
// thread's own fast lock; every other word is left as it is for the whole way.
TEST_F(MonitorsTest, TheUncontendedPathsTakeOnlyAFreeWordAndGiveBackOnlyTheirOwnFastLock) {
  VmThread* owner = test::newSuspendedThread();
  computeIdentityHash(other_);  // leaves an unlocked word that holds the hash
  // Three words that are not free: one with a hash, one with another thread's fast lock and one
  // with the current thread's own extended lock. The last must be refused by both paths although
  // the caller owns it, because its depth is not in the word.
  const std::uint32_t words[] = {other_->monitor, toVmWord(owner) + kFastLock, me() + kExtendedLock};
  for (std::uint32_t word : words) {
    object_->monitor = word;
    EXPECT_FALSE(enterMonitorUncontended(object_)) << word;
    EXPECT_FALSE(exitMonitorUncontended(object_)) << word;
    EXPECT_EQ(object_->monitor, word);
  }
  object_->monitor = 0;
  // A free word can't be given back, so the exit is refused before the entry and works after it.
  EXPECT_FALSE(exitMonitorUncontended(object_));
  EXPECT_TRUE(enterMonitorUncontended(object_));
  EXPECT_EQ(object_->monitor, me() + kFastLock);
  EXPECT_TRUE(exitMonitorUncontended(object_));
  EXPECT_EQ(object_->monitor, 0u);
  auto* literal = reinterpret_cast<JavaObject*>(internString("null", 4, false));
  // The word of a ROM object can't be written, so both inline paths have to leave it to the full
  // functions. The saved value shows that neither touched it.
  std::uint32_t romWord = literal->monitor;
  EXPECT_FALSE(enterMonitorUncontended(literal));
  EXPECT_FALSE(exitMonitorUncontended(literal));
  EXPECT_EQ(literal->monitor, romWord);
}

TEST_F(MonitorsTest, NestedLockWithHashKeepsTheHash) {
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  // The second entry turns the tag from 1 into 2, an extended lock. The word still names the
  // owner, and the count of 2 is kept in the thread's extendedDepth.
  EXPECT_EQ(object_->monitor, me() + 2);
  EXPECT_EQ(self_->extendedDepth, 2u);
  // The hash is asked for while the word is taken by the owner's address, so it has to be kept
  // elsewhere until the last exit. Asking twice must give the same number.
  std::int32_t hash = computeIdentityHash(object_);
  EXPECT_EQ(computeIdentityHash(object_), hash);
  // An exit that leaves the monitor held gives MONITOR_OK. The one that brings the depth to zero
  // gives MONITOR_RELEASED.
  EXPECT_EQ(exitMonitor(object_, nullptr), MONITOR_OK);
  EXPECT_EQ(exitMonitor(object_, nullptr), MONITOR_RELEASED);
  // A free word holds the hash above its two tag bits. The shift is done on a signed value so that
  // a hash with its top bit set compares equal.
  EXPECT_EQ(static_cast<std::int32_t>(object_->monitor) >> 2, hash);
  EXPECT_EQ(computeIdentityHash(object_), hash);
}

TEST_F(MonitorsTest, SecondExtendedLockInflates) {
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);  // extended
  ASSERT_EQ(enterMonitor(other_), MONITOR_OK);   // fast
  ASSERT_EQ(enterMonitor(other_), MONITOR_OK);   // would be a second extended lock
  // The thread has one extendedDepth counter and object_ is using it, so the second object needs a
  // record of its own. The low two bits of the word say that it is inflated.
  EXPECT_EQ(other_->monitor & 3, kInflated);
  MonitorRecord* record = getMonitorRecord(other_);
  EXPECT_EQ(record->owner, me());
  // The depth is 2 because the record takes over the entry that was held as a fast lock and adds
  // the one that caused the change.
  EXPECT_EQ(record->depth, 2u);
  EXPECT_EQ(exitMonitor(other_, nullptr), MONITOR_OK);
  EXPECT_EQ(exitMonitor(other_, nullptr), MONITOR_RELEASED);
  EXPECT_EQ(other_->monitor, 0u);  // deflated
}

TEST_F(MonitorsTest, ExitByNonOwnerIsIllegalAndChangesNothing) {
  VmThread* owner = test::newSuspendedThread();
  as(owner, [&] { ASSERT_EQ(enterMonitor(object_), MONITOR_OK); });
  // The owner is suspended but still holds the lock. The word is saved so that a refused exit can
  // be shown to leave it as it was.
  std::uint32_t word = object_->monitor;
  const char* problem = nullptr;
  EXPECT_EQ(exitMonitor(object_, &problem), MONITOR_ERROR);
  EXPECT_STREQ(problem, "java/lang/IllegalMonitorStateException");
  EXPECT_EQ(object_->monitor, word);
  // Cleared so that the class name checked below must come from the second call and not from the
  // first.
  problem = nullptr;
  EXPECT_EQ(exitMonitor(other_, &problem), MONITOR_ERROR);  // never locked
  EXPECT_STREQ(problem, "java/lang/IllegalMonitorStateException");
}

TEST_F(MonitorsTest, ContendedEntryWaitsAndIsHandedTheMonitor) {
  VmThread* waiter = test::newSuspendedThread();
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  // A contended entry doesn't block the C++ caller. It parks the thread, marks it as waiting and
  // returns MONITOR_WAIT.
  as(waiter, [&] { EXPECT_EQ(enterMonitor(object_), MONITOR_WAIT); });
  EXPECT_TRUE(waiter->state & THREAD_MONITOR_WAIT);
  // The release passes ownership on directly: before the waiter runs again, the record already
  // names it as owner with depth 1, so no other thread can get in between.
  EXPECT_EQ(exitMonitor(object_, nullptr), MONITOR_RELEASED);
  MonitorRecord* record = getMonitorRecord(object_);
  EXPECT_EQ(record->owner, toVmWord(waiter));
  EXPECT_EQ(record->depth, 1u);
  EXPECT_EQ(waiter->state, THREAD_RUNNABLE);
  // Being runnable is not enough; the waiter must also be in the run queue, or it would never be
  // scheduled.
  EXPECT_EQ(takeNextRunnableThread(), waiter);
}

TEST_F(MonitorsTest, WaitWithTimeoutReturnsOwningAtTheOldDepth) {
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);  // depth 3
  // The wait gives up all three levels at once and has to remember the 3, as the owner field
  // becomes 0 while the thread waits.
  EXPECT_EQ(waitOnMonitor(object_, 100), MONITOR_WAIT);
  // The waiting thread has left the processor and the call picks no successor, so until a thread
  // is made current there is none.
  EXPECT_EQ(currentThread(), nullptr);
  MonitorRecord* record = getMonitorRecord(object_);
  EXPECT_EQ(record->owner, 0u);
  EXPECT_TRUE(self_->state & THREAD_CONDVAR_WAIT);
  // The wait began at 0 with a timeout of 100, so reaching exactly 100 is enough for it to expire.
  fakeNow = 100;
  std::int64_t next = 0;
  serviceTimerQueue(&next);
  // Nobody holds the monitor when the timer fires, so the thread gets it back within
  // serviceTimerQueue, at its old depth of 3 and not at 1.
  EXPECT_EQ(record->owner, me());
  EXPECT_EQ(record->depth, 3u);
  EXPECT_EQ(self_->state, THREAD_RUNNABLE);
}

TEST_F(MonitorsTest, NotifyMovesAWaiterAndTheOwnerKeepsTheMonitor) {
  VmThread* waiter = test::newSuspendedThread();
  as(waiter, [&] {
    ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
    EXPECT_EQ(waitOnMonitor(object_, 0), MONITOR_WAIT);
  });
  // The monitor can be entered here because the wait above gave it up.
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  EXPECT_EQ(notifyMonitor(object_, true), MONITOR_OK);
  // Notifying doesn't let the waiter run. It trades its condition wait for a monitor wait, since
  // the notifier still owns the monitor, and the exit below hands it over.
  EXPECT_TRUE(waiter->state & THREAD_MONITOR_WAIT);
  EXPECT_FALSE(waiter->state & THREAD_CONDVAR_WAIT);
  EXPECT_EQ(exitMonitor(object_, nullptr), MONITOR_RELEASED);
  EXPECT_EQ(getMonitorRecord(object_)->owner, toVmWord(waiter));
}

TEST_F(MonitorsTest, InterruptedWaitIsPendingOrThrown) {
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  // With the flag already set the thread must not go to sleep: the call fails at once, records the
  // exception as pending and clears the flag.
  self_->interrupted = 1;
  EXPECT_EQ(waitOnMonitor(object_, 0), MONITOR_ERROR);
  EXPECT_STREQ(self_->pendingClass(), "java/lang/InterruptedException");
  EXPECT_EQ(self_->interrupted, 0u);
  // A waiting thread that is interrupted competes for the monitor again.
  VmThread* waiter = test::newSuspendedThread();
  self_->setPending(nullptr, nullptr);
  // This exit succeeds, which shows that the refused wait left the monitor with its owner. It also
  // frees the monitor for the second half, and the line above removes the first half's exception.
  ASSERT_EQ(exitMonitor(object_, nullptr), MONITOR_RELEASED);
  as(waiter, [&] {
    ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
    // The timeout of 5000 puts the waiter in the timer queue, so the interrupt has to take it out
    // there too. Otherwise the timer could later wake a thread that no longer waits.
    ASSERT_EQ(waitOnMonitor(object_, 5000), MONITOR_WAIT);
  });
  interruptThread(waiter);
  EXPECT_FALSE(isInTimerQueue(waiter));
  EXPECT_STREQ(waiter->pendingClass(), "java/lang/InterruptedException");
  // The monitor is free at that moment, so the interrupted waiter owns it again before its
  // exception is raised.
  EXPECT_EQ(getMonitorRecord(object_)->owner, toVmWord(waiter));
}

TEST_F(MonitorsTest, NotifyOnAFastLockDoesNothingAndWaitWithoutOwningThrows) {
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  // A monitor with waiters has a record, so a plain fast lock has nobody to wake, and the word
  // must not change.
  EXPECT_EQ(notifyMonitor(object_, false), MONITOR_OK);
  EXPECT_EQ(object_->monitor, me() + 1);
  // Unlike exitMonitor, which reports through its second argument, wait and notify throw here.
  // catchVmThrow gives the word of the thrown object, or 0 if nothing was thrown.
  std::uint32_t thrown = catchVmThrow([&] { waitOnMonitor(other_, 0); });
  ASSERT_NE(thrown, 0u);
  EXPECT_EQ(test::classNameOf(thrown), "java/lang/IllegalMonitorStateException");
  thrown = catchVmThrow([&] { notifyMonitor(other_, false); });
  EXPECT_EQ(test::classNameOf(thrown), "java/lang/IllegalMonitorStateException");
}

TEST_F(MonitorsTest, RomStringsCanBeLocked) {
  JavaString* literal = internString("null", 4, false);
  ASSERT_TRUE(isRomObject(literal));
  auto* object = reinterpret_cast<JavaObject*>(literal);
  // The lock state of a ROM object is kept outside the object, yet entry, nesting and exit give
  // the same results as for a heap object.
  EXPECT_EQ(enterMonitor(object), MONITOR_OK);
  EXPECT_EQ(enterMonitor(object), MONITOR_OK);
  EXPECT_EQ(literal->monitor, kRomObjectMonitor);  // the read-only word is never written
  EXPECT_EQ(exitMonitor(object, nullptr), MONITOR_OK);
  EXPECT_EQ(exitMonitor(object, nullptr), MONITOR_RELEASED);
  EXPECT_EQ(computeIdentityHash(object), 1);
}

// Locking ROM strings one after another never runs out of side-table words: a released
// ROM string gives its word back (here: every ROM string, half as many again as the table holds).
TEST_F(MonitorsTest, ManyRomStringsLockedInTurn) {
  std::vector<JavaObject*> literals;
  NameTable* table = vmStringTable();
  const RomImage* image = romImage();
  for (std::uint32_t b = 0; b < table->bucketCount; ++b) {
    // Walks each bucket chain of the string table and keeps the strings whose address lies between
    // the image's stringsStart and stringsEnd.
    for (auto* s = fromVmWord<JavaString>(table->buckets[b]); s; s = fromVmWord<JavaString>(s->internLink)) {
      if (isRomObject(s) && toVmWord(s) >= image->stringsStart && toVmWord(s) < image->stringsEnd) {
        literals.push_back(reinterpret_cast<JavaObject*>(s));
      }
    }
  }
  std::uint32_t slots = 0;
  romMonitorWords(&slots);
  // With more strings than words, the loop below can't succeed unless released words are used
  // again.
  ASSERT_GT(literals.size(), slots + slots / 2);
  // The second round locks strings whose words were given back and reused during the first.
  for (int round = 0; round < 2; ++round) {
    for (JavaObject* literal : literals) {
      ASSERT_EQ(enterMonitor(literal), MONITOR_OK);
      ASSERT_EQ(enterMonitor(literal), MONITOR_OK);
      ASSERT_EQ(exitMonitor(literal, nullptr), MONITOR_OK);
      ASSERT_EQ(exitMonitor(literal, nullptr), MONITOR_RELEASED);
    }
  }
  // Held at once, every one has its own word.
  std::vector<JavaObject*> held(literals.begin(), literals.begin() + slots);
  // Holding as many strings as there are words fills the table to the last one. The size check
  // above also keeps the range for held inside literals.
  for (JavaObject* literal : held) ASSERT_EQ(enterMonitor(literal), MONITOR_OK);
  for (JavaObject* literal : held) ASSERT_EQ(exitMonitor(literal, nullptr), MONITOR_RELEASED);
}

TEST_F(MonitorsTest, ClearObjectLockRestoresTheHash) {
  // The hash is computed first, so the lock is taken on a word that is not zero and the hash has
  // to be saved somewhere.
  std::int32_t hash = computeIdentityHash(object_);
  ASSERT_EQ(enterMonitor(object_), MONITOR_OK);
  clearObjectLock(object_);
  EXPECT_EQ(static_cast<std::int32_t>(object_->monitor) >> 2, hash);
  // The thread's counter must go back as well as the word, or the thread would still seem to hold
  // an extended lock.
  EXPECT_EQ(self_->extendedDepth, 0u);
}

}  // namespace
}  // namespace quor
