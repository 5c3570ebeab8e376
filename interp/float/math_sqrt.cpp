// Square root, correctly rounded, by the bit-by-bit method on the integer
// significand (no host square root instruction involved).
#include <bit>

#include "interp/float/fdlibm_math.h"
#include "interp/float/soft_float.h"
#include "interp/float/soft_float_format.h"

namespace quor {

using namespace softfloat;

double mathSqrt(double x) {
  using F = Float64;
  auto bits = std::bit_cast<DoubleBits>(x);
  if (F::isNaN(bits)) return std::bit_cast<double>(kDoubleNaN);
  if (F::isZero(bits)) return x;  // sqrt(-0) is -0
  if (F::isNegative(bits)) return std::bit_cast<double>(kDoubleNaN);
  if (F::isInf(bits)) return x;
  Unpacked u = unpackNormalised<F>(bits);
  // x = mant * 2^scale; an even scale lets the root split into sqrt(mant) * 2^(scale/2).
  int scale = u.exp - F::bias - F::fracBits;
  std::uint64_t mant = u.mant;
  if (scale & 1) {
    mant <<= 1;
    scale -= 1;
  }
  // The root of mant * 2^56 (below 2^110) has 55 bits: 53 kept, 2 for rounding.
  // Restoring method, two radicand bits in per result bit; the partial remainder
  // stays below 2 * root + 1 < 2^56, so 64-bit words suffice. Branch-free, since
  // each bit is a coin toss to a predictor.
  constexpr int radicandShift = 56;
  std::uint64_t root = 0;
  std::uint64_t remainder = 0;
  for (int pair = 54; pair >= 0; --pair) {
    int low = 2 * pair - radicandShift;
    std::uint64_t nextBits = low >= 0 ? (mant >> low) & 3 : 0;
    remainder = (remainder << 2) | nextBits;
    std::uint64_t trial = (root << 2) | 1;
    std::uint64_t take = 0 - std::uint64_t(remainder >= trial);
    remainder -= trial & take;
    root = (root << 1) | (take & 1);
  }
  std::uint64_t sig = (root << 1) | (remainder != 0);
  int exp = (scale - radicandShift) / 2 - 1 + F::bias + kWorkTop;
  return std::bit_cast<double>(roundPack<F>(false, exp, sig));
}

}  // namespace quor
