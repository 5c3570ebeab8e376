#include "psai_test_support.h"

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
  EXPECT_EQ(PsaiEventWait(id, 5000), 0);
  setter.join();
}

TEST_F(PsaiEvents, DeletingAnEventFailsItsWaiters) {
  PsaiEventId id = PsaiEventCreate();
  PsaiResult result = 0;
  std::thread waiter([&] { result = PsaiEventWait(id, PSAI_WAIT_FOREVER); });
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(PsaiEventDelete(id), 0);
  waiter.join();
  EXPECT_EQ(result, -2);
}
