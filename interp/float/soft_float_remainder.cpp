// Remainders: the exact fmod by long division of the significands, and Java's
// drem and frem on top of it.
#include "interp/float/soft_float.h"
#include "interp/float/soft_float_format.h"

#include <algorithm>

namespace quor {

using namespace softfloat;

DoubleBits fmodDouble(DoubleBits x, DoubleBits y) {
  using F = Float64;
  if (F::isNaN(x) || F::isNaN(y) || F::isInf(x) || F::isZero(y)) return F::quietNaN;
  DoubleBits magnitudeX = x & ~F::signMask;
  DoubleBits magnitudeY = y & ~F::signMask;
  if (magnitudeX < magnitudeY) return x;  // y infinite or x zero included
  bool negative = F::isNegative(x);
  if (magnitudeX == magnitudeY) return F::signedZero(negative);
  Unpacked ux = unpackNormalised<F>(x);
  Unpacked uy = unpackNormalised<F>(y);
  // x = mx * 2^(ex-ey) units of y's scale: reduce that integer modulo my, taking
  // up to 64 bits of the power of two at a time.
  std::uint64_t rest = ux.mant % uy.mant;
  for (int bitsLeft = ux.exp - uy.exp; bitsLeft > 0 && rest != 0;) {
    int step = std::min(bitsLeft, 64);
    rest = std::uint64_t((Wide(rest) << step) % uy.mant);
    bitsLeft -= step;
  }
  if (rest == 0) return F::signedZero(negative);
  // Smaller than |y| and a multiple of the smallest subnormal: packs exactly.
  return roundPack<F>(negative, uy.exp, rest << F::extraBits);
}

DoubleBits doubleRem(DoubleBits a, DoubleBits b) {
  if (Float64::isNaN(a) || Float64::isNaN(b)) return kDoubleNaN;
  DoubleBits result = fmodDouble(a, b);
  if (Float64::isNaN(result)) return result;
  return Float64::isNegative(a) ? result | Float64::signMask : result;
}

FloatBits floatRem(FloatBits a, FloatBits b) {
  if (Float32::isInf(b) && !Float32::isNaN(a) && !Float32::isInf(a)) return a;
  // Widening is exact and so is the remainder, hence so is the narrowing.
  FloatBits result = doubleToFloat(fmodDouble(floatToDouble(a), floatToDouble(b)));
  if (Float32::isNaN(result)) return kFloatNaN;
  return Float32::isNegative(a) ? result | Float32::signMask : result;
}

}  // namespace quor
