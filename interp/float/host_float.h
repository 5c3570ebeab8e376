// The interpreter's fast float and double path: the host's arithmetic (SSE2 on x86-64),
// which is IEEE 754 binary32/binary64 and so gives bit for bit the results of the software
// path (soft_float.h) as long as the thread's floating-point mode holds its defaults (round
// to nearest even, neither flush-to-zero nor denormals-are-zero: MXCSR on x86-64) and
// nothing contracts a multiply and an add (the build passes -ffp-contract=off). The one visible difference, the NaN pattern,
// is canonicalised here exactly as the software path does. Same signatures and results
// as the soft_float.h functions of the same names without "host" (the square root: as
// mathSqrt); remainders stay in software.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#else
#include <cfenv>
#include <cmath>
#endif

#include <bit>
#include <cstdint>

#include "interp/float/soft_float.h"

namespace quor {

static_assert(__FLT_EVAL_METHOD__ == 0, "float and double expressions must round to their own type");

#if defined(__SSE2__)
// MXCSR with every exception masked, round to nearest, no FTZ/DAZ: the process default.
inline constexpr unsigned kIeeeFloatMode = 0x1F80;
// The bits that decide results (the rest are sticky exception flags).
inline constexpr unsigned kFloatModeBits = 0xFFC0;

// True when the host arithmetic currently rounds as Java requires.
inline bool hostFloatModeIsIeee() { return (_mm_getcsr() & kFloatModeBits) == kIeeeFloatMode; }
// Puts the defaults back (a native library may have changed them on this thread).
inline void restoreIeeeFloatMode() {
  if (!hostFloatModeIsIeee()) _mm_setcsr(kIeeeFloatMode);
}
#else
// Other processors: the rounding mode is what the standard library can read; the process
// default environment also clears flush-to-zero where the processor has it.
inline bool hostFloatModeIsIeee() { return std::fegetround() == FE_TONEAREST; }
inline void restoreIeeeFloatMode() {
  if (!hostFloatModeIsIeee()) std::fesetenv(FE_DFL_ENV);
}
#endif

namespace host_float_detail {

inline float f(FloatBits b) { return std::bit_cast<float>(b); }
inline double d(DoubleBits b) { return std::bit_cast<double>(b); }
// NaN is rare: a predicted branch to an out-of-line answer keeps the NaN test out of the
// chain from one result to the next instruction that reads it, where a select (which a
// constant in line would become) sits on it. noipa (gcc; clang has only noinline): so that
// the call is not folded back.
#if defined(__clang__)
#define QUOR_OUT_OF_LINE_NAN [[gnu::noinline, gnu::cold]]
#else
#define QUOR_OUT_OF_LINE_NAN [[gnu::noipa, gnu::cold]]
#endif
QUOR_OUT_OF_LINE_NAN FloatBits canonicalFloatNaN();
QUOR_OUT_OF_LINE_NAN DoubleBits canonicalDoubleNaN();
inline FloatBits bits(float x) { return x != x ? canonicalFloatNaN() : std::bit_cast<FloatBits>(x); }
inline DoubleBits bits(double x) { return x != x ? canonicalDoubleNaN() : std::bit_cast<DoubleBits>(x); }

// Java's truncation with NaN to 0 and saturation at the type's ends.
template <typename Int, typename Real>
inline Int truncateSaturated(Real x, Real limit) {  // limit = 2^(bits-1)
  if (x != x) return 0;
  if (x >= limit) return static_cast<Int>(~(static_cast<std::uint64_t>(1) << (sizeof(Int) * 8 - 1)));
  if (x <= -limit) return static_cast<Int>(static_cast<std::uint64_t>(1) << (sizeof(Int) * 8 - 1));
  return static_cast<Int>(x);
}

// One operation of a chain on host floats or doubles (see hostDoubleApply).
template <class Real>
inline Real apply(unsigned op, Real a, Real b) {
  switch (op & 3) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    default: return a / b;
  }
}
}  // namespace host_float_detail

inline FloatBits hostFloatAdd(FloatBits a, FloatBits b) { using namespace host_float_detail; return bits(f(a) + f(b)); }
inline FloatBits hostFloatSub(FloatBits a, FloatBits b) { using namespace host_float_detail; return bits(f(a) - f(b)); }
inline FloatBits hostFloatMul(FloatBits a, FloatBits b) { using namespace host_float_detail; return bits(f(a) * f(b)); }
inline FloatBits hostFloatDiv(FloatBits a, FloatBits b) { using namespace host_float_detail; return bits(f(a) / f(b)); }

