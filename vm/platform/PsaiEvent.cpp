/*
 * Implements events as a flag and a condition variable that callers reach by pool slot. A lookup
 * copies the shared pointer under the pool lock and drops that lock before the event is touched,
 * so a long wait does not hold it. A wait ends on a set, a delete, a kill request or its timeout.
 * Where delete holds both locks, the pool's comes first.
 */
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPoolKinds.h"
#include "vm/platform/PsaiThreadControl.h"

#include <chrono>

namespace {

// A manual-reset event. Waiters hold a reference, so a delete never frees it under them.
struct HostEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
  bool deleted = false;
};

struct EventRecord {
  std::shared_ptr<HostEvent> handle;
};

void closeEvent(EventRecord* record) {
  {
    std::lock_guard<std::mutex> guard(record->handle->mutex);
    record->handle->deleted = true;
    record->handle->changed.notify_all();
  }
  // The block above has unlocked the mutex by now, since this may destroy it along with the last
  // reference.
  delete record;
}

class EventPool : public PsaiResourcePool {
 public:
  EventPool() : PsaiResourcePool("PsaiEvent", 40) {}
  void destroyResource(void* item) override { closeEvent(static_cast<EventRecord*>(item)); }
};

std::shared_ptr<HostEvent> findEvent(PsaiEventId id) {
  std::lock_guard<std::recursive_mutex> guard(PsaiEventPool().lock());
  auto* record = static_cast<EventRecord*>(PsaiEventPool().findResource(id));
  return record ? record->handle : nullptr;
}

PsaiResult setSignalled(PsaiEventId id, bool signalled) {
  std::shared_ptr<HostEvent> event = findEvent(id);
  if (!event) return PSAI_ERR_INVALID;
  std::lock_guard<std::mutex> guard(event->mutex);
  event->signalled = signalled;
  // A reset wakes nobody, as no wait ends on a cleared flag.
  if (signalled) event->changed.notify_all();
  return PSAI_OK;
}

}  // namespace

PsaiResourcePool* psaiMakeEventPool() { return new EventPool; }

PsaiEventId PsaiEventCreate() {
  PsaiResourcePool& pool = PsaiEventPool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock());
  std::int32_t slot = pool.getResource();
  if (slot < 0) return PSAI_ERR_INVALID;
  pool.setResource(slot, new EventRecord{std::make_shared<HostEvent>()});
  return slot;
}

PsaiResult PsaiEventSet(PsaiEventId id) { return setSignalled(id, true); }
PsaiResult PsaiEventReset(PsaiEventId id) { return setSignalled(id, false); }

PsaiResult PsaiEventWait(PsaiEventId id, std::int32_t milliseconds) {
  psaiSafePoint();  // also for a bad id: a thread looping on a deleted event stays killable
  std::shared_ptr<HostEvent> event = findEvent(id);
  if (!event) return PSAI_ERR_INVALID;
  bool signalled;
  bool deleted;
  {
    PsaiWaitScope scope(event->mutex, event->changed);
    std::unique_lock<std::mutex> lock(event->mutex);
    auto done = [&] { return event->signalled || event->deleted || psaiKillRequested(); };
    if (milliseconds < 0) {
      event->changed.wait(lock, done);
    } else {
      // With 0 ms this only tests the state: a set event gives 0, an unset one 1.
      event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done);
    }
    signalled = event->signalled;
    deleted = event->deleted;
  }
  // Runs with the mutex released, because a killed thread leaves here instead of reporting a
  // timeout.
  psaiSafePoint();
  // A delete outranks a signal: an event set and then deleted before the waiter woke gives
  // PSAI_ERR_HOST.
  if (deleted) return PSAI_ERR_HOST;
  return signalled ? PSAI_OK : PSAI_TIMEOUT;
}

PsaiResult PsaiEventDelete(PsaiEventId id) {
  PsaiResourcePool& pool = PsaiEventPool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock());
  auto* record = static_cast<EventRecord*>(pool.findResource(id));
  if (!record) return PSAI_ERR_INVALID;
  closeEvent(record);
  pool.releaseResource(id);
  return PSAI_OK;
}
