// The VM's idle wait: the only place where the VM host thread blocks. The
// interpreter's reschedule point runs vmReschedulePass until SwitchThread finds a
// thread to run.
//
// It decides how long to sleep under VmEventLock, resets VmWakeupEvent only after finding
// nothing to do, and sleeps outside the lock (at most 0x7FFFFFFF ms, 20 ms with a
// debugger), so a post under the lock followed by setting the event always ends the sleep
// at once. A VM with nothing to run sleeps here (no busy loop, no deadlock error) until an
// event, a timer or a kill; service threads (the connection event reader) do not keep a
// run alive.
#pragma once

#include <cstdint>

namespace quor {

constexpr int kVmKilledExitCode = -11;
constexpr std::uint32_t kDebuggerPollMilliseconds = 20;
constexpr std::int32_t kLongestIdleSleep = 0x7FFFFFFF;

// wait: milliseconds until the next timer, 0 when none is pending. Hands freshly
// queued events to their readers and sleeps at most once, until the timer is due or
// another thread posts; leaves the VM with -11 when a kill was requested.
void waitForVmEvents(std::uint64_t wait);

// One pass of the reschedule point: runs the due timers, then the idle wait.
void vmReschedulePass();

}  // namespace quor
