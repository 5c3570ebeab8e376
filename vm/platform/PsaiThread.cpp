/*
 * Runs PSAI threads as pthreads and lets other threads suspend, resume and end them through a
 * shared control block. PsaiThreadCreate reserves a pool slot and starts threadStart, which keeps
 * the block in a thread-local and parks until PsaiThreadStart brings the suspend count to zero.
 * Requests to suspend or end a thread are recorded in that block, and the thread acts on them
 * itself in psaiSafePoint. The pool lock protects slots and records, while the block has its own
 * mutex and can outlive its record.
 */
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/PsaiPoolKinds.h"
#include "vm/platform/PsaiThreadControl.h"

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Sizes both the pool and storedHostPriority, so a valid slot number is also a valid index into
// that array.
constexpr std::int32_t kThreadSlots = 55;
constexpr std::size_t kMinimumStackSize = 1u << 20;
// Sent to a thread being terminated so that a blocking host call returns EINTR.
const int kWakeSignal = SIGUSR2;

// An owning reference, so the block stays valid for the running thread after its pool record is
// deleted.
thread_local std::shared_ptr<PsaiThreadControl> currentControl;

pid_t hostThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

void noOpSignalHandler(int) {}

// The handler must be in place before the first pthread_kill: by default SIGUSR2 ends the process,
// and an ignored signal would not interrupt a blocking call.
void installWakeSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_handler = noOpSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: blocking calls must return EINTR
    sigaction(kWakeSignal, &action, nullptr);
  });
}

class ThreadPool : public PsaiResourcePool {
 public:
  ThreadPool() : PsaiResourcePool("PsaiThread", kThreadSlots) {}
  void destroyResource(void* item) override;
};

PsaiThreadRecord* findRecord(PsaiThreadId id) {
  return static_cast<PsaiThreadRecord*>(PsaiThreadPool().findResource(id));
}

// Interrupts a blocking host call of the thread; false once the thread has finished
// (its handle may then be gone).
bool interruptHostCall(PsaiThreadControl& control) {
  // Held across the check and pthread_kill. FinishGuard sets finished under the same mutex, so a
  // thread seen as unfinished cannot end, and its handle cannot be joined, before the signal is
  // sent.
  std::lock_guard<std::mutex> guard(control.mutex);
  if (!control.hasThread || control.finished) return false;
  pthread_kill(control.thread, kWakeSignal);
  return true;
}

// A signal that lands just before the thread enters a blocking call is lost, so it is
// repeated until the thread has left. A loaded host may leave the thread unscheduled
// for seconds before it reaches that call, so the repeats go on for a minute, more
// sparsely after the first second.
void keepInterrupting(std::shared_ptr<PsaiThreadControl> control) {
  // The lambda copies the shared_ptr, which keeps the block valid for the detached thread even
  // after the record is gone.
  std::thread([control] {
    auto start = std::chrono::steady_clock::now();
    while (interruptHostCall(*control)) {
      auto elapsed = std::chrono::steady_clock::now() - start;
      if (elapsed > std::chrono::minutes(1)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(elapsed < std::chrono::seconds(1) ? 20 : 200));
    }
  }).detach();
}

// Asks the thread to end and wakes it wherever PSAI can reach it.
void requestKill(const std::shared_ptr<PsaiThreadControl>& control) {
  control->killRequested = true;
  {
    std::lock_guard<std::mutex> guard(control->mutex);
    control->wakeup.notify_all();
    if (control->waitMutex) {
      // With the wait's mutex held, a waiter that tests for the kill under it is either already
      // waiting or has yet to test, so the notification is not lost. The lock order is the
      // control's mutex, then the wait's.
      std::lock_guard<std::mutex> waitGuard(*control->waitMutex);
      control->waitCondition->notify_all();
    }
  }
  if (interruptHostCall(*control)) keepInterrupting(control);
}

// Passes the thread handle on to be joined once the thread has ended.
void closeHandle(PsaiThreadRecord& record) {
  // A pthread may be joined only once, so a second call must not pass the handle on again.
  if (record.handleClosed) return;
  record.handleClosed = true;
  if (record.handle->hasThread) PsaiGetGuiServices().closeHandleInThread(record.handle->thread);
}

void ThreadPool::destroyResource(void* item) {
  auto* record = static_cast<PsaiThreadRecord*>(item);
  record->handle->slot = -1;
  // The caller itself (the virtual-platform thread emptying the pools) stays alive.
  if (record->handle.get() != psaiCurrentThread()) requestKill(record->handle);
  closeHandle(*record);
  delete record;
}

