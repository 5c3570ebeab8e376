#include "net/socket/connection_tasks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "vm/platform/RkPorting.h"

namespace quor::net {

const TaskBaseModule kUdpTaskModule{"UDPTaskBase", true};
const TaskBaseModule kSecureSocketTaskModule{"SecureSocketTaskBase", false};

namespace {

// A task thread's entry to and exit from its body, shared by every task: the creator
// and the destroyer wait on it instead of polling the flag.
std::mutex runningMutex;
std::condition_variable runningChanged;

void setRunning(std::atomic<bool>& running, bool value) {
  {
    std::lock_guard<std::mutex> lock(runningMutex);
    running = value;
  }
  runningChanged.notify_all();  // the task's record may be freed from here on: only globals
}

// Clears a task's running flag however its thread leaves (return, exit, terminate).
class RunningScope {
 public:
  explicit RunningScope(std::atomic<bool>& running) : running_(running) { setRunning(running_, true); }
  ~RunningScope() { setRunning(running_, false); }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  std::atomic<bool>& running_;
};

// Until the flag is `value`, for at most `limit`; whether it is.
bool awaitRunning(const std::atomic<bool>& running, bool value, std::chrono::seconds limit) {
  std::unique_lock<std::mutex> lock(runningMutex);
  return runningChanged.wait_for(lock, limit, [&] { return running == value; });
}

// A start waits until the new thread is inside its body, so that a destroy that follows
// at once can tell from the flag when the thread has left.
void awaitEntered(const std::atomic<bool>& running) { awaitRunning(running, true, std::chrono::seconds(10)); }

// Terminate is cooperative; give the thread a bounded time to leave its blocking call.
bool awaitLeft(const std::atomic<bool>& running) { return awaitRunning(running, false, std::chrono::seconds(5)); }

// Ends a task thread; false when it is still inside a host call (its memory must stay).
bool stopThread(PsaiThreadId thread, const std::atomic<bool>& running) {
  if (thread < 0) return true;
  PsaiThreadTerminate(thread);
  bool left = awaitLeft(running);
  PsaiThreadDelete(thread);
  if (!left) nxc_printf("[TaskDestroy] WARNING: a task thread did not stop; its record is kept.\n");
  return left;
}

// Task threads start with their task's first command, not with the task: the platform
// makes some thirty tasks at every power-on and most never get one. One start at a time,
// so two first commands of a task start one thread. nullptr, or why it failed.
std::mutex startMutex;

const char* startThread(PsaiThreadId* thread, const std::atomic<bool>& running, PsaiThreadEntry entry,
                        std::uintptr_t argument, std::int32_t priority, std::size_t stack) {
  std::lock_guard<std::mutex> lock(startMutex);
  if (*thread >= 0) return nullptr;
  PsaiThreadId created = PsaiThreadCreate(entry, argument, priority, stack);
  if (created < 0) return "Failed to create a thread for a task.";
  if (PsaiThreadStart(created) != PSAI_OK) {
    PsaiThreadDelete(created);
    return "Failed to start a thread for a task.";
  }
  *thread = created;
  awaitEntered(running);
  return nullptr;
}

// ---- Variant A -----------------------------------------------------------------------

std::int32_t templateFunc(std::uintptr_t argument) {
  auto* task = reinterpret_cast<TaskBase*>(argument);
  RunningScope scope(task->running);
  const char* prefix = task->module->prefix;
  for (;;) {
    if (PsaiEventWait(task->event, PSAI_WAIT_FOREVER) != PSAI_OK) {
      nxc_printf("[%s:templateFunc] ERROR: PsaiEventWait returned error.\n", prefix);
      return 0;
    }
    if (PsaiEventReset(task->event) != PSAI_OK) {
      nxc_printf("[%s:templateFunc] ERROR: PsaiEventReset returned error.\n", prefix);
      return 0;
    }
    for (;;) {
      if (PsaiMutexGet(task->mutex) != PSAI_OK) {
        nxc_printf("[%s:templateFunc] ERROR: PsaiMutexGet returned error.\n", prefix);
        return 0;
      }
      if (task->produced - task->consumed < 1) {
        PsaiMutexRelease(task->mutex);
        break;
      }
      void* command = task->ring[task->consumed % static_cast<std::uint32_t>(task->capacity)];
      ++task->consumed;
      if (PsaiMutexRelease(task->mutex) != PSAI_OK) {
        nxc_printf("[%s:templateFunc] ERROR: PsaiMutexRelease returned error.\n", prefix);
        return 0;
      }
      task->procedure(command);
    }
  }
}

// ---- Variant B -----------------------------------------------------------------------

std::int32_t CommTaskMain(std::uintptr_t argument) {
  auto* task = reinterpret_cast<CommTask*>(argument);
  for (;;) {
    if (PsaiEventWait(task->event, PSAI_WAIT_FOREVER) != PSAI_OK) break;
    if (PsaiEventReset(task->event) != PSAI_OK) break;
    for (;;) {
      if (PsaiMutexGet(task->mutex) != PSAI_OK) PsaiThreadExit();
      if (task->produced - task->consumed < 1) {
        PsaiMutexRelease(task->mutex);
        break;
      }
      CommTaskEntry entry = task->ring[task->consumed % static_cast<std::uint32_t>(task->capacity)];
      ++task->consumed;
      if (PsaiMutexRelease(task->mutex) != PSAI_OK) PsaiThreadExit();
      entry.procedure(entry.argument);
    }
  }
  PsaiThreadExit();
}

// ---- Variant C -----------------------------------------------------------------------

std::int32_t SocketTaskMain(std::uintptr_t argument) {
  auto* task = reinterpret_cast<SocketTask*>(argument);
  RunningScope scope(task->running);
  while (PsaiEventWait(task->event, PSAI_WAIT_FOREVER) == PSAI_OK && PsaiEventReset(task->event) == PSAI_OK &&
         task->drain(task->worker) >= 0) {
  }
  return 0;
}

}  // namespace

TaskBase* TaskBaseCreate(const TaskBaseModule& module, TaskProcedure procedure, std::int32_t capacity) {
  void* block = PsaiMemoryAlloc(sizeof(TaskBase));
  if (!block) {
    nxc_printf("[%sCreate] ERROR: Insufficient memory.\n", module.prefix);
    return nullptr;
  }
  auto* task = new (block) TaskBase{-1, -1, -1, procedure, 0, 0, 0, nullptr, &module, {false}};
  const char* failure = nullptr;
  task->ring = static_cast<void**>(PsaiMemoryAlloc(sizeof(void*) * static_cast<std::size_t>(capacity > 0 ? capacity : 1)));
  if (!task->ring) {
    failure = "Insufficient memory for command queue.";
  } else {
    task->capacity = capacity;
    if ((task->event = PsaiEventCreate()) < 0) {
      failure = "Failed to create a event for a task.";
    } else if ((task->mutex = PsaiMutexCreate()) < 0) {
      failure = "Failed to create a mutex for a task.";
    }
  }
  if (failure) {
    nxc_printf("[%sCreate] ERROR: %s\n", module.prefix, failure);
    TaskBaseDestroy(task);
    return nullptr;
  }
  return task;
}

std::int32_t TaskBaseKick(TaskBase* task, void* command) {
  const TaskBaseModule& module = *task->module;
  if (const char* failure = startThread(&task->thread, task->running, templateFunc,
                                        reinterpret_cast<std::uintptr_t>(task), kTaskPriorityAboveNormal,
                                        kTaskBaseStack)) {
    nxc_printf("[%sKick] ERROR: %s\n", module.prefix, failure);
    PsaiMemoryFree(command);
    return -1;
  }
  if (PsaiMutexGet(task->mutex) != PSAI_OK) {
    nxc_printf("[%sKick] ERROR: PsaiMutexGet returned error.\n", module.prefix);
    PsaiMemoryFree(command);
    return -1;
  }
  std::int32_t result = 0;
  if (task->produced - task->consumed >= static_cast<std::uint32_t>(task->capacity)) {
    nxc_printf("[%sKick] ERROR: Command queue overflow.\n", module.prefix);
    PsaiMemoryFree(command);
    result = module.distinctKickResults ? -2 : -1;
  } else {
    task->ring[task->produced % static_cast<std::uint32_t>(task->capacity)] = command;
    ++task->produced;
    if (PsaiEventSet(task->event) != PSAI_OK) {
      nxc_printf("[%sKick] ERROR: Failed to set event.\n", module.prefix);
      result = module.distinctKickResults ? -3 : -1;
    }
  }
  if (PsaiMutexRelease(task->mutex) != PSAI_OK) {
    nxc_printf("[%sKick] ERROR: PsaiMutexRelease returned error.\n", module.prefix);
    result = -1;
  }
  return result;
}

void TaskBaseDestroy(TaskBase* task) {
  if (!task) return;
  if (!stopThread(task->thread, task->running)) return;
  if (task->mutex >= 0) PsaiMutexDelete(task->mutex);
  if (task->event >= 0) PsaiEventDelete(task->event);
  PsaiMemoryFree(task->ring);
  task->~TaskBase();
  PsaiMemoryFree(task);
}

CommTask* CommTaskCreate(std::int32_t capacity) {
  auto* task = static_cast<CommTask*>(PsaiMemoryAlloc(sizeof(CommTask)));
  if (!task) return nullptr;
  *task = CommTask{-1, -1, -1, capacity, 0, 0, nullptr};
  task->ring = static_cast<CommTaskEntry*>(
      PsaiMemoryAlloc(sizeof(CommTaskEntry) * static_cast<std::size_t>(capacity > 0 ? capacity : 1)));
  if (task->ring && (task->event = PsaiEventCreate()) >= 0 && (task->mutex = PsaiMutexCreate()) >= 0 &&
      (task->thread = PsaiThreadCreate(CommTaskMain, reinterpret_cast<std::uintptr_t>(task), kTaskPriorityAboveNormal,
                                       kTaskBaseStack)) >= 0 &&
      PsaiThreadStart(task->thread) == PSAI_OK) {
    return task;
  }
  if (task->thread >= 0) {
    PsaiThreadTerminate(task->thread);
    PsaiThreadDelete(task->thread);
  }
  if (task->mutex >= 0) PsaiMutexDelete(task->mutex);
  if (task->event >= 0) PsaiEventDelete(task->event);
  PsaiMemoryFree(task->ring);
  PsaiMemoryFree(task);
  return nullptr;
}

std::int32_t CommTaskKick(CommTask* task, void* argument, CommProcedure procedure) {
  if (PsaiMutexGet(task->mutex) != PSAI_OK) {
    PsaiMemoryFree(argument);
    return -1;
  }
  std::int32_t result = 0;
  if (task->produced - task->consumed >= static_cast<std::uint32_t>(task->capacity)) {
    PsaiMemoryFree(argument);
    result = -1;
  } else {
    task->ring[task->produced % static_cast<std::uint32_t>(task->capacity)] = {procedure, argument};
    ++task->produced;
    if (PsaiEventSet(task->event) != PSAI_OK) result = -1;
  }
  if (PsaiMutexRelease(task->mutex) != PSAI_OK) result = -1;
  return result;
}

void CommTaskDestroy(CommTask* task) {
  if (!task) return;
  PsaiMutexDelete(task->mutex);
  PsaiEventDelete(task->event);
  PsaiMemoryFree(task->ring);
  PsaiMemoryFree(task);
}

std::int32_t SocketTaskCreate(SocketTask* task, PsaiMutexId mutex, SocketDrain drain, std::int32_t worker,
                              std::int32_t priority) {
  task->thread = -1;
  task->mutex = mutex;
  task->drain = drain;
  task->worker = worker;
  task->priority = priority;
  task->running = false;
  task->event = PsaiEventCreate();
  return task->event < 0 ? -1 : 0;
}

std::int32_t SocketTaskStartThread(SocketTask* task) {
  return startThread(&task->thread, task->running, SocketTaskMain, reinterpret_cast<std::uintptr_t>(task),
                     task->priority, kSocketTaskStack)
             ? -1
             : 0;
}

void SocketTaskDestroy(SocketTask* task) {
  if (task->thread < 0 && task->event < 0) return;
  // A task record of variant C is static data of its module, so it outlives a thread
  // that did not stop; only its event is kept then.
  bool left = stopThread(task->thread, task->running);
  task->thread = -1;
  if (left && task->event >= 0) PsaiEventDelete(task->event);
  task->event = -1;
}

}  // namespace quor::net
