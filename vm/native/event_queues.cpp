// The VM event queues (see event_queues.h).
#include "vm/native/event_queues.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "vm/memory/heap.h"
#include "vm/native/event_queue_natives.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/vm_word.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"

namespace quor {

// A ring of ints holding whole events. A variable-length event is stored as a header word, with
// the length in the low 8 bits and the group sequence in the high 16, followed by its ints. A
// fixed queue has no headers and reads maxEvent ints at a time. The used field counts stored ints,
// headers included, while eventCount counts events.
struct omEventQueue {
  std::int32_t id = -1;
  std::vector<std::int32_t> ring;
  std::int32_t writeIndex = 0, readIndex = 0;
  std::int32_t capacity = 0, used = 0;
  std::vector<std::int32_t> readBuffer;
  std::int32_t maxEvent = 0;
  omEventHandle handle = -1;
  omEventGroup* group = nullptr;
  bool fixed = false;
  std::int32_t eventCount = 0;

  std::int32_t at(std::int32_t index) const { return ring[static_cast<std::size_t>(index % capacity)]; }
  std::int32_t& at(std::int32_t index) { return ring[static_cast<std::size_t>(index % capacity)]; }
  std::int32_t nextLength() const { return fixed ? maxEvent : (at(readIndex) & 0xFF); }
  // The unsigned shift keeps sequences from 0x8000 upwards positive, so they compare correctly.
  std::int32_t nextSequence() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(at(readIndex)) >> 16); }
};

// Queues read together in order of arrival. The sequence is the next stamp post gives to a
// variable-length event in one of these queues; it is comparable within this group only.
struct omEventGroup {
  std::int32_t priority = 0;
  std::vector<omEventQueue*> queues;
  std::int32_t sequence = 0;
  omEventHandle handle = -1;
};

