// Monitors (see monitors.h).
//
// ROM strings lie in read-only memory, yet an application literal equal to a library
// literal is the ROM string, so "synchronized ("lock")" must work: their monitor
// words live in a side table instead of ending the VM.
#include "vm/execution/monitors.h"

#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Locks objects through one word whose low two bits give its state and whose other bits hold a
// hash, a VmThread or a MonitorRecord. Entering moves from the fast lock to the extended lock,
// which keeps depth and hash in the owning thread, and inflates to a record when neither can
// express the situation. A thread that must wait sits on one of the record's two queues; leaving
// hands the monitor straight to the next entering thread. Notify, timeout and interrupt move a
// waiter from the condition queue to the entry queue, so it owns the monitor again before it goes
// on.
constexpr int kRomMonitorSlots = 64;
constexpr const char* kIllegalMonitorState = "java/lang/IllegalMonitorStateException";

// The free list is chained through the owner field of unused records. romObjects and romWords are
// parallel arrays, and a zero in romObjects marks a free slot.
struct MonitorState {
  std::uint32_t freeList;
  std::uint32_t romObjects[kRomMonitorSlots];
  std::uint32_t romWords[kRomMonitorSlots];
};
VM_BSS MonitorState monitors;

// The word that holds the object's monitor state. A ROM object gets its side-table
// word only when a lock must be written (create); until then its read-only word serves.
std::uint32_t* monitorWord(JavaObject* object, bool create = false) {
  if (!isRomObject(object)) return &object->monitor;
  std::uint32_t self = toVmWord(object);
  for (int i = 0; i < kRomMonitorSlots; ++i) {
    if (monitors.romObjects[i] == self) return &monitors.romWords[i];
  }
  if (!create) return &object->monitor;
  for (int i = 0; i < kRomMonitorSlots; ++i) {
    if (!monitors.romObjects[i]) {
      monitors.romObjects[i] = self;
      // Starting from the read-only word carries over a hash already stored in the image.
      monitors.romWords[i] = object->monitor;
      return &monitors.romWords[i];
    }
  }
  vmFatalError("ROMized String Object. Unable to excecute monitorEnter.");
}

// A ROM object's side-table slot is given back once its monitor is released and its
// word is the read-only one again, so the table never runs out in normal use.
void releaseRomMonitorSlot(JavaObject* object) {
  if (!isRomObject(object)) return;
  std::uint32_t self = toVmWord(object);
  for (int i = 0; i < kRomMonitorSlots; ++i) {
    if (monitors.romObjects[i] != self) continue;
    // The slot is kept while its word differs from the read-only one, as when the monitor is still
    // inflated for waiters or a hash was added during the lock; freeing it then would lose that
    // state.
    if (monitors.romWords[i] == object->monitor) {
      monitors.romObjects[i] = 0;
      monitors.romWords[i] = 0;
    }
    return;
  }
}

// Subtracting the tag gives back the plain thread word: 0x1002 with tag 2 is the thread at 0x1000.
// This relies on threads and records being aligned to four bytes.
VmThread* ownerOf(std::uint32_t word, std::uint32_t tag) { return fromVmWord<VmThread>(word - tag); }
MonitorRecord* recordOf(std::uint32_t word) { return fromVmWord<MonitorRecord>(word - kInflated); }

MonitorRecord* newRecord() {
  // A reused record is blanked because its owner field still holds the list link. A newly
  // allocated one comes zeroed, so both start without owner, queues or hash.
  if (monitors.freeList) {
    auto* record = fromVmWord<MonitorRecord>(monitors.freeList);
    monitors.freeList = record->owner;
    *record = MonitorRecord{};
    return record;
  }
  return reinterpret_cast<MonitorRecord*>(allocZeroedObject(5, GCT_MONITOR));
}

