// Reduction of large arguments modulo pi/2 (fdlibm's multi-word method): the
// argument, cut into 24-bit pieces, is multiplied by just enough 24-bit words of
// 2/pi that the fraction of the product is known to the requested precision;
// when the leading fraction words cancel to zero, more words are brought in.
#include "interp/float/fdlibm_math.h"

#include <cstdint>

namespace quor {
namespace {

// 2/pi in 24-bit words, most significant first.
constexpr std::int32_t kTwoOverPi[66] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62, 0x95993C, 0x439041, 0xFE5163, 0xABDEBB,
    0xC561B7, 0x246E3A, 0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129, 0xA73EE8, 0x8235F5,
    0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41, 0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8,
    0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF, 0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D,
    0x7527BA, 0xC7EBE5, 0xF17B3D, 0x0739F7, 0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08, 0x560330, 0x46FC7B,
    0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3, 0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880,
    0x4D7327, 0x310606, 0x1556CA, 0x73A8C9, 0x60E27B, 0xC08C6B,
};

// pi/2 as eight doubles of 24 significant bits each.
constexpr double kPio2Pieces[8] = {
    1.570796251296997070312500000000e+00,  // 0x3FF921FB40000000
    7.549789415861596353352069854736e-08,  // 0x3E74442D00000000
    5.390302529957764765544723906174e-15,  // 0x3CF8469880000000
    3.282003415807912941228815011417e-22,  // 0x3B78CC5160000000
    1.270655753080676073488278331944e-29,  // 0x39F01B8380000000
    1.229333089811113289321652284226e-36,  // 0x387A252040000000
    2.733700538164645596236200093268e-44,  // 0x36E3822280000000
    2.167416838778048194444046264071e-51,  // 0x3569F31D00000000
};

// Terms of the product kept beyond the leading ones, by precision.
constexpr int kInitialTerms[4] = {2, 3, 4, 6};

constexpr double kTwo24 = 16777216.0;
constexpr double kTwoM24 = 5.96046447753906250000e-08;

}  // namespace

