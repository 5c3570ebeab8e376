/*
 * Implements PSAI mutexes in two layers: a pool record found by id, and a shared host object on
 * which threads really wait. A thread taking a mutex looks up the record under the pool lock,
 * waits with that lock dropped, then takes it again to check that the id still means the same
 * mutex. Where both locks are needed, the pool lock comes first and the host object's mutex
 * second. Deleting or emptying the pool marks the host object as deleted and wakes its waiters.
 */
#include "vm/platform/log/emu_log.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPoolKinds.h"
#include "vm/platform/PsaiThreadControl.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

// The host side of a PSAI mutex: a non-recursive lock whose wait a kill request can
// interrupt. Waiters hold a reference, so deleting the mutex never frees it under them.
struct PsaiHostMutex {
  // Guards the fields below and is held only briefly; the PSAI lock itself is the locked flag,
  // which is what lets a waiter give up.
  std::mutex mutex;
  std::condition_variable released;
  bool locked = false;
  bool deleted = false;
  // Meaningful only while locked is true; releasing does not reset it.
  pid_t owner = 0;
};

namespace {

// What an id refers to. held and owner repeat the host state so that a second take by the same
// thread can be noticed under the pool lock alone.
struct PsaiMutexRecord {
  std::shared_ptr<PsaiHostMutex> handle;
  std::uint8_t held = 0;
  pid_t owner = -1;
};

class MutexPool : public PsaiResourcePool {
 public:
  MutexPool() : PsaiResourcePool("PsaiMutex", 70) {}
  void destroyResource(void* item) override { closeRecord(static_cast<PsaiMutexRecord*>(item)); }

  // Frees the record but wakes nobody, so waiters must have been told of the deletion before. The
  // nested pool calls lock again, which the recursive lock allows.
  std::int32_t releaseResource(std::int32_t index) override {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    delete static_cast<PsaiMutexRecord*>(findResource(index));
    setResource(index, nullptr);
    return PsaiResourcePool::releaseResource(index);
  }

  static void closeRecord(PsaiMutexRecord* record) {
    if (!record) return;
    {
      // The inner block unlocks the host mutex before the record goes, since the record may hold
      // the last reference to it.
      std::lock_guard<std::mutex> guard(record->handle->mutex);
      record->handle->deleted = true;
      record->handle->released.notify_all();
    }
    delete record;
  }
};

pid_t callerId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

PsaiMutexRecord* findRecord(PsaiMutexId id) { return static_cast<PsaiMutexRecord*>(PsaiMutexPool().findResource(id)); }

enum class WaitOutcome { Taken, Deleted, Killed };

WaitOutcome waitAndTake(PsaiHostMutex& host) {
  // Declared before the lock, so it is destroyed after the lock has been released.
  PsaiWaitScope scope(host.mutex, host.released);
  std::unique_lock<std::mutex> lock(host.mutex);
  host.released.wait(lock, [&] { return !host.locked || host.deleted || psaiKillRequested(); });
  // A kill request wins over the other outcomes, and a deletion over a free lock; in both cases
  // the lock has not been taken and needs no release.
  if (psaiKillRequested()) return WaitOutcome::Killed;
  if (host.deleted) return WaitOutcome::Deleted;
  host.locked = true;
  host.owner = callerId();
  return WaitOutcome::Taken;
}

void releaseHost(PsaiHostMutex& host) {
  std::lock_guard<std::mutex> guard(host.mutex);
  host.locked = false;
  // One waiter is enough here as only one can take the lock, whereas a deletion must wake them
  // all.
  host.released.notify_one();
}

}  // namespace

PsaiResourcePool* psaiMakeMutexPool() { return new MutexPool; }

// Does nothing when the given thread no longer holds the lock, so a lock meanwhile taken by
// another thread is left alone.
void psaiAbandonMutex(PsaiHostMutex& host, pid_t owner) {
  std::lock_guard<std::mutex> guard(host.mutex);
  if (host.locked && host.owner == owner) {
    host.locked = false;
    host.released.notify_one();
  }
}

PsaiMutexId PsaiMutexCreate() {
  PsaiResourcePool& pool = PsaiMutexPool();
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  std::int32_t slot = pool.getResource();
  if (slot < 0) {
    EmuLogError(__FILE__, __LINE__, "PsaiMutexCreate() getResource() failed!!!");
    return PSAI_ERR_INVALID;
  }
  pool.setResource(slot, new PsaiMutexRecord{std::make_shared<PsaiHostMutex>()});
  return slot;
}

PsaiResult PsaiMutexGet(PsaiMutexId id) {
  psaiSafePoint();  // also for a bad id: a thread looping on a deleted mutex stays killable
  PsaiResourcePool& pool = PsaiMutexPool();
  std::shared_ptr<PsaiHostMutex> host;
  {
    std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
    PsaiMutexRecord* record = findRecord(id);
    if (!record) {
      EmuLogError(__FILE__, __LINE__, "PsaiMutexGet(%d) mutex handle is invalid!!!\n", id);
      return PSAI_ERR_INVALID;
    }
    // Waiting here would never end, because the thread would be waiting for itself.
    if (record->held && record->owner == callerId()) {
      EmuLogError(__FILE__, __LINE__, "PsaiMutexGet() can't Get over 2 times from same thread!!!");
      return PSAI_ERR_HOST;
    }
    // The copied reference keeps the host object alive once the pool lock is dropped. Waiting with
    // the pool lock held would shut out PsaiMutexRelease, which needs it to free the mutex.
    host = record->handle;
  }
  WaitOutcome outcome = waitAndTake(*host);
  if (outcome == WaitOutcome::Killed) psaiExitCurrentThread();

  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  PsaiMutexRecord* record = findRecord(id);
  // During the wait the id may have been deleted and its slot given to a new mutex: id 3 is then
  // found again, but with another handle. A lock already taken on the old object is given back
  // before failing.
  if (outcome == WaitOutcome::Deleted || !record || record->handle != host) {
    if (outcome == WaitOutcome::Taken) releaseHost(*host);
    std::fputs("PsaiMutexGet() win32 mutex handle is invalid!!!", stdout);
    std::fflush(stdout);
    return PSAI_ERR_HOST;
  }
  record->held = 1;
  record->owner = callerId();
  psaiNoteMutexHeld(host);
  return PSAI_OK;
}

PsaiResult PsaiMutexRelease(PsaiMutexId id) {
  PsaiResourcePool& pool = PsaiMutexPool();
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  PsaiMutexRecord* record = findRecord(id);
  if (!record) return PSAI_ERR_INVALID;
  PsaiHostMutex& host = *record->handle;
  {
    std::lock_guard<std::mutex> guard(host.mutex);
    if (!host.locked || host.owner != callerId()) return PSAI_ERR_HOST;  // only the owner may release
    host.locked = false;
    host.released.notify_one();
  }
  record->held = 0;
  psaiNoteMutexReleased(&host);
  return PSAI_OK;
}

PsaiResult PsaiMutexDelete(PsaiMutexId id) {
  PsaiResourcePool& pool = PsaiMutexPool();
  std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
  PsaiMutexRecord* record = findRecord(id);
  if (!record) return PSAI_ERR_INVALID;
  {
    std::lock_guard<std::mutex> guard(record->handle->mutex);
    record->handle->deleted = true;
    record->handle->released.notify_all();
  }
  // Comes after the wake-up above, because the slot's release alone would leave waiters asleep on
  // a mutex that no longer has an id.
  pool.releaseResource(id);  // frees the record too
  return PSAI_OK;
}