namespace {

constexpr std::int32_t kInitialQueueSlots = 30;
constexpr std::int32_t kInitialQueueReaders = 20;
constexpr std::int32_t kInitialGroupReaders = 10;
// Slots of the rooted list of waiting Java threads: one-queue readers first, then group readers.
constexpr std::int32_t kWaitingSlotsPerKind = 64;

// The position in the reader table is the low byte of the handle, and a handle of -1 marks a slot
// that freeSlot may hand out.
struct QueueReader {
  omEventHandle handle = -1;
  omEventQueue* queue = nullptr;
  bool waiting = false;
};

struct GroupReader {
  omEventHandle handle = -1;
  std::vector<omEventGroup*> groups;  // ascending priority
  bool waiting = false;
};

// Native-only state, guarded by VmEventLock and rebuilt at every VM start.
struct EventSystem {
  std::vector<omEventQueue*> queueSlots;  // slot 0 unused
  // One past the highest slot in use, counting the unused slot 0, so valid queue ids run from 1 to
  // registeredSlots - 1.
  std::int32_t registeredSlots = 1;
  std::vector<QueueReader> queueReaders;
  std::vector<GroupReader> groupReaders;
  std::vector<omEventQueue*> ownedQueues;
  std::vector<omEventGroup*> ownedGroups;
  std::uint32_t waitingThreads = 0;
  std::uint32_t totalEvents = 0;
  omEventPostFilter postFilter = nullptr;
  omEventReadObserver readObserver = nullptr;
  omKeyPointerObserver keyPointerObservers[10] = {};
};

// Never destroyed: threads of the host may still post while the process exits, and the
// queues it owns must stay reachable to the end rather than be orphaned by a destructor.
EventSystem& events = *new EventSystem;

// The waiting Java thread of each reader, in a heap pointer list that is a global root,
// so the collector keeps the thread records. VM thread only.
VM_BSS std::uint32_t waitingList;

// While this is 0, post refuses events before it takes the lock.
VM_BSS std::int32_t eventsActive;
VM_BSS std::int32_t suspendCallbacksRunning;
VM_DATA std::int32_t processQueueId = -1;
VM_BSS std::int32_t pendingCount;
VM_BSS std::int32_t pendingEvents[kPendingProcessEvents][2];
// Atomic because the kill functions read and write these two without taking the event lock.
std::atomic<bool> killPending{false};
std::atomic<std::int32_t> killedRun{0};

struct EventLock {
  EventLock() { RkEventLock(); }
  ~EventLock() { RkEventUnlock(); }
  EventLock(const EventLock&) = delete;
  EventLock& operator=(const EventLock&) = delete;
};

// Skips the length word in front of the slots. The address is worked out from the rooted word on
// each call, so a list moved by the collector is still found.
std::uint32_t* waitingSlots() { return fromVmWord<std::uint32_t>(waitingList) + 1; }

// Makes the list once per run; a second registration would use up another of the limited global
// root entries. The list has 129 words: a length of 128, then 64 slots for each kind of reader.
void makeWaitingList() {
  if (waitingList) return;
  std::uint32_t* list = allocZeroedObject(2 * kWaitingSlotsPerKind + 1, GCT_POINTERLIST);
  list[0] = 2 * kWaitingSlotsPerKind;
  waitingList = toVmWord(list);
  registerGlobalRootWord(&waitingList);
}

// Needs the event lock. Deletes the queues and groups, so pointers to them and old handles are
// dead afterwards. The post filter and read observer are carried across the reset; the key and
// pointer observers are not.
void dropAll() {
  for (omEventQueue* q : events.ownedQueues) delete q;
  for (omEventGroup* g : events.ownedGroups) delete g;
  omEventPostFilter filter = events.postFilter;
  omEventReadObserver observer = events.readObserver;
  events = EventSystem{};
  events.postFilter = filter;
  events.readObserver = observer;
  events.queueSlots.assign(kInitialQueueSlots, nullptr);
  events.queueReaders.reserve(kInitialQueueReaders);
  events.groupReaders.reserve(kInitialGroupReaders);
}

// Packs the wake class in bits 16 to 23, the kind in bits 8 to 15 and the table index in the low
// byte. Class 0x10000, kind 1 and index 2 give 0x10102. Registration keeps the index below 64, so
// it cannot spill into the kind.
omEventHandle makeHandle(std::uint32_t wakeClass, std::int32_t kind, std::size_t index) {
  return static_cast<omEventHandle>((wakeClass & 0xFF0000u) | (static_cast<std::uint32_t>(kind) << 8) |
                                    static_cast<std::uint32_t>(index));
}

std::int32_t handleKind(omEventHandle handle) { return (handle >> 8) & 0xFF; }
std::size_t handleIndex(omEventHandle handle) { return static_cast<std::size_t>(handle & 0xFF); }
std::uint32_t handleClass(omEventHandle handle) { return static_cast<std::uint32_t>(handle) & 0xFF0000u; }

// The group's queue whose next event is the oldest; the first in the list on a tie.
omEventQueue* oldestQueue(const omEventGroup* group) {
  omEventQueue* best = nullptr;
  for (omEventQueue* q : group->queues) {
    // An empty queue has no current header at its read index, so its sequence must not be
    // compared.
    if (q->eventCount == 0) continue;
    if (!best || q->nextSequence() < best->nextSequence()) best = q;
  }
  return best;
}

// Rebases the 16-bit sequence numbers so the oldest unread event gets 0.
void renumber(omEventGroup* group) {
  omEventQueue* oldest = oldestQueue(group);
  // With nothing unread there is no order to preserve, and numbering can start again at 0.
  if (!oldest) {
    group->sequence = 0;
    return;
  }
  // With a base of 0xFFF0, an unread event numbered 0xFFF5 becomes 5, and a group counter of
  // 0xFFFF becomes 15. The order of the events is unchanged.
  std::int32_t base = oldest->nextSequence();
  for (omEventQueue* q : group->queues) {
    std::int32_t index = q->readIndex;
    for (std::int32_t n = 0; n < q->eventCount; ++n) {
      std::int32_t& header = q->at(index);
      std::int32_t sequence = static_cast<std::int32_t>(static_cast<std::uint32_t>(header) >> 16) - base;
      header = (header & 0xFF) | (sequence << 16);
      // Steps over the header and its ints; the length byte was kept when the header was
      // rewritten.
      index = (index + (header & 0xFF) + 1) % q->capacity;
    }
  }
  group->sequence -= base;
}

// Finds the queue to read next, under the event lock. Handle 0 stands for any reader: one-queue
// readers are tried in table order, then group readers. Null means either no event or an unknown
// handle; knownHandle tells the two apart.
omEventQueue* queueOfHandle(omEventHandle handle) {
  if (handle == 0) {
    for (const QueueReader& r : events.queueReaders)
      if (r.queue && r.queue->eventCount) return r.queue;
    for (const GroupReader& r : events.groupReaders)
      for (omEventGroup* g : r.groups)
        if (omEventQueue* q = oldestQueue(g)) return q;
    return nullptr;
  }
  std::size_t index = handleIndex(handle);
  if (handleKind(handle) == kReaderKindQueue) {
    // Comparing the whole handle also rejects one with a valid index but a different wake class.
    if (index >= events.queueReaders.size() || events.queueReaders[index].handle != handle) return nullptr;
    omEventQueue* q = events.queueReaders[index].queue;
    return q && q->eventCount ? q : nullptr;
  }
  if (handleKind(handle) == kReaderKindGroups) {
    if (index >= events.groupReaders.size() || events.groupReaders[index].handle != handle) return nullptr;
    // Groups are sorted by ascending priority, so the lowest number with an event wins, even if
    // another group holds an older one.
    for (omEventGroup* g : events.groupReaders[index].groups)
      if (omEventQueue* q = oldestQueue(g)) return q;
  }
  return nullptr;
}

bool knownHandle(omEventHandle handle) {
  std::size_t index = handleIndex(handle);
  if (handleKind(handle) == kReaderKindQueue)
    return index < events.queueReaders.size() && events.queueReaders[index].handle == handle;
  if (handleKind(handle) == kReaderKindGroups)
    return index < events.groupReaders.size() && events.groupReaders[index].handle == handle;
  return false;
}

// The index is not checked here, so the handle must have passed knownHandle. Group readers use the
// second half of the waiting list: index 3 there is slot 67.
bool* waitingFlag(omEventHandle handle, std::size_t* slot) {
  std::size_t index = handleIndex(handle);
  if (handleKind(handle) == kReaderKindQueue) {
    *slot = index;
    return &events.queueReaders[index].waiting;
  }
  *slot = kWaitingSlotsPerKind + index;
  return &events.groupReaders[index].waiting;
}

// Under the lock: takes the next event of q into its read buffer.
std::int32_t take(omEventQueue* q) {
  // Has to be read before the read index moves, because a variable-length event keeps its length
  // in the header there.
  std::int32_t length = q->nextLength();
  if (!q->fixed) q->readIndex = (q->readIndex + 1) % q->capacity;
  for (std::int32_t i = 0; i < length; ++i) {
    // An event may wrap past the end of the ring, so it is copied into one continuous buffer. The
    // next take from the same queue overwrites that buffer.
    q->readBuffer[static_cast<std::size_t>(i)] = q->at(q->readIndex);
    q->readIndex = (q->readIndex + 1) % q->capacity;
  }
  q->used -= length + (q->fixed ? 0 : 1);
  --q->eventCount;
  --events.totalEvents;
  // The observer runs with the event lock still held.
  if (events.readObserver) events.readObserver(q->readBuffer.data(), length, q->id);
  return length;
}

// Stores one event whole or not at all. Returns 1 when it was stored or swallowed by the filter,
// and 0 when it was refused.
std::int32_t post(std::int32_t queueId, const std::int32_t* event, std::int32_t count) {
  if (!eventsActive || queueId < 1 || queueId >= events.registeredSlots) return 0;
  EventLock lock;
  std::int32_t result = 0;
  omEventQueue* q = static_cast<std::size_t>(queueId) < events.queueSlots.size() ? events.queueSlots[queueId] : nullptr;
  // A variable-length event needs one extra int for its header. With capacity 10 and 6 ints used,
  // 3 more fit in such a queue, while a fixed queue still has room for 4.
  bool fits = q && event && count >= 1 && count <= q->maxEvent &&
              (q->fixed ? q->used + count <= q->capacity : q->used + count + 1 <= q->capacity);
  // A filter result of 0 drops the event but reports success to the poster, and no wakeup is
  // signalled. The filter is called under the lock.
  if (fits && events.postFilter && events.postFilter(event, count, queueId) == 0) return 1;
  if (fits) {
    if (!q->fixed) {
      std::int32_t header = count;
      if (omEventGroup* g = q->group) {
        // The stamp has 16 bits, so the unread events are rebased before the counter can outgrow
        // it.
        if (g->sequence >= 0xFFFF) renumber(g);
        header |= g->sequence << 16;
        ++g->sequence;
      }
      q->at(q->writeIndex) = header;
      q->writeIndex = (q->writeIndex + 1) % q->capacity;
    }
    for (std::int32_t i = 0; i < count; ++i) {
      q->at(q->writeIndex) = event[i];
      q->writeIndex = (q->writeIndex + 1) % q->capacity;
    }
    q->used += count + (q->fixed ? 0 : 1);
    ++q->eventCount;
    ++events.totalEvents;
    result = 1;
  }
  // Signalled even when the event did not fit.
  RkWakeupEventSet();
  return result;
}

// Reuses an entry with handle -1 or appends one. Appending may move the table, so references into
// it must not be held across this call.
template <typename Table>
std::size_t freeSlot(Table& table) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].handle == -1) return i;
  table.emplace_back();
  return table.size() - 1;
}

