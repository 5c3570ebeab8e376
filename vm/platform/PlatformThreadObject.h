// A host thread wrapped in an object: created suspended by the constructor, started
// by Resume, running the object's Run and keeping its result as the exit code.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

class PlatformThreadObject {
 public:
  PlatformThreadObject();
  virtual ~PlatformThreadObject();
  PlatformThreadObject(const PlatformThreadObject&) = delete;
  PlatformThreadObject& operator=(const PlatformThreadObject&) = delete;

  void Resume();
  // 0 when the thread has ended, 1 when the time ran out first (negative: no limit).
  std::int32_t Wait(std::int32_t milliseconds);
  std::int32_t GetRunResult() const { return runResult_; }
  pthread_t GetThreadId() const { return thread_; }

 protected:
  virtual std::int32_t Run() = 0;
  // The destructor's body; derived destructors call it first, so that Run never
  // sees a half-destroyed object. A thread never resumed ends without running Run;
  // a running one is asked to terminate and then waited for.
  void Kill();

 private:
  static void* StartRoutine(void* self);
  void MarkFinished();

  pthread_t thread_{};
  bool hasThread_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool resumed_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  std::int32_t psaiSlot_ = -1;  // set by Run's registration, for Kill
  std::int32_t runResult_ = 0;

  friend class VirtualPlatformThread;
};
