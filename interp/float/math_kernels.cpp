// The sine, cosine and tangent kernels on |x| <= pi/4 (x + y the reduced
// argument): fdlibm's minimax polynomials, coefficients given by their bits.
#include "interp/float/fdlibm_math.h"
#include "interp/float/math_words.h"

namespace quor {

using namespace mathwords;

namespace {

const double kSin1 = fromBits(0xBFC5555555555549);  // -1.66666666666666324348e-01
const double kSin2 = fromBits(0x3F8111111110F8A6);  //  8.33333333332248946124e-03
const double kSin3 = fromBits(0xBF2A01A019C161D5);  // -1.98412698298579493134e-04
const double kSin4 = fromBits(0x3EC71DE357B1FE7D);  //  2.75573137070700676789e-06
const double kSin5 = fromBits(0xBE5AE5E68A2B9CEB);  // -2.50507602534068634195e-08
const double kSin6 = fromBits(0x3DE5D93A5ACFD57C);  //  1.58969099521155010221e-10

const double kCos1 = fromBits(0x3FA555555555554C);  //  4.16666666666666019037e-02
const double kCos2 = fromBits(0xBF56C16C16C15177);  // -1.38888888888741095749e-03
const double kCos3 = fromBits(0x3EFA01A019CB1590);  //  2.48015872894767294178e-05
const double kCos4 = fromBits(0xBE927E4F809C52AD);  // -2.75573143513906633035e-07
const double kCos5 = fromBits(0x3E21EE9EBDB4B1C4);  //  2.08757232129817482790e-09
const double kCos6 = fromBits(0xBDA8FAE9BE8838D4);  // -1.13596475577881948265e-11

const double kTan[13] = {
    fromBits(0x3FD5555555555563),  //  3.33333333333334091986e-01
    fromBits(0x3FC111111110FE7A),  //  1.33333333333201242699e-01
    fromBits(0x3FABA1BA1BB341FE),  //  5.39682539762260521377e-02
    fromBits(0x3F9664F48406D637),  //  2.18694882948595424599e-02
    fromBits(0x3F8226E3E96E8493),  //  8.86323982359930005737e-03
    fromBits(0x3F6D6D22C9560328),  //  3.59207910759131235356e-03
    fromBits(0x3F57DBC8FEE08315),  //  1.45620945432529025516e-03
    fromBits(0x3F4344D8F2F26501),  //  5.88041240820264096874e-04
    fromBits(0x3F3026F71A8D1068),  //  2.46463134818469906812e-04
    fromBits(0x3F147E88A03792A6),  //  7.81794442939557092300e-05
    fromBits(0x3F12B80F32F0A7E9),  //  7.14072491382608190305e-05
    fromBits(0xBEF375CBDB605373),  // -1.85586374855275456654e-05
    fromBits(0x3EFB2A7074BF7AD4),  //  2.59073051863633712884e-05
};
const double kPio4 = fromBits(0x3FE921FB54442D18);
const double kPio4Tail = fromBits(0x3C81A62633145C07);

// -1/(x + r) to nearly full precision: the quotient's high part t with the error
// of t*(x + r) folded back in.
double accurateNegativeReciprocal(double x, double r, double w) {
  double z = withLowWord(w, 0);
  double v = r - (z - x);  // z + v = x + r
  double a = -1.0 / w;
  double t = withLowWord(a, 0);
  double s = 1.0 + t * z;
  return t + a * (s + t * v);
}

}  // namespace

double kernelSin(double x, double y, int iy) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix < 0x3E400000) return x;  // |x| < 2^-27: sin x rounds to x
  double z = x * x;
  double v = z * x;
  double r = kSin2 + z * (kSin3 + z * (kSin4 + z * (kSin5 + z * kSin6)));
  if (iy == 0) return x + v * (kSin1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * kSin1);
}

double kernelCos(double x, double y) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix < 0x3E400000) return 1.0;  // |x| < 2^-27
  double z = x * x;
  double r = z * (kCos1 + z * (kCos2 + z * (kCos3 + z * (kCos4 + z * (kCos5 + z * kCos6)))));
  if (ix < 0x3FD33333) return 1.0 - (0.5 * z - (z * r - x * y));  // |x| < 0.3
  // 1 - z/2 loses bits here: subtract a representable qx first.
  double qx = ix > 0x3FE90000 ? 0.28125 : fromWords(std::uint32_t(ix - 0x00200000), 0);
  double hz = 0.5 * z - qx;
  double a = 1.0 - qx;
  return a - (hz - (z * r - x * y));
}

double kernelTan(double x, double y, int k) {
  std::int32_t hx = highWord(x);
  std::int32_t ix = hx & 0x7FFFFFFF;
  if (ix < 0x3E300000) {  // |x| < 2^-28
    if (((ix | std::int32_t(lowWord(x))) | (k + 1)) == 0) return 1.0 / mathFabs(x);
    if (k == 1) return x;
    // The cotangent of a tiny remainder is huge, and y still counts in it: a plain
    // -1/x is up to an ulp away from StrictMath's value.
    return accurateNegativeReciprocal(x, y, x + y);
  }
  bool folded = ix >= 0x3FE59428;  // |x| >= 0.6744: work on pi/4 - |x|
  if (folded) {
    if (hx < 0) {
      x = -x;
      y = -y;
    }
    double z = kPio4 - x;
    double w = kPio4Tail - y;
    x = z + w;
    y = 0.0;
  }
  double z = x * x;
  double w = z * z;
  // Odd and even coefficients as two polynomials in w = x^4, for accuracy.
  double r = kTan[1] + w * (kTan[3] + w * (kTan[5] + w * (kTan[7] + w * (kTan[9] + w * kTan[11]))));
  double v = z * (kTan[2] + w * (kTan[4] + w * (kTan[6] + w * (kTan[8] + w * (kTan[10] + w * kTan[12])))));
  double s = z * x;
  r = y + z * (s * (r + v) + y);
  r += kTan[0] * s;
  w = x + r;
  if (folded) {
    double kd = double(k);
    return double(1 - ((hx >> 30) & 2)) * (kd - 2.0 * (x - (w * w / (w + kd) - r)));
  }
  if (k == 1) return w;
  return accurateNegativeReciprocal(x, r, w);
}

}  // namespace quor
