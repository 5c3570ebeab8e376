// Internal: the output side of a stream converter, which either writes into the
// caller's buffer or, when counting, only counts.
#pragma once

#include <cstdint>

namespace quor::stream_detail {

struct Output {
  std::uint8_t* dst;
  int cap;
  bool counting;
  int pos = 0;

  bool full() const { return !counting && pos >= cap; }
  // The caller checks full() first.
  void put(unsigned byte) {
    if (!counting) dst[pos] = static_cast<std::uint8_t>(byte);
    ++pos;
  }
};

}  // namespace quor::stream_detail
