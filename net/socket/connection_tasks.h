// The connection worker tasks: every blocking step of a connection (connect, accept,
// send, receive, close, a serial read) is queued as a command on a task and run on
// the task's own platform thread, so the porting functions answer the VM thread at once
// and the outcome comes back later as an event.
//
// Every ring has a fixed capacity and two ever-growing 32-bit counters (consumed,
// produced) touched only under the ring's mutex: entries go in at produced % capacity
// and come out at consumed % capacity; the ring is full when produced - consumed
// reaches the capacity. The thread waits on a manual-reset event and resets it before
// reading the ring, so a kick that lands while a command runs is never lost.
//
// Three variants:
//  A `TaskBase`  one procedure for every command (UDP datagrams, secure sockets); the
//                module's log prefix names the task in its messages.
//  B `CommTask`  a {procedure, argument} pair per entry (serial ports), no messages.
//  C `SocketTask` a draining thread whose ring lives in the module (TCP and server
//                sockets); several tasks may share one ring and mutex.
//
// A task's thread (variants A and C) starts with the task's first command. Destroying a
// task terminates its thread and waits, bounded, until it has left before freeing
// anything; a thread that does not leave keeps its record (logged).
#pragma once

#include <atomic>
#include <cstdint>

#include "vm/platform/Psai.h"

namespace quor::net {

// ---- Variant A ----------------------------------------------------------------------

using TaskProcedure = void (*)(void* command);

// What differs between the modules that use variant A.
struct TaskBaseModule {
  const char* prefix;        // "UDPTaskBase", "SecureSocketTaskBase"
  bool distinctKickResults;  // UDP: -2 overflow, -3 event, -1 mutex; otherwise -1 for all
};

extern const TaskBaseModule kUdpTaskModule;
extern const TaskBaseModule kSecureSocketTaskModule;

struct TaskBase {
  PsaiEventId event;
  PsaiMutexId mutex;
  PsaiThreadId thread;
  TaskProcedure procedure;
  std::int32_t capacity;
  std::uint32_t consumed;
  std::uint32_t produced;
  void** ring;
  const TaskBaseModule* module;
  std::atomic<bool> running;  // the thread is inside its body (cleared when it leaves)
};

// A task, or null after the module's message (anything made is released).
TaskBase* TaskBaseCreate(const TaskBaseModule& module, TaskProcedure procedure, std::int32_t capacity);
// Queues a command (PsaiMemoryAlloc block; the task frees it through the procedure, an
// overflow or a thread that cannot start frees it here). 0, or negative (see
// TaskBaseModule; -1 for a thread that cannot start).
std::int32_t TaskBaseKick(TaskBase* task, void* command);
// Terminates the thread (a command it was running is not freed) and frees the task.
void TaskBaseDestroy(TaskBase* task);

// ---- Variant B ----------------------------------------------------------------------

using CommProcedure = void (*)(void* argument);

struct CommTaskEntry {
  CommProcedure procedure;
  void* argument;
};

struct CommTask {
  PsaiEventId event;
  PsaiMutexId mutex;
  PsaiThreadId thread;
  std::int32_t capacity;
  std::uint32_t consumed;
  std::uint32_t produced;
  CommTaskEntry* ring;
};

CommTask* CommTaskCreate(std::int32_t capacity);
// 0, or -1 (full ring: the argument is freed; event or mutex failure).
std::int32_t CommTaskKick(CommTask* task, void* argument, CommProcedure procedure);
// Frees the record without touching the thread: a serial task thread ends by itself
// (a stop step exits it, or its next wait fails once the event is gone).
void CommTaskDestroy(CommTask* task);

// ---- Variant C ----------------------------------------------------------------------

// Drains the task's ring: 0 when it emptied the ring, -1 on a platform error (which
// ends the thread).
using SocketDrain = std::int32_t (*)(std::int32_t worker);

struct SocketTask {
  PsaiEventId event = -1;
  PsaiMutexId mutex = -1;  // the ring's mutex (shared by the workers of one ring)
  PsaiThreadId thread = -1;
  SocketDrain drain = nullptr;
  std::int32_t worker = 0;  // index handed to the drain function
  std::int32_t priority = 0;
  std::atomic<bool> running{false};
};

// Makes a draining task on an existing ring mutex: 0, or -1 with nothing left made.
std::int32_t SocketTaskCreate(SocketTask* task, PsaiMutexId mutex, SocketDrain drain, std::int32_t worker,
                              std::int32_t priority);
// Starts the task's thread unless it runs already (before its first kick): 0, or -1.
std::int32_t SocketTaskStartThread(SocketTask* task);
// Terminates and deletes the thread and the event (the ring's mutex stays).
void SocketTaskDestroy(SocketTask* task);

// A fixed ring of a module (variant C): entries under the mutex the tasks share.
template <typename Entry, int Capacity>
struct SocketRing {
  PsaiMutexId mutex = -1;
  std::uint32_t consumed = 0;
  std::uint32_t produced = 0;
  Entry entries[Capacity];

  // Under the mutex: appends and sets the event of `wake`. 0, or -1.
  std::int32_t push(const Entry& entry, PsaiEventId wake) {
    if (PsaiMutexGet(mutex) != PSAI_OK) return -1;
    if (produced - consumed >= static_cast<std::uint32_t>(Capacity)) {
      PsaiMutexRelease(mutex);
      return -1;
    }
    entries[produced % Capacity] = entry;
    ++produced;
    std::int32_t result = PsaiEventSet(wake) == PSAI_OK ? 0 : -1;
    if (PsaiMutexRelease(mutex) != PSAI_OK) result = -1;
    return result;
  }
  // Under the mutex: 1 and the oldest entry, 0 when empty, -1 on a mutex error.
  std::int32_t pop(Entry* out) {
    if (PsaiMutexGet(mutex) != PSAI_OK) return -1;
    if (produced - consumed < 1) return PsaiMutexRelease(mutex) == PSAI_OK ? 0 : -1;
    *out = entries[consumed % Capacity];
    ++consumed;
    return PsaiMutexRelease(mutex) == PSAI_OK ? 1 : -1;
  }
  void reset() {
    consumed = 0;
    produced = 0;
  }
};

// Runs `perform` for every entry of the ring until it is empty (a drain function).
template <typename Entry, int Capacity, typename Perform>
std::int32_t drainRing(SocketRing<Entry, Capacity>& ring, Perform perform) {
  for (;;) {
    Entry entry;
    std::int32_t taken = ring.pop(&entry);
    if (taken <= 0) return taken;
    perform(entry);
  }
}

// Platform priorities and stack sizes of the tasks.
constexpr std::int32_t kTaskPriorityAboveNormal = 1;
constexpr std::int32_t kTaskPriorityBelowNormal = 3;
constexpr std::size_t kTaskBaseStack = 4096;
constexpr std::size_t kSocketTaskStack = 10240;

}  // namespace quor::net
