// Argument reduction modulo pi/2 for sin, cos and tan: x = n*pi/2 + y0 + y1.
// Near pi/2 by subtracting pi/2 in 33-bit parts, up to 2^19*pi/2 by n = round(x*2/pi)
// with as many parts of pi/2 as the cancellation requires, beyond that by the
// multi-word reduction of kernelRemPio2.
#include "interp/float/fdlibm_math.h"
#include "interp/float/math_words.h"

namespace quor {

using namespace mathwords;

namespace {

const double kInvPio2 = fromBits(0x3FE45F306DC9C883);  // 2/pi
// pi/2 in parts of 33 bits (so that n*part is exact for n < 2^20), each with the tail
// that completes it.
const double kPio2Part1 = fromBits(0x3FF921FB54400000);
const double kPio2Tail1 = fromBits(0x3DD0B4611A626331);
const double kPio2Part2 = fromBits(0x3DD0B4611A600000);
const double kPio2Tail2 = fromBits(0x3BA3198A2E037073);
const double kPio2Part3 = fromBits(0x3BA3198A2E000000);
const double kPio2Tail3 = fromBits(0x397B839A252049C1);
constexpr double kTwo24 = 16777216.0;

// High words of n*pi/2 for n = 1..32: an x whose high word matches may cancel
// deeply against n*pi/2, so the one-part shortcut is not taken for it.
constexpr std::int32_t kNPio2High[32] = {
    0x3FF921FB, 0x400921FB, 0x4012D97C, 0x401921FB, 0x401F6A7A, 0x4022D97C, 0x4025FDBB, 0x402921FB,
    0x402C463A, 0x402F6A7A, 0x4031475C, 0x4032D97C, 0x40346B9C, 0x4035FDBB, 0x40378FDB, 0x403921FB,
    0x403AB41B, 0x403C463A, 0x403DD85A, 0x403F6A7A, 0x40407E4C, 0x4041475C, 0x4042106C, 0x4042D97C,
    0x4043A28C, 0x40446B9C, 0x404534AC, 0x4045FDBB, 0x4046C6CB, 0x40478FDB, 0x404858EB, 0x404921FB,
};

int biasedExponentOf(double x) { return (highWord(x) >> 20) & 0x7FF; }

// |x| < 3pi/4: one multiple of pi/2, with a second part when x is near pi/2 itself.
int reduceNearPio2(double x, std::int32_t ix, double y[2]) {
  double sign = x > 0 ? 1.0 : -1.0;
  double z = x - sign * kPio2Part1;
  if (ix != 0x3FF921FB) {
    y[0] = z - sign * kPio2Tail1;
    y[1] = (z - y[0]) - sign * kPio2Tail1;
  } else {
    z -= sign * kPio2Part2;
    y[0] = z - sign * kPio2Tail2;
    y[1] = (z - y[0]) - sign * kPio2Tail2;
  }
  return x > 0 ? 1 : -1;
}

// |x| <= 2^19*pi/2: n is exact in a double and n times a 33-bit part is exact.
int reduceMedium(double x, std::int32_t ix, double y[2]) {
  double t = mathFabs(x);
  int n = int(t * kInvPio2 + 0.5);
  double fn = double(n);
  double r = t - fn * kPio2Part1;
  double w = fn * kPio2Tail1;
  if (n < 32 && ix != kNPio2High[n - 1]) {
    y[0] = r - w;
  } else {
    int exp = ix >> 20;
    y[0] = r - w;
    // Bits lost to cancellation: when more than 16, take the second part of pi/2
    // exactly, and when more than 49, the third.
    if (exp - biasedExponentOf(y[0]) > 16) {
      t = r;
      w = fn * kPio2Part2;
      r = t - w;
      w = fn * kPio2Tail2 - ((t - r) - w);
      y[0] = r - w;
      if (exp - biasedExponentOf(y[0]) > 49) {
        t = r;
        w = fn * kPio2Part3;
        r = t - w;
        w = fn * kPio2Tail3 - ((t - r) - w);
        y[0] = r - w;
      }
    }
  }
  y[1] = (r - y[0]) - w;
  if (x < 0) {
    y[0] = -y[0];
    y[1] = -y[1];
    return -n;
  }
  return n;
}

// Split |x| into three 24-bit integer-valued pieces scaled by 2^(e0 - 24*i).
int reduceLarge(double x, std::int32_t ix, double y[2]) {
  int e0 = (ix >> 20) - 1046;  // so that |x| * 2^-e0 lies in [2^23, 2^24)
  double z = fromWords(std::uint32_t(ix - e0 * (1 << 20)), lowWord(x));
  double pieces[3];
  for (int i = 0; i < 2; ++i) {
    pieces[i] = double(int(z));
    z = (z - pieces[i]) * kTwo24;
  }
  pieces[2] = z;
  int count = 3;
  while (pieces[count - 1] == 0.0) --count;
  int n = kernelRemPio2(pieces, y, e0, count, 2);
  if (x < 0) {
    y[0] = -y[0];
    y[1] = -y[1];
    return -n;
  }
  return n;
}

}  // namespace

int remPio2(double x, double y[2]) {
  std::int32_t ix = highWord(x) & 0x7FFFFFFF;
  if (ix <= 0x3FE921FB) {  // |x| <= pi/4: nothing to reduce
    y[0] = x;
    y[1] = 0.0;
    return 0;
  }
  if (ix < 0x4002D97C) return reduceNearPio2(x, ix, y);
  if (ix <= 0x413921FB) return reduceMedium(x, ix, y);
  if (ix >= 0x7FF00000) {
    y[0] = y[1] = x - x;
    return 0;
  }
  return reduceLarge(x, ix, y);
}

}  // namespace quor
