/*
 * Runs the PSAI thread calls against real host threads. Bodies report through file-wide atomics: a
 * CountFinish local raises started on entry and finished when the stack is unwound, also when the
 * thread is ended from outside, and ticks shows whether a body still advances. SetUp waits for
 * started and finished to agree before it zeroes them, so a thread of one test can't disturb the
 * counts of the next. The tests poll with eventually where the moment of a change depends on the
 * scheduler.
 */
#include "psai_test_support.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<long> ticks{0};
std::atomic<bool> ran{false};
std::atomic<int> started{0};
std::atomic<int> finished{0};

// Declared as the first local of a body, so it is destroyed last: finished rises after the body's
// other locals are gone.
struct CountFinish {
  CountFinish() { ++started; }
  ~CountFinish() { ++finished; }
};

std::int32_t countTicks(std::uintptr_t) {
  CountFinish finish;
  for (;;) {
    ++ticks;
    // A suspended thread parks here. The increment comes first, so a thread still on its way to
    // the checkpoint can add one more tick after the suspend call has returned.
    PsaiThreadCheckpoint();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

std::atomic<bool> stopCounting{false};
// Leaves by a flag because its test deletes the thread's id while the body runs and has no handle
// left to terminate it with.
std::int32_t countUntilStopped(std::uintptr_t) {
  CountFinish finish;
  while (!stopCounting) {
    ++ticks;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return 0;
}

std::int32_t markRan(std::uintptr_t value) {
  ran = true;
  return static_cast<std::int32_t>(value);
}

std::int32_t waitOnEvent(std::uintptr_t event) {
  CountFinish finish;
  PsaiEventWait(static_cast<PsaiEventId>(event), PSAI_WAIT_FOREVER);
  // Terminate has to unwind the thread from inside the wait, so finished rises without this line
  // being reached.
  ADD_FAILURE() << "wait returned";
  return 0;
}

std::atomic<int> wakeups{0};
std::int32_t waitThenCount(std::uintptr_t event) {
  CountFinish finish;
  for (;;) {
    // Counts only waits that ended with 0. The reset that follows closes the event again, so one
    // PsaiEventSet accounts for one wakeup.
    if (PsaiEventWait(static_cast<PsaiEventId>(event), PSAI_WAIT_FOREVER) == 0) ++wakeups;
    PsaiEventReset(static_cast<PsaiEventId>(event));
  }
}

std::int32_t sleepLong(std::uintptr_t) {
  CountFinish finish;
  PsaiThreadSleep(PSAI_WAIT_FOREVER);
  return 0;
}

std::int32_t receiveForever(std::uintptr_t socket) {
  CountFinish finish;
  char byte;
  // Nothing is written to the other end of the socket pair, so this blocks until the thread is
  // terminated.
  PsaiSocketRecv(static_cast<std::int32_t>(socket), &byte, 1);
  return 0;
}

std::atomic<std::size_t> stackSeen{0};
std::int32_t measureStack(std::uintptr_t) {
  pthread_attr_t attributes;
  // Reads the attributes of the running thread, so the size is what the host gave it and not what
  // the create call asked for. The attribute object must be destroyed after use.
  pthread_getattr_np(pthread_self(), &attributes);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  // A value other than 0 also tells the waiting test that the measurement is done.
  stackSeen = size;
  return 0;
}

std::int32_t exitEarly(std::uintptr_t) {
  CountFinish finish;
  // No return follows although the function has a result: the call doesn't come back, and
  // CountFinish is destroyed as the thread unwinds.
  PsaiThreadExit();
}

// Ticks stop advancing while the counting thread is parked.
bool ticksStand(std::chrono::milliseconds window = std::chrono::milliseconds(30)) {
  // A running countTicks pauses 200 microseconds a round, so 30 ms leave room for up to 150 ticks;
  // equal counts at both ends mean that it stood still.
  long before = ticks;
  std::this_thread::sleep_for(window);
  return ticks == before;
}

// A thread asked to park may still be on its way to the checkpoint; on a loaded machine
// it can go unscheduled for a while first, so "parked" needs a long quiet spell.
bool ticksStandLong() { return ticksStand(std::chrono::milliseconds(300)); }

}  // namespace

class PsaiThreads : public PsaiTest {
 protected:
  void SetUp() override {
    PsaiTest::SetUp();  // ends the threads of the test before
    // Must come before the zeroing: a thread ending later would raise finished to 1 with started
    // at 0, and a test waiting for finished == 1 would go on too early.
    ASSERT_TRUE(eventually([] { return started == finished; }));
    ticks = 0;
    ran = false;
    started = 0;
    finished = 0;
  }
};

TEST_F(PsaiThreads, ACreatedThreadWaitsForStart) {
  PsaiThreadId id = PsaiThreadCreate(markRan, 7, 2, 0);
  ASSERT_EQ(id, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(ran);
  EXPECT_EQ(PsaiThreadStart(id), 0);
  EXPECT_TRUE(eventually([] { return ran.load(); }));
}

TEST_F(PsaiThreads, SuspendCountsNestAndResumeUndoesThemOneByOne) {
  PsaiThreadId id = PsaiThreadCreate(countTicks, 0, 2, 0);
  // Resume also sets off a thread that was created but not yet started, so no PsaiThreadStart is
  // needed.
  EXPECT_EQ(PsaiThreadResume(id), 0);
  ASSERT_TRUE(eventually([] { return ticks > 10; }));
  EXPECT_EQ(PsaiThreadResume(id), 0);  // not suspended: nothing to undo

  EXPECT_EQ(PsaiThreadSuspend(id), 0);
  // The results trace the nesting: the first suspend gives 0 and the second -2, as the thread is
  // suspended already. The first resume takes one level off and gives -3 with the thread still
  // parked; the second takes off the last level, gives 0 and lets it run.
  EXPECT_EQ(PsaiThreadSuspend(id), -2);
  EXPECT_TRUE(eventually(ticksStandLong));
  EXPECT_EQ(PsaiThreadResume(id), -3);
  EXPECT_TRUE(ticksStand());
  EXPECT_EQ(PsaiThreadResume(id), 0);
  long resumedAt = ticks;
  EXPECT_TRUE(eventually([&] { return ticks > resumedAt + 10; }));
}

TEST_F(PsaiThreads, TerminateEndsThreadsWhereverTheyWait) {
  PsaiEventId event = PsaiEventCreate();
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  // One thread for each state that terminate must break into: a checkpoint loop, an event wait, an
  // endless sleep and a socket receive.
  PsaiThreadId ids[] = {
      PsaiThreadCreate(countTicks, 0, 2, 0),
      PsaiThreadCreate(waitOnEvent, static_cast<std::uintptr_t>(event), 2, 0),
      PsaiThreadCreate(sleepLong, 0, 2, 0),
      PsaiThreadCreate(receiveForever, static_cast<std::uintptr_t>(sockets[0]), 2, 0),
  };
  for (PsaiThreadId id : ids) PsaiThreadStart(id);
  // A kill before a thread reached its entry ends it unseen by the count; wait until all
  // four run, then give them a moment to block.
  ASSERT_TRUE(eventually([] { return started == 4; })) << started;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (PsaiThreadId id : ids) EXPECT_EQ(PsaiThreadTerminate(id), 0);
  EXPECT_TRUE(eventually([] { return finished == 4; })) << finished;
  // The slots stay until deleted.
  EXPECT_EQ(PsaiThreadPool().getUsed(), 4);
  for (PsaiThreadId id : ids) EXPECT_EQ(PsaiThreadDelete(id), 0);
  EXPECT_EQ(PsaiThreadPool().getUsed(), 0);
  // Closed only after the threads have ended, since receiveForever reads from the first socket.
  close(sockets[0]);
  close(sockets[1]);
}

TEST_F(PsaiThreads, AThreadSuspendedInAWaitStaysParkedAfterTheEventUntilResumed) {
  wakeups = 0;
  PsaiEventId event = PsaiEventCreate();
  PsaiThreadId id = PsaiThreadCreate(waitThenCount, static_cast<std::uintptr_t>(event), 2, 0);
  PsaiThreadStart(id);
  // Gives the thread time to enter its event wait, so that the suspend meets it blocked there;
  // this body has no checkpoint.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(PsaiThreadSuspend(id), 0);
  PsaiEventSet(event);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The event is set, but the body must not get past its wait while suspended. The set isn't lost
  // either: the resume lets that one wakeup through.
  EXPECT_EQ(wakeups, 0);
  EXPECT_EQ(PsaiThreadResume(id), 0);
  EXPECT_TRUE(eventually([] { return wakeups == 1; }));
}

TEST_F(PsaiThreads, TerminateOfASuspendedThreadEndsIt) {
  PsaiThreadId id = PsaiThreadCreate(countTicks, 0, 2, 0);
  EXPECT_EQ(PsaiThreadTerminate(id), 0);  // never started
  PsaiThreadId running = PsaiThreadCreate(countTicks, 0, 2, 0);
  PsaiThreadStart(running);
  ASSERT_TRUE(eventually([] { return ticks > 0; }));
  PsaiThreadSuspend(running);
  EXPECT_EQ(PsaiThreadTerminate(running), 0);
  // The count is 1 and not 2: the thread that was never started didn't enter its body, so it made
  // no CountFinish.
  EXPECT_TRUE(eventually([] { return finished == 1; }));
}

TEST_F(PsaiThreads, DeleteFreesTheSlotButLeavesTheThreadRunning) {
  // SetUp doesn't touch this flag, so it is cleared here before the thread can read it.
  stopCounting = false;
  PsaiThreadId id = PsaiThreadCreate(countUntilStopped, 0, 2, 0);
  PsaiThreadStart(id);
  ASSERT_TRUE(eventually([] { return ticks > 0; }));
  EXPECT_EQ(PsaiThreadDelete(id), 0);
  EXPECT_EQ(PsaiThreadPool().getUsed(), 0);
  long before = ticks;
  EXPECT_TRUE(eventually([&] { return ticks > before + 10; }));
  EXPECT_EQ(PsaiThreadCreate(markRan, 0, 2, 0), id);  // the id is free again
  // This also lets finished catch up with started, which the next SetUp waits for.
  stopCounting = true;  // no PSAI call can reach the thread any more
}

TEST_F(PsaiThreads, ExitFreesTheCallersSlot) {
  PsaiThreadId id = PsaiThreadCreate(exitEarly, 0, 2, 0);
  PsaiThreadStart(id);
  EXPECT_TRUE(eventually([] { return finished == 1; }));
  // Polled apart from finished, since unwinding the body and giving back the slot need not happen
  // at the same moment.
  EXPECT_TRUE(eventually([] { return PsaiThreadPool().getUsed() == 0; }));
}

TEST_F(PsaiThreads, PrioritiesMapToTheHostTable) {
  // Priorities 0 to 6 have their own rows, with 4 and 5 sharing -2; 7 and -1 lie outside them and
  // give the default.
  struct Row {
    std::int32_t priority;
    std::int32_t host;
  } rows[] = {{0, 15}, {1, 1}, {2, 0}, {3, -1}, {4, -2}, {5, -2}, {6, -15}, {7, PSAI_HOST_PRIORITY_DEFAULT}, {-1, PSAI_HOST_PRIORITY_DEFAULT}};
  for (const Row& row : rows) {
    PsaiThreadId id = PsaiThreadCreate(markRan, 0, row.priority, 0);
    EXPECT_EQ(PsaiThreadGetHostPriority(id), row.host) << row.priority;
    PsaiThreadDelete(id);
  }
}

TEST_F(PsaiThreads, LowerPrioritiesAreAppliedAsNiceness) {
  // On Linux this is the niceness of the calling thread, which new threads inherit, so the
  // expected values are relative to it. Niceness runs against the host priority: -2 for priorities
  // 4 and 5 shows up as base + 2.
  int base = getpriority(PRIO_PROCESS, 0);
  struct Row {
    std::int32_t priority;
    int nice;
  } rows[] = {{4, base + 2}, {5, base + 2}, {7, base}};
  for (const Row& row : rows) {
    PsaiThreadId id = PsaiThreadCreate(countTicks, 0, row.priority, 0);
    // The thread isn't started in this test, yet it has a host thread; its id turns up some time
    // after the create, hence the wait for a value above 0.
    ASSERT_TRUE(eventually([&] { return PsaiThreadGetHostThreadId(id) > 0; }));
    pid_t tid = PsaiThreadGetHostThreadId(id);
    EXPECT_TRUE(eventually([&] { return getpriority(PRIO_PROCESS, static_cast<id_t>(tid)) == row.nice; }))
        << row.priority;
    PsaiThreadTerminate(id);
    PsaiThreadDelete(id);
  }
}

TEST_F(PsaiThreads, SmallStackSizesAreRaisedToOneMegabyte) {
  PsaiThreadId id = PsaiThreadCreate(measureStack, 0, 2, 10240);
  ASSERT_GE(id, 0);
  PsaiThreadStart(id);
  ASSERT_TRUE(eventually([] { return stackSeen.load() != 0; }));
  // 10240 bytes were asked for and 1u << 20 is 1048576; the check is a lower bound, so a host that
  // rounds up passes too.
  EXPECT_GE(stackSeen.load(), 1u << 20);
}

// GoogleTest runs the statement in a child process and looks for the text in its stderr, so the
// abort doesn't end the test program.
TEST(PsaiThreadExitDeathTest, AbortsOnAThreadPsaiDoesNotKnow) {
  EXPECT_DEATH(PsaiThreadExit(), "not a PSAI thread");
}
