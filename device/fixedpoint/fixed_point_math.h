// 16.16 fixed-point arithmetic and trigonometry of the handset's FixedPoint class, in
// integers only: results held at the 32-bit bounds with a flag that says so, angles in
// 16.16 radians reduced to whole degrees over a sine table, the arc tangent as a
// continued fraction and the square root by Newton's iteration.
#pragma once

#include <cstdint>

constexpr std::int32_t kFixedOne = 65536;
constexpr std::int32_t kFixedHalfPi = 102943;
// 16.16 radians per whole degree, by which angles are divided (truncating toward zero).
constexpr std::int32_t kFixedRadiansPerDegree = 1143;

// A result and whether it had to be held at a bound.
struct FixedResult {
  std::int32_t value;
  bool clamped;
};

FixedResult FixedClamp(std::int64_t value);
FixedResult FixedAdd(std::int32_t value, std::int32_t a);
FixedResult FixedSubtract(std::int32_t value, std::int32_t a);
FixedResult FixedMultiply(std::int32_t value, std::int32_t a);
// a must not be 0.
FixedResult FixedDivide(std::int32_t value, std::int32_t a);
std::int32_t FixedSin(std::int32_t angle);
std::int32_t FixedCos(std::int32_t angle);
// 0x7FFFFFFF, clamped, where the cosine is 0.
FixedResult FixedTan(std::int32_t angle);
// |x| at most 65,536.
std::int32_t FixedAsin(std::int32_t x);
std::int32_t FixedAcos(std::int32_t x);
std::int32_t FixedAtan(std::int32_t x);
// x at least 0.
std::int32_t FixedSqrt(std::int32_t x);
// value must not be 0.
FixedResult FixedInverse(std::int32_t value);
FixedResult FixedPow(std::int32_t value);

// The whole degree 0..359 of an angle, and the table's sine of a degree 0..359.
std::int32_t FixedDegreeOf(std::int32_t angle);
std::int32_t FixedSinOfDegree(std::int32_t degree);
