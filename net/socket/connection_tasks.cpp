#include "net/socket/connection_tasks.h"

#include <chrono>
#include <new>
#include <thread>

#include "vm/platform/RkPorting.h"

namespace quor::net {

const TaskBaseModule kUdpTaskModule{"UDPTaskBase", true};
const TaskBaseModule kSecureSocketTaskModule{"SecureSocketTaskBase", false};

namespace {

// Clears a task's running flag however its thread leaves (return, exit, terminate).
class RunningScope {
 public:
  explicit RunningScope(std::atomic<bool>& running) : running_(running) { running_ = true; }
  ~RunningScope() { running_ = false; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  std::atomic<bool>& running_;
};

// Create waits until the new thread is inside its body, so that a destroy that follows
// at once can tell from the flag when the thread has left.
void awaitEntered(const std::atomic<bool>& running) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Terminate is cooperative; give the thread a bounded time to leave its blocking call.
bool awaitLeft(const std::atomic<bool>& running) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (running && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return !running;
}

// Ends a task thread; false when it is still inside a host call (its memory must stay).
bool stopThread(PsaiThreadId thread, const std::atomic<bool>& running) {
  if (thread < 0) return true;
  PsaiThreadTerminate(thread);
  bool left = awaitLeft(running);
  PsaiThreadDelete(thread);
  if (!left) nxc_printf("[TaskDestroy] WARNING: a task thread did not stop; its record is kept.\n");
  return left;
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
    } else if ((task->thread = PsaiThreadCreate(templateFunc, reinterpret_cast<std::uintptr_t>(task),
                                                kTaskPriorityAboveNormal, kTaskBaseStack)) < 0) {
      failure = "Failed to create a thread for a task.";
    } else if (PsaiThreadStart(task->thread) != PSAI_OK) {
      failure = "Failed to start a thread for a task.";
    }
  }
  if (failure) {
    nxc_printf("[%sCreate] ERROR: %s\n", module.prefix, failure);
    TaskBaseDestroy(task);
    return nullptr;
  }
  awaitEntered(task->running);
  return task;
}

std::int32_t TaskBaseKick(TaskBase* task, void* command) {
  const TaskBaseModule& module = *task->module;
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
  task->event = -1;
  task->thread = -1;
  task->mutex = mutex;
  task->drain = drain;
  task->worker = worker;
  task->running = false;
  if ((task->event = PsaiEventCreate()) < 0) return -1;
  task->thread = PsaiThreadCreate(SocketTaskMain, reinterpret_cast<std::uintptr_t>(task), priority, kSocketTaskStack);
  if (task->thread < 0 || PsaiThreadStart(task->thread) != PSAI_OK) {
    if (task->thread >= 0) PsaiThreadDelete(task->thread);
    PsaiEventDelete(task->event);
    task->event = task->thread = -1;
    return -1;
  }
  awaitEntered(task->running);
  return 0;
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
