// The VM's event system as the VM host keeps it: event queues that other host threads
// post into, event threads (Java threads that read one queue each) and the counters the
// idle wait reads. Every access to the queues is made under VmEventLock, and a post
// signals VmWakeupEvent while it still holds the lock, so a sleeping VM wakes at once.
// Also the host's kill request. The application manager replaces this stand-in with its
// own event system later; the operations keep their names.
#pragma once

#include <cstdint>

namespace quor {

struct VmEventQueue;

constexpr std::int32_t kMaxVmEventQueues = 16;
constexpr std::int32_t kMaxVmEventThreads = 16;
constexpr std::int32_t kMaxPendingEvents = 5;

// Each VM start: empty tables, accepting posts. Fatal "Could not initialize event
// system #1." when the VM event lock or wake-up event cannot be had.
void omEvent_initialize();
// VM end: posts are refused from here on; the queues are dropped.
void omEvent_finalize();

// A queue holding `ints` ints of events of at most maxEventInts ints each (fixedSize:
// every event has exactly maxEventInts ints). Null for sizes that make no queue.
VmEventQueue* omEventQueue_create(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize);
// The queue's id (1, 2, ...); fatal "Could not register event queue #1." when the table is full.
std::int32_t omEventQueue_register(VmEventQueue* queue);
// An event thread reading the queue, with its reader class (0x10000, 0x20000 or
// 0x40000): its event handle (1, 2, ...), or -1 when the table is full.
std::int32_t omEventThread_registerQueue(VmEventQueue* queue, std::uint32_t readerClass);

// Any thread. 1 posted, 0 refused (not running, unknown id, bad size, queue full).
std::int32_t omEventQueue_post(std::int32_t queueId, const std::int32_t* event, std::int32_t count);
// The same, but while the VM runs its suspend callbacks the event is dropped (0).
std::int32_t omEventQueue_postUnlessSuspending(std::int32_t queueId, const std::int32_t* event, std::int32_t count);
void omEvent_setSuspending(bool suspending);

// VM thread, from a native of the event thread: takes the oldest event of the handle's
// queue into out (room for max ints) and gives its int count. With the queue empty the
// current Java thread blocks as the handle's reader and 0 is given; the native leaves
// 0 as its result, which stays the result when an event wakes the thread (it then
// reads again). -1 for an unknown handle or an event larger than max.
std::int32_t omEventThread_read(std::int32_t handle, std::int32_t* out, std::int32_t max);

// With VmEventLock held (the idle wait): makes runnable every blocked reader of the
// class whose queue holds an event; true when it woke any.
bool omEvent_wakeBlockedReaders(std::uint32_t readerClass);
// Lifecycle events waiting to be sent again.
bool omEvent_hasPendingEvents();
// Read under VmEventLock.
std::uint32_t omEvent_queuedEventCount();
std::uint32_t omEvent_blockedReaderCount();

// The host's kill request: any thread; the VM leaves with -11 at its next idle pass.
void omVm_requestKill();
bool omVm_isKillRequested();
void omVm_clearKillRequest();  // each VM launch

}  // namespace quor