// The initEventQueue natives of vm/native make their queues here.
class EngineQueueServices : public VmEventQueueServices {
 public:
  // Queues cross the services interface as untyped pointers. The two register methods cast them
  // back, so they must be given what createQueue returned.
  void* createQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) override {
    return omEventQueue_create(ints, maxEventInts, fixedSize);
  }
  std::int32_t registerQueue(void* queue) override { return omEventQueue_register(static_cast<omEventQueue*>(queue)); }
  std::int32_t registerEventThread(void* queue, std::uint32_t readerClass) override {
    return omEventThread_registerQueue(static_cast<omEventQueue*>(queue), readerClass);
  }
};

EngineQueueServices engineServices;

}  // namespace

void omEvent_initialize() {
  setVmEventQueueServices(&engineServices);
  // The lock and the wakeup event are created when their ids are still negative, so a later VM
  // start reuses them. Both must exist before the EventLock below is taken.
  if (VmEventLock < 0 && RkEventLockCreate() < 0) vmFatalError("Could not initialize event system #1.");
  if (VmWakeupEvent < 0 && RkWakeupEventCreate() < 0) vmFatalError("Could not initialize event system #2.");
  EventLock lock;
  dropAll();
  waitingList = 0;  // each run's memory system starts with no roots
}

void omEvent_finalize() {
  EventLock lock;
  dropAll();
  waitingList = 0;
}

