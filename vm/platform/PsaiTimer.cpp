#include "vm/platform/Psai.h"
#include "vm/platform/PsaiPoolKinds.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// One-shot timers. A dedicated timer thread takes arm requests in the order they were
// posted, keeps the armed deadlines and runs each callback once, on itself; a stop
// frees its timer on the caller's thread. It runs the callback without the timer pool's lock: an owner that starts and
// stops its timers under a lock of its own, which its callback takes too, would otherwise
// wait for the pool's lock while the callback waits for the owner's. The thread starts
// with the first request, so that a run that never starts a timer never creates it.

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kThreadName[] = "psai-timer";

struct PsaiTimerRecord {
  std::uint32_t osTimerId;  // 0 until the timer thread arms it
  PsaiTimerCallback callback;
  std::uintptr_t argument;
  std::uint64_t generation;  // tells a reused slot from the timer a request was meant for
};

// A timer to arm.
struct Message {
  std::int32_t slot;
  std::uint32_t milliseconds;
  std::uint64_t generation;
};

class TimerThread {
 public:
  void post(const Message& message) {
    std::call_once(started_, [this] {
      pthread_t thread;
      pthread_create(&thread, nullptr, &TimerThread::main, this);
      pthread_detach(thread);  // runs until the process ends
    });
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(message);
    wakeup_.notify_one();
  }

 private:
  static void* main(void* self) {
    // Named, so that a look at a process's threads tells whether it ever started one.
    pthread_setname_np(pthread_self(), kThreadName);
    static_cast<TimerThread*>(self)->loop();
    return nullptr;
  }

  void loop() {
    for (;;) {
      Message message{};
      std::uint32_t fired = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
          if (!queue_.empty()) {
            message = queue_.front();
            queue_.pop_front();
            break;
          }
          if (!deadlines_.empty() && deadlines_.begin()->first <= Clock::now()) {
            fired = deadlines_.begin()->second;
            deadlines_.erase(deadlines_.begin());
            break;
          }
          if (deadlines_.empty()) {
            wakeup_.wait(lock);
          } else {
            // A copy: the wait reads its deadline again after waking, and the
            // emptying of the pools may have dropped the entry meanwhile.
            const Clock::time_point next = deadlines_.begin()->first;
            wakeup_.wait_until(lock, next);
          }
        }
      }
      if (fired) {
        fire(fired);
        continue;
      }
      std::lock_guard<std::recursive_mutex> poolGuard(PsaiTimerPool().lock());
      arm(message);
    }
  }

  PsaiTimerRecord* recordFor(const Message& message) {
    auto* record = static_cast<PsaiTimerRecord*>(PsaiTimerPool().findResource(message.slot));
    return record && record->generation == message.generation ? record : nullptr;
  }

  void arm(const Message& message) {
    PsaiTimerRecord* record = recordFor(message);
    if (!record) return;
    std::lock_guard<std::mutex> guard(mutex_);
    if (++lastOsTimerId_ == 0) ++lastOsTimerId_;
    record->osTimerId = lastOsTimerId_;
    deadlines_.emplace(Clock::now() + std::chrono::milliseconds(message.milliseconds), record->osTimerId);
  }

  void fire(std::uint32_t osTimerId) {
    PsaiResourcePool& pool = PsaiTimerPool();
    PsaiTimerRecord fired{};
    std::int32_t slot = 0;
    {
      std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
      for (; slot < pool.getCapacity(); ++slot) {
        auto* record = static_cast<PsaiTimerRecord*>(pool.findResource(slot));
        if (record && record->osTimerId == osTimerId) {
          fired = *record;
          break;
        }
      }
    }
    if (!fired.callback) return;
    fired.callback(fired.argument);
    // Meanwhile the timer may have been stopped (its record is gone then) or the
    // pools emptied, and the slot may hold a new timer: only this one's record is freed.
    std::lock_guard<std::recursive_mutex> poolGuard(pool.lock());
    auto* record = static_cast<PsaiTimerRecord*>(pool.findResource(slot));
    if (record && record->generation == fired.generation) {
      pool.releaseResource(slot);
      delete record;
    }
  }

 public:
  void forgetDeadline(std::uint32_t osTimerId) {
    if (!osTimerId) return;
    std::lock_guard<std::mutex> guard(mutex_);
    for (auto it = deadlines_.begin(); it != deadlines_.end(); ++it) {
      if (it->second == osTimerId) {
        deadlines_.erase(it);
        return;
      }
    }
  }

 private:
  std::once_flag started_;
  std::mutex mutex_;
  std::condition_variable wakeup_;
  std::deque<Message> queue_;
  std::multimap<Clock::time_point, std::uint32_t> deadlines_;
  std::uint32_t lastOsTimerId_ = 0;
};

class TimerPool : public PsaiResourcePool {
 public:
  TimerPool() : PsaiResourcePool("PsaiTimer", 40), thread_(new TimerThread) {}
  void destroyResource(void* item) override {
    auto* record = static_cast<PsaiTimerRecord*>(item);
    thread_->forgetDeadline(record->osTimerId);
    delete record;
  }
  TimerThread& thread() { return *thread_; }

 private:
  TimerThread* thread_;  // never destroyed
};

TimerThread& timerThread() { return static_cast<TimerPool&>(PsaiTimerPool()).thread(); }

std::uint64_t nextGeneration() {
  static std::uint64_t generation = 0;
  return ++generation;  // under the timer pool's lock
}

}  // namespace

PsaiResourcePool* psaiMakeTimerPool() { return new TimerPool; }

PsaiTimerId PsaiTimerStart(PsaiTimerCallback callback, std::uint32_t milliseconds, std::uintptr_t argument) {
  if (!callback) return PSAI_ERR_INVALID;
  PsaiResourcePool& pool = PsaiTimerPool();
  std::int32_t slot;
  {
    std::lock_guard<std::recursive_mutex> guard(pool.lock());
    slot = pool.getResource();
    if (slot < 0) return PSAI_ERR_INVALID;
    auto* record = new PsaiTimerRecord{0, callback, argument, nextGeneration()};
    pool.setResource(slot, record);
    timerThread().post({slot, milliseconds, record->generation});
  }
  sched_yield();
  return slot;
}

// The slot is free again at once, so that an owner that stops and starts its timers in
// quick turns never finds the pool full of timers already stopped: a request to arm the
// stopped timer still queued finds another generation or nothing, and a firing that
// looks for it finds nothing.
PsaiResult PsaiTimerStop(PsaiTimerId id) {
  PsaiResourcePool& pool = PsaiTimerPool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock());
  auto* record = static_cast<PsaiTimerRecord*>(pool.findResource(id));
  if (!record) return PSAI_ERR_INVALID;
  timerThread().forgetDeadline(record->osTimerId);
  pool.releaseResource(id);
  delete record;
  return PSAI_OK;
}
