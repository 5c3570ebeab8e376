// Shared helpers of the stream converter tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interp/charset/stream_converter.h"
#include "stream_harness.h"

namespace cs_test {

inline Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// One call with a large buffer.
inline StreamRun convertWhole(quor::StreamConverter fn, const Bytes& in, std::uint32_t options) {
  return driveConverter(fn, in, 1 << 16, options);
}

// Counting call: returns the count and the report word stored.
inline int countOutput(quor::StreamConverter fn, const Bytes& in, std::uint32_t options, std::uint32_t* report = nullptr) {
  std::uint8_t none = 0;
  std::uint32_t word = options;
  int n = fn(in.empty() ? &none : in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr, &word);
  if (report) *report = word;
  return n;
}

}  // namespace cs_test