int kernelRemPio2(const double* x, double* y, int e0, int nx, int prec) {
  const int jk = kInitialTerms[prec];
  const int jp = jk;
  const int jx = nx - 1;
  int jv = (e0 - 3) / 24;  // first word of 2/pi that matters for this exponent
  if (jv < 0) jv = 0;
  int q0 = e0 - 24 * (jv + 1);

  double f[20] = {};
  double q[20] = {};
  double fq[20] = {};
  std::int32_t iq[20] = {};

  for (int i = 0, j = jv - jx; i <= jx + jk; ++i, ++j) f[i] = j < 0 ? 0.0 : double(kTwoOverPi[j]);
  for (int i = 0; i <= jk; ++i) {
    double sum = 0.0;
    for (int j = 0; j <= jx; ++j) sum += x[j] * f[jx + i - j];
    q[i] = sum;
  }

  int jz = jk;
  int n;
  int ih;
  double z;
  for (;;) {
    // Distill q[0..jz] into 24-bit integers iq[], most significant first.
    int i = 0;
    z = q[jz];
    for (int j = jz; j > 0; ++i, --j) {
      double high = double(int(kTwoM24 * z));
      iq[i] = int(z - kTwo24 * high);
      z = q[j - 1] + high;
    }

    // The integer part of the leading term, mod 8, is n; z keeps its fraction.
    z = mathScalbn(z, q0);
    z -= 8.0 * mathFloor(z * 0.125);
    n = int(z);
    z -= double(n);
    ih = 0;
    if (q0 > 0) {  // the last iq word straddles the binary point
      int whole = iq[jz - 1] >> (24 - q0);
      n += whole;
      iq[jz - 1] -= whole << (24 - q0);
      ih = iq[jz - 1] >> (23 - q0);
    } else if (q0 == 0) {
      ih = iq[jz - 1] >> 23;
    } else if (z >= 0.5) {
      ih = 2;
    }

    // A fraction of one half or more: take 1 - fraction and count one more quadrant.
    if (ih > 0) {
      n += 1;
      int carry = 0;
      for (int k = 0; k < jz; ++k) {
        int word = iq[k];
        if (carry == 0) {
          if (word != 0) {
            carry = 1;
            iq[k] = 0x1000000 - word;
          }
        } else {
          iq[k] = 0xFFFFFF - word;
        }
      }
      if (q0 == 1) iq[jz - 1] &= 0x7FFFFF;
      if (q0 == 2) iq[jz - 1] &= 0x3FFFFF;
      if (ih == 2) {
        z = 1.0 - z;
        if (carry != 0) z -= mathScalbn(1.0, q0);
      }
    }

    if (z != 0.0) break;
    int tailBits = 0;
    for (int k = jz - 1; k >= jk; --k) tailBits |= iq[k];
    if (tailBits != 0) break;
    // Everything known cancelled: bring in as many further words of 2/pi as
    // leading words came out zero, and distill again.
    int more = 1;
    while (iq[jk - more] == 0) ++more;
    for (int k = jz + 1; k <= jz + more; ++k) {
      f[jx + k] = double(kTwoOverPi[jv + k]);
      double sum = 0.0;
      for (int j = 0; j <= jx; ++j) sum += x[j] * f[jx + k - j];
      q[k] = sum;
    }
    jz += more;
  }

  // Drop zero words, or store the remaining fraction z as further words.
  if (z == 0.0) {
    jz -= 1;
    q0 -= 24;
    while (iq[jz] == 0) {
      jz--;
      q0 -= 24;
    }
  } else {
    z = mathScalbn(z, -q0);
    if (z >= kTwo24) {
      double high = double(int(kTwoM24 * z));
      iq[jz] = int(z - kTwo24 * high);
      jz += 1;
      q0 += 24;
      iq[jz] = int(high);
    } else {
      iq[jz] = int(z);
    }
  }

  // The fraction as doubles q[i] = iq[i] * 2^(q0 - 24*i), then times pi/2.
  double scale = mathScalbn(1.0, q0);
  for (int i = jz; i >= 0; --i) {
    q[i] = scale * double(iq[i]);
    scale *= kTwoM24;
  }
  for (int i = jz; i >= 0; --i) {
    double sum = 0.0;
    for (int k = 0; k <= jp && k <= jz - i; ++k) sum += kPio2Pieces[k] * q[i + k];
    fq[jz - i] = sum;
  }

  // Sum the terms, smallest first, into the precision asked for.
  switch (prec) {
    case 0: {
      double sum = 0.0;
      for (int i = jz; i >= 0; --i) sum += fq[i];
      y[0] = ih == 0 ? sum : -sum;
      break;
    }
    case 1:
    case 2: {
      double sum = 0.0;
      for (int i = jz; i >= 0; --i) sum += fq[i];
      y[0] = ih == 0 ? sum : -sum;
      sum = fq[0] - sum;
      for (int i = 1; i <= jz; ++i) sum += fq[i];
      y[1] = ih == 0 ? sum : -sum;
      break;
    }
    default: {
      for (int i = jz; i > 0; --i) {
        double sum = fq[i - 1] + fq[i];
        fq[i] += fq[i - 1] - sum;
        fq[i - 1] = sum;
      }
      for (int i = jz; i > 1; --i) {
        double sum = fq[i - 1] + fq[i];
        fq[i] += fq[i - 1] - sum;
        fq[i - 1] = sum;
      }
      double tail = 0.0;
      for (int i = jz; i >= 2; --i) tail += fq[i];
      if (ih == 0) {
        y[0] = fq[0];
        y[1] = fq[1];
        y[2] = tail;
      } else {
        y[0] = -fq[0];
        y[1] = -fq[1];
        y[2] = -tail;
      }
      break;
    }
  }
  return n & 7;
}

}  // namespace quor
