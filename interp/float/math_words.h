// fdlibm works on the two 32-bit halves of a double; these give and replace them.
#pragma once

#include <bit>
#include <cstdint>

namespace quor::mathwords {

inline std::int32_t highWord(double x) { return std::int32_t(std::bit_cast<std::uint64_t>(x) >> 32); }
inline std::uint32_t lowWord(double x) { return std::uint32_t(std::bit_cast<std::uint64_t>(x)); }

inline double fromWords(std::uint32_t high, std::uint32_t low) {
  return std::bit_cast<double>((std::uint64_t(high) << 32) | low);
}
inline double withHighWord(double x, std::uint32_t high) { return fromWords(high, lowWord(x)); }
inline double withLowWord(double x, std::uint32_t low) { return fromWords(std::uint32_t(highWord(x)), low); }
inline double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

}  // namespace quor::mathwords