omEventQueue* omEventQueue_create(std::int32_t capacity, std::int32_t maxEvent, bool fixed) {
  // The 255 limit comes from the 8-bit length in an event header.
  if (capacity < 1 || maxEvent < 1 || maxEvent > 255) vmFatalError("Could not create event queue #1.");
  auto* q = new omEventQueue;
  q->ring.assign(static_cast<std::size_t>(capacity), 0);
  q->capacity = capacity;
  q->readBuffer.assign(static_cast<std::size_t>(maxEvent), 0);
  q->maxEvent = maxEvent;
  q->fixed = fixed;
  EventLock lock;
  // The event system owns the queue from here on and deletes it in dropAll. It cannot be posted to
  // until omEventQueue_register gives it an id.
  events.ownedQueues.push_back(q);
  return q;
}

std::int32_t omEventQueue_register(omEventQueue* queue) {
  if (!queue) vmFatalError("Could not register event queue #1.");
  EventLock lock;
  std::int32_t slot = events.registeredSlots;
  // Equality means that each slot is taken, so the table grows by one. Otherwise an empty slot
  // exists and the scan below must end. The first 29 queues get ids 1 to 29, and the next one
  // appends slot 30.
  if (static_cast<std::size_t>(events.registeredSlots) == events.queueSlots.size()) {
    events.queueSlots.push_back(nullptr);
  } else {
    for (slot = 1; events.queueSlots[static_cast<std::size_t>(slot)]; ++slot) {
    }
  }
  events.queueSlots[static_cast<std::size_t>(slot)] = queue;
  queue->id = slot;
  ++events.registeredSlots;
  return slot;
}

