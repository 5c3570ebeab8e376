#include "interp/idle/vm_idle_services.h"

#include <atomic>

#include "vm/execution/debugger_agent.h"
#include "vm/native/event_queues.h"
#include "vm/platform/RkPorting.h"
#include "vm/execution/threads.h"

namespace quor {

namespace {

std::atomic<VmIdleServices*> installedServices{nullptr};

}  // namespace

bool VmIdleServices::threadReady() {
  return currentThread() != nullptr || runQueueSnapshot(nullptr, 0) != 0;
}

void VmIdleServices::lockEvents() { RkEventLock(); }
void VmIdleServices::unlockEvents() { RkEventUnlock(); }
void VmIdleServices::clearWakeup() { RkWakeupEventReset(); }
std::int32_t VmIdleServices::waitForWakeup(std::int32_t milliseconds) { return RkWakeupEventWait(milliseconds); }

bool VmEventSystemStandIn::debuggerAttached() { return debugger_ || vmDebuggerAttached(); }
bool VmEventSystemStandIn::killRequested() { return kill_ || omVm_isKillRequested(); }
std::uint32_t VmEventSystemStandIn::queuedEventCount() { return queued_ + omEvent_queuedEventCount(); }
std::uint32_t VmEventSystemStandIn::blockedReaderCount() { return omEvent_blockedReaderCount(); }
bool VmEventSystemStandIn::pendingEventsBuffered() { return omEvent_hasPendingEvents(); }
bool VmEventSystemStandIn::wakeReaders(std::uint32_t readerClass) { return omEvent_wakeBlockedReaders(readerClass); }

void VmEventSystemStandIn::requestKill() {
  kill_ = true;
  RkWakeupEventSet();
}

void VmEventSystemStandIn::postEvent() {
  // Counting and signalling under the lock keep both out of a running hand-out, which could
  // otherwise read the old count and then clear this signal.
  RkEventLock();
  ++queued_;
  RkWakeupEventSet();
  RkEventUnlock();
}

void VmEventSystemStandIn::reset() {
  kill_ = false;
  queued_ = 0;
  debugger_ = false;
}

std::uint32_t VmEventSystemStandIn::takeEvents() {
  RkEventLock();
  std::uint32_t taken = queued_;
  queued_ = 0;
  RkEventUnlock();
  return taken;
}

void setVmIdleServices(VmIdleServices* services) { installedServices = services; }

VmIdleServices& vmIdleServices() {
  VmIdleServices* services = installedServices;
  return services ? *services : vmEventSystemStandIn();
}

VmEventSystemStandIn& vmEventSystemStandIn() {
  static VmEventSystemStandIn standIn;
  return standIn;
}

}  // namespace quor
