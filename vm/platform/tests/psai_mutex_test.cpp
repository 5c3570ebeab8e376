/*
 * Checks who may take and release a PSAI mutex, and what happens to waiters when its owner ends or
 * the mutex is deleted. In the results, -1 stands for an id that names no mutex and -2 for a call
 * refused by the mutex's state or owner. Helper threads report a successful get through a shared
 * counter, and the tests poll it before the next step, so that the order of events does not hang
 * on the scheduler.
 */
#include "vm/platform/log/log_capture.h"
#include "psai_test_support.h"

#include <atomic>

namespace {

std::atomic<int> got{0};

std::int32_t takeAndKeep(std::uintptr_t mutex) {
  if (PsaiMutexGet(static_cast<PsaiMutexId>(mutex)) == 0) ++got;
  return 0;  // ends while holding it
}

// Keeps the mutex without ever coming back from the sleep, so the thread has to be ended from
// outside.
std::int32_t takeAndSleep(std::uintptr_t mutex) {
  if (PsaiMutexGet(static_cast<PsaiMutexId>(mutex)) == 0) ++got;
  PsaiThreadSleep(PSAI_WAIT_FOREVER);
  return 0;
}

std::int32_t takeOnce(std::uintptr_t mutex) {
  if (PsaiMutexGet(static_cast<PsaiMutexId>(mutex)) == 0) ++got;
  PsaiMutexRelease(static_cast<PsaiMutexId>(mutex));
  return 0;
}

// Searches from the end, so that a bracket inside the message cannot be taken for the start of the
// source location.
std::string lineEnd(const std::string& line) { return line.substr(line.rfind(" [")); }

}  // namespace

class PsaiMutexes : public PsaiTest {
 protected:
  void SetUp() override {
    PsaiTest::SetUp();
    // Reset only after the base class has emptied the pools, which also ends threads left over
    // from an earlier test.
    got = 0;
  }
};

TEST_F(PsaiMutexes, ASecondGetFromTheOwnerFailsAtOnceWithItsLogLine) {
  EmuLogCapture log;
  PsaiMutexId id = PsaiMutexCreate();
  EXPECT_EQ(PsaiMutexGet(id), 0);
  EXPECT_EQ(PsaiMutexGet(id), -2);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiMutexGet() can't Get over 2 times from same thread!!!"}));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].substr(0, 7), "[ERROR:");
  EXPECT_EQ(lineEnd(log.lines()[0]).substr(0, 16), " [PsaiMutex.cpp:");
  // One release is enough: if the mutex were still held after it, the next get would answer -2
  // again.
  EXPECT_EQ(PsaiMutexRelease(id), 0);
  EXPECT_EQ(PsaiMutexGet(id), 0);
  EXPECT_EQ(PsaiMutexRelease(id), 0);
}

TEST_F(PsaiMutexes, AnInvalidIdIsLoggedWithTheId) {
  EmuLogCapture log;
  EXPECT_EQ(PsaiMutexGet(-1), -1);
  // Ids run from 0 to 69, so 70 is the first one past the end.
  EXPECT_EQ(PsaiMutexGet(70), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiMutexGet(-1) mutex handle is invalid!!!\n",
                                                      "PsaiMutexGet(70) mutex handle is invalid!!!\n"}));
}

TEST_F(PsaiMutexes, AFullPoolIsLoggedOnCreate) {
  for (int i = 0; i < 70; ++i) PsaiMutexCreate();
  // The capture starts after the 70 creates that fill the pool, so it sees only the refused one.
  EmuLogCapture log;
  EXPECT_EQ(PsaiMutexCreate(), -1);
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"PsaiMutexCreate() getResource() failed!!!"}));
}

TEST_F(PsaiMutexes, OnlyTheOwnerMayRelease) {
  PsaiMutexId id = PsaiMutexCreate();
  ASSERT_EQ(PsaiMutexGet(id), 0);
  PsaiResult fromOther = 0;
  std::thread([&] { fromOther = PsaiMutexRelease(id); }).join();
  EXPECT_EQ(fromOther, -2);
  // Still held: another thread has to wait for the owner.
  PsaiThreadId waiter = PsaiThreadCreate(takeOnce, static_cast<std::uintptr_t>(id), 2, 0);
  PsaiThreadStart(waiter);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(PsaiMutexRelease(id), 0);
  EXPECT_TRUE(eventually([] { return got == 1; }));
}

TEST_F(PsaiMutexes, ReleasingAFreeMutexFails) {
  PsaiMutexId id = PsaiMutexCreate();
  EXPECT_EQ(PsaiMutexRelease(id), -2);
}

TEST_F(PsaiMutexes, AMutexLeftHeldByAnEndedThreadCanBeTakenAgain) {
  PsaiMutexId id = PsaiMutexCreate();
  PsaiThreadId owner = PsaiThreadCreate(takeAndKeep, static_cast<std::uintptr_t>(id), 2, 0);
  PsaiThreadStart(owner);
  // Without this wait the second thread could get the mutex first, and the test would not show a
  // mutex left behind.
  ASSERT_TRUE(eventually([] { return got == 1; }));
  PsaiThreadId next = PsaiThreadCreate(takeOnce, static_cast<std::uintptr_t>(id), 2, 0);
  PsaiThreadStart(next);
  EXPECT_TRUE(eventually([] { return got == 2; }));
}

TEST_F(PsaiMutexes, TerminatingTheOwnerFreesTheMutexForTheNextWaiter) {
  PsaiMutexId id = PsaiMutexCreate();
  PsaiThreadId owner = PsaiThreadCreate(takeAndSleep, static_cast<std::uintptr_t>(id), 2, 0);
  PsaiThreadStart(owner);
  ASSERT_TRUE(eventually([] { return got == 1; }));
  // -9 means "no answer yet". The result is atomic because it is read while the waiter runs; the
  // other value is read only after the join.
  std::atomic<PsaiResult> result{-9};
  PsaiResult released = -9;
  std::thread waiter([&] {
    result = PsaiMutexGet(id);
    released = PsaiMutexRelease(id);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(result, -9);  // still waiting
  EXPECT_EQ(PsaiThreadTerminate(owner), 0);
  waiter.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(released, 0);
}

TEST_F(PsaiMutexes, AWaiterIsReleasedWhenTheMutexIsDeleted) {
  PsaiMutexId id = PsaiMutexCreate();
  ASSERT_EQ(PsaiMutexGet(id), 0);
  PsaiResult result = 0;
  std::atomic<pid_t> waiter_tid{0};
  testing::internal::CaptureStdout();
  std::thread waiter([&] {
    waiter_tid = gettid();
    result = PsaiMutexGet(id);
  });
  // Delete only once the waiter is inside its wait: deleted before it, the get would
  // rightly answer "no such mutex" instead.
  EXPECT_TRUE(eventually([&] { return waiter_tid != 0 && sleepsInKernel(waiter_tid); }));
  EXPECT_EQ(PsaiMutexDelete(id), 0);
  waiter.join();
  EXPECT_EQ(result, -2);
  // This message goes straight to standard output, without log prefix or newline, so it is
  // captured there.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PsaiMutexGet() win32 mutex handle is invalid!!!");
}
