// Scalar math: leading zeros, integer square root, sine and cosine.
#include <cmath>

#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"

namespace l3d {

// Supplies bit counts, an integer square root and a sine for the fixed-point code. Zero is handled
// apart because __builtin_clz is undefined for it. The root starts from a table estimate and is
// corrected by at most one; sine mirrors a quarter wave, and cosine is sine a quarter turn ahead.
int32_t countLeadingZeros32(uint32_t v) { return v == 0 ? 32 : __builtin_clz(v); }
int32_t countLeadingZeros16(uint32_t v) {
  v &= 0xFFFFu;
  return v == 0 ? 16 : __builtin_clz(v) - 16;
}
// Rounds up to the next power: 5 and 8 both give 3, while 0 gives -1.
int32_t ceilLog2(uint32_t v) {
  if (v == 0) return -1;
  int32_t k = 31 - countLeadingZeros32(v);
  return (v == (1u << k)) ? k : k + 1;
}

namespace {

const uint32_t kSqrtTable[8][3] = {
    {0x00007257, 0xFFC03627, 0x0000EA10}, {0x1F0F2FD1, 0xF12BDCA0, 0x0000C60D}, {0x3C6F3418, 0xE4D3A86D, 0x0000AA5D},
    {0x585FBE84, 0xDA337DFC, 0x0000949E}, {0x7311EC18, 0xD0EDCAFD, 0x00008322}, {0x8CACCE20, 0xC8BECECD, 0x000074D4},
    {0xA55011D1, 0xC173FAC9, 0x000068F3}, {0xBD15D271, 0xBAE6B77E, 0x00005EF4},
};

// Quarter wave of 4096 x sin, angles 0..1024, nearest integer.
struct QuarterSine {
  // One entry more than 1024, so that the peak at angle 1024 is stored and the mirrored quarters
  // can reach it.
  int16_t v[1025];
  QuarterSine() {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int a = 0; a <= 1024; ++a)
      v[a] = static_cast<int16_t>(std::llround(4096.0L * std::sin(2.0L * pi * a / 4096.0L)));
  }
};

const QuarterSine& quarterSine() {
  // Filled on the first call and shared afterwards.
  static const QuarterSine table;
  return table;
}

}  // namespace
}  // namespace l3d

using namespace l3d;

extern "C" {

uint32_t Util3D_iSqrt(uint32_t n) {
  if (n == 0) return 0;
  uint32_t z = static_cast<uint32_t>(countLeadingZeros32(n));
  // Shifts out the leading one, leaving the bits below it: the top three choose the table row, the
  // other 13 interpolate.
  uint32_t v = (n << ((z + 1) & 31)) >> 16;
  const uint32_t* row = kSqrtTable[v >> 13];
  uint32_t f = v & 0x1FFF;
  uint32_t r = ((((row[1] - ((row[2] * f) >> 2)) >> 16) * f) + row[0] + 0x8000u) >> 16;
  // An even count of leading zeros leaves an odd power of two, so the root needs the factor 46341
  // / 32768, about the square root of 2.
  uint32_t e = (z & 1) == 0 ? ((46341u * r) >> 1) - 0x4AFB0CCCu : (r + 0x20000u) << 14;
  e = (e + 0x2000u) >> (((z >> 1) + 16) & 31);
  if (e >= 65535u) return 65535u;
  // Steps up when the root lies above e + 0.5: with e = 2, 7 gives 3 and 6 stays at 2.
  return ((e + 1) * e < n) ? e + 1 : e;
}

int32_t Util3D_sin12(int32_t angle) {
  int32_t a = angle & 4095;
  const QuarterSine& q = quarterSine();
  if (a <= 1024) return q.v[a];
  if (a <= 2048) return q.v[2048 - a];
  // The second half is the first one negated: angle 3000 reads entry 952 with a minus sign.
  if (a <= 3072) return -q.v[a - 2048];
  return -q.v[4096 - a];
}

int32_t Util3D_cos12(int32_t angle) { return Util3D_sin12(wadd(angle, 1024)); }

}  // extern "C"