// Allocated by PsaiThreadCreate and owned by threadStart once pthread_create has succeeded.
struct StartContext {
  PsaiThreadEntry entry;
  std::uintptr_t argument;
  std::shared_ptr<PsaiThreadControl> control;
  std::int32_t hostPriority;
};

int processBaseNice() {
  // Read once, before the calling thread changes its own niceness; a later read could return an
  // already adjusted value.
  static const int base = getpriority(PRIO_PROCESS, 0);
  return base;
}

// Linux niceness is per thread; raising it above the process's needs privileges, so
// a refused setting leaves the thread at the host default.
void applyHostPriority(std::int32_t hostPriority) {
  if (hostPriority == PSAI_HOST_PRIORITY_DEFAULT) return;
  // A higher host priority means a lower niceness: with a base of 0, priority 15 gives -15. With a
  // base of 10, priority -15 gives 25, which is cut to 19.
  int nice = processBaseNice() - hostPriority;
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  setpriority(PRIO_PROCESS, static_cast<id_t>(hostThreadId()), nice);
}

void releaseAbandonedMutexes(PsaiThreadControl& control) {
  std::vector<std::shared_ptr<PsaiHostMutex>> held;
  // The list is moved out first, so a change to heldMutexes during the loop cannot invalidate the
  // iteration.
  held.swap(control.heldMutexes);
  for (auto& mutex : held) psaiAbandonMutex(*mutex, control.tid);
}

// Marks the thread finished and frees what it still holds, on every way out of it.
struct FinishGuard {
  PsaiThreadControl& control;
  // With glibc, pthread_exit unwinds the stack, so this also runs when the thread leaves through a
  // safe point or PsaiThreadExit. The held mutexes are given up before control.mutex is taken, so
  // the locks do not nest.
  ~FinishGuard() {
    releaseAbandonedMutexes(control);
    std::lock_guard<std::mutex> guard(control.mutex);
    control.finished = true;
  }
};

void* threadStart(void* raw) {
  std::unique_ptr<StartContext> context(static_cast<StartContext*>(raw));
  currentControl = context->control;
  PsaiThreadControl& control = *currentControl;
  {
    std::lock_guard<std::mutex> guard(control.mutex);
    control.tid = hostThreadId();
  }
  // Built after tid is stored, because abandoned mutexes are matched with that tid, and before the
  // first safe point, which may already end the thread.
  FinishGuard finish{control};
  applyHostPriority(context->hostPriority);
  PsaiThreadEntry entry = context->entry;
  std::uintptr_t argument = context->argument;
  context.reset();
  psaiSafePoint();  // created suspended: wait here for PsaiThreadStart
  std::int32_t exitCode = entry(argument);
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(exitCode));
}

std::int32_t hostPriorityOf(std::int32_t priority) {
  static const std::int32_t table[] = {15, 1, 0, -1, -2, -2, -15};
  // Index 0 is the highest priority and 6 the lowest. A value such as 7 gives the default, for
  // which applyHostPriority leaves the niceness alone.
  if (priority < 0 || priority > 6) return PSAI_HOST_PRIORITY_DEFAULT;
  return table[priority];
}

// Priorities stored per slot (the record holds only slot and handle).
std::int32_t storedHostPriority[kThreadSlots];

// The kill flag is part of the condition so that a suspended or not yet started thread can still
// be ended; the caller must test it afterwards.
void parkWhileSuspended(PsaiThreadControl& control) {
  std::unique_lock<std::mutex> lock(control.mutex);
  control.wakeup.wait(lock, [&] { return control.suspendCount == 0 || control.killRequested; });
}

}  // namespace

PsaiResourcePool* psaiMakeThreadPool() {
  installWakeSignal();
  return new ThreadPool;
}

PsaiThreadControl* psaiCurrentThread() { return currentControl.get(); }

bool psaiKillRequested() {
  PsaiThreadControl* self = psaiCurrentThread();
  return self && self->killRequested;
}

void psaiExitCurrentThread() { pthread_exit(nullptr); }

// The second test catches a kill that arrived while the thread was parked. Call this without
// holding the control's mutex, which parking locks.
void psaiSafePoint() {
  PsaiThreadControl* self = psaiCurrentThread();
  if (!self) return;
  if (!self->killRequested) parkWhileSuspended(*self);
  if (self->killRequested) psaiExitCurrentThread();
}

