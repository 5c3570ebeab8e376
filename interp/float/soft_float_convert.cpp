// Conversions between float, double and long.
#include "interp/float/soft_float.h"
#include "interp/float/soft_float_format.h"

#include <limits>

namespace quor {
namespace {

using namespace softfloat;

template <typename From, typename To>
typename To::Bits convert(typename From::Bits x) {
  if (From::isNaN(x)) return To::quietNaN;
  bool negative = From::isNegative(x);
  if (From::isInf(x)) return To::signedInf(negative);
  if (From::isZero(x)) return To::signedZero(negative);
  Unpacked u = unpackNormalised<From>(x);
  // Only the bias changes, as the shift already puts the leading 1 at bit 62. Widening is exact
  // even for subnormals: the float 2^-149 unpacks with exponent -22, which becomes -22 - 127 +
  // 1023 = 874, a normal double.
  return roundPack<To>(negative, u.exp - From::bias + To::bias, u.mant << From::extraBits);
}

template <typename F>
typename F::Bits fromLong(std::int64_t value) {
  bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the minimum long defined: its magnitude 2^63 fits here
  // but not in an int64_t.
  std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
  // This exponent gives the integer a scale of 2^0; roundPack normalises it and turns 0 into +0.
  return roundPack<F>(negative, F::bias + kWorkTop, magnitude);
}

template <typename F>
std::int64_t truncateToLong(typename F::Bits x) {
  if (F::isNaN(x)) return 0;
  if (F::isZero(x)) return 0;
  bool negative = F::isNegative(x);
  Unpacked u = unpackNormalised<F>(x);
  int scale = u.exp - F::bias - F::fracBits;  // value = mant * 2^scale
  // Catches infinities too, through their all-ones exponent. -2^63 itself also lands here and gets
  // its exact value.
  if (u.exp - F::bias >= 63) {
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  std::uint64_t magnitude;
  if (scale >= 0) {
    magnitude = u.mant << scale;
  } else {
    // Shifting the magnitude, not the signed value, truncates toward zero: -2.5 shifts to 2 and
    // returns -2. Counts of 64 or more would be undefined, hence the explicit 0.
    magnitude = -scale >= 64 ? 0 : u.mant >> -scale;
  }
  return negative ? std::int64_t(0 - magnitude) : std::int64_t(magnitude);
}

}  // namespace

DoubleBits floatToDouble(FloatBits a) { return convert<Float32, Float64>(a); }
FloatBits doubleToFloat(DoubleBits a) { return convert<Float64, Float32>(a); }
FloatBits longToFloat(std::int64_t value) { return fromLong<Float32>(value); }
DoubleBits longToDouble(std::int64_t value) { return fromLong<Float64>(value); }

std::int64_t floatToLong(FloatBits a) { return truncateToLong<Float32>(a); }
std::int64_t doubleToLong(DoubleBits a) { return truncateToLong<Float64>(a); }
// Keeps the low 32 bits without saturating to the int range: 2^32 gives 0.
std::int32_t floatToInt(FloatBits a) { return std::int32_t(std::uint32_t(std::uint64_t(floatToLong(a)))); }
std::int32_t doubleToInt(DoubleBits a) { return std::int32_t(std::uint32_t(std::uint64_t(doubleToLong(a)))); }

}  // namespace quor