std::int32_t omEventQueue_id(const omEventQueue* queue) { return queue ? queue->id : -1; }

omEventGroup* omEventGroup_create(omEventQueue* const* queues, std::int32_t count, std::int32_t priority) {
  if (!queues || count < 1) vmFatalError("Could not create event group #1.");
  auto* g = new omEventGroup;
  g->priority = priority;
  g->queues.assign(queues, queues + count);
  EventLock lock;
  // From now on post stamps variable-length events of these queues. Events already waiting carry
  // sequence 0 and so rank as the oldest.
  for (omEventQueue* q : g->queues) q->group = g;
  events.ownedGroups.push_back(g);
  return g;
}

omEventHandle omEventThread_registerQueue(omEventQueue* queue, std::uint32_t wakeClass) {
  if (!queue) vmFatalError("Could not register event thread #2.");
  EventLock lock;
  std::size_t index = freeSlot(events.queueReaders);
  // The index doubles as a slot in the waiting list, which has 64 places for this kind of reader.
  if (index >= static_cast<std::size_t>(kWaitingSlotsPerKind)) vmFatalError("Could not register event thread #3.");
  omEventHandle handle = makeHandle(wakeClass, kReaderKindQueue, index);
  events.queueReaders[index] = QueueReader{handle, queue, false};
  queue->handle = handle;
  return handle;
}

omEventHandle omEventThread_registerGroups(omEventGroup* const* groups, std::int32_t count, std::uint32_t wakeClass) {
  if (!groups || count < 1) vmFatalError("Could not register cevent thread #2.");
  EventLock lock;
  std::size_t index = freeSlot(events.groupReaders);
  if (index >= static_cast<std::size_t>(kWaitingSlotsPerKind)) vmFatalError("Could not register cevent thread #3.");
  omEventHandle handle = makeHandle(wakeClass, kReaderKindGroups, index);
  std::vector<omEventGroup*> sorted(groups, groups + count);
  // The stable sort keeps groups of equal priority in the caller's order, which decides which of
  // them is read first.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const omEventGroup* a, const omEventGroup* b) { return a->priority < b->priority; });
  for (omEventGroup* g : sorted) {
    g->handle = handle;
    for (omEventQueue* q : g->queues) q->handle = handle;
  }
  events.groupReaders[index] = GroupReader{handle, std::move(sorted), false};
  return handle;
}

std::int32_t omEventQueue_post(std::int32_t queueId, const std::int32_t* event, std::int32_t count) {
  return post(queueId, event, count);
}

std::int32_t omEventQueue_postUnlessSuspending(std::int32_t queueId, const std::int32_t* event, std::int32_t count) {
  if (suspendCallbacksRunning) return 0;
  return post(queueId, event, count);
}

// Copies the next event without consuming it. The result is the event's full length even when room
// is smaller, so the caller must limit its own use of the output.
std::int32_t omEventQueue_peek(std::int32_t queueId, std::int32_t* out, std::int32_t room) {
  EventLock lock;
  if (queueId < 0 || queueId > events.registeredSlots) vmFatalError("illegal eventQueueId.");
  omEventQueue* q = static_cast<std::size_t>(queueId) < events.queueSlots.size() ? events.queueSlots[queueId] : nullptr;
  if (!q || q->eventCount == 0) return 0;
  std::int32_t length = q->nextLength();
  // Skips the header of a variable-length event. The index may reach or pass the capacity here, as
  // at() wraps it.
  std::int32_t index = q->fixed ? q->readIndex : q->readIndex + 1;
  for (std::int32_t i = 0; i < length && i < room; ++i) out[i] = q->at(index + i);
  return length;
}

