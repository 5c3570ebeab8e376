// sin, cos and tan: small arguments straight to the kernels, the rest reduced
// modulo pi/2 and the quadrant choosing the kernel and sign.
#include "interp/float/fdlibm_math.h"
#include "interp/float/math_words.h"

namespace quor {

using namespace mathwords;

namespace {
constexpr std::int32_t kPio4High = 0x3FE921FB;
constexpr std::int32_t kExponentAllOnes = 0x7FF00000;
}  // namespace

double mathSin(double x) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix <= kPio4High) return kernelSin(x, 0.0, 0);
  if (ix >= kExponentAllOnes) return x - x;  // NaN for NaN and infinities
  double y[2];
  switch (remPio2(x, y) & 3) {
    case 0: return kernelSin(y[0], y[1], 1);
    case 1: return kernelCos(y[0], y[1]);
    case 2: return -kernelSin(y[0], y[1], 1);
    default: return -kernelCos(y[0], y[1]);
  }
}

double mathCos(double x) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix <= kPio4High) return kernelCos(x, 0.0);
  if (ix >= kExponentAllOnes) return x - x;
  double y[2];
  switch (remPio2(x, y) & 3) {
    case 0: return kernelCos(y[0], y[1]);
    case 1: return -kernelSin(y[0], y[1], 1);
    case 2: return -kernelCos(y[0], y[1]);
    default: return kernelSin(y[0], y[1], 1);
  }
}

double mathTan(double x) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix <= kPio4High) return kernelTan(x, 0.0, 1);
  if (ix >= kExponentAllOnes) return x - x;
  double y[2];
  int n = remPio2(x, y);
  return kernelTan(y[0], y[1], 1 - ((n & 1) << 1));  // odd quadrants give -1/tan
}

}  // namespace quor