// Turns a word in any state into an inflated one and carries over owner, depth and hash. An
// unlocked word gives a record without an owner, so a caller that wants the lock must still take
// it.
MonitorRecord* inflate(std::uint32_t* word) {
  std::uint32_t w = *word;
  if ((w & 3) == kInflated) return recordOf(w);
  // The allocation may move the object whose word this is (word 1 of every object).
  TemporaryRootsScope scope;
  JavaObject* owner = nullptr;
  // An address classified as 0 is treated as part of an object that can move, and the object is
  // rooted so that the word can be found again afterwards. Other words, such as those of the ROM
  // side table, are used where they stand.
  if (classifyHeapAddress(word) == 0) {
    owner = reinterpret_cast<JavaObject*>(word - 1);
    pushTemporaryRoot(&owner);
  }
  MonitorRecord* record = newRecord();
  if (owner) word = &owner->monitor;
  w = *word;  // allocation may have run a collection
  switch (w & 3) {
    case kUnlocked: record->hash = w; break;
    case kFastLock:
      record->owner = w - kFastLock;
      record->depth = 1;
      break;
    case kExtendedLock: {
      VmThread* owner = ownerOf(w, kExtendedLock);
      record->owner = toVmWord(owner);
      record->depth = owner->extendedDepth;
      record->hash = owner->extendedHash;
      // The depth now lives in the record, and zero frees the thread's single extended lock for
      // another object.
      owner->extendedDepth = 0;
      break;
    }
  }
  *word = toVmWord(record) + kInflated;
  return record;
}

// Passes the monitor directly to a thread from the entry queue, so no other thread can take it in
// between. The depth comes from monitorDepth: 1 for a first entry, or the earlier nesting for a
// returning waiter.
void handOver(MonitorRecord* record) {
  VmThread* next = dequeueRunnableThread(&record->entryQueue);
  if (!next) {
    record->owner = 0;
    record->depth = 0;
    return;
  }
  record->owner = toVmWord(next);
  record->depth = next->monitorDepth;
  next->monitor = 0;
  next->monitorDepth = 0;
  resumeThread(next);
}

void queueToEnter(MonitorRecord* record, VmThread* thread) {
  queueAtTail(&record->entryQueue, thread);
  thread->monitor = toVmWord(record);
  thread->state |= THREAD_MONITOR_WAIT;
  // Nobody would later release a monitor that has no owner, so the handover must happen here or
  // the queued thread would stay there.
  if (!record->owner) handOver(record);
}

void addCondvarWait(MonitorRecord* record, VmThread* thread) {
  if (fromVmWord<VmThread>(record->owner) != thread) vmFatalError("Bad call to addCondvarWait()");
  queueAtTail(&record->condQueue, thread);
  thread->monitor = toVmWord(record);
  thread->state |= THREAD_CONDVAR_WAIT;
  // The depth must be saved before handOver overwrites it. A thread that waits at depth 3 gives
  // the monitor up completely and gets it back at depth 3.
  thread->monitorDepth = record->depth;
  handOver(record);
}

// Timer callback for a timed wait. The thread does not simply continue: it queues to enter, since
// it must own the monitor again first.
void waitTimedOut(VmThread* thread) {
  auto* record = fromVmWord<MonitorRecord>(thread->monitor);
  if (!record) return;
  if (!removeFromQueue(&record->condQueue, thread)) vmFatalError("Thread not on condvar queue");
  thread->state &= ~THREAD_CONDVAR_WAIT;
  queueToEnter(record, thread);
}

// Moves one condition waiter to the entry queue; false when there is none.
bool wakeOneWaiter(MonitorRecord* record) {
  VmThread* waiter = dequeueRunnableThread(&record->condQueue);
  if (!waiter) return false;
  // The timer must go before the thread leaves the condition queue for good; if it fired later,
  // waitTimedOut would not find the thread there and would end the VM.
  if (isInTimerQueue(waiter)) removeThreadTimer(waiter);
  waiter->state &= ~THREAD_CONDVAR_WAIT;
  queueToEnter(record, waiter);
  return true;
}

}  // namespace

void resetMonitorFreeList() { monitors.freeList = 0; }

