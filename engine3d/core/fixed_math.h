// Internal fixed-point helpers of the engine core. All arithmetic is 32-bit
// two's complement that wraps on overflow; the helpers go through uint32_t so
// that the wrap is defined behaviour in C++.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d {

inline int32_t wadd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wsub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wmul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t wneg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
// Left shift with the count taken modulo 32, wrapping.
inline int32_t wshl(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
// Arithmetic right shift with the count taken modulo 32.
inline int32_t sar(int32_t a, int32_t n) { return a >> (n & 31); }
// Truncating division that never traps: INT_MIN / -1 wraps, x / 0 gives 0.
inline int32_t wdiv(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return wneg(a);
  return a / b;
}
inline int32_t round12(int32_t x) { return wadd(x, 2048) >> 12; }
inline int32_t dot3(int32_t a0, int32_t b0, int32_t a1, int32_t b1, int32_t a2, int32_t b2) {
  return wadd(wadd(wmul(a0, b0), wmul(a1, b1)), wmul(a2, b2));
}
inline uint32_t magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }
inline int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t countLeadingZeros16(uint32_t v);
int32_t countLeadingZeros32(uint32_t v);
int32_t ceilLog2(uint32_t v);

// Element access by row and column of an Atrans3i.
inline int32_t& at(Atrans3i& m, int r, int c) { return m.m[r * 4 + c]; }
inline int32_t at(const Atrans3i& m, int r, int c) { return m.m[r * 4 + c]; }

void transVector(const Atrans3i& m, const Vec3i& in, Vec3i& out);
void invertRigidTransform(Atrans3i& dst, const Atrans3i& src);
void rotationFromDirection(Atrans3i& m, const Vec3i& direction, int32_t roll);
void rotationFromDirectionScaled(Atrans3i& m, const Vec3i& scale, const Vec3i& direction, int32_t roll);

// SoftFloat16: mantissa in the low 16 bits, exponent in the high 16 bits.
inline int32_t sfMantissa(SoftFloat16 f) { return static_cast<int16_t>(f & 0xFFFF); }
inline int32_t sfExponent(SoftFloat16 f) { return static_cast<int16_t>(f >> 16); }
SoftFloat16 SoftFloat16_normalize(int32_t mantissa, int32_t exponent);
SoftFloat16 SoftFloat16_fromInt(int32_t i);
SoftFloat16 SoftFloat16_fromFixed12(int32_t v);
int32_t SoftFloat16_toInt(SoftFloat16 f);
SoftFloat16 SoftFloat16_mul(SoftFloat16 a, SoftFloat16 b);
SoftFloat16 SoftFloat16_mulInt(SoftFloat16 a, int32_t i);
SoftFloat16 SoftFloat16_mulIntInt(int32_t i, int32_t j);
SoftFloat16 SoftFloat16_mulFixed12(SoftFloat16 a, int32_t v);
SoftFloat16 SoftFloat16_div(SoftFloat16 a, SoftFloat16 b);
SoftFloat16 SoftFloat16_divIntInt(int32_t i, int32_t j);
SoftFloat16 SoftFloat16_divFixed12(SoftFloat16 a, int32_t v);
SoftFloat16 SoftFloat16_add(SoftFloat16 a, SoftFloat16 b);
SoftFloat16 SoftFloat16_addInt(SoftFloat16 a, int32_t i);

}  // namespace l3d
