/*
 * Runs a virtual Run on a pthread that first waits for permission. Resume, Kill and the thread's
 * own end each set a flag under one mutex and signal one condition variable, which the thread's
 * start and Wait both watch. Kill cancels or terminates the thread, then joins it.
 */
#include "vm/platform/PlatformThreadObject.h"

#include <chrono>

#include "vm/platform/log/emu_log.h"
#include "vm/platform/Psai.h"

namespace {

constexpr std::int32_t kKillWaitMilliseconds = 2000;

}  // namespace

PlatformThreadObject::PlatformThreadObject() {
  // The new thread may run before the derived constructor has, so it touches only base members
  // until Resume.
  hasThread_ = pthread_create(&thread_, nullptr, &PlatformThreadObject::StartRoutine, this) == 0;
  if (!hasThread_) EmuLogError(__FILE__, __LINE__, "platform thread: pthread_create failed");
}

PlatformThreadObject::~PlatformThreadObject() { Kill(); }

void* PlatformThreadObject::StartRoutine(void* argument) {
  auto* self = static_cast<PlatformThreadObject*>(argument);
  {
    std::unique_lock<std::mutex> lock(self->mutex_);
    self->changed_.wait(lock, [self] { return self->resumed_ || self->cancelled_; });
    if (self->cancelled_) {
      self->finished_ = true;
      self->changed_.notify_all();
      return nullptr;
    }
  }
  // A PSAI terminate leaves through a forced unwind; the guard still marks the end.
  struct FinishGuard {
    PlatformThreadObject* self;
    ~FinishGuard() { self->MarkFinished(); }
  } guard{self};
  // Stored before the guard sets finished_, so the result is ready once Wait returns 0; a forced
  // unwind skips the store and leaves 0.
  self->runResult_ = self->Run();
  return nullptr;
}

void PlatformThreadObject::MarkFinished() {
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void PlatformThreadObject::Resume() {
  std::lock_guard<std::mutex> lock(mutex_);
  resumed_ = true;
  changed_.notify_all();
}

std::int32_t PlatformThreadObject::Wait(std::int32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ended = [this] { return finished_ || !hasThread_; };
  if (milliseconds < 0) {
    changed_.wait(lock, ended);
    return 0;
  }
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ended) ? 0 : 1;
}

void PlatformThreadObject::Kill() {
  if (!hasThread_) return;
  std::int32_t slot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!resumed_) cancelled_ = true;
    changed_.notify_all();
    slot = psaiSlot_;
  }
  // Wait locks mutex_ itself, so the block above had to release it first.
  if (Wait(0) != 0 && slot >= 0) PsaiThreadTerminate(slot);
  if (Wait(kKillWaitMilliseconds) != 0) {
    // POSIX cannot end a thread from outside; the object must outlive its Run, so
    // this waits on rather than freeing memory the thread still uses.
    EmuLogError(__FILE__, __LINE__, "platform thread did not end within %d ms; waiting on", kKillWaitMilliseconds);
  }
  // finished_ is set while the thread still holds mutex_; without the join the members could be
  // destroyed under it.
  pthread_join(thread_, nullptr);
  // Makes the base destructor's second Kill return at once.
  hasThread_ = false;
}
