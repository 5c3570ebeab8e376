// The bit-level helpers of the math kernels: absolute value, sign copy, scaling
// by a power of two.
#include "interp/float/fdlibm_math.h"
#include "interp/float/math_words.h"

namespace quor {

using namespace mathwords;

double mathFabs(double x) { return withHighWord(x, std::uint32_t(highWord(x)) & 0x7FFFFFFFu); }

double mathCopysign(double x, double y) {
  std::uint32_t sign = std::uint32_t(highWord(y)) & 0x80000000u;
  return withHighWord(x, (std::uint32_t(highWord(x)) & 0x7FFFFFFFu) | sign);
}

// x * 2^n by editing the exponent field; subnormal inputs are first brought into
// the normal range and subnormal results made by one final exact-or-rounding
// multiplication, so overflow and underflow come out as the hardware's would.
double mathScalbn(double x, int n) {
  constexpr double two54 = 1.80143985094819840000e+16;   // 2^54
  constexpr double twoM54 = 5.55111512312578270212e-17;  // 2^-54
  constexpr double huge = 1.0e+300;
  constexpr double tiny = 1.0e-300;
  std::int32_t high = highWord(x);
  int exp = (high & 0x7FF00000) >> 20;
  if (exp == 0) {
    if (((high & 0x7FFFFFFF) | lowWord(x)) == 0) return x;
    x *= two54;
    high = highWord(x);
    exp = ((high & 0x7FF00000) >> 20) - 54;
    if (n < -50000) return tiny * x;
  }
  if (exp == 0x7FF) return x + x;
  // Clamp first so that exp + n cannot overflow; the clamps decide alone.
  if (n > 50000) return huge * mathCopysign(huge, x);
  if (n < -50000) return tiny * mathCopysign(tiny, x);
  exp += n;
  if (exp > 0x7FE) return huge * mathCopysign(huge, x);
  std::uint32_t keep = std::uint32_t(high) & 0x800FFFFFu;
  if (exp > 0) return withHighWord(x, keep | (std::uint32_t(exp) << 20));
  if (exp <= -54) return tiny * mathCopysign(tiny, x);
  return withHighWord(x, keep | (std::uint32_t(exp + 54) << 20)) * twoM54;
}

}  // namespace quor
