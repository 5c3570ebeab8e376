// Monitors: the monitor/hash word states (unlocked, fast, extended fast, inflated),
// MonitorRecords, enter/exit/wait/notify and where the identity hash lives.
#pragma once

#include <cstdint>

#include "vm/execution/threads.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_records.h"

namespace quor {

struct VmThread;

struct MonitorRecord {
  std::uint32_t owner;       // VmThread, 0 when free; the free-list link
  std::uint32_t entryQueue;  // tail of the circular queue of entering threads
  std::uint32_t condQueue;   // tail of the circular queue of waiting threads
  std::uint32_t hash;
  std::uint32_t depth;
};

enum MonitorResult { MONITOR_OK = 0, MONITOR_RELEASED = 1, MONITOR_WAIT = 2, MONITOR_ERROR = 3 };
constexpr std::uint32_t kUnlocked = 0, kFastLock = 1, kExtendedLock = 2, kInflated = 3;

// The uncontended cases, inline where the interpreter and calls lock: a heap object whose
// word is free takes the current thread's fast lock, and that thread gives it back.
// Every other case (a ROM object, a hash in the word, a nested, inflated or contended
// lock) answers false and goes the whole way.
inline bool enterMonitorUncontended(JavaObject* object) {
  if (object->monitor != kUnlocked || isRomObject(object)) return false;
  object->monitor = vmCurrentThreadWord + kFastLock;
  return true;
}
inline bool exitMonitorUncontended(JavaObject* object) {
  if (object->monitor != vmCurrentThreadWord + kFastLock || isRomObject(object)) return false;
  object->monitor = kUnlocked;
  return true;
}

int enterMonitorContended(JavaObject* object);
int exitMonitorContended(JavaObject* object, const char** exceptionName);
inline int enterMonitor(JavaObject* object) {
  return enterMonitorUncontended(object) ? MONITOR_OK : enterMonitorContended(object);
}
inline int exitMonitor(JavaObject* object, const char** exceptionName) {
  return exitMonitorUncontended(object) ? MONITOR_RELEASED : exitMonitorContended(object, exceptionName);
}
int waitOnMonitor(JavaObject* object, std::int64_t timeout);
int notifyMonitor(JavaObject* object, bool all);
MonitorRecord* getMonitorRecord(JavaObject* object);
std::uint32_t* getHashSlot(JavaObject* object);
void clearObjectLock(JavaObject* object);
// Empties the record free list (every collection, every VM start).
void resetMonitorFreeList();
// The side-table monitor words of ROM objects (0 when unused): the collector keeps the
// MonitorRecords they hold.
std::uint32_t* romMonitorWords(std::uint32_t* count);

// For threads: wake every waiter of an inflated monitor (a dying Thread's join waiters),
// and move a condition waiter to its monitor's entry queue (interrupt).
void notifyAllWaitersOf(JavaObject* object);
void moveConditionWaiterToEntry(VmThread* thread);

}  // namespace quor
