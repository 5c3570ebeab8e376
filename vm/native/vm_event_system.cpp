// The VM event system stand-in (see vm_event_system.h).
#include "vm/native/vm_event_system.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "vm/native/event_queue_natives.h"
#include "vm/platform/RkPorting.h"
#include "vm/heap.h"
#include "vm/platform/vm_word.h"
#include "vm/temporary_roots.h"
#include "vm/threads.h"
#include "vm/vm_fatal.h"

namespace quor {

struct VmEventQueue {
  std::vector<std::int32_t> ring;  // events as {count, ints...}, or ints only when fixed
  std::int32_t maxEventInts = 0;
  bool fixedSize = false;
  std::size_t head = 0, used = 0;  // in ints
  std::uint32_t events = 0;

  std::size_t footprint(std::int32_t count) const { return static_cast<std::size_t>(count) + (fixedSize ? 0 : 1); }
  void put(std::int32_t value) { ring[(head + used++) % ring.size()] = value; }
  std::int32_t take() {
    std::int32_t value = ring[head];
    head = (head + 1) % ring.size();
    --used;
    return value;
  }
};

namespace {

struct EventThread {
  VmEventQueue* queue = nullptr;
  std::uint32_t readerClass = 0;
  bool blocked = false;  // a Java thread waits in a read: its record is in the blocked list
};

// Native-only state: it holds host memory and is guarded by VmEventLock, not VM data.
struct EventSystem {
  bool running = false;
  bool suspending = false;
  std::vector<VmEventQueue*> queues;  // id - 1
  std::vector<EventThread> threads;   // handle - 1
  std::uint32_t queued = 0;
  std::uint32_t blockedReaders = 0;
};

EventSystem events;
std::atomic<bool> killRequested{false};

// The blocked reader of each event handle, in a heap pointer list that is a global root,
// so the collector keeps the thread records and moves the words with them. VM thread only.
std::uint32_t blockedList = 0;
bool blockedListRooted = false;

std::uint32_t* blockedSlots() { return fromVmWord<std::uint32_t>(blockedList) + 1; }

void makeBlockedList() {
  if (blockedList) return;
  std::uint32_t* list = allocZeroedObject(kMaxVmEventThreads + 1, GCT_POINTERLIST);
  list[0] = kMaxVmEventThreads;
  blockedList = toVmWord(list);
  if (!blockedListRooted) {
    registerGlobalRootWord(&blockedList);
    blockedListRooted = true;
  }
}

struct EventLock {
  EventLock() { RkEventLock(); }
  ~EventLock() { RkEventUnlock(); }
};

void dropQueues() {
  for (VmEventQueue* q : events.queues) delete q;
  events.queues.clear();
  events.threads.clear();
  events.queued = 0;
  events.blockedReaders = 0;
  blockedList = 0;
}

std::int32_t post(std::int32_t queueId, const std::int32_t* event, std::int32_t count, bool unlessSuspending) {
  if (count < 0 || (count > 0 && !event)) return 0;
  EventLock lock;
  if (!events.running || (unlessSuspending && events.suspending)) return 0;
  if (queueId < 1 || queueId > static_cast<std::int32_t>(events.queues.size())) return 0;
  VmEventQueue* q = events.queues[queueId - 1];
  if (count > q->maxEventInts || (q->fixedSize && count != q->maxEventInts)) return 0;
  if (q->used + q->footprint(count) > q->ring.size()) return 0;
  if (!q->fixedSize) q->put(count);
  for (std::int32_t i = 0; i < count; ++i) q->put(event[i]);
  ++q->events;
  ++events.queued;
  RkWakeupEventSet();
  return 1;
}

// The initEventQueue natives make their queues here.
class EventSystemQueueServices : public VmEventQueueServices {
 public:
  void* createQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) override {
    VmEventQueue* queue = omEventQueue_create(ints, maxEventInts, fixedSize);
    if (!queue) vmFatalError("Could not create event queue");
    return queue;
  }
  std::int32_t registerQueue(void* queue) override { return omEventQueue_register(static_cast<VmEventQueue*>(queue)); }
  std::int32_t registerEventThread(void* queue, std::uint32_t readerClass) override {
    return omEventThread_registerQueue(static_cast<VmEventQueue*>(queue), readerClass);
  }
};

EventSystemQueueServices queueServices;

}  // namespace

