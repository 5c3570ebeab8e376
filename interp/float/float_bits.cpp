/*
 * Moves bit patterns in and out by integer operations alone, so no floating-point instruction can
 * alter a NaN on the way.
 */
#include "interp/float/float_bits.h"

namespace quor {

FloatBits intBitsToFloat(std::int32_t bits) { return FloatBits(bits); }

std::int32_t floatToIntBits(FloatBits value) {
  // With the sign masked off, anything above infinity's pattern is a NaN, such as 0xFFC00001.
  if ((value & 0x7FFFFFFFu) > 0x7F800000u) value = kFloatNaN;
  return std::int32_t(value);
}

DoubleBits longBitsToDouble(std::int64_t bits) { return DoubleBits(bits); }

std::int64_t doubleToLongBits(DoubleBits value) {
  if ((value & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull) value = kDoubleNaN;
  return std::int64_t(value);
}

}  // namespace quor
