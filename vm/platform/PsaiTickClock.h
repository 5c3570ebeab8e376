// The platform's 64-bit millisecond tick: a 32-bit host millisecond clock (which
// wraps after about 49.7 days) plus the number of wraps seen. Correct as long as it
// is read at least once per wrap period. The clock source can be replaced for tests.
#pragma once

#include <cstdint>
#include <mutex>

class PsaiTickClock {
 public:
  using Source = std::uint32_t (*)();

  explicit PsaiTickClock(Source source = &PsaiTickClock::monotonicMilliseconds);

  // high = wraps seen, low = the clock; both read under one lock so that two
  // callers never see a mixed pair.
  void get(std::uint32_t* high, std::uint32_t* low);
  void setSource(Source source);

  static std::uint32_t monotonicMilliseconds();

 private:
  std::mutex mutex_;
  Source source_;
  std::uint32_t wraps_ = 0;
  std::uint32_t last_;
};
