// Java's int arithmetic in C++: 32-bit two's complement that wraps, as the iadd and isub
// instructions do, where C++ leaves signed overflow undefined. Natives that compute what
// Java code defines (coordinates, origins, sizes) use these.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::int32_t javaIntAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t javaIntSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace quor
