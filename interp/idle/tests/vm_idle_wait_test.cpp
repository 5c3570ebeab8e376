#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "interp/idle/vm_idle_services.h"
#include "interp/idle/vm_idle_wait.h"
#include "vm/platform/PsaiPool.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/vm_fatal.h"

namespace quor {
namespace {

// Records what the idle wait asked for instead of sleeping.
class ScriptedServices : public VmIdleServices {
 public:
  bool threadReady() override { return ready; }
  bool debuggerAttached() override { return debugger; }
  bool killRequested() override { return kill; }
  std::uint32_t queuedEventCount() override { return queued; }
  std::uint32_t blockedReaderCount() override { return blocked; }
  bool pendingEventsBuffered() override { return pending; }
  bool wakeReaders(std::uint32_t readerClass) override {
    // The shift gives short labels: 0x10000 logs as 1, 0x20000 as 2 and 0x40000 as 4. With wakes
    // left at 0 no class matches, so the wait tries all three.
    calls.push_back("wake " + std::to_string(readerClass >> 16));
    return readerClass == wakes;
  }
  void lockEvents() override {
    calls.push_back("lock");
    // Raised inside the lock call, the kill comes after the wait's first look at killRequested, so
    // only the second look, after the hand-out, can see it.
    if (killAtLock) kill = true;
  }
  void unlockEvents() override { calls.push_back("unlock"); }
  void clearWakeup() override { calls.push_back("clear"); }
  std::int32_t waitForWakeup(std::int32_t ms) override {
    calls.push_back("sleep " + std::to_string(ms));
    return signalled ? 0 : 1;
  }

