// Random float and double operands for the cross-checks, leaning towards the hard
// cases: subnormals, extreme exponents, nearby exponents (cancellation), short
// significands (exact ties) and the special values.
#pragma once

#include <bit>
#include <cstdint>
#include <random>

#include "interp/float/soft_float.h"

namespace quor {

template <typename Bits, int kExpBits, int kFracBits>
class OperandGenerator {
 public:
  explicit OperandGenerator(std::uint64_t seed) : random_(seed) {}

  Bits next() { return pack(sign(), exponent(), fraction()); }

  // A second operand whose exponent lies near the first one's, so that sums
  // cancel, round at the last bit or tie.
  Bits near(Bits other) {
    if (pick(4) == 0) return next();
    int exp = int((other >> kFracBits) & Bits(kExpMax)) + int(pick(2 * kFracBits + 5)) - (kFracBits + 2);
    if (exp < 0) exp = 0;
    if (exp > kExpMax - 1) exp = kExpMax - 1;
    return pack(sign(), exp, fraction());
  }

 private:
  static constexpr int kExpMax = (1 << kExpBits) - 1;
  static constexpr Bits kFracMask = (Bits(1) << kFracBits) - 1;

  std::uint64_t pick(std::uint64_t range) { return random_() % range; }
  bool sign() { return random_() & 1; }

  static Bits pack(bool negative, int exp, Bits fraction) {
    return (Bits(negative) << (kExpBits + kFracBits)) | (Bits(exp) << kFracBits) | (fraction & kFracMask);
  }

  int exponent() {
    switch (pick(8)) {
      case 0: return 0;                                    // zero or subnormal
      case 1: return int(pick(2 * kFracBits + 4));         // bottom of the range
      case 2: return kExpMax - 1 - int(pick(kFracBits));   // top of the range
      case 3: return pick(16) == 0 ? kExpMax : int(pick(kExpMax));  // sometimes inf or NaN
      default: return kExpMax / 2 + int(pick(2 * kFracBits + 1)) - kFracBits;  // around 1
    }
  }

  Bits fraction() {
    Bits bits = Bits(random_());
    switch (pick(6)) {
      case 0: return 0;
      case 1: return kFracMask;
      case 2: return bits & ~(kFracMask >> (1 + pick(kFracBits)));  // few significant bits
      case 3: return bits | (kFracMask >> (1 + pick(kFracBits)));   // long runs of ones
      default: return bits;
    }
  }

  std::mt19937_64 random_;
};

using FloatGenerator = OperandGenerator<std::uint32_t, 8, 23>;
using DoubleGenerator = OperandGenerator<std::uint64_t, 11, 52>;

inline float asFloat(FloatBits bits) { return std::bit_cast<float>(bits); }
inline FloatBits bitsOf(float x) { return std::bit_cast<FloatBits>(x); }
inline double asDouble(DoubleBits bits) { return std::bit_cast<double>(bits); }
inline DoubleBits bitsOf(double x) { return std::bit_cast<DoubleBits>(x); }

}  // namespace quor