std::int32_t omEventQueue_clear(std::int32_t queueId) {
  EventLock lock;
  if (queueId < 1 || queueId >= events.registeredSlots) return 0;
  omEventQueue* q = events.queueSlots[static_cast<std::size_t>(queueId)];
  if (!q) return 0;
  // Has to come before the queue's own event count is zeroed on the next line.
  events.totalEvents -= static_cast<std::uint32_t>(q->eventCount);
  q->readIndex = q->writeIndex = q->used = q->eventCount = 0;
  return 1;
}

// The pointer handed out refers to the queue's read buffer, not to a copy. It holds until the next
// read from that queue or until the queues are dropped. With nothing to read, it is null and the
// result is 0.
std::int32_t omEventThread_readEvent(omEventHandle handle, const std::int32_t** event) {
  EventLock lock;
  *event = nullptr;
  omEventQueue* q = queueOfHandle(handle);
  if (!q) return 0;
  std::int32_t length = take(q);
  *event = q->readBuffer.data();
  return length;
}

// True means the thread was not suspended, which does not prove that an event is there: an unknown
// handle, handle 0 or a missing current thread gives true as well. False means the thread is now
// recorded as waiting and suspended, and omEvent_wakeBlockedReaders has to resume it.
bool omEventThread_waitForEvent(omEventHandle handle) {
  VmThread* self = currentThread();
  if (self) makeWaitingList();  // before the lock: it may collect
  EventLock lock;
  // Checked under the lock that post also takes, so no event can arrive between this test and the
  // waiting mark.
  if (queueOfHandle(handle)) return true;
  if (!self || handle == 0 || !knownHandle(handle) || !waitingList) return true;
  std::size_t slot = 0;
  bool* waiting = waitingFlag(handle, &slot);
  // Each reader has a single waiting slot; a second thread returns at once rather than replace the
  // first.
  if (*waiting) return true;
  *waiting = true;
  waitingSlots()[slot] = toVmWord(self);
  ++events.waitingThreads;
  suspendCurrentThread();
  return false;
}

std::int32_t omEventThread_getNextEvent(omEventHandle handle, std::int32_t* out, std::int32_t room) {
  const std::int32_t* event = nullptr;
  std::int32_t length = omEventThread_readEvent(handle, &event);
  if (length == 0 || !event) return 0;
  std::int32_t type = event[0];
  // An event of one int has no kind; -1 keeps it away from the observers.
  std::int32_t kind = length > 1 ? event[1] : -1;
  if ((type == 0 || type == 1) && kind >= 0 && kind <= 4) {
    // Each kind has a pair of entries, one per type: type 1 with kind 2 uses entry 5. The observer
    // runs after the lock is released and gets the ints that follow the first two.
    omKeyPointerObserver observer = events.keyPointerObservers[type + 2 * kind];
    if (observer) observer(type, kind, length - 2, event + 2);
  }
  for (std::int32_t i = 0; i < length && i < room; ++i) out[i] = event[i];
  return length;
}

// Returns -1 for an unknown handle or an event longer than max, which then stays queued. Returns 0
// when the thread was suspended or nothing was read, and otherwise the length.
std::int32_t omEventThread_read(omEventHandle handle, std::int32_t* out, std::int32_t max) {
  {
    // The inner scope gives up the lock before the calls below, which take it themselves.
    EventLock lock;
    if (!knownHandle(handle)) return -1;
    omEventQueue* q = queueOfHandle(handle);
    if (q && q->nextLength() > max) return -1;
  }
  if (!omEventThread_waitForEvent(handle)) return 0;
  return omEventThread_getNextEvent(handle, out, max);
}