// requestKill locks the control's mutex and then the wait's, so building the scope with the wait's
// mutex held could deadlock.
PsaiWaitScope::PsaiWaitScope(std::mutex& mutex, std::condition_variable& condition) : self_(psaiCurrentThread()) {
  if (!self_) return;
  std::lock_guard<std::mutex> guard(self_->mutex);
  self_->waitMutex = &mutex;
  self_->waitCondition = &condition;
}

PsaiWaitScope::~PsaiWaitScope() {
  if (!self_) return;
  std::lock_guard<std::mutex> guard(self_->mutex);
  self_->waitMutex = nullptr;
  self_->waitCondition = nullptr;
}

void psaiNoteMutexHeld(const std::shared_ptr<PsaiHostMutex>& mutex) {
  if (PsaiThreadControl* self = psaiCurrentThread()) self->heldMutexes.push_back(mutex);
}

// Removes one entry per call, so a mutex noted twice needs two releases.
void psaiNoteMutexReleased(const PsaiHostMutex* mutex) {
  PsaiThreadControl* self = psaiCurrentThread();
  if (!self) return;
  auto& held = self->heldMutexes;
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->get() == mutex) {
      held.erase(it);
      return;
    }
  }
}

PsaiThreadId PsaiThreadCreate(PsaiThreadEntry entry, std::uintptr_t argument, std::int32_t priority,
                              std::size_t stackSize) {
  if (!entry) return PSAI_ERR_INVALID;
  PsaiResourcePool& pool = PsaiThreadPool();
  // Held until the record is set, so other callers that take the lock do not meet a reserved slot
  // without its record.
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  std::int32_t slot = pool.getResource();
  if (slot < 0) return PSAI_ERR_INVALID;

  auto control = std::make_shared<PsaiThreadControl>();
  control->suspendCount = 1;  // created suspended
  control->hasThread = true;
  control->slot = slot;
  auto* record = new PsaiThreadRecord{slot, control};
  std::int32_t hostPriority = hostPriorityOf(priority);
  auto* context = new StartContext{entry, argument, control, hostPriority};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Zero keeps the pthread default; a small request is raised, so 65536 becomes 1048576.
  if (stackSize > 0) pthread_attr_setstacksize(&attributes, stackSize < kMinimumStackSize ? kMinimumStackSize : stackSize);
  int failed = pthread_create(&control->thread, &attributes, threadStart, context);
  pthread_attr_destroy(&attributes);
  // threadStart never ran, so the context still belongs to this function.
  if (failed) {
    pool.releaseResource(slot);
    delete context;
    delete record;
    return PSAI_ERR_HOST;
  }
  pool.setResource(slot, record);
  storedHostPriority[slot] = hostPriority;
  return slot;
}

PsaiResult PsaiThreadStart(PsaiThreadId id) { return PsaiThreadResume(id); }

void PsaiThreadExit() {
  PsaiThreadControl* self = psaiCurrentThread();
  if (!self) {
    std::fprintf(stderr, "PsaiThreadExit() called on a thread that is not a PSAI thread\n");
    std::abort();
  }
  {
    PsaiResourcePool& pool = PsaiThreadPool();
    std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
    PsaiThreadRecord* record = findRecord(self->slot);
    // The slot may have been deleted and reused, so the record counts only if it holds this
    // thread's block.
    if (record && record->handle.get() == self) {
      closeHandle(*record);
      pool.releaseResource(record->slot);
      delete record;
    }
    self->slot = -1;
  }
  psaiExitCurrentThread();
}

PsaiResult PsaiThreadSuspend(PsaiThreadId id) {
  std::shared_ptr<PsaiThreadControl> control;
  {
    std::lock_guard<std::recursive_mutex> poolGuard(PsaiThreadPool().lock());
    PsaiThreadRecord* record = findRecord(id);
    if (!record) return PSAI_ERR_INVALID;
    control = record->handle;
  }
  int before;
  {
    std::lock_guard<std::mutex> guard(control->mutex);
    // Suspends nest: going from 0 to 1 returns PSAI_OK, while going from 1 to 2 returns
    // PSAI_ERR_HOST although the count has risen.
    before = control->suspendCount++;
  }
  // Both locks are released by now, because PsaiThreadResume needs them to let this thread go on.
  if (control.get() == psaiCurrentThread()) psaiSafePoint();  // a thread suspending itself stops here
  return before == 0 ? PSAI_OK : PSAI_ERR_HOST;
}

