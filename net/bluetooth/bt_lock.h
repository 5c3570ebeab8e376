// The lock-and-signal pair of the Bluetooth emulation: a mutex, and an auto-reset event
// that a signal sets and one wait takes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class BtLock {
 public:
  static constexpr std::int32_t kSignalled = 0, kTimedOut = 258;

  void lock() { mutex_.lock(); }
  void unlock() { mutex_.unlock(); }
  void signal() {
    {
      std::lock_guard<std::mutex> guard(eventMutex_);
      set_ = true;
    }
    event_.notify_one();
  }
  // Waits for the event at most `milliseconds`; it is reset on being taken.
  std::int32_t wait(std::int32_t milliseconds) {
    std::unique_lock<std::mutex> guard(eventMutex_);
    if (!event_.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return set_; })) return kTimedOut;
    set_ = false;
    return kSignalled;
  }

 private:
  std::mutex mutex_;
  std::mutex eventMutex_;
  std::condition_variable event_;
  bool set_ = false;
};
