// Internal: the cooperative suspend and terminate of PSAI threads.
//
// POSIX has no safe way to stop or kill another thread, so each PSAI thread carries a
// control block with its suspend count and a kill request. The thread honours them
// at safe points: every PSAI wait, sleep, mutex get and socket call, and
// PsaiThreadCheckpoint. A thread blocked in a PSAI wait is woken for a kill through
// the wait it registered (PsaiWaitScope); one blocked in a host call is interrupted
// by a no-op signal (EINTR), after which the PSAI call reaches its safe point.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

struct PsaiHostMutex;

struct PsaiThreadControl {
  std::mutex mutex;               // guards everything below but killRequested
  std::condition_variable wakeup; // start gate, suspension and sleep
  std::atomic<bool> killRequested{false};
  int suspendCount = 0;
  bool hasThread = false;  // a pthread of ours (not a registered host thread)
  bool finished = false;   // the thread left its entry, or is leaving through exit
  pthread_t thread{};
  pid_t tid = 0;
  std::int32_t slot = -1;  // -1 once PsaiThreadDelete or an exit freed the slot
  std::mutex* waitMutex = nullptr;  // the PSAI wait the thread is blocked in
  std::condition_variable* waitCondition = nullptr;
  // PSAI mutexes this thread holds; released as abandoned when the thread ends.
  std::vector<std::shared_ptr<PsaiHostMutex>> heldMutexes;
};

struct PsaiThreadRecord {
  std::int32_t slot;
  std::shared_ptr<PsaiThreadControl> handle;
  bool handleClosed = false;
};

// The calling thread's control block, or null on threads PSAI does not know.
PsaiThreadControl* psaiCurrentThread();
bool psaiKillRequested();
// Leaves the calling thread (exit code 0) when a kill is pending; parks it while it
// is suspended.
void psaiSafePoint();
[[noreturn]] void psaiExitCurrentThread();

// Registers a PSAI wait of the calling thread so that a kill request can wake it.
// Construct it before taking the wait's mutex and destroy it after releasing it.
class PsaiWaitScope {
 public:
  PsaiWaitScope(std::mutex& mutex, std::condition_variable& condition);
  ~PsaiWaitScope();
  PsaiWaitScope(const PsaiWaitScope&) = delete;
  PsaiWaitScope& operator=(const PsaiWaitScope&) = delete;

 private:
  PsaiThreadControl* self_;
};

// Called by the mutex calls to keep the held list of the calling thread.
void psaiNoteMutexHeld(const std::shared_ptr<PsaiHostMutex>& mutex);
void psaiNoteMutexReleased(const PsaiHostMutex* mutex);
// Defined with the mutexes: frees a mutex whose owner ended without releasing it.
void psaiAbandonMutex(PsaiHostMutex& mutex, pid_t owner);
