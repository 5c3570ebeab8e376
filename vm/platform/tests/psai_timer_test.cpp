#include "psai_test_support.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<int> calls{0};
std::atomic<std::uintptr_t> lastArgument{0};
std::atomic<bool> onOtherThread{false};
std::thread::id testThread;
std::string callbackThreadName;

void count(std::uintptr_t argument) {
  lastArgument = argument;
  onOtherThread = std::this_thread::get_id() != testThread;
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  callbackThreadName = name;
  ++calls;  // last: the test reads the others once it sees the call
}

void startAnother(std::uintptr_t) {
  ++calls;
  if (calls == 1) PsaiTimerStart(startAnother, 10, 0);
}

// An owner's lock, which the owner holds while it starts and stops its timers and
// which its callback takes too (as the MNG player's and the messaging services' do).
std::mutex ownerLock;

void takeTheOwnersLock(std::uintptr_t) {
  std::lock_guard<std::mutex> lock(ownerLock);
  ++calls;
}

}  // namespace

class PsaiTimers : public PsaiTest {
 protected:
  void SetUp() override {
    PsaiTest::SetUp();
    calls = 0;
    testThread = std::this_thread::get_id();
  }
};

TEST_F(PsaiTimers, ANullCallbackIsRefusedWithoutTakingASlot) {
  EXPECT_EQ(PsaiTimerStart(nullptr, 10, 0), -1);
  EXPECT_EQ(PsaiTimerPool().getUsed(), 0);
}

TEST_F(PsaiTimers, ATimerFiresOnceOnTheTimerThreadAndFreesItsId) {
  auto start = std::chrono::steady_clock::now();
  PsaiTimerId id = PsaiTimerStart(count, 100, 42);
  ASSERT_EQ(id, 0);
  ASSERT_TRUE(eventually([] { return calls == 1; }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(lastArgument, 42u);
  EXPECT_TRUE(onOtherThread);
  EXPECT_EQ(callbackThreadName, "psai-timer");
  EXPECT_TRUE(eventually([] { return PsaiTimerPool().getUsed() == 0; }));
  EXPECT_EQ(PsaiTimerStop(id), -1);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(calls, 1);
}

TEST_F(PsaiTimers, StopRightAfterStartCancelsTheCallback) {
  // The stop must come before the deadline; a loaded machine may hold this thread up
  // between the two calls for longer than that, and such a try proves nothing, so it
  // is repeated (after its timer had its chance to fire).
  using Clock = std::chrono::steady_clock;
  const auto delay = std::chrono::milliseconds(500);
  bool stoppedInTime = false;
  for (int attempt = 0; attempt < 10 && !stoppedInTime; ++attempt) {
    ASSERT_TRUE(eventually([] { return PsaiTimerPool().getUsed() == 0; }));
    calls = 0;
    auto start = Clock::now();
    PsaiTimerId id = PsaiTimerStart(count, delay.count(), 0);
    PsaiResult stopped = PsaiTimerStop(id);
    stoppedInTime = Clock::now() - start < delay;
    if (!stoppedInTime) {
      std::this_thread::sleep_for(delay);
      continue;
    }
    EXPECT_EQ(stopped, 0);
    std::this_thread::sleep_for(delay + std::chrono::milliseconds(50));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(eventually([] { return PsaiTimerPool().getUsed() == 0; }));
  }
  EXPECT_TRUE(stoppedInTime) << "never stopped within " << delay.count() << " ms of the start";
}

// An owner that stops and starts its timers in quick turns (a player paused and
// started again and again) finds the slots of the stopped ones free at once.
TEST_F(PsaiTimers, StoppedTimersFreeTheirSlotsAtOnce) {
  std::vector<PsaiTimerId> ids;
  for (int round = 0; round < 50; ++round) {
    ids.clear();
    for (std::int32_t i = 0; i < PsaiTimerPool().getCapacity(); ++i) ids.push_back(PsaiTimerStart(count, 10000, 0));
    for (PsaiTimerId id : ids) EXPECT_GE(id, 0) << "round " << round;
    for (PsaiTimerId id : ids) PsaiTimerStop(id);
    EXPECT_EQ(PsaiTimerPool().getUsed(), 0) << "round " << round;
    if (HasFailure()) break;
  }
  EXPECT_EQ(calls, 0);
}

TEST_F(PsaiTimers, ALateStopDoesNotCancelANewTimerInTheSameSlot) {
  PsaiTimerId first = PsaiTimerStart(count, 0, 1);
  ASSERT_TRUE(eventually([] { return calls == 1 && PsaiTimerPool().getUsed() == 0; }));
  PsaiTimerId second = PsaiTimerStart(count, 40, 2);
  ASSERT_EQ(second, first);
  EXPECT_TRUE(eventually([] { return calls == 2; }));
  EXPECT_EQ(lastArgument, 2u);
}

TEST_F(PsaiTimers, ACallbackMayStartAnotherTimer) {
  PsaiTimerStart(startAnother, 10, 0);
  EXPECT_TRUE(eventually([] { return calls == 2; }));
}

TEST_F(PsaiTimers, TimersStillFireAfterThePoolsAreEmptiedWhileOneWaits) {
  // The timer thread is waiting for the far deadline when the emptying drops it; the
  // next request wakes it from that wait, which must not touch the dropped deadline.
  PsaiTimerStart(count, 60000, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  PsaiEmptyAllPools();
  PsaiTimerStart(count, 10, 2);
  EXPECT_TRUE(eventually([] { return calls == 1; }));
  EXPECT_EQ(lastArgument, 2u);
}

TEST_F(PsaiTimers, ACallbackMayTakeALockItsOwnerHoldsWhileItStartsAndStopsTimers) {
  std::atomic<int> rounds{0};
  std::thread owner([&rounds] {
    for (; rounds < 300; ++rounds) {
      std::lock_guard<std::mutex> lock(ownerLock);
      PsaiTimerId id = PsaiTimerStart(takeTheOwnersLock, 0, 0);
      // The timer falls due while the owner still holds its lock.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      PsaiTimerStop(id);
    }
  });
  if (!eventually([&rounds] { return rounds == 300; })) {
    // The owner and the timer thread wait for each other for good: nothing can end them.
    std::fprintf(stderr, "the owner and the timer thread deadlocked after %d rounds\n", rounds.load());
    std::fflush(stderr);
    std::_Exit(1);
  }
  owner.join();
  EXPECT_GT(calls, 0) << "no timer fell due while its owner held the lock";
  EXPECT_TRUE(eventually([] { return PsaiTimerPool().getUsed() == 0; }));
}