PsaiResult PsaiThreadResume(PsaiThreadId id) {
  std::shared_ptr<PsaiThreadControl> control;
  {
    std::lock_guard<std::recursive_mutex> poolGuard(PsaiThreadPool().lock());
    PsaiThreadRecord* record = findRecord(id);
    if (!record) return PSAI_ERR_INVALID;
    control = record->handle;
  }
  std::lock_guard<std::mutex> guard(control->mutex);
  if (control->suspendCount == 0) return PSAI_OK;
  // From 2 the count drops to 1 and the thread stays parked; only the step from 1 to 0 wakes it.
  if (--control->suspendCount > 0) return PSAI_ERR_STILL_SUSPENDED;
  control->wakeup.notify_all();
  return PSAI_OK;
}

void PsaiThreadSleep(std::int32_t milliseconds) {
  PsaiThreadControl* self = psaiCurrentThread();
  if (milliseconds == 0) {
    psaiSafePoint();
    sched_yield();
    return;
  }
  if (!self) {
    if (milliseconds < 0) {
      // pause returns after a handled signal, hence the loop.
      for (;;) pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return;
  }
  psaiSafePoint();
  {
    std::unique_lock<std::mutex> lock(self->mutex);
    // Only a kill cuts the sleep short. A suspend made meanwhile takes effect at the safe point
    // after it.
    auto killed = [&] { return self->killRequested.load(); };
    if (milliseconds < 0) {
      self->wakeup.wait(lock, killed);
    } else {
      self->wakeup.wait_for(lock, std::chrono::milliseconds(milliseconds), killed);
    }
  }
  psaiSafePoint();
}

void PsaiThreadCheckpoint() { psaiSafePoint(); }

PsaiResult PsaiThreadTerminate(PsaiThreadId id) {
  std::shared_ptr<PsaiThreadControl> control;
  {
    std::lock_guard<std::recursive_mutex> poolGuard(PsaiThreadPool().lock());
    PsaiThreadRecord* record = findRecord(id);
    if (!record) return PSAI_ERR_INVALID;
    control = record->handle;
  }
  if (control.get() == psaiCurrentThread()) {
    control->killRequested = true;
    psaiExitCurrentThread();
  }
  // Returns without waiting for the thread to end; its slot stays taken until it is deleted.
  requestKill(control);
  return PSAI_OK;
}

// Frees the id and passes the handle on, but does not ask the thread to end.
PsaiResult PsaiThreadDelete(PsaiThreadId id) {
  PsaiResourcePool& pool = PsaiThreadPool();
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  PsaiThreadRecord* record = findRecord(id);
  if (!record) return PSAI_ERR_INVALID;
  closeHandle(*record);
  record->handle->slot = -1;
  pool.releaseResource(id);
  delete record;
  return PSAI_OK;
}

PsaiThreadId PsaiThreadRegisterCurrent() {
  PsaiResourcePool& pool = PsaiThreadPool();
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  std::int32_t slot = pool.getResource();
  if (slot < 0) return PSAI_ERR_INVALID;
  auto control = std::make_shared<PsaiThreadControl>();
  control->tid = hostThreadId();
  control->slot = slot;
  // The handle is marked closed and hasThread stays false: the host owns this thread, so PSAI
  // neither joins nor signals it.
  pool.setResource(slot, new PsaiThreadRecord{slot, control, true});
  storedHostPriority[slot] = PSAI_HOST_PRIORITY_DEFAULT;
  currentControl = control;
  return slot;
}

void PsaiThreadUnregisterCurrent() {
  PsaiThreadControl* self = psaiCurrentThread();
  if (!self) return;
  PsaiResourcePool& pool = PsaiThreadPool();
  {
    std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
    PsaiThreadRecord* record = findRecord(self->slot);
    if (record && record->handle.get() == self) {
      pool.releaseResource(record->slot);
      delete record;
    }
  }
  releaseAbandonedMutexes(*self);
  // Dropped last, because self points to the block that this reference keeps alive.
  currentControl.reset();
}

// Reports the value chosen at creation, even if the host refused to apply it.
std::int32_t PsaiThreadGetHostPriority(PsaiThreadId id) {
  std::lock_guard<std::recursive_mutex> poolGuard(PsaiThreadPool().lock());
  if (!findRecord(id)) return PSAI_ERR_INVALID;
  return storedHostPriority[id];
}

pid_t PsaiThreadGetHostThreadId(PsaiThreadId id) {
  std::shared_ptr<PsaiThreadControl> control;
  {
    std::lock_guard<std::recursive_mutex> poolGuard(PsaiThreadPool().lock());
    PsaiThreadRecord* record = findRecord(id);
    if (!record) return -1;
    control = record->handle;
  }
  std::lock_guard<std::mutex> guard(control->mutex);
  // Zero until the new thread has stored its id in threadStart.
  return control->tid;
}
