// Addition, subtraction, multiplication and division: two normal operands go
// straight to the integer work on the significands, anything else past the rules
// for zeros, infinities and NaNs first; each result is rounded once by roundPack.
#include "interp/float/soft_float.h"
#include "interp/float/soft_float_format.h"

#include <utility>

namespace quor {
namespace {

using namespace softfloat;

// Adds two finite nonzero values by aligning the smaller to the larger, then adding or subtracting
// magnitudes according to the signs.
template <typename F>
typename F::Bits addUnpacked(Unpacked big, Unpacked small) {
  // The larger magnitude must come first: the shift count is then never negative, the unsigned
  // difference cannot wrap, and the result takes big's sign.
  if (big.exp < small.exp || (big.exp == small.exp && big.mant < small.mant)) std::swap(big, small);
  // Puts the leading 1 at bit 62, so a same-sign sum stays below 2^64 and its carry is not lost.
  std::uint64_t sigBig = big.mant << F::extraBits;
  std::uint64_t sigSmall = stickyShiftRight(small.mant << F::extraBits, big.exp - small.exp);
  if (big.negative == small.negative) return roundPack<F>(big.negative, big.exp, sigBig + sigSmall);
  std::uint64_t difference = sigBig - sigSmall;
  // x + (-x) is +0 under round to nearest.
  if (difference == 0) return 0;
  return roundPack<F>(big.negative, big.exp, difference);
}

template <typename F>
typename F::Bits add(typename F::Bits a, typename F::Bits b) {
  if (bothNormal<F>(a, b)) return addUnpacked<F>(unpackNormal<F>(a), unpackNormal<F>(b));
  if (F::isNaN(a) || F::isNaN(b)) return F::quietNaN;
  // Only infinities of opposite sign have no sum; otherwise a's infinity wins over whatever b is.
  if (F::isInf(a)) return F::isInf(b) && ((a ^ b) & F::signMask) ? F::quietNaN : a;
  if (F::isInf(b)) return b;
  // Two zeros sum to -0 only when both are -0.
  if (F::isZero(a) && F::isZero(b)) return F::signedZero(F::isNegative(a) && F::isNegative(b));
  if (F::isZero(a)) return b;
  if (F::isZero(b)) return a;
  // Zeros must be gone by here, since unpackNormalised needs a set bit to normalise on; only
  // subnormals make this path differ from the first.
  return addUnpacked<F>(unpackNormalised<F>(a), unpackNormalised<F>(b));
}

template <typename F>
typename F::Bits mulUnpacked(bool negative, Unpacked ua, Unpacked ub) {
  Wide product = Wide(ua.mant) * ub.mant;
  // The product of the significands carries a factor 2^(-2 * fracBits) and both biases; one bias
  // is dropped and kWorkTop added to suit roundPackWide. For 1.0 * 1.0 in double, 1023 + 1023 -
  // 1023 - 104 + 62 = 981, and 2^104 * 2^(981 - 1023 - 62) is 1.
  int exp = ua.exp + ub.exp - F::bias - 2 * F::fracBits + kWorkTop;
  return roundPackWide<F>(negative, exp, product);
}

template <typename F>
typename F::Bits mul(typename F::Bits a, typename F::Bits b) {
  bool negative = F::isNegative(a) != F::isNegative(b);
  if (bothNormal<F>(a, b)) return mulUnpacked<F>(negative, unpackNormal<F>(a), unpackNormal<F>(b));
  if (F::isNaN(a) || F::isNaN(b)) return F::quietNaN;
  if (F::isInf(a) || F::isInf(b)) {
    return F::isZero(a) || F::isZero(b) ? F::quietNaN : F::signedInf(negative);
  }
  if (F::isZero(a) || F::isZero(b)) return F::signedZero(negative);
  return mulUnpacked<F>(negative, unpackNormalised<F>(a), unpackNormalised<F>(b));
}

template <typename F>
typename F::Bits divUnpacked(bool negative, Unpacked ua, Unpacked ub) {
  // Both significands lead at bit fracBits, so the quotient of the scaled dividend
  // has far more bits than the format keeps; the remainder becomes the sticky bit.
  if constexpr (F::fracBits < 32) {
    // Scale 38 for float: the dividend stays below 2^62, and the quotient lies between 2^37 and
    // 2^39, at least 38 bits for the 24 kept.
    constexpr int scale = kWorkTop - F::fracBits - 1;
    std::uint64_t dividend = ua.mant << scale;
    std::uint64_t quotient = dividend / ub.mant;
    // Without this bit an inexact quotient could pass for an exact tie. 1.0f / 3.0f gives 2^61 /
    // (3 * 2^22) = 183251937962 with a remainder, so bit 0 is set and it becomes 183251937963.
    quotient |= (dividend % ub.mant) != 0;
    return roundPack<F>(negative, ua.exp - ub.exp - scale + F::bias + kWorkTop, quotient);
  } else {
    // The quotient lies between 2^63 and 2^65, so it can need a 65th bit and stays in a Wide until
    // rounded.
    constexpr int scale = 64;
    Wide dividend = Wide(ua.mant) << scale;
    Wide quotient = dividend / ub.mant;
    quotient |= (dividend % ub.mant) != 0;
    return roundPackWide<F>(negative, ua.exp - ub.exp - scale + F::bias + kWorkTop, quotient);
  }
}

template <typename F>
typename F::Bits div(typename F::Bits a, typename F::Bits b) {
  bool negative = F::isNegative(a) != F::isNegative(b);
  if (bothNormal<F>(a, b)) return divUnpacked<F>(negative, unpackNormal<F>(a), unpackNormal<F>(b));
  if (F::isNaN(a) || F::isNaN(b)) return F::quietNaN;
  if (F::isInf(a)) return F::isInf(b) ? F::quietNaN : F::signedInf(negative);
  if (F::isInf(b)) return F::signedZero(negative);
  // Must precede the unpacking, as a zero divisor would reach the integer division; 0/0 is NaN,
  // any other finite dividend gives a signed infinity.
  if (F::isZero(b)) return F::isZero(a) ? F::quietNaN : F::signedInf(negative);
  if (F::isZero(a)) return F::signedZero(negative);
  return divUnpacked<F>(negative, unpackNormalised<F>(a), unpackNormalised<F>(b));
}

}  // namespace

FloatBits floatAdd(FloatBits a, FloatBits b) { return add<Float32>(a, b); }
// a - b is a + (-b): flipping b's sign bit also gives the right signs for zeros and infinities.
FloatBits floatSub(FloatBits a, FloatBits b) { return add<Float32>(a, b ^ Float32::signMask); }
FloatBits floatMul(FloatBits a, FloatBits b) { return mul<Float32>(a, b); }
FloatBits floatDiv(FloatBits a, FloatBits b) { return div<Float32>(a, b); }

DoubleBits doubleAdd(DoubleBits a, DoubleBits b) { return add<Float64>(a, b); }
DoubleBits doubleSub(DoubleBits a, DoubleBits b) { return add<Float64>(a, b ^ Float64::signMask); }
DoubleBits doubleMul(DoubleBits a, DoubleBits b) { return mul<Float64>(a, b); }
DoubleBits doubleDiv(DoubleBits a, DoubleBits b) { return div<Float64>(a, b); }

}  // namespace quor