inline DoubleBits hostDoubleAdd(DoubleBits a, DoubleBits b) { using namespace host_float_detail; return bits(d(a) + d(b)); }
inline DoubleBits hostDoubleSub(DoubleBits a, DoubleBits b) { using namespace host_float_detail; return bits(d(a) - d(b)); }
inline DoubleBits hostDoubleMul(DoubleBits a, DoubleBits b) { using namespace host_float_detail; return bits(d(a) * d(b)); }
inline DoubleBits hostDoubleDiv(DoubleBits a, DoubleBits b) { using namespace host_float_detail; return bits(d(a) / d(b)); }

// A chain of operations kept in host registers: hostDoubleApply on host doubles (op an index
// into kFloatOps: add, sub, mul, div), the last result canonicalised once by
// hostDoubleResult. A NaN anywhere in the chain makes every later result NaN, so the one
// canonicalisation gives what canonicalising every step would. The same for floats, every
// step on host floats rounded to binary32 as fadd ... fdiv round it.
inline double hostDoubleApply(unsigned op, double a, double b) { return host_float_detail::apply(op, a, b); }
inline DoubleBits hostDoubleResult(double x) { return host_float_detail::bits(x); }
inline float hostFloatApply(unsigned op, float a, float b) { return host_float_detail::apply(op, a, b); }
inline FloatBits hostFloatResult(float x) { return host_float_detail::bits(x); }
// The correctly rounded root of a chain's value, NaN left as it comes: sqrtsd on the value's
// own register (the intrinsics cost a zeroed register and two moves in front of it).
inline double hostDoubleRoot(double x) {
#if defined(__SSE2__)
  asm("sqrtsd %0, %0" : "+x"(x));  // the instruction itself: no errno path around it
  return x;
#else
  return std::sqrt(x);
#endif
}

// Square root is rounded exactly like the four operations, so SSE2's sqrtsd gives the
// software root's bits (mathSqrt); the library functions beyond it stay in software.
inline DoubleBits hostDoubleSqrt(DoubleBits a) {
  using namespace host_float_detail;
  return bits(hostDoubleRoot(d(a)));
}

inline DoubleBits hostFloatToDouble(FloatBits a) { using namespace host_float_detail; return bits(static_cast<double>(f(a))); }
inline FloatBits hostDoubleToFloat(DoubleBits a) { using namespace host_float_detail; return bits(static_cast<float>(d(a))); }
inline FloatBits hostLongToFloat(std::int64_t v) { return std::bit_cast<FloatBits>(static_cast<float>(v)); }
inline DoubleBits hostLongToDouble(std::int64_t v) { return std::bit_cast<DoubleBits>(static_cast<double>(v)); }
inline FloatBits hostIntToFloat(std::int32_t v) { return std::bit_cast<FloatBits>(static_cast<float>(v)); }
inline DoubleBits hostIntToDouble(std::int32_t v) { return std::bit_cast<DoubleBits>(static_cast<double>(v)); }

// f2i, f2l, d2i, d2l with Java's rules (NaN 0, saturation).
inline std::int32_t hostFloatToJavaInt(FloatBits a) {
  return host_float_detail::truncateSaturated<std::int32_t>(host_float_detail::f(a), 2147483648.0f);
}
inline std::int64_t hostFloatToJavaLong(FloatBits a) {
  return host_float_detail::truncateSaturated<std::int64_t>(host_float_detail::f(a), 9223372036854775808.0f);
}
inline std::int32_t hostDoubleToJavaInt(DoubleBits a) {
  return host_float_detail::truncateSaturated<std::int32_t>(host_float_detail::d(a), 2147483648.0);
}
inline std::int64_t hostDoubleToJavaLong(DoubleBits a) {
  return host_float_detail::truncateSaturated<std::int64_t>(host_float_detail::d(a), 9223372036854775808.0);
}

// fcmpl/fcmpg/dcmpl/dcmpg: -1, 0 or 1, NaN gives `unordered`.
inline int hostFloatCompare(FloatBits a, FloatBits b, int unordered) {
  float x = host_float_detail::f(a), y = host_float_detail::f(b);
  return x > y ? 1 : x < y ? -1 : x == y ? 0 : unordered;
}
inline int hostDoubleCompare(DoubleBits a, DoubleBits b, int unordered) {
  double x = host_float_detail::d(a), y = host_float_detail::d(b);
  return x > y ? 1 : x < y ? -1 : x == y ? 0 : unordered;
}

}  // namespace quor
