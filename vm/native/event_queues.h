// The VM event queues and event threads: platform threads post records of ints into a
// queue, a Java event thread that registered as the reader of one queue or of a set of
// queue groups blocks in a native until an event is there, and the VM's idle wait wakes
// it. Every access is made under VmEventLock; every post signals VmWakeupEvent, so a
// sleeping VM wakes at once. Also the run flags of the VM host that posting depends on
// (events active, suspend callbacks running, kill pending) and the pending ring of
// process events that could not be posted yet.
//
// Queues are rings of ints, of fixed-size records or of variable-size ones behind a
// header int (length in bits 0-7, the group's 16-bit sequence number in bits 16-31,
// renumbered in place when it reaches 0xFFFF); groups are read in ascending priority and
// in posting order across their queues. A reader of a set of groups has a wake-up class
// (0x10000, 0x20000, 0x40000) that its handle carries with kind and index. A post needs
// eventsActive (set by the launch, and by vmrun for developer runs); a reader that finds
// nothing is suspended and woken by the idle wait with false as its native's result.
#pragma once

#include <cstdint>

namespace quor {

struct omEventQueue;
struct omEventGroup;
using omEventHandle = std::int32_t;

// Wake-up classes of a reader, woken in this order by the idle wait.
constexpr std::uint32_t kEventClassFirst = 0x10000;
constexpr std::uint32_t kEventClassSecond = 0x20000;
constexpr std::uint32_t kEventClassThird = 0x40000;
constexpr std::int32_t kReaderKindQueue = 1;
constexpr std::int32_t kReaderKindGroups = 2;

// Each VM start (from the VM core): empty tables with 30 queue slots (slot 0 unused),
// 20 queue readers and 10 group readers. Fatal "Could not initialize event system #n."
// when the porting layer's lock or wake-up event cannot be had.
void omEvent_initialize();
// VM end: the queues are dropped; later posts find no queue.
void omEvent_finalize();

// A queue of `capacity` ints for events of at most maxEvent ints (fixed: every event has
// exactly maxEvent ints and no header). Fatal "Could not create event queue #n." for a
// size that makes no queue.
omEventQueue* omEventQueue_create(std::int32_t capacity, std::int32_t maxEvent, bool fixed);
// The queue's id, 1 and up.
std::int32_t omEventQueue_register(omEventQueue* queue);
std::int32_t omEventQueue_id(const omEventQueue* queue);
omEventGroup* omEventGroup_create(omEventQueue* const* queues, std::int32_t count, std::int32_t priority);
omEventHandle omEventThread_registerQueue(omEventQueue* queue, std::uint32_t wakeClass);
omEventHandle omEventThread_registerGroups(omEventGroup* const* groups, std::int32_t count, std::uint32_t wakeClass);

// Any thread. 1 posted, 0 refused (events not active, unknown id, bad size, no room).
std::int32_t omEventQueue_post(std::int32_t queueId, const std::int32_t* event, std::int32_t count);
// The same, but dropped (0) while the VM runs its suspend callbacks.
std::int32_t omEventQueue_postUnlessSuspending(std::int32_t queueId, const std::int32_t* event, std::int32_t count);
// The next event of a queue without removing it: its length in ints (0 when empty), at
// most `room` ints copied. An id above the registered-slot counter or below 0 is fatal
// "illegal eventQueueId."; one of an empty slot gives 0.
std::int32_t omEventQueue_peek(std::int32_t queueId, std::int32_t* out, std::int32_t room);
// Empties the queue: 1, or 0 for an unknown id.
std::int32_t omEventQueue_clear(std::int32_t queueId);

// VM thread: the next event for the handle, copied into the queue's read buffer; its
// length, or 0 with *event null when there is none.
std::int32_t omEventThread_readEvent(omEventHandle handle, const std::int32_t** event);
// VM thread, inside a native: true when an event is ready for the handle (0: any
// reader). Otherwise the current Java thread becomes the handle's waiting thread, false
// goes on its stack as the native's result, it is suspended, and false is returned.
bool omEventThread_waitForEvent(omEventHandle handle);
// getNextEvent: reads the next event into the int array (at most `room` ints) after the
// key-and-pointer observer saw it; its length, 0 when none.
std::int32_t omEventThread_getNextEvent(omEventHandle handle, std::int32_t* out, std::int32_t room);
// The work of an older reading native: the next event into out (at most max ints) or,
// when there is none, waits as omEventThread_waitForEvent does and gives 0. -1 for an
// unknown handle or an event larger than max.
std::int32_t omEventThread_read(omEventHandle handle, std::int32_t* out, std::int32_t max);

// Under VmEventLock (the idle wait): makes runnable every waiting reader of the class
// with an event ready; true when any was woken.
bool omEvent_wakeBlockedReaders(std::uint32_t wakeClass);
std::uint32_t omEvent_queuedEventCount();
std::uint32_t omEvent_blockedReaderCount();

// Hooks: a post filter (0 swallows the event) and a read observer. None installed.
using omEventPostFilter = std::int32_t (*)(const std::int32_t* event, std::int32_t count, std::int32_t queueId);
using omEventReadObserver = void (*)(const std::int32_t* event, std::int32_t count, std::int32_t queueId);
void omEvent_setPostFilter(omEventPostFilter filter);
void omEvent_setReadObserver(omEventReadObserver observer);
// Key (type 0) and pointer (type 1) observers by kind 0 to 3: 1 registered, else 0.
using omKeyPointerObserver = void (*)(std::int32_t type, std::int32_t kind, std::int32_t count, const std::int32_t* values);
std::int32_t omEvent_registerKeyPointerObserver(std::int32_t type, std::int32_t kind, omKeyPointerObserver observer);

// Run flags of the VM host. eventsActive: the launched VM takes events (posting needs
// it). suspendCallbacksRunning: omEventQueue_postUnlessSuspending drops events.
void omVm_setEventsActive(std::int32_t active);
std::int32_t omVm_eventsActive();
void omVm_setSuspendCallbacksRunning(std::int32_t running);
std::int32_t omVm_suspendCallbacksRunning();

// The kill request: any thread; the VM leaves with -11 at its next idle pass. The host's
// kill also marks the run killed until its start returns (omVm_setKilled), so a kill
// that came before the VM core parsed its command line is not lost.
void omVm_requestKill();
bool omVm_isKillRequested();
void omVm_clearKillRequest();
void omVm_setKilled(std::int32_t killed);
std::int32_t omVm_killed();

// Process events that could not be posted: a ring of 5 {code, value}.
constexpr std::int32_t kPendingProcessEvents = 5;
// Adds one ("pendingEventQueue is full\n" and dropped when 5 wait); signals the wake-up.
void omProcessEvent_addPending(std::int32_t code, std::int32_t value);
std::int32_t omProcessEvent_pendingCount();
// Posts every pending event into the process queue again, oldest first.
void omProcessEvent_resendPending();
// The process queue's id (-1 until ProcessEventThread made it).
std::int32_t omProcessEvent_queueId();
void omProcessEvent_setQueueId(std::int32_t id);
// Whether the idle wait must keep the wake-up flag: process events wait to be sent.
bool omEvent_hasPendingEvents();

}  // namespace quor
