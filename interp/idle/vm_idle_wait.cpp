#include "interp/idle/vm_idle_wait.h"

#include <algorithm>

#include "interp/idle/vm_idle_services.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

constexpr std::uint64_t kForever = UINT64_MAX;

std::uint64_t effectiveWait(VmIdleServices& services, std::uint64_t wait) {
  if (services.threadReady()) return 0;
  bool debugger = services.debuggerAttached();
  if (wait == 0) return debugger ? kDebuggerPollMilliseconds : kForever;
  return debugger ? std::min<std::uint64_t>(wait, kDebuggerPollMilliseconds) : wait;
}

// Readers of the first class that has any woken; the later classes wait for a later pass.
bool wakeFirstReaderClass(VmIdleServices& services) {
  for (std::uint32_t readerClass : kVmEventReaderClasses)
    if (services.wakeReaders(readerClass)) return true;
  return false;
}

// Under the event lock. Events that no thread reads do not count as a wake-up: the
// VM would otherwise return at once on every pass and spin until a reader came.
bool handOutEvents(VmIdleServices& services) {
  services.lockEvents();
  bool woken = services.blockedReaderCount() != 0 && services.queuedEventCount() != 0 &&
               wakeFirstReaderClass(services);
  if (!woken && !services.pendingEventsBuffered()) services.clearWakeup();
  services.unlockEvents();
  return woken;
}

// A wait of 2^31 ms or more is cut to the longest sleep rather than to its low 32
// bits, which would be negative (no limit) or, for multiples of 2^32, 0 (no sleep).
std::int32_t sleepMilliseconds(std::uint64_t wait) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(wait, kLongestIdleSleep));
}

}  // namespace

void waitForVmEvents(std::uint64_t wait) {
  VmIdleServices& services = vmIdleServices();
  if (services.killRequested()) exitVmWithCode(kVmKilledExitCode);
  std::uint64_t effective = effectiveWait(services, wait);
  if (services.queuedEventCount() == 0 && effective == 0) return;
  if (handOutEvents(services)) return;
  // A kill requested since the first look set the wake-up event that the hand-out may
  // just have cleared: looked at again after the clear, it cannot be slept through.
  if (services.killRequested()) exitVmWithCode(kVmKilledExitCode);
  std::int32_t sleep = sleepMilliseconds(effective);
  if (sleep == 0) return;
  if (services.waitForWakeup(sleep) != 0) return;
  services.lockEvents();
  wakeFirstReaderClass(services);
  services.unlockEvents();
}

void vmReschedulePass() {
  std::int64_t untilNext = 0;
  serviceTimerQueue(&untilNext);
  waitForVmEvents(untilNext > 0 ? static_cast<std::uint64_t>(untilNext) : 0);
}

}  // namespace quor
