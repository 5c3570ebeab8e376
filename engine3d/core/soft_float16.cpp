// SoftFloat16: the small floating format of the projection code.
#include "fixed_math.h"

namespace l3d {

// Packs a number as mantissa times a power of two, with the signed mantissa in the low 16 bits and
// the exponent above it. The arithmetic functions unpack their operands, work on 32-bit integers
// and return through SoftFloat16_normalize, so a nonzero result has a 15-bit mantissa.
static SoftFloat16 pack(int32_t mantissa, int32_t exponent) {
  return (static_cast<uint32_t>(mantissa) & 0xFFFFu) | (static_cast<uint32_t>(exponent) << 16);
}

SoftFloat16 SoftFloat16_normalize(int32_t m, int32_t e) {
  // Moves the leading bit to position 14: 100000 has 15 leading zeros, so s = 2, giving mantissa
  // 25000 and exponent 2. Zero keeps a zero mantissa.
  int32_t s = 17 - countLeadingZeros32(magnitude(m));
  int32_t mantissa = s >= 0 ? (m >> s) : wshl(m, -s);
  return pack(mantissa, wadd(e, s));
}

SoftFloat16 SoftFloat16_fromInt(int32_t i) { return SoftFloat16_normalize(i, 0); }
SoftFloat16 SoftFloat16_fromFixed12(int32_t v) { return SoftFloat16_normalize(v, -12); }

int32_t SoftFloat16_toInt(SoftFloat16 f) {
  int32_t m = sfMantissa(f), e = sfExponent(f);
  // Negative exponents shift right with the sign, so fractions round down.
  return e >= 0 ? wshl(m, e) : sar(m, -e);
}

SoftFloat16 SoftFloat16_mul(SoftFloat16 a, SoftFloat16 b) {
  // Two 15-bit mantissas give at most 30 bits, which fits before normalizing.
  return SoftFloat16_normalize(wmul(sfMantissa(a), sfMantissa(b)), sfExponent(a) + sfExponent(b));
}

// The projection setters only divide by positive values; a zero mantissa
// gives a zero quotient rather than a trap.
SoftFloat16 SoftFloat16_div(SoftFloat16 a, SoftFloat16 b) {
  // The dividend is raised by 16 bits to keep precision, and the exponent gives them back: 1 / 2
  // yields 65536 with exponent -17.
  return SoftFloat16_normalize(wdiv(wshl(sfMantissa(a), 16), sfMantissa(b)), sfExponent(a) - sfExponent(b) - 16);
}

SoftFloat16 SoftFloat16_mulInt(SoftFloat16 a, int32_t i) { return SoftFloat16_mul(a, SoftFloat16_fromInt(i)); }
SoftFloat16 SoftFloat16_mulIntInt(int32_t i, int32_t j) {
  return SoftFloat16_mul(SoftFloat16_fromInt(i), SoftFloat16_fromInt(j));
}
SoftFloat16 SoftFloat16_mulFixed12(SoftFloat16 a, int32_t v) { return SoftFloat16_mul(a, SoftFloat16_fromFixed12(v)); }
SoftFloat16 SoftFloat16_divIntInt(int32_t i, int32_t j) {
  return SoftFloat16_div(SoftFloat16_fromInt(i), SoftFloat16_fromInt(j));
}
SoftFloat16 SoftFloat16_divFixed12(SoftFloat16 a, int32_t v) { return SoftFloat16_div(a, SoftFloat16_fromFixed12(v)); }

SoftFloat16 SoftFloat16_add(SoftFloat16 a, SoftFloat16 b) {
  int32_t m1 = sfMantissa(a), e1 = sfExponent(a), m2 = sfMantissa(b), e2 = sfExponent(b);
  // The operand with the smaller exponent is shifted right to match, losing its low bits.
  if (e1 >= e2) return SoftFloat16_normalize(wadd(m1, sar(m2, e1 - e2)), e1);
  return SoftFloat16_normalize(wadd(sar(m1, e2 - e1), m2), e2);
}
SoftFloat16 SoftFloat16_addInt(SoftFloat16 a, int32_t i) { return SoftFloat16_add(a, SoftFloat16_fromInt(i)); }

}  // namespace l3d
