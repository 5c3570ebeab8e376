#include "psai_test_support.h"

#include "vm/platform/PsaiThreadControl.h"

#include <atomic>
#include <mutex>

using PsaiEvents = PsaiTest;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST_F(PsaiEvents, AZeroWaitOnAnUnsignalledEventTimesOut) {
  PsaiEventId id = PsaiEventCreate();
  EXPECT_EQ(PsaiEventWait(id, 0), 1);
}

TEST_F(PsaiEvents, ASetEventStaysSignalledUntilReset) {
  PsaiEventId id = PsaiEventCreate();
  EXPECT_EQ(PsaiEventSet(id), 0);
  EXPECT_EQ(PsaiEventWait(id, 0), 0);
  EXPECT_EQ(PsaiEventWait(id, 0), 0);
  EXPECT_EQ(PsaiEventWait(id, PSAI_WAIT_FOREVER), 0);
  EXPECT_EQ(PsaiEventReset(id), 0);
  EXPECT_EQ(PsaiEventWait(id, 0), 1);
}

TEST_F(PsaiEvents, ATimedWaitLastsItsTimeout) {
  PsaiEventId id = PsaiEventCreate();
  auto start = Clock::now();
  EXPECT_EQ(PsaiEventWait(id, 60), 1);
  EXPECT_GE(Clock::now() - start, milliseconds(60));
}

TEST_F(PsaiEvents, ASetFromAnotherThreadEndsAWait) {
  PsaiEventId id = PsaiEventCreate();
  std::thread setter([id] {
    std::this_thread::sleep_for(milliseconds(20));
    PsaiEventSet(id);
  });
  EXPECT_EQ(PsaiEventWait(id, 30000), 0);
  setter.join();
}

TEST_F(PsaiEvents, DeletingAnEventFailsItsWaiters) {
  PsaiEventId id = PsaiEventCreate();
  PsaiResult result = 0;
  // The waiter is a PSAI thread so that its control block shows when it has entered
  // the wait; a delete before that would find no event rather than fail a waiter.
  std::atomic<PsaiThreadControl*> control{nullptr};
  std::thread waiter([&] {
    PsaiThreadRegisterCurrent();
    control = psaiCurrentThread();
    result = PsaiEventWait(id, PSAI_WAIT_FOREVER);
    PsaiThreadUnregisterCurrent();
  });
  EXPECT_TRUE(eventually([&] {
    PsaiThreadControl* waiting = control;
    if (!waiting) return false;
    std::lock_guard<std::mutex> guard(waiting->mutex);
    return waiting->waitMutex != nullptr;
  }));
  EXPECT_EQ(PsaiEventDelete(id), 0);
  waiter.join();
  EXPECT_EQ(result, -2);
}