void omEvent_initialize() {
  setVmEventQueueServices(&queueServices);
  if (VmEventLock < 0 && RkEventLockCreate() < 0) vmFatalError("Could not initialize event system #1.");
  if (VmWakeupEvent < 0 && RkWakeupEventCreate() < 0) vmFatalError("Could not initialize event system #2.");
  EventLock lock;
  dropQueues();
  blockedListRooted = false;  // the memory system starts each run with no roots
  events.suspending = false;
  events.running = true;
}

void omEvent_finalize() {
  EventLock lock;
  events.running = false;
  dropQueues();
}

VmEventQueue* omEventQueue_create(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) {
  if (ints <= 0 || maxEventInts <= 0 || maxEventInts + (fixedSize ? 0 : 1) > ints) return nullptr;
  auto* q = new VmEventQueue;
  q->ring.assign(static_cast<std::size_t>(ints), 0);
  q->maxEventInts = maxEventInts;
  q->fixedSize = fixedSize;
  return q;
}

std::int32_t omEventQueue_register(VmEventQueue* queue) {
  EventLock lock;
  // The lock is released as the exit unwinds.
  if (!queue || events.queues.size() >= static_cast<std::size_t>(kMaxVmEventQueues))
    vmFatalError("Could not register event queue #1.");
  events.queues.push_back(queue);
  return static_cast<std::int32_t>(events.queues.size());
}

std::int32_t omEventThread_registerQueue(VmEventQueue* queue, std::uint32_t readerClass) {
  EventLock lock;
  if (!queue || events.threads.size() >= static_cast<std::size_t>(kMaxVmEventThreads)) return -1;
  events.threads.push_back(EventThread{queue, readerClass, false});
  return static_cast<std::int32_t>(events.threads.size());
}

std::int32_t omEventQueue_post(std::int32_t queueId, const std::int32_t* event, std::int32_t count) {
  return post(queueId, event, count, false);
}

std::int32_t omEventQueue_postUnlessSuspending(std::int32_t queueId, const std::int32_t* event, std::int32_t count) {
  return post(queueId, event, count, true);
}

void omEvent_setSuspending(bool suspending) {
  EventLock lock;
  events.suspending = suspending;
}

std::int32_t omEventThread_read(std::int32_t handle, std::int32_t* out, std::int32_t max) {
  if (currentThread()) makeBlockedList();  // before the lock: it may collect
  EventLock lock;
  if (handle < 1 || handle > static_cast<std::int32_t>(events.threads.size())) return -1;
  EventThread& reader = events.threads[handle - 1];
  VmEventQueue* q = reader.queue;
  if (q->events == 0) {
    VmThread* self = currentThread();
    if (!self || reader.blocked || !blockedList) return -1;
    reader.blocked = true;
    blockedSlots()[handle - 1] = toVmWord(self);
    ++events.blockedReaders;
    suspendCurrentThread();
    return 0;
  }
  std::int32_t count = q->fixedSize ? q->maxEventInts : q->ring[q->head];
  if (count > max) return -1;
  if (!q->fixedSize) q->take();
  for (std::int32_t i = 0; i < count; ++i) out[i] = q->take();
  --q->events;
  --events.queued;
  return count;
}

bool omEvent_wakeBlockedReaders(std::uint32_t readerClass) {
  bool woke = false;
  for (std::size_t i = 0; i < events.threads.size(); ++i) {
    EventThread& reader = events.threads[i];
    if (!reader.blocked || !(reader.readerClass & readerClass) || reader.queue->events == 0) continue;
    auto* thread = fromVmWord<VmThread>(blockedSlots()[i]);
    blockedSlots()[i] = 0;
    reader.blocked = false;
    --events.blockedReaders;
    // The blocking read's result: the native left one word on the thread's stack.
    if (thread->savedSp) fromVmWord<std::uint32_t>(thread->savedSp)[0] = 0;
    resumeThread(thread);
    woke = true;
  }
  return woke;
}

bool omEvent_hasPendingEvents() { return false; }
std::uint32_t omEvent_queuedEventCount() { return events.queued; }
std::uint32_t omEvent_blockedReaderCount() { return events.blockedReaders; }

void omVm_requestKill() {
  killRequested = true;
  RkWakeupEventSet();
}

bool omVm_isKillRequested() { return killRequested; }
void omVm_clearKillRequest() { killRequested = false; }

}  // namespace quor
