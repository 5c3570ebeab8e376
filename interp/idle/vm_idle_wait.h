// The VM's idle wait: the only place where the VM host thread blocks. The
// interpreter's reschedule point runs vmReschedulePass until SwitchThread finds a
// thread to run.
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
