// IEEE 754 binary32 and binary64 arithmetic computed in integer code, so that the
// interpreter's float and double results never depend on the host's FPU or its
// settings. Values travel as their bit patterns; rounding is always to nearest,
// ties to even; there are no flags or traps. Every NaN result is the quiet pattern
// 0x7FC00000 / 0x7FF8000000000000 (Java code cannot see NaN patterns anyway).
// Pure functions: no state, callable from any thread.
#pragma once

#include <cstdint>

namespace quor {

using FloatBits = std::uint32_t;
using DoubleBits = std::uint64_t;

inline constexpr FloatBits kFloatNaN = 0x7FC00000u;
inline constexpr DoubleBits kDoubleNaN = 0x7FF8000000000000ull;

FloatBits floatAdd(FloatBits a, FloatBits b);
FloatBits floatSub(FloatBits a, FloatBits b);
FloatBits floatMul(FloatBits a, FloatBits b);
FloatBits floatDiv(FloatBits a, FloatBits b);
// Java's %: truncating division, the result takes the dividend's sign.
FloatBits floatRem(FloatBits a, FloatBits b);

DoubleBits doubleAdd(DoubleBits a, DoubleBits b);
DoubleBits doubleSub(DoubleBits a, DoubleBits b);
DoubleBits doubleMul(DoubleBits a, DoubleBits b);
DoubleBits doubleDiv(DoubleBits a, DoubleBits b);
DoubleBits doubleRem(DoubleBits a, DoubleBits b);
// x - n*y with n = x/y truncated toward zero, exact (C fmod).
DoubleBits fmodDouble(DoubleBits x, DoubleBits y);

// Only the sign bit flips, for zeros, infinities and NaNs too.
FloatBits floatNeg(FloatBits a);
DoubleBits doubleNeg(DoubleBits a);

// -1, 0 or 1; a NaN operand gives -1 for the L forms (fcmpl, dcmpl) and 1 for the
// G forms; +0 and -0 are equal.
int floatCompareL(FloatBits a, FloatBits b);
int floatCompareG(FloatBits a, FloatBits b);
int doubleCompareL(DoubleBits a, DoubleBits b);
int doubleCompareG(DoubleBits a, DoubleBits b);

DoubleBits floatToDouble(FloatBits a);
FloatBits doubleToFloat(DoubleBits a);
FloatBits longToFloat(std::int64_t value);
DoubleBits longToDouble(std::int64_t value);

// Truncation toward zero. The interpreter applies Java's NaN and saturation rules
// before calling, for magnitudes below 2^63; outside that range these still give
// Java's answer (NaN 0, else the extreme of the sign) so that no input is undefined.
std::int64_t floatToLong(FloatBits a);
std::int64_t doubleToLong(DoubleBits a);
// The low word of floatToLong / doubleToLong: meant for magnitudes below 2^31.
std::int32_t floatToInt(FloatBits a);
std::int32_t doubleToInt(DoubleBits a);

}  // namespace quor
