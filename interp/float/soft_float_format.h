// The shared machinery of the software floating point: the layout of one binary
// format, unpacking into a working significand and the single rounding step.
// Working form: a value is sig * 2^(exp - bias - kWorkTop) with its leading bit
// near bit kWorkTop, which leaves 39 (float) or 10 (double) bits below the last
// kept one for guard, round and sticky information.
#pragma once

#include <bit>
#include <cstdint>

namespace quor::softfloat {

using Wide = unsigned __int128;

inline constexpr int kWorkTop = 62;

template <typename BitsT, int kExpBits, int kFracBits>
struct Format {
  using Bits = BitsT;
  static constexpr int fracBits = kFracBits;
  static constexpr int expMax = (1 << kExpBits) - 1;
  static constexpr int bias = expMax >> 1;
  static constexpr int extraBits = kWorkTop - kFracBits;
  static constexpr Bits signMask = Bits(1) << (kExpBits + kFracBits);
  static constexpr Bits implicitBit = Bits(1) << kFracBits;
  static constexpr Bits fracMask = implicitBit - 1;
  static constexpr Bits infinity = Bits(expMax) << kFracBits;
  static constexpr Bits quietNaN = infinity | (Bits(1) << (kFracBits - 1));

  static constexpr int exponentOf(Bits x) { return int((x >> kFracBits) & Bits(expMax)); }
  static constexpr bool isNaN(Bits x) { return (x & ~signMask) > infinity; }
  static constexpr bool isInf(Bits x) { return (x & ~signMask) == infinity; }
  static constexpr bool isZero(Bits x) { return (x & ~signMask) == 0; }
  static constexpr bool isNegative(Bits x) { return (x & signMask) != 0; }
  static constexpr Bits signedZero(bool negative) { return negative ? signMask : 0; }
  static constexpr Bits signedInf(bool negative) { return infinity | signedZero(negative); }
};

using Float32 = Format<std::uint32_t, 8, 23>;
using Float64 = Format<std::uint64_t, 11, 52>;

// A finite nonzero operand with its significand normalised so that the leading 1
// sits at bit fracBits; subnormals get an exponent of 0 or below to match.
struct Unpacked {
  bool negative;
  int exp;
  std::uint64_t mant;
};

// True when both operands are normal numbers (not zero, subnormal, infinite or
// NaN): the common case, which skips the special-operand checks.
template <typename F>
constexpr bool bothNormal(typename F::Bits a, typename F::Bits b) {
  return unsigned(F::exponentOf(a) - 1) < unsigned(F::expMax - 1) &&
         unsigned(F::exponentOf(b) - 1) < unsigned(F::expMax - 1);
}

template <typename F>
constexpr Unpacked unpackNormal(typename F::Bits x) {
  return {F::isNegative(x), F::exponentOf(x), std::uint64_t((x & F::fracMask) | F::implicitBit)};
}

template <typename F>
constexpr Unpacked unpackNormalised(typename F::Bits x) {
  int exp = F::exponentOf(x);
  std::uint64_t mant = x & F::fracMask;
  if (exp == 0) {
    int shift = std::countl_zero(mant) - (63 - F::fracBits);
    mant <<= shift;
    exp = 1 - shift;
  } else {
    mant |= F::implicitBit;
  }
  return {F::isNegative(x), exp, mant};
}

// Right shift that ORs every bit shifted out into bit 0, for any count.
constexpr std::uint64_t stickyShiftRight(std::uint64_t x, int count) {
  if (count <= 0) return x;
  if (count >= 64) return x != 0;
  return (x >> count) | ((x & ((std::uint64_t(1) << count) - 1)) != 0);
}

constexpr Wide stickyShiftRightWide(Wide x, int count) {
  if (count <= 0) return x;
  if (count >= 128) return x != 0;
  return (x >> count) | ((x & ((Wide(1) << count) - 1)) != 0);
}

// Rounds sig * 2^(exp - bias - kWorkTop) to the format, nearest-even, with
// gradual underflow and overflow to infinity. sig may have its leading bit at any
// position; zero gives a signed zero.
template <typename F>
constexpr typename F::Bits roundPack(bool negative, int exp, std::uint64_t sig) {
  using Bits = typename F::Bits;
  if (sig == 0) return F::signedZero(negative);
  int shift = (63 - std::countl_zero(sig)) - kWorkTop;
  if (shift > 0) {
    sig = stickyShiftRight(sig, shift);
  } else {
    sig <<= -shift;
  }
  exp += shift;
  if (exp >= F::expMax) return F::signedInf(negative);
  if (exp < 1) {
    sig = stickyShiftRight(sig, 1 - exp);
    exp = 0;
  }
  constexpr std::uint64_t half = std::uint64_t(1) << (F::extraBits - 1);
  std::uint64_t mant = sig >> F::extraBits;
  std::uint64_t rest = sig & ((half << 1) - 1);
  if (rest > half || (rest == half && (mant & 1))) ++mant;
  // A carry out of the significand lands in the exponent field by itself.
  Bits magnitude = exp == 0 ? Bits(mant) : Bits((Bits(exp - 1) << F::fracBits) + mant);
  if (magnitude >= F::infinity) return F::signedInf(negative);
  return magnitude | F::signedZero(negative);
}

// Rounds a 128-bit significand: value = wide * 2^(exp - bias - kWorkTop).
template <typename F>
constexpr typename F::Bits roundPackWide(bool negative, int exp, Wide wide) {
  int top = wide >> 64 ? 127 - std::countl_zero(std::uint64_t(wide >> 64)) : 63;
  int shift = top - 63;
  return roundPack<F>(negative, exp + shift, std::uint64_t(stickyShiftRightWide(wide, shift)));
}

}  // namespace quor::softfloat
