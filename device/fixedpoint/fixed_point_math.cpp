/*
 * Arithmetic widens its 32-bit operands to 64 bits, works there and returns through FixedClamp,
 * which reports whether the result was held at a bound. Sine, cosine and tangent reduce the angle
 * to a whole degree and read a half-circle table built on first use. Arc cosine rests on arc sine
 * and arc sine on arc tangent, which brings its argument into -1 to 1 before running a continued
 * fraction.
 */
#include "device/fixedpoint/fixed_point_math.h"

#include <cmath>

#include "graphics/extension/graphics_util.h"

namespace {

constexpr std::int64_t kTwoTo32 = std::int64_t{1} << 32;

// Entry i: sin(i degrees) × 65,536 in double precision, truncated toward zero.
struct SineTable {
  std::int32_t entry[180];
  SineTable() {
    for (int i = 0; i < 180; ++i) entry[i] = static_cast<std::int32_t>(std::sin(i * M_PI / 180.0) * 65536.0);
  }
};

const SineTable& sineTable() {
  static const SineTable table;
  return table;
}

// Evaluates the fraction from its innermost term, n = 24, outward. Callers keep |x| within 65,536,
// so the squares fit in 64 bits.
std::int32_t atanWithin(std::int64_t x) {
  std::int64_t v = 0;
  for (std::int64_t n = 24; n >= 1; --n) v = (n * x) * (n * x) / ((2 * n + 1) * kFixedOne + v);
  return static_cast<std::int32_t>(x * kFixedOne / (kFixedOne + v));
}

}  // namespace

// The square root and the clamping are Vector2D's, which works on the same numbers.
FixedResult FixedClamp(std::int64_t value) {
  FixedResult result{};
  result.value = fixedSaturate(value, &result.clamped);
  return result;
}

FixedResult FixedAdd(std::int32_t value, std::int32_t a) { return FixedClamp(std::int64_t{value} + a); }
FixedResult FixedSubtract(std::int32_t value, std::int32_t a) { return FixedClamp(std::int64_t{value} - a); }
// The shift rounds down where a division would truncate: -1 times 1 gives -1, not 0.
FixedResult FixedMultiply(std::int32_t value, std::int32_t a) { return FixedClamp((std::int64_t{value} * a) >> 16); }
FixedResult FixedDivide(std::int32_t value, std::int32_t a) { return FixedClamp(std::int64_t{value} * kFixedOne / a); }

std::int32_t FixedDegreeOf(std::int32_t angle) {
  // The remainder keeps the angle's sign: -1143 gives -1, which becomes 359.
  std::int32_t degree = (angle / kFixedRadiansPerDegree) % 360;
  return degree < 0 ? degree + 360 : degree;
}

std::int32_t FixedSinOfDegree(std::int32_t degree) {
  // The second half-circle is the first negated: 270 reads entry 90 and gives -65,536.
  return degree < 180 ? sineTable().entry[degree] : -sineTable().entry[degree - 180];
}

std::int32_t FixedSin(std::int32_t angle) { return FixedSinOfDegree(FixedDegreeOf(angle)); }
std::int32_t FixedCos(std::int32_t angle) { return FixedSinOfDegree((FixedDegreeOf(angle) + 90) % 360); }

FixedResult FixedTan(std::int32_t angle) {
  std::int32_t degree = FixedDegreeOf(angle);
  std::int64_t sine = FixedSinOfDegree(degree), cosine = FixedSinOfDegree((degree + 90) % 360);
  // Reached at degrees 90 and 270, where the division below would be by zero.
  if (cosine == 0) return {INT32_MAX, true};
  return FixedClamp(sine * kFixedOne / cosine);
}

std::int32_t FixedAtan(std::int32_t x) {
  if (x >= -kFixedOne && x <= kFixedOne) return atanWithin(x);
  // Uses atan(x) = pi/2 - atan(1/x), with 2^32 / x as the 16.16 reciprocal: 131,072 (2.0) becomes
  // 32,768 (0.5).
  std::int32_t r = atanWithin(kTwoTo32 / x);
  return x > 0 ? kFixedHalfPi - r : -r - kFixedHalfPi;
}

std::int32_t FixedSqrt(std::int32_t x) { return static_cast<std::int32_t>(fixedSqrt(x)); }

std::int32_t FixedAsin(std::int32_t x) {
  std::int64_t w = fixedSqrt((kTwoTo32 - std::int64_t{x} * x) / kFixedOne);
  // The root of 1 - x² is 0 at x = ±65,536, where the quotient below has no value.
  if (w == 0) return x < 0 ? -kFixedHalfPi : kFixedHalfPi;
  return FixedAtan(static_cast<std::int32_t>(std::int64_t{x} * kFixedOne / w));
}

std::int32_t FixedAcos(std::int32_t x) { return kFixedHalfPi - FixedAsin(x); }
FixedResult FixedInverse(std::int32_t value) { return FixedClamp(kTwoTo32 / value); }
FixedResult FixedPow(std::int32_t value) { return FixedClamp((std::int64_t{value} * value) >> 16); }
