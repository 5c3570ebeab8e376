// A headless power on whose platform main runs the VM's scheduler on a PSAI thread:
// a green thread asleep for 200 ms wakes after about that long with the process
// idle, and an event posted from another thread ends a long sleep at once.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "interp/idle/vm_idle_services.h"
#include "interp/idle/vm_idle_wait.h"
#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

double processCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Measurements {
  double sleepElapsed = -1, sleepCpu = -1, postElapsed = -1;
  bool onPsaiThread = false;
  bool sleeperRuns = false;
};
Measurements measured;
PsaiEventId vmEnded = -1;

// Thread.sleep's timer: the sleeper becomes runnable again.
void wake(VmThread* thread) { resumeThread(thread); }

// The interpreter's reschedule point: passes until a thread can run.
void rescheduleUntilRunnable() {
  while (!SwitchThread()) vmReschedulePass();
}

std::int32_t vmThreadEntry(std::uintptr_t) {
  measured.onPsaiThread = PsaiThreadGetHostThreadId(1) > 0;
  VmThread* sleeper = test::startVmWithOneThread();

  // Both clocks start before the timer is set, so that a delay here cannot make the
  // sleep look shorter than it was.
  auto start = std::chrono::steady_clock::now();
  double cpuBefore = processCpuMilliseconds();
  addThreadTimer(sleeper, 200, wake);
  suspendCurrentThread();
  rescheduleUntilRunnable();
  measured.sleepElapsed = millisecondsSince(start);
  measured.sleepCpu = processCpuMilliseconds() - cpuBefore;
  measured.sleeperRuns = currentThread() == sleeper;

  addThreadTimer(sleeper, 10000, wake);
  suspendCurrentThread();
  start = std::chrono::steady_clock::now();
  std::thread poster([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    vmEventSystemStandIn().postEvent();
  });
  vmReschedulePass();
  measured.postElapsed = millisecondsSince(start);
  poster.join();
  removeThreadTimer(sleeper);
  PsaiEventSet(vmEnded);
  return 0;
}

std::int32_t platformMain(std::int32_t, char**) {
  if (RkPlatformInitialize() < 0) return -1;
  vmEnded = PsaiEventCreate();
  PsaiThreadId vm = PsaiThreadCreate(&vmThreadEntry, 0, 3, 0);
  PsaiThreadStart(vm);
  PsaiEventWait(vmEnded, 60000);
  RkTraceFinalize();
  return RkPlatformFinalize();
}

class PowerOffLatch : public VirtualPlatformHeadlessHost {
 public:
  void PowerOff(VirtualPlatformThread*) override {
    std::lock_guard<std::mutex> lock(mutex);
    off = true;
    changed.notify_all();
  }
  bool waitOff() {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(90), [this] { return off; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool off = false;
};

TEST(VmIdleOnThePlatform, SleepIsIdleAndAPostWakesAtOnce) {
  PowerOffLatch host;
  SetVirtualPlatformHost(&host);
  SetVirtualPlatformMain(&platformMain);
  vmEventSystemStandIn().reset();
  auto* platform = new VirtualPlatformThread;
  platform->Start(nullptr);
  ASSERT_TRUE(host.waitOff());
  delete platform;
  SetVirtualPlatformMain(nullptr);
  SetVirtualPlatformHost(nullptr);
  vmEventSystemStandIn().reset();

  EXPECT_TRUE(measured.onPsaiThread);
  EXPECT_TRUE(measured.sleeperRuns);
  EXPECT_GE(measured.sleepElapsed, 195.0);
  // The upper bounds leave room for a loaded machine; processor time shows the sleep
  // idle, and a post is far sooner than the 10 s timer.
  EXPECT_LT(measured.sleepElapsed, 5000.0);
  EXPECT_LT(measured.sleepCpu, 60.0);
  EXPECT_GE(measured.postElapsed, 40.0);
  EXPECT_LT(measured.postElapsed, 5000.0);
}

}  // namespace
}  // namespace quor