std::uint32_t* romMonitorWords(std::uint32_t* count) {
  *count = kRomMonitorSlots;
  return monitors.romWords;
}

int enterMonitorContended(JavaObject* object) {
  VmThread* self = currentThread();
  std::uint32_t me = toVmWord(self);
  std::uint32_t* word = monitorWord(object, true);
  std::uint32_t w = *word;
  switch (w & 3) {
    case kUnlocked:
      // A ROM object with a zero word also arrives here, because the inline path refuses ROM
      // objects.
      if (w == 0) {
        *word = me + kFastLock;
        return MONITOR_OK;
      }
      // A fast lock has no room for a hash, so the hash moves into the thread. A nonzero
      // extendedDepth means the thread already uses its extended lock for another object, and this
      // one must be inflated.
      if (self->extendedDepth == 0) {
        self->extendedDepth = 1;
        self->extendedHash = w;
        *word = me + kExtendedLock;
        return MONITOR_OK;
      }
      break;
    case kFastLock:
      if (w - kFastLock == me && self->extendedDepth == 0) {
        // This is the owner's second entry, so the depth goes from the implied 1 straight to 2.
        self->extendedDepth = 2;
        self->extendedHash = 0;
        *word = me + kExtendedLock;
        return MONITOR_OK;
      }
      break;
    case kExtendedLock:
      if (w - kExtendedLock == me) {
        ++self->extendedDepth;
        return MONITOR_OK;
      }
      break;
  }
  MonitorRecord* record = inflate(word);
  if (record->owner && record->owner != me) {
    // handOver copies this depth into the record and makes the thread owner before resuming it, so
    // the entry is already complete when the thread runs again.
    self->monitorDepth = 1;
    queueToEnter(record, self);
    suspendCurrentThread();
    return MONITOR_WAIT;
  }
  if (record->owner == me) {
    ++record->depth;
  } else {
    record->owner = me;
    record->depth = 1;
  }
  return MONITOR_OK;
}

static int exitMonitorWord(JavaObject* object, const char** exceptionName) {
  VmThread* self = currentThread();
  std::uint32_t me = toVmWord(self);
  std::uint32_t* word = monitorWord(object);
  std::uint32_t w = *word;
  switch (w & 3) {
    case kFastLock:
      if (w - kFastLock != me) break;
      *word = 0;
      return MONITOR_RELEASED;
    case kExtendedLock:
      if (w - kExtendedLock != me) break;
      if (--self->extendedDepth > 0) {
        // Back at depth 1 with no hash to keep, the word returns to a fast lock and the thread's
        // extended lock is free again. With a hash it has to stay extended.
        if (self->extendedDepth == 1 && self->extendedHash == 0) {
          self->extendedDepth = 0;
          *word = me + kFastLock;
        }
        return MONITOR_OK;
      }
      *word = self->extendedHash;
      return MONITOR_RELEASED;
    case kInflated: {
      MonitorRecord* record = recordOf(w);
      if (record->owner != me) break;
      if (--record->depth > 0) return MONITOR_OK;
      handOver(record);
      // The record is recycled only when nobody owns it or is queued on it, since queued threads
      // refer to it through their monitor field. The hash returns to the word first.
      if (!record->owner && !record->entryQueue && !record->condQueue) {
        *word = record->hash;
        record->owner = monitors.freeList;
        monitors.freeList = toVmWord(record);
      }
      return MONITOR_RELEASED;
    }
  }
  // Reached for an unlocked object or one held by another thread. The exception is named to the
  // caller, not thrown here.
  if (exceptionName) *exceptionName = kIllegalMonitorState;
  return MONITOR_ERROR;
}

int exitMonitorContended(JavaObject* object, const char** exceptionName) {
  int result = exitMonitorWord(object, exceptionName);
  if (result == MONITOR_RELEASED) releaseRomMonitorSlot(object);
  return result;
}

