// ceil and floor, exact, on the bit pattern: clear the fraction bits below the
// binary point, first adding one unit there when the result moves away from zero.
#include <bit>
#include <cstdint>

#include "interp/float/fdlibm_math.h"

namespace quor {
namespace {

constexpr std::uint64_t kSign = 0x8000000000000000ull;
constexpr std::uint64_t kFraction = 0x000FFFFFFFFFFFFFull;
constexpr std::uint64_t kOne = 0x3FF0000000000000ull;

double roundToIntegral(double x, bool towardPositive) {
  auto bits = std::bit_cast<std::uint64_t>(x);
  int exp = int((bits >> 52) & 0x7FF) - 1023;
  bool negative = (bits & kSign) != 0;
  if (exp >= 52) return x;  // integral already, or NaN or infinite
  if (exp < 0) {
    if ((bits & ~kSign) == 0) return x;
    // |x| < 1: the result is a zero of x's sign or one unit away from zero.
    bool away = towardPositive != negative;
    return std::bit_cast<double>(away ? (kOne | (bits & kSign)) : (bits & kSign));
  }
  std::uint64_t belowPoint = kFraction >> exp;
  if ((bits & belowPoint) == 0) return x;
  if (towardPositive != negative) bits += (kFraction + 1) >> exp;  // may carry into the exponent
  return std::bit_cast<double>(bits & ~belowPoint);
}

}  // namespace

double mathCeil(double x) { return roundToIntegral(x, true); }
double mathFloor(double x) { return roundToIntegral(x, false); }

}  // namespace quor