// Resumes the waiting readers of one wake class that now have an event, and tells whether there
// were any. The class must be given in its handle position, such as 0x10000, since it is compared
// with the masked handle.
bool omEvent_wakeBlockedReaders(std::uint32_t wakeClass) {
  bool woke = false;
  auto wake = [&](omEventHandle handle, bool& waiting, std::size_t slot) {
    if (!waiting || handleClass(handle) != wakeClass || !queueOfHandle(handle)) return;
    auto* thread = fromVmWord<VmThread>(waitingSlots()[slot]);
    // Clearing the slot ends the list's hold on the thread, and the cleared flag lets the reader
    // wait again.
    waitingSlots()[slot] = 0;
    waiting = false;
    --events.waitingThreads;
    // The waiting native's result word on the thread's stack becomes 0.
    if (thread->savedSp) fromVmWord<std::uint32_t>(thread->savedSp)[0] = 0;
    resumeThread(thread);
    woke = true;
  };
  // Without a list no reader has waited in this run, and there are no slots to look at.
  if (!waitingList) return false;
  for (std::size_t i = 0; i < events.queueReaders.size(); ++i)
    wake(events.queueReaders[i].handle, events.queueReaders[i].waiting, i);
  for (std::size_t i = 0; i < events.groupReaders.size(); ++i)
    wake(events.groupReaders[i].handle, events.groupReaders[i].waiting, kWaitingSlotsPerKind + i);
  return woke;
}

std::uint32_t omEvent_queuedEventCount() { return events.totalEvents; }
std::uint32_t omEvent_blockedReaderCount() { return events.waitingThreads; }

void omEvent_setPostFilter(omEventPostFilter filter) { events.postFilter = filter; }
void omEvent_setReadObserver(omEventReadObserver observer) { events.readObserver = observer; }

// Returns 0 for a type or kind out of range. A later registration for the same pair replaces the
// earlier one, and null removes it.
std::int32_t omEvent_registerKeyPointerObserver(std::int32_t type, std::int32_t kind, omKeyPointerObserver observer) {
  if ((type != 0 && type != 1) || kind < 0 || kind > 3) return 0;
  events.keyPointerObservers[type + 2 * kind] = observer;
  return 1;
}

void omVm_setEventsActive(std::int32_t active) { eventsActive = active; }
std::int32_t omVm_eventsActive() { return eventsActive; }
void omVm_setSuspendCallbacksRunning(std::int32_t running) { suspendCallbacksRunning = running; }
std::int32_t omVm_suspendCallbacksRunning() { return suspendCallbacksRunning; }

void omVm_requestKill() {
  // Set before the wakeup, so that a woken waiter already sees the request.
  killPending = true;
  RkWakeupEventSet();
}

// Clearing the request does not undo a nonzero killed value, so this can stay true until
// omVm_setKilled(0).
bool omVm_isKillRequested() { return killPending || killedRun != 0; }
void omVm_clearKillRequest() { killPending = false; }
void omVm_setKilled(std::int32_t killed) { killedRun = killed; }
std::int32_t omVm_killed() { return killedRun; }

// When the list is full the new event is dropped with a console message, but the wakeup is
// signalled all the same.
void omProcessEvent_addPending(std::int32_t code, std::int32_t value) {
  if (pendingCount >= kPendingProcessEvents) {
    consolePrintf("pendingEventQueue is full\n");
  } else {
    pendingEvents[pendingCount][0] = code;
    pendingEvents[pendingCount][1] = value;
    ++pendingCount;
  }
  EventLock lock;
  RkWakeupEventSet();
}

std::int32_t omProcessEvent_pendingCount() { return pendingCount; }

void omProcessEvent_resendPending() {
  std::int32_t before = pendingCount;
  std::int32_t resend[kPendingProcessEvents][2];
  std::copy(&pendingEvents[0][0], &pendingEvents[0][0] + 2 * kPendingProcessEvents, &resend[0][0]);
  // Emptied before the loop because omProcessEvent_addPending appends refused events to the same
  // array; the loop reads from the copy.
  pendingCount = 0;
  for (std::int32_t i = 0; i < before; ++i)
    if (!omEventQueue_post(processQueueId, resend[i], 2)) omProcessEvent_addPending(resend[i][0], resend[i][1]);
  if (pendingCount != 0) consolePrintf("omZ4Event_processEvent_resendPendingEvent is failed.\n");
  // Events refused a second time are reported and then discarded, not kept for another attempt.
  // While the process queue id is still -1, that applies to each of them.
  pendingCount = 0;
}

std::int32_t omProcessEvent_queueId() { return processQueueId; }
void omProcessEvent_setQueueId(std::int32_t id) { processQueueId = id; }
bool omEvent_hasPendingEvents() { return pendingCount != 0; }

}  // namespace quor
