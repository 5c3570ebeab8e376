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
  // mant < 2^54, so radicand < 2^110 and the root has 55 bits: 53 kept, 2 for rounding.
  constexpr int radicandShift = 56;
  Wide radicand = Wide(mant) << radicandShift;
  Wide root = 0;
  for (Wide bit = Wide(1) << 108; bit != 0; bit >>= 2) {
    if (radicand >= root + bit) {
      radicand -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  std::uint64_t sig = (std::uint64_t(root) << 1) | (radicand != 0);
  int exp = (scale - radicandShift) / 2 - 1 + F::bias + kWorkTop;
  return std::bit_cast<double>(roundPack<F>(false, exp, sig));
}

}  // namespace quor
