// What the VM's idle wait reads and drives: the scheduler (is a thread ready), the
// debugger-attached flag, the VM event system (queued events, blocked readers, the
// pending-event buffer, the kill request, waking readers) and the porting layer's
// event lock and wake-up event. The VM host's event system installs its own
// implementation with setVmIdleServices; until then a stand-in event system serves,
// with the scheduler of vm/execution/threads.h and the porting glue.
#pragma once

#include <atomic>
#include <cstdint>

namespace quor {

// Reader classes of an event-queue registration, woken in this order.
constexpr std::uint32_t kVmEventReaderClasses[] = {0x10000, 0x20000, 0x40000};

class VmIdleServices {
 public:
  virtual ~VmIdleServices() = default;

  // A thread is current or the run queue is not empty.
  virtual bool threadReady();
  virtual bool debuggerAttached() = 0;
  virtual bool killRequested() = 0;
  virtual std::uint32_t queuedEventCount() = 0;
  virtual std::uint32_t blockedReaderCount() = 0;
  virtual bool pendingEventsBuffered() = 0;
  // Makes runnable the blocked readers of the class whose queue holds events; true
  // when it woke any.
  virtual bool wakeReaders(std::uint32_t readerClass) = 0;

  // The porting layer's VmEventLock and VmWakeupEvent.
  virtual void lockEvents();
  virtual void unlockEvents();
  virtual void clearWakeup();
  // 0 when woken by a post, else timed out or failed.
  virtual std::int32_t waitForWakeup(std::int32_t milliseconds);
};

// The VM host's event system (vm/native/event_queues.h) as the idle wait sees it:
// its queues, readers and kill request, plus a debugger flag and events without a
// queue that a test or a stand-in host sets; such a post queues one event under the
// lock and signals the wake-up event, as the real posting functions do.
class VmEventSystemStandIn : public VmIdleServices {
 public:
  bool debuggerAttached() override;
  bool killRequested() override;
  std::uint32_t queuedEventCount() override;
  std::uint32_t blockedReaderCount() override;
  bool pendingEventsBuffered() override;
  bool wakeReaders(std::uint32_t readerClass) override;

  void setDebuggerAttached(bool attached) { debugger_ = attached; }
  // Any thread: the idle VM leaves with -11 at its next pass.
  void requestKill();
  // Any thread.
  void postEvent();
  // Back to the state of a fresh VM start: no kill, no events, no debugger.
  void reset();
  // VM thread: takes the queued events (a reader would).
  std::uint32_t takeEvents();

 private:
  std::atomic<bool> debugger_{false};
  std::atomic<bool> kill_{false};
  std::atomic<std::uint32_t> queued_{0};
};

void setVmIdleServices(VmIdleServices* services);  // null: the stand-in
VmIdleServices& vmIdleServices();
VmEventSystemStandIn& vmEventSystemStandIn();

}  // namespace quor