int waitOnMonitor(JavaObject* object, std::int64_t timeout) {
  VmThread* self = currentThread();
  std::uint32_t* word = monitorWord(object);
  if ((*word & 3) != kUnlocked) {
    MonitorRecord* record = inflate(word);
    if (fromVmWord<VmThread>(record->owner) == self) {
      // A pending interrupt is consumed and ends the call before any queueing, so the thread keeps
      // the monitor.
      if (self->interrupted) {
        self->interrupted = 0;
        self->setPending("java/lang/InterruptedException", nullptr);
        return MONITOR_ERROR;
      }
      // A timeout of zero or less sets no timer, and the wait lasts until a notify or an
      // interrupt.
      if (timeout > 0) addThreadTimer(self, timeout, waitTimedOut);
      addCondvarWait(record, self);
      suspendCurrentThread();
      return MONITOR_WAIT;
    }
  }
  throwByClassName(kIllegalMonitorState);
}

int notifyMonitor(JavaObject* object, bool all) {
  std::uint32_t me = toVmWord(currentThread());
  std::uint32_t* word = monitorWord(object);
  std::uint32_t w = *word;
  switch (w & 3) {
    case kInflated: {
      MonitorRecord* record = recordOf(w);
      if (record->owner != me) break;
      // The loop stops after one waiter unless all is set. Woken threads only join the entry
      // queue; they run once the caller has released the monitor.
      while (wakeOneWaiter(record) && all) {
      }
      return MONITOR_OK;
    }
    case kFastLock:
    case kExtendedLock:
      // Waiting always inflates, so a lock in these states has no waiters and the ownership check
      // is all that is left to do.
      if ((w & ~3u) == me) return MONITOR_OK;
      break;
  }
  throwByClassName(kIllegalMonitorState);
}

MonitorRecord* getMonitorRecord(JavaObject* object) { return inflate(monitorWord(object, true)); }

// Returns where the hash is kept while the object is locked, and null when it is unlocked, as the
// word itself then holds it. A fast lock has no such place and is first made extended, or inflated
// if its owner's extended lock is in use.
std::uint32_t* getHashSlot(JavaObject* object) {
  std::uint32_t* word = monitorWord(object);
  std::uint32_t w = *word;
  switch (w & 3) {
    case kExtendedLock: return &ownerOf(w, kExtendedLock)->extendedHash;
    case kInflated: return &recordOf(w)->hash;
    case kFastLock: {
      VmThread* owner = ownerOf(w, kFastLock);
      if (owner->extendedDepth == 0) {
        owner->extendedDepth = 1;
        owner->extendedHash = 0;
        *word = w - kFastLock + kExtendedLock;
        return &owner->extendedHash;
      }
      return &inflate(word)->hash;
    }
    default: return nullptr;
  }
}

// Removes the lock whoever owns it and leaves the word with just the hash, if there was one.
void clearObjectLock(JavaObject* object) {
  std::uint32_t* word = monitorWord(object);
  std::uint32_t w = *word;
  switch (w & 3) {
    case kFastLock: *word = 0; break;
    case kExtendedLock: {
      VmThread* owner = ownerOf(w, kExtendedLock);
      *word = owner->extendedHash;
      owner->extendedDepth = 0;
      break;
    }
    case kInflated: *word = recordOf(w)->hash; break;
  }
  releaseRomMonitorSlot(object);
}

void notifyAllWaitersOf(JavaObject* object) {
  std::uint32_t* word = monitorWord(object);
  if ((*word & 3) != kInflated) return;
  MonitorRecord* record = recordOf(*word);
  while (wakeOneWaiter(record)) {
  }
}

// Does nothing if the thread is not on the condition queue: the monitor field is also set for a
// thread that is already waiting to enter.
void moveConditionWaiterToEntry(VmThread* thread) {
  auto* record = fromVmWord<MonitorRecord>(thread->monitor);
  if (!record || !removeFromQueue(&record->condQueue, thread)) return;
  thread->state &= ~THREAD_CONDVAR_WAIT;
  queueToEnter(record, thread);
}

}  // namespace quor
