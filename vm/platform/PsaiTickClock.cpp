/*
 * Builds a high and low tick pair by comparing each source reading with the previous one under a
 * single lock.
 */
#include "vm/platform/PsaiTickClock.h"

#include <time.h>

PsaiTickClock::PsaiTickClock(Source source) : source_(source), last_(source()) {}

void PsaiTickClock::get(std::uint32_t* high, std::uint32_t* low) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::uint32_t now = source_();
  // A smaller reading counts as a wrap: 4294967290 followed by 5 raises the high word by one.
  if (last_ > now) ++wraps_;
  last_ = now;
  *high = wraps_;
  *low = now;
}

void PsaiTickClock::setSource(Source source) {
  std::lock_guard<std::mutex> guard(mutex_);
  source_ = source;
  last_ = source();
  wraps_ = 0;
}

std::uint32_t PsaiTickClock::monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}