  bool ready = false, debugger = false, kill = false, pending = false, signalled = false;
  bool killAtLock = false;  // the kill request comes while the events are handed out
  std::uint32_t queued = 0, blocked = 0, wakes = 0;
  std::vector<std::string> calls;
};

struct IdleCase {
  const char* name;
  ScriptedServices given;
  std::uint64_t wait;
  std::vector<std::string> calls;
};

ScriptedServices state(bool ready, bool debugger, std::uint32_t queued, std::uint32_t blocked, std::uint32_t wakes,
                       bool pending = false, bool signalled = false) {
  ScriptedServices s;
  s.ready = ready;
  s.debugger = debugger;
  s.queued = queued;
  s.blocked = blocked;
  s.wakes = wakes;
  s.pending = pending;
  s.signalled = signalled;
  return s;
}

// The clear sits inside the lock. A post takes the same lock, so it signals either before the
// hand-out, with its event already counted, or after the clear, and then it ends the sleep.
const std::vector<std::string> kHandOutNothing = {"lock", "clear", "unlock"};

std::vector<std::string> handOutNothingThen(const std::string& sleep) {
  std::vector<std::string> calls = kHandOutNothing;
  calls.push_back(sleep);
  return calls;
}

// With a ready thread and two queued events the effective wait is 0, yet the hand-out still runs
// because the count is not 0; class 1 wakes, so there is no clear and no sleep. With a debugger
// and a 500 ms timer, min(500, 20) gives the sleep of 20.
TEST(VmIdleWait, DecisionTable) {
  const IdleCase cases[] = {
      {"ready thread, nothing queued: no sleep", state(true, false, 0, 0, 0), 0, {}},
      {"ready thread hands out events in the same call", state(true, false, 2, 1, 0x10000), 0,
       {"lock", "wake 1", "unlock"}},
      {"idle forever", state(false, false, 0, 0, 0), 0, handOutNothingThen("sleep 2147483647")},
      {"timer due in 500 ms", state(false, false, 0, 0, 0), 500, handOutNothingThen("sleep 500")},
      {"debugger caps an endless wait", state(false, true, 0, 0, 0), 0, handOutNothingThen("sleep 20")},
      {"debugger, timer in 5 ms", state(false, true, 0, 0, 0), 5, handOutNothingThen("sleep 5")},
      {"debugger, timer in 500 ms", state(false, true, 0, 0, 0), 500, handOutNothingThen("sleep 20")},
      {"wait of 2^31 ms is cut, not negative", state(false, false, 0, 0, 0), 1ull << 31,
       handOutNothingThen("sleep 2147483647")},
      {"multiple of 2^32 ms still sleeps", state(false, false, 0, 0, 0), 1ull << 32,
       handOutNothingThen("sleep 2147483647")},
      {"first class woken stops the others", state(false, false, 3, 2, 0x10000), 0, {"lock", "wake 1", "unlock"}},
      {"second class tried after the first", state(false, false, 3, 2, 0x20000), 0,
       {"lock", "wake 1", "wake 2", "unlock"}},
      {"queued events without readers do not keep the VM awake", state(false, false, 4, 0, 0), 0,
       handOutNothingThen("sleep 2147483647")},
      {"readers blocked but none woken", state(false, false, 1, 1, 0), 100,
       {"lock", "wake 1", "wake 2", "wake 4", "clear", "unlock", "sleep 100"}},
      {"pending buffer keeps the event set", state(false, false, 0, 0, 0, true), 100, {"lock", "unlock", "sleep 100"}},
      {"signalled sleep wakes readers", state(false, false, 0, 0, 0, false, true), 100,
       {"lock", "clear", "unlock", "sleep 100", "lock", "wake 1", "wake 2", "wake 4", "unlock"}},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServices services = c.given;
    setVmIdleServices(&services);
    waitForVmEvents(c.wait);
    EXPECT_EQ(services.calls, c.calls);
  }
  setVmIdleServices(nullptr);
}

TEST(VmIdleWait, KillLeavesTheVmWithMinusEleven) {
  ScriptedServices services;
  services.kill = true;
  // A ready thread would cut the effective wait to 0, but the kill is looked at first; the empty
  // log shows that the VM left before taking the lock.
  services.ready = true;
  setVmIdleServices(&services);
  EXPECT_EQ(runInExitFrame([] { waitForVmEvents(0); }), -11);
  EXPECT_TRUE(services.calls.empty());
  setVmIdleServices(nullptr);
}

// The request's wake-up falls before the hand-out clears the event: the VM must leave
// instead of going to sleep.
TEST(VmIdleWait, AKillThatComesDuringTheHandOutIsNotSleptThrough) {
  ScriptedServices services;
  services.killAtLock = true;
  setVmIdleServices(&services);
  EXPECT_EQ(runInExitFrame([] { waitForVmEvents(0); }), -11);
  EXPECT_EQ(services.calls, kHandOutNothing);
  setVmIdleServices(nullptr);
}

// Counts the time of all threads in the process, so a wait that spins shows up while a blocked one
// adds almost nothing.
double processCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The stand-in over the real wake-up event and lock.
class IdleOverPorting : public ::testing::Test {
 protected:
  void SetUp() override {
    PsaiEmptyAllPools();
    vmEventSystemStandIn().reset();
    ASSERT_EQ(RkWakeupEventCreate(), 0);
    ASSERT_EQ(RkEventLockCreate(), 0);
  }
  void TearDown() override {
    vmEventSystemStandIn().reset();
    RkEventLockDelete();
    RkWakeupEventDelete();
    PsaiEmptyAllPools();
  }
};

TEST_F(IdleOverPorting, PostedEventEndsAnEndlessSleepAtOnceWithoutSpinning) {
  auto start = std::chrono::steady_clock::now();
  double cpuBefore = processCpuMilliseconds();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    vmEventSystemStandIn().postEvent();
  });
  // With no timer the sleep is 2147483647 ms, almost 25 days, so only the post can end it within
  // the 2000 ms limit. Spinning through the 150 ms before the post would exceed the 60 ms of
  // processor time.
  waitForVmEvents(0);
  double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  double cpu = processCpuMilliseconds() - cpuBefore;
  poster.join();
  EXPECT_GE(elapsed, 140.0);
  EXPECT_LT(elapsed, 2000.0);
  EXPECT_LT(cpu, 60.0);
}

TEST_F(IdleOverPorting, TimerWaitSleepsItsTimeIdle) {
  auto start = std::chrono::steady_clock::now();
  double cpuBefore = processCpuMilliseconds();
  waitForVmEvents(200);
  double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(elapsed, 190.0);
  EXPECT_LT(elapsed, 2000.0);
  EXPECT_LT(processCpuMilliseconds() - cpuBefore, 60.0);
}

TEST_F(IdleOverPorting, UnreadEventsDoNotMakeTheVmSpin) {
  vmEventSystemStandIn().postEvent();  // queued, nobody reads it
  double cpuBefore = processCpuMilliseconds();
  auto start = std::chrono::steady_clock::now();
  int passes = 0;
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200)) {
    waitForVmEvents(50);
    ++passes;
  }
  // Sleeps of 50 ms fill the 200 ms in about four passes, and 6 leaves some slack. The posted
  // event stays queued throughout, but without a blocked reader each pass still sleeps.
  EXPECT_LE(passes, 6);
  EXPECT_LT(processCpuMilliseconds() - cpuBefore, 60.0);
}

TEST_F(IdleOverPorting, KillWakesAnIdleVm) {
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    vmEventSystemStandIn().requestKill();
  });
  int code = runInExitFrame([] {
    // The call that the kill wakes just returns; the next one sees the request and leaves through
    // the exit frame, which is what ends the loop.
    for (;;) waitForVmEvents(0);
  });
  killer.join();
  EXPECT_EQ(code, -11);
}

}  // namespace
}  // namespace quor
