// Bit-exact edge cases of the software floating point, the bit conversions and the
// math kernels: one row per case, operands and results as bit patterns. Math
// results are compared after doubleToLongBits, the only way Java code sees them,
// so a NaN result shows as the canonical pattern.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "interp/float/fdlibm_math.h"
#include "interp/float/float_bits.h"
#include "interp/float/soft_float.h"

namespace quor {
namespace {

using Operation = std::function<std::uint64_t(std::uint64_t, std::uint64_t)>;

// Keeps the low 32 bits of a row's 64-bit operand, since conversion to an unsigned type reduces
// modulo 2^32. Float rows write their patterns with a zero upper half, such as 0x3FC00000 for
// 1.5f, so nothing is lost. The int32_t operands of intBitsToFloat pass through here too: the word
// is narrowed first and then reread as signed, so 0x80000000 would arrive as the smallest int with
// its bits intact.
std::uint32_t f32(std::uint64_t bits) { return std::uint32_t(bits); }
// The math kernels take a native double, unlike the software operations, which take the pattern
// itself. The bits have to be reinterpreted and not converted by value: 0x3FF0000000000000 must
// arrive as 1.0, whereas a numeric cast would give about 4.6e18. The sign of -0 and the low bits
// of subnormals survive as well, and rows such as sin(-0) and sin(subnormal) depend on that.
double f64(std::uint64_t bits) { return std::bit_cast<double>(bits); }
// Counterpart of f64 for results. Without the canonical step, rows such as sqrt(-1) or sin(inf)
// would depend on the sign and payload of whatever NaN the kernel yields, because the test
// compares whole words. Other values pass through unchanged, so ceil(-0.5) must still give
// 0x8000000000000000 and not plain zero. The outer cast makes the result the unsigned word that
// the table holds.
std::uint64_t javaBits(double x) { return std::uint64_t(doubleToLongBits(std::bit_cast<std::uint64_t>(x))); }
// For results that are a Java long. Conversion from signed to unsigned 64 bits is modulo 2^64, so
// the two's complement pattern is kept: -1.5f truncated to -1 becomes 0xFFFFFFFFFFFFFFFF, the form
// its row expects. An int result must go through asIntWord instead, which fills the upper half
// differently.
std::uint64_t asWord(std::int64_t value) { return std::uint64_t(value); }
// For results that are a Java int. Going through uint32_t first makes the widening fill the upper
// half with zeros. An int of -2 thus becomes 0xFFFFFFFE, as the row for -2.5f expects; widening
// the signed value directly would copy the sign upwards, give 0xFFFFFFFFFFFFFFFE and fail the
// comparison.
std::uint64_t asIntWord(std::int32_t value) { return std::uint32_t(value); }

// Gives every operation one signature, two 64-bit words in and one out, so that a single loop can
// run the whole table. Each lambda narrows or reinterprets its operands and turns the result back
// into a word; the unary ones leave their second parameter unnamed and ignore it. The keys with
// parentheses chain two operations: intBitsToFloat alone keeps 0x7F800001, while
// floatToIntBits(intBitsToFloat) turns it into 0x7FC00000. To cover a new operation, add an entry
// here and use exactly the same key in the rows.
const std::map<std::string, Operation>& operations() {
  // Built on the first call and then kept for the rest of the program, so looking up a row does
  // not rebuild the map and its std::function objects. Keys must be unique: std::map keeps one
  // entry per key and drops a repeated one without any error, so rows meant for the dropped lambda
  // would quietly run the other.
  static const std::map<std::string, Operation> table = {
      {"floatAdd", [](auto a, auto b) { return floatAdd(f32(a), f32(b)); }},
      {"floatSub", [](auto a, auto b) { return floatSub(f32(a), f32(b)); }},
      {"floatMul", [](auto a, auto b) { return floatMul(f32(a), f32(b)); }},
      {"floatDiv", [](auto a, auto b) { return floatDiv(f32(a), f32(b)); }},
      {"floatRem", [](auto a, auto b) { return floatRem(f32(a), f32(b)); }},
      {"floatNeg", [](auto a, auto) { return floatNeg(f32(a)); }},
      {"doubleAdd", [](auto a, auto b) { return doubleAdd(a, b); }},
      {"doubleSub", [](auto a, auto b) { return doubleSub(a, b); }},
      {"doubleMul", [](auto a, auto b) { return doubleMul(a, b); }},
      {"doubleDiv", [](auto a, auto b) { return doubleDiv(a, b); }},
      {"doubleRem", [](auto a, auto b) { return doubleRem(a, b); }},
      {"fmodDouble", [](auto a, auto b) { return fmodDouble(a, b); }},
      {"doubleNeg", [](auto a, auto) { return doubleNeg(a); }},
      {"floatCompareL", [](auto a, auto b) { return asIntWord(floatCompareL(f32(a), f32(b))); }},
      {"floatCompareG", [](auto a, auto b) { return asIntWord(floatCompareG(f32(a), f32(b))); }},
      {"doubleCompareL", [](auto a, auto b) { return asIntWord(doubleCompareL(a, b)); }},
      {"doubleCompareG", [](auto a, auto b) { return asIntWord(doubleCompareG(a, b)); }},
      {"floatToDouble", [](auto a, auto) { return floatToDouble(f32(a)); }},
      {"doubleToFloat", [](auto a, auto) { return doubleToFloat(a); }},
      {"longToFloat", [](auto a, auto) { return longToFloat(std::int64_t(a)); }},
      {"longToDouble", [](auto a, auto) { return longToDouble(std::int64_t(a)); }},
      {"floatToLong", [](auto a, auto) { return asWord(floatToLong(f32(a))); }},
      {"doubleToLong", [](auto a, auto) { return asWord(doubleToLong(a)); }},
      {"floatToInt", [](auto a, auto) { return asIntWord(floatToInt(f32(a))); }},
      {"doubleToInt", [](auto a, auto) { return asIntWord(doubleToInt(a)); }},
      {"intBitsToFloat", [](auto a, auto) { return intBitsToFloat(std::int32_t(f32(a))); }},
      {"floatToIntBits", [](auto a, auto) { return asIntWord(floatToIntBits(f32(a))); }},
      {"floatToIntBits(intBitsToFloat)",
       [](auto a, auto) { return asIntWord(floatToIntBits(intBitsToFloat(std::int32_t(f32(a))))); }},
      {"floatToIntBits(floatDiv)", [](auto a, auto b) { return asIntWord(floatToIntBits(floatDiv(f32(a), f32(b)))); }},
      {"longBitsToDouble", [](auto a, auto) { return longBitsToDouble(std::int64_t(a)); }},
      {"doubleToLongBits", [](auto a, auto) { return asWord(doubleToLongBits(a)); }},
      {"mathCeil", [](auto a, auto) { return javaBits(mathCeil(f64(a))); }},
      {"mathFloor", [](auto a, auto) { return javaBits(mathFloor(f64(a))); }},
      {"mathSqrt", [](auto a, auto) { return javaBits(mathSqrt(f64(a))); }},
      {"mathSin", [](auto a, auto) { return javaBits(mathSin(f64(a))); }},
      {"mathCos", [](auto a, auto) { return javaBits(mathCos(f64(a))); }},
      {"mathTan", [](auto a, auto) { return javaBits(mathTan(f64(a))); }},
      {"mathScalbn", [](auto a, auto b) { return javaBits(mathScalbn(f64(a), int(std::int64_t(b)))); }},
  };
  // Hands out a reference to the one shared map, not a copy. The test calls this function
  // separately for find() and for end(), and iterators may be compared only when they come from
  // the same container, so returning by value would make that check undefined.
  return table;
}

// One row of the table. It is an aggregate filled by position, so the order of the fields is part
// of the format: swapping two of the 64-bit fields would still compile and silently change the
// meaning of every row. Float, double, int and long values share the same 64-bit fields, and the
// operation decides how they are read.
struct EdgeCase {
  // Key into operations(), matched by its full spelling including any parentheses. The compiler
  // does not check it; a name without an entry shows up when the test runs and stops it at that
  // row.
  const char* operation;
  // Usually a bit pattern, but the rows for conversions from long hold the integer itself. For
  // example, 100761812 lies between 2^26 and 2^27, where floats are 8 apart; divided by 8 it is
  // 12595226.5, an exact tie, which goes to the even 12595226 = 0xC0301A and so gives 0x4CC0301A.
  std::uint64_t a;
  // Second operand, written as 0 and ignored for unary operations. For mathScalbn it is a signed
  // count and not a pattern: std::uint64_t(-1074) wraps modulo 2^64, and the lambda casts it back
  // through int64_t to the int -1074. A count therefore has to fit in an int, as the largest one
  // used, 0x7FFFFFFF, just does.
  std::uint64_t b;
  // Compared over all 64 bits, so the width of the result matters. A float or int result needs a
  // zero upper half, while a negative long needs its upper ones: -1 is 0xFFFFFFFF after an int
  // comparison but 0xFFFFFFFFFFFFFFFF after floatToLong.
  std::uint64_t expected;
  // Printed when a row fails and otherwise without effect on the test. Texts need not be unique,
  // and several rows just say "overflow", which is why the failure message also prints the
  // operation and both operands.
  const char* what;
};

// Exponent bits all ones, top fraction bit set, sign clear. The float arithmetic rows expect
// exactly this pattern whatever NaN goes in: 1 + 0xFFC12345 must lose both the sign and the
// payload. Negation is different, as it only flips the sign bit, so floatNeg of this value is
// expected to be 0xFFC00000.
constexpr std::uint64_t kF_NaN = 0x7FC00000;
// The double form of the same pattern, with 11 exponent bits. Rows for doubleAdd, doubleRem and
// the like are compared without javaBits, so those functions have to return this pattern
// themselves; for the math rows javaBits produces it. Widening does not carry a payload over
// either: floatToDouble of 0x7F800001 is expected to give this value.
constexpr std::uint64_t kD_NaN = 0x7FF8000000000000;
// Matches what asIntWord makes of -1, so it suits the three-way comparisons, which return an int.
// With a NaN operand the L variants give this value and the G variants give 1. It does not fit a
// long result of -1, whose upper half is ones too.
constexpr std::uint64_t kMinusOne = 0xFFFFFFFF;  // int -1 as an unsigned word

// The rows are independent, so their order and grouping serve the reader only. Results must match
// to the last bit; a value one ulp off fails. As an example, -7 % 2 has significands 1.75 and 1
// with exponents one apart: fmodDouble reduces 1.75 to 0.75, doubles it to 1.5, reduces that to
// 0.5, and scaled by 2 with the sign of the dividend this is -1, or 0xBFF0000000000000. For -6 % 3
// the significands are equal, the rest is 0 at once, and the negative dividend makes it -0.
const EdgeCase kEdgeCases[] = {
    // float addition and subtraction
    {"floatAdd", 0x3FC00000, 0x40100000, 0x40700000, "1.5 + 2.25 = 3.75"},
    {"floatAdd", 0x3DCCCCCD, 0x3E4CCCCD, 0x3E99999A, "0.1 + 0.2 rounds up"},
    {"floatAdd", 0x80000000, 0x80000000, 0x80000000, "-0 + -0 = -0"},
    {"floatAdd", 0x00000000, 0x80000000, 0x00000000, "+0 + -0 = +0"},
    {"floatAdd", 0x3F800000, 0xBF800000, 0x00000000, "1 + -1 = +0"},
    {"floatAdd", 0x7F800000, 0xFF800000, kF_NaN, "inf + -inf"},
    {"floatAdd", 0x7F800000, 0x7F800000, 0x7F800000, "inf + inf"},
    {"floatAdd", 0xFF800000, 0x3F800000, 0xFF800000, "-inf + 1"},
    {"floatAdd", 0x7F800001, 0x3F800000, kF_NaN, "signalling NaN operand"},
    {"floatAdd", 0x3F800000, 0xFFC12345, kF_NaN, "NaN operand with payload"},
    {"floatAdd", 0x7F7FFFFF, 0x7F7FFFFF, 0x7F800000, "overflow to inf"},
    {"floatAdd", 0xFF7FFFFF, 0xF3000000, 0xFF800000, "-max - half ulp ties to inf"},
    {"floatAdd", 0x7F7FFFFF, 0x72FFFFFF, 0x7F7FFFFF, "max + under half ulp stays"},
    {"floatAdd", 0x00000001, 0x00000001, 0x00000002, "subnormal sum"},
    {"floatAdd", 0x007FFFFF, 0x00000001, 0x00800000, "subnormal to smallest normal"},
    {"floatAdd", 0x00800000, 0x80000001, 0x007FFFFF, "normal to subnormal"},
    {"floatAdd", 0x3F800000, 0x33800000, 0x3F800000, "tie to even (down)"},
    {"floatAdd", 0x3F800001, 0x33800000, 0x3F800002, "tie to even (up)"},
    {"floatAdd", 0x3F800000, 0x34400000, 0x3F800002, "1.5 ulp ties to even"},
    {"floatAdd", 0x3F800000, 0x33800001, 0x3F800001, "just above half ulp"},
    {"floatAdd", 0x3F800000, 0x00000001, 0x3F800000, "far smaller operand"},
    {"floatAdd", 0x3F800000, 0x80000001, 0x3F800000, "1 - tiny rounds back to 1"},
    {"floatAdd", 0x4B800000, 0xBF800000, 0x4B7FFFFF, "2^24 - 1 exact"},
    {"floatSub", 0x7F800000, 0x7F800000, kF_NaN, "inf - inf"},
    {"floatSub", 0x80000000, 0x00000000, 0x80000000, "-0 - +0 = -0"},
    {"floatSub", 0x00000000, 0x00000000, 0x00000000, "+0 - +0 = +0"},
    {"floatSub", 0x3F800001, 0x3F800000, 0x34000000, "cancellation to one ulp"},
    // double addition and subtraction
    {"doubleAdd", 0x8000000000000000, 0x8000000000000000, 0x8000000000000000, "-0 + -0 = -0"},
    {"doubleAdd", 0x3FF0000000000000, 0xBFF0000000000000, 0x0000000000000000, "1 + -1 = +0"},
    {"doubleAdd", 0x3FB999999999999A, 0x3FC999999999999A, 0x3FD3333333333334, "0.1 + 0.2"},
    {"doubleAdd", 0x3FF0000000000000, 0x3CA0000000000000, 0x3FF0000000000000, "tie to even (down)"},
    {"doubleAdd", 0x3FF0000000000001, 0x3CA0000000000000, 0x3FF0000000000002, "tie to even (up)"},
    {"doubleAdd", 0x7FEFFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFF, 0x7FF0000000000000, "overflow to inf"},
    {"doubleAdd", 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x0010000000000000, "subnormal to normal"},
    {"doubleAdd", 0x7FF0000000000000, 0x0000000000000001, 0x7FF0000000000000, "inf + tiny"},
    {"doubleAdd", 0x7FF0000000000001, 0x7FF0000000000000, kD_NaN, "NaN + inf"},
    {"doubleSub", 0x7FF0000000000000, 0x7FF0000000000000, kD_NaN, "inf - inf"},
    {"doubleSub", 0x3FF0000000000000, 0x3FF0000000000000, 0x0000000000000000, "x - x = +0"},
    {"doubleSub", 0x8000000000000000, 0x0000000000000000, 0x8000000000000000, "-0 - +0 = -0"},
    // multiplication
    {"floatMul", 0x00000000, 0x7F800000, kF_NaN, "0 * inf"},
    {"floatMul", 0xC0000000, 0x7F800000, 0xFF800000, "-2 * inf"},
    {"floatMul", 0x80000000, 0x40A00000, 0x80000000, "-0 * 5"},
    {"floatMul", 0x7F7FFFFF, 0x40000000, 0x7F800000, "overflow"},
    {"floatMul", 0x7F7FFFFF, 0xC0000000, 0xFF800000, "negative overflow"},
    {"floatMul", 0x00000001, 0x3F000000, 0x00000000, "half the smallest subnormal ties to 0"},
    {"floatMul", 0x00000001, 0x3F400000, 0x00000001, "0.75 of the smallest subnormal"},
    {"floatMul", 0x00000003, 0x3F000000, 0x00000002, "1.5 units ties to 2"},
    {"floatMul", 0x00800000, 0x3F000000, 0x00400000, "exact subnormal result"},
    {"floatMul", 0x00000001, 0x4B000000, 0x00800000, "subnormal times 2^23 is the smallest normal"},
    {"floatMul", 0x3F800001, 0x3F800001, 0x3F800002, "(1+u)^2 rounds down"},
    {"floatMul", 0x0DA24260, 0x0DA24260, 0x00000000, "underflow below half the smallest"},
    {"doubleMul", 0x7E37E43C8800759C, 0x0000000000000001, 0x3B17E43C8800759C, "1e300 * 4.9e-324"},
    {"doubleMul", 0x0000000000000000, 0xFFF0000000000000, kD_NaN, "0 * -inf"},
    {"doubleMul", 0x8000000000000000, 0x3FF0000000000000, 0x8000000000000000, "-0 * 1"},
    {"doubleMul", 0x7FEFFFFFFFFFFFFF, 0x4000000000000000, 0x7FF0000000000000, "overflow"},
    {"doubleMul", 0x0000000000000001, 0x3FE0000000000000, 0x0000000000000000, "half the smallest ties to 0"},
    {"doubleMul", 0x0000000000000003, 0x3FE0000000000000, 0x0000000000000002, "1.5 units ties to 2"},
    {"doubleMul", 0x0010000000000000, 0x3FE0000000000000, 0x0008000000000000, "exact subnormal result"},
    {"doubleMul", 0x001FFFFFFFFFFFFF, 0x3FE0000000000000, 0x0010000000000000, "rounds up into the normal range"},
    // division
    {"floatDiv", 0x00000001, 0x007FFFFF, 0x34000001, "smallest / largest subnormal"},
    {"floatDiv", 0x3F800000, 0x80000000, 0xFF800000, "1 / -0"},
    {"floatDiv", 0x00000000, 0x00000000, kF_NaN, "0 / 0"},
    {"floatDiv", 0x7F800000, 0xFF800000, kF_NaN, "inf / -inf"},
    {"floatDiv", 0x7F800000, 0xC0000000, 0xFF800000, "inf / -2"},
    {"floatDiv", 0xC0000000, 0x7F800000, 0x80000000, "-2 / inf"},
    {"floatDiv", 0x3F800000, 0x40400000, 0x3EAAAAAB, "1 / 3"},
    {"floatDiv", 0x7F7FFFFF, 0x3F000000, 0x7F800000, "overflow"},
    {"floatDiv", 0x00800000, 0x4B000000, 0x00000001, "underflow to the smallest subnormal"},
    {"floatDiv", 0x00800000, 0x4B800000, 0x00000000, "exact half of the smallest ties to 0"},
    {"doubleDiv", 0x3FF0000000000000, 0x4008000000000000, 0x3FD5555555555555, "1 / 3"},
    {"doubleDiv", 0x3FF0000000000000, 0x8000000000000000, 0xFFF0000000000000, "1 / -0"},
    {"doubleDiv", 0x8000000000000000, 0x8000000000000000, kD_NaN, "-0 / -0"},
    {"doubleDiv", 0x0000000000000003, 0x4000000000000000, 0x0000000000000002, "subnormal tie to even"},
    {"doubleDiv", 0x0000000000000001, 0x000FFFFFFFFFFFFF, 0x3CB0000000000001, "smallest / largest subnormal"},
    {"doubleDiv", 0x7FEFFFFFFFFFFFFF, 0x0010000000000000, 0x7FF0000000000000, "overflow"},
    {"doubleDiv", 0x8000000000000000, 0x3FF0000000000000, 0x8000000000000000, "-0 / 1"},
    // remainder
    {"doubleRem", 0xC018000000000000, 0x4008000000000000, 0x8000000000000000, "-6 % 3 = -0"},
    {"doubleRem", 0x4018000000000000, 0xC008000000000000, 0x0000000000000000, "6 % -3 = +0"},
    {"doubleRem", 0xC01C000000000000, 0x4000000000000000, 0xBFF0000000000000, "-7 % 2 = -1"},
    {"doubleRem", 0x4016000000000000, 0x7FF0000000000000, 0x4016000000000000, "5.5 % inf = 5.5"},
    {"doubleRem", 0x7FF0000000000000, 0x4000000000000000, kD_NaN, "inf % 2"},
    {"doubleRem", 0x4000000000000000, 0x0000000000000000, kD_NaN, "2 % 0"},
    {"doubleRem", 0x7FF8000000000000, 0x3FF0000000000000, kD_NaN, "NaN % 1"},
    {"doubleRem", 0x3FF0000000000000, 0x7FF0000000000001, kD_NaN, "1 % NaN"},
    {"doubleRem", 0x4015333333333333, 0x4000000000000000, 0x3FF4CCCCCCCCCCCC, "5.3 % 2"},
    {"doubleRem", 0x8000000000000000, 0x3FF0000000000000, 0x8000000000000000, "-0 % 1 = -0"},
    {"doubleRem", 0x7E37E43C8800759C, 0x0000000000000001, 0x0000000000000000, "1e300 % smallest subnormal"},
    {"doubleRem", 0x7FEFFFFFFFFFFFFF, 0x4008000000000000, 0x4000000000000000, "max % 3 = 2"},
    {"doubleRem", 0x000FFFFFFFFFFFFF, 0x0000000000000003, 0x0000000000000000, "subnormal % subnormal"},
    {"doubleRem", 0x0010000000000001, 0x000FFFFFFFFFFFFF, 0x0000000000000002, "result in subnormal units"},
    {"fmodDouble", 0xC01C000000000000, 0xC000000000000000, 0xBFF0000000000000, "-7 fmod -2 = -1"},
    {"fmodDouble", 0x3FF0000000000000, 0x4000000000000000, 0x3FF0000000000000, "|x| < |y| gives x"},
    {"fmodDouble", 0x7FF0000000000000, 0x3FF0000000000000, kD_NaN, "inf fmod 1"},
    {"floatRem", 0x40B00000, 0x7F800000, 0x40B00000, "5.5f % inf"},
    {"floatRem", 0xBFC00000, 0x3F800000, 0xBF000000, "-1.5f % 1 = -0.5"},
    {"floatRem", 0xC0000000, 0x3F800000, 0x80000000, "-2f % 1 = -0"},
    {"floatRem", 0x7F800000, 0x3F800000, kF_NaN, "inf % 1"},
    {"floatRem", 0x3F800000, 0x00000000, kF_NaN, "1 % 0"},
    {"floatRem", 0x7FC00000, 0x7F800000, kF_NaN, "NaN % inf"},
    {"floatRem", 0x7F7FFFFF, 0x00000001, 0x00000000, "max % smallest subnormal"},
    {"floatRem", 0x7F7FFFFF, 0x41300000, 0x41100000, "max % 11 = 9"},
    // negation
    {"floatNeg", 0x00000000, 0, 0x80000000, "-(+0)"},
    {"floatNeg", 0x7FC00000, 0, 0xFFC00000, "NaN sign flips too"},
    {"floatNeg", 0xFF800000, 0, 0x7F800000, "-(-inf)"},
    {"doubleNeg", 0x7FF8000000000001, 0, 0xFFF8000000000001, "NaN payload kept"},
    {"doubleNeg", 0x8000000000000000, 0, 0x0000000000000000, "-(-0)"},
    // comparisons
    {"floatCompareG", 0x7FC00000, 0x3F800000, 1, "fcmpg NaN"},
    {"floatCompareL", 0x7FC00000, 0x3F800000, kMinusOne, "fcmpl NaN"},
    {"floatCompareL", 0x3F800000, 0xFF800001, kMinusOne, "fcmpl negative NaN second"},
    {"floatCompareG", 0x80000000, 0x00000000, 0, "-0 == +0"},
    {"floatCompareL", 0x3F800000, 0x40000000, kMinusOne, "1 < 2"},
    {"floatCompareG", 0xBF800000, 0xC0000000, 1, "-1 > -2"},
    {"floatCompareL", 0xFF800000, 0xFF7FFFFF, kMinusOne, "-inf < -max"},
    {"floatCompareG", 0x00000001, 0x80000001, 1, "tiny > -tiny"},
    {"doubleCompareL", 0x8000000000000000, 0x0000000000000000, 0, "-0.0 == 0.0"},
    {"doubleCompareG", 0x7FF8000000000000, 0x7FF8000000000000, 1, "dcmpg NaN NaN"},
    {"doubleCompareL", 0x7FF0000000000000, 0x7FF8000000000000, kMinusOne, "dcmpl inf NaN"},
    {"doubleCompareL", 0x0000000000000001, 0x0000000000000000, 1, "smallest subnormal > 0"},
    {"doubleCompareG", 0xBFF0000000000000, 0x3FF0000000000000, kMinusOne, "-1 < 1"},
    {"doubleCompareL", 0x7FF0000000000000, 0x7FF0000000000000, 0, "inf == inf"},
    // conversions between float and double
    {"floatToDouble", 0x00000001, 0, 0x36A0000000000000, "smallest subnormal float becomes normal"},
    {"floatToDouble", 0x807FFFFF, 0, 0xB80FFFFFC0000000, "largest negative subnormal"},
    {"floatToDouble", 0x3F800000, 0, 0x3FF0000000000000, "1"},
    {"floatToDouble", 0xFF800000, 0, 0xFFF0000000000000, "-inf"},
    {"floatToDouble", 0x80000000, 0, 0x8000000000000000, "-0"},
    {"floatToDouble", 0x7F800001, 0, kD_NaN, "NaN"},
    {"doubleToFloat", 0x47EFFFFFF0000000, 0, 0x7F800000, "half ulp above max ties to inf"},
    {"doubleToFloat", 0x47EFFFFFEFFFFFFF, 0, 0x7F7FFFFF, "just under that stays max"},
    {"doubleToFloat", 0x366244CE242C5561, 0, 0x00000000, "1e-46 underflows to +0"},
    {"doubleToFloat", 0xB66244CE242C5561, 0, 0x80000000, "-1e-46 underflows to -0"},
    {"doubleToFloat", 0x36A0000000000000, 0, 0x00000001, "smallest subnormal float"},
    {"doubleToFloat", 0x3690000000000000, 0, 0x00000000, "half of it ties to 0"},
    {"doubleToFloat", 0x3690000000000001, 0, 0x00000001, "just over half rounds up"},
    {"doubleToFloat", 0x36A8000000000000, 0, 0x00000002, "1.5 units ties to 2"},
    {"doubleToFloat", 0x3FF0000010000000, 0, 0x3F800000, "1 + 2^-24 ties to even"},
    {"doubleToFloat", 0x3FF0000030000000, 0, 0x3F800002, "1 + 3*2^-24 ties to even"},
    {"doubleToFloat", 0x0000000000000001, 0, 0x00000000, "double subnormal"},
    {"doubleToFloat", 0x7FEFFFFFFFFFFFFF, 0, 0x7F800000, "max double overflows"},
    {"doubleToFloat", 0xFFF0000000000000, 0, 0xFF800000, "-inf"},
    {"doubleToFloat", 0xFFF8000000000000, 0, kF_NaN, "NaN"},
    // conversions from long
    {"longToFloat", 100761812, 0, 0x4CC0301A, "exact tie to even"},
    {"longToFloat", 0, 0, 0x00000000, "0 is +0"},
    {"longToFloat", 0xFFFFFFFFFFFFFFFF, 0, 0xBF800000, "-1"},
    {"longToFloat", 0x7FFFFFFFFFFFFFFF, 0, 0x5F000000, "max rounds to 2^63"},
    {"longToFloat", 0x8000000000000000, 0, 0xDF000000, "min is -2^63"},
    {"longToFloat", 16777217, 0, 0x4B800000, "2^24 + 1 ties down"},
    {"longToFloat", 16777219, 0, 0x4B800002, "2^24 + 3 ties up"},
    {"longToDouble", 0x00A440EA658980F4, 0, 0x4364881D4CB1301E, "rounding of a 56-bit value"},
    {"longToDouble", 0x0020000000000001, 0, 0x4340000000000000, "2^53 + 1 goes to 2^53"},
    {"longToDouble", 0x0020000000000003, 0, 0x4340000000000002, "2^53 + 3 goes to 2^53 + 4"},
    {"longToDouble", 0x8000000000000000, 0, 0xC3E0000000000000, "min"},
    {"longToDouble", 0x7FFFFFFFFFFFFFFF, 0, 0x43E0000000000000, "max rounds to 2^63"},
    {"longToDouble", 0xFFFFFFFFFFFFFFFE, 0, 0xC000000000000000, "-2"},
    // truncating conversions to long and int
    {"floatToLong", 0x5EFFFFFF, 0, 0x7FFFFF8000000000, "largest float below 2^63"},
    {"floatToLong", 0xBFC00000, 0, 0xFFFFFFFFFFFFFFFF, "-1.5 truncates to -1"},
    {"floatToLong", 0x3F7FFFFF, 0, 0, "below 1 gives 0"},
    {"floatToLong", 0x80000001, 0, 0, "negative subnormal gives 0"},
    {"floatToLong", 0xDEFFFFFF, 0, 0x8000008000000000, "most negative float above -2^63"},
    {"floatToLong", 0x7FC00000, 0, 0, "NaN gives 0"},
    {"floatToLong", 0x7F800000, 0, 0x7FFFFFFFFFFFFFFF, "inf saturates"},
    {"floatToLong", 0xDF000000, 0, 0x8000000000000000, "-2^63 exactly"},
    {"doubleToLong", 0x43DFFFFFFFFFFFFF, 0, 0x7FFFFFFFFFFFFC00, "largest double below 2^63"},
    {"doubleToLong", 0xC3DFFFFFFFFFFFFF, 0, 0x8000000000000400, "its negation"},
    {"doubleToLong", 0x4330000000000001, 0, 0x0010000000000001, "2^52 + 1"},
    {"doubleToLong", 0xC00C000000000000, 0, 0xFFFFFFFFFFFFFFFD, "-3.5 truncates to -3"},
    {"doubleToLong", 0x0000000000000001, 0, 0, "subnormal gives 0"},
    {"doubleToLong", 0xFFF0000000000000, 0, 0x8000000000000000, "-inf saturates"},
    {"doubleToLong", 0x7FF8000000000000, 0, 0, "NaN gives 0"},
    {"floatToInt", 0xC0200000, 0, 0xFFFFFFFE, "-2.5 truncates to -2"},
    {"floatToInt", 0x4EFFFFFF, 0, 0x7FFFFF80, "largest float below 2^31"},
    {"floatToInt", 0xCEFFFFFF, 0, 0x80000080, "its negation"},
    {"doubleToInt", 0x41DFFFFFFFC00000, 0, 0x7FFFFFFF, "2147483647.0"},
    {"doubleToInt", 0x41DFFFFFFFFFFFFF, 0, 0x7FFFFFFF, "just below 2^31"},
    {"doubleToInt", 0xC1DFFFFFFFFFFFFF, 0, 0x80000001, "just above -2^31"},
    {"doubleToInt", 0xBFECCCCCCCCCCCCD, 0, 0, "-0.9 gives 0"},
    // what Java sees of the bits
    {"floatToIntBits(floatDiv)", 0x00000000, 0x00000000, 0x7FC00000, "0f/0f is the canonical NaN"},
    {"intBitsToFloat", 0x7F800001, 0, 0x7F800001, "no operation"},
    {"floatToIntBits(intBitsToFloat)", 0x7F800001, 0, 0x7FC00000, "a NaN made from bits reads back canonical"},
    {"floatToIntBits", 0x7F800001, 0, 0x7FC00000, "signalling NaN canonicalised"},
    {"floatToIntBits", 0xFFC00000, 0, 0x7FC00000, "negative NaN canonicalised"},
    {"floatToIntBits", 0xFFFFFFFF, 0, 0x7FC00000, "all ones"},
    {"floatToIntBits", 0x7F800000, 0, 0x7F800000, "inf unchanged"},
    {"floatToIntBits", 0x80000000, 0, 0x80000000, "-0 unchanged"},
    {"longBitsToDouble", 0x7FF0000000000001, 0, 0x7FF0000000000001, "no operation"},
    {"doubleToLongBits", 0x7FF0000000000001, 0, kD_NaN, "signalling NaN canonicalised"},
    {"doubleToLongBits", 0xFFF8000000000000, 0, kD_NaN, "negative NaN canonicalised"},
    {"doubleToLongBits", 0xFFF0000000000000, 0, 0xFFF0000000000000, "-inf unchanged"},
    {"doubleToLongBits", 0x000FFFFFFFFFFFFF, 0, 0x000FFFFFFFFFFFFF, "subnormal unchanged"},
    // ceil and floor
    {"mathCeil", 0xBFE0000000000000, 0, 0x8000000000000000, "ceil(-0.5) = -0"},
    {"mathFloor", 0xBFE0000000000000, 0, 0xBFF0000000000000, "floor(-0.5) = -1"},
    {"mathCeil", 0x3FC999999999999A, 0, 0x3FF0000000000000, "ceil(0.2) = 1"},
    {"mathFloor", 0x3FE6666666666666, 0, 0x0000000000000000, "floor(0.7) = +0"},
    {"mathFloor", 0x8000000000000000, 0, 0x8000000000000000, "floor(-0) = -0"},
    {"mathCeil", 0x8000000000000000, 0, 0x8000000000000000, "ceil(-0) = -0"},
    {"mathCeil", 0x0000000000000000, 0, 0x0000000000000000, "ceil(+0) = +0"},
    {"mathCeil", 0x7E37E43C8800759C, 0, 0x7E37E43C8800759C, "ceil(1e300)"},
    {"mathCeil", 0x3FF8000000000000, 0, 0x4000000000000000, "ceil(1.5) = 2"},
    {"mathFloor", 0xBFF8000000000000, 0, 0xC000000000000000, "floor(-1.5) = -2"},
    {"mathFloor", 0x3FF8000000000000, 0, 0x3FF0000000000000, "floor(1.5) = 1"},
    {"mathCeil", 0xBFF8000000000000, 0, 0xBFF0000000000000, "ceil(-1.5) = -1"},
    {"mathCeil", 0x432FFFFFFFFFFFFF, 0, 0x4330000000000000, "ceil carries into the exponent"},
    {"mathFloor", 0xC32FFFFFFFFFFFFF, 0, 0xC330000000000000, "floor carries into the exponent"},
    {"mathFloor", 0x4330000000000001, 0, 0x4330000000000001, "2^52 + 1 is integral"},
    {"mathCeil", 0x0000000000000001, 0, 0x3FF0000000000000, "ceil(smallest subnormal) = 1"},
    {"mathFloor", 0x8000000000000001, 0, 0xBFF0000000000000, "floor(-smallest subnormal) = -1"},
    {"mathFloor", 0xFFF0000000000000, 0, 0xFFF0000000000000, "floor(-inf)"},
    {"mathCeil", 0x7FF0000000000001, 0, kD_NaN, "ceil(NaN)"},
    {"mathFloor", 0x4000000000000000, 0, 0x4000000000000000, "floor(2) = 2"},
    // square root
    {"mathSqrt", 0x8000000000000000, 0, 0x8000000000000000, "sqrt(-0) = -0"},
    {"mathSqrt", 0x0000000000000000, 0, 0x0000000000000000, "sqrt(+0) = +0"},
    {"mathSqrt", 0x4000000000000000, 0, 0x3FF6A09E667F3BCD, "sqrt(2)"},
    {"mathSqrt", 0x4010000000000000, 0, 0x4000000000000000, "sqrt(4) exact"},
    {"mathSqrt", 0xBFF0000000000000, 0, kD_NaN, "sqrt(-1)"},
    {"mathSqrt", 0xFFF0000000000000, 0, kD_NaN, "sqrt(-inf)"},
    {"mathSqrt", 0x7FF0000000000000, 0, 0x7FF0000000000000, "sqrt(inf)"},
    {"mathSqrt", 0x7FF8000000000000, 0, kD_NaN, "sqrt(NaN)"},
    {"mathSqrt", 0x0000000000000001, 0, 0x1E60000000000000, "sqrt(2^-1074) = 2^-537"},
    {"mathSqrt", 0x7FEFFFFFFFFFFFFF, 0, 0x5FEFFFFFFFFFFFFF, "sqrt(max)"},
    {"mathSqrt", 0x000FFFFFFFFFFFFF, 0, 0x1FFFFFFFFFFFFFFF, "sqrt(largest subnormal)"},
    // trigonometry
    {"mathSin", 0x400921FB54442D18, 0, 0x3CA1A62633145C07, "sin(pi)"},
    {"mathCos", 0x0000000000000000, 0, 0x3FF0000000000000, "cos(0) = 1"},
    {"mathTan", 0x39B4484BFEEBC2A0, 0, 0x39B4484BFEEBC2A0, "tan(1e-30) = 1e-30"},
    {"mathSin", 0x4480F0CF064DD592, 0, 0xBFEB453AB76BF397, "sin(1e22), large reduction"},
    {"mathSin", 0x7FF0000000000000, 0, kD_NaN, "sin(inf)"},
    {"mathCos", 0xFFF0000000000000, 0, kD_NaN, "cos(-inf)"},
    {"mathTan", 0x7FF8000000000000, 0, kD_NaN, "tan(NaN)"},
    {"mathSin", 0x8000000000000000, 0, 0x8000000000000000, "sin(-0) = -0"},
    {"mathTan", 0x8000000000000000, 0, 0x8000000000000000, "tan(-0) = -0"},
    {"mathSin", 0x0000000000000001, 0, 0x0000000000000001, "sin(subnormal) = itself"},
    {"mathCos", 0x8000000000000001, 0, 0x3FF0000000000000, "cos(-subnormal) = 1"},
    {"mathCos", 0x4480F0CF064DD592, 0, 0x3FE0BE2CEF01C8F4, "cos(1e22)"},
    {"mathSin", 0x7E37E43C8800759C, 0, 0xBFEA2C16B010E385, "sin(1e300)"},
    {"mathTan", 0x7E37E43C8800759C, 0, 0x3FF6BE411F37AC77, "tan(1e300)"},
    {"mathCos", 0x400921FB54442D18, 0, 0xBFF0000000000000, "cos(pi) = -1"},
    {"mathSin", 0x3FF921FB54442D18, 0, 0x3FF0000000000000, "sin(pi/2) = 1"},
    {"mathCos", 0x3FF921FB54442D18, 0, 0x3C91A62633145C07, "cos(pi/2), second part of pi/2"},
    {"mathTan", 0x3FF921FB54442D18, 0, 0x434D02967C31CDB5, "tan(pi/2)"},
    {"mathTan", 0x4031475CC9EEDF02, 0, 0xC2E86B79643025C2, "cotangent of a remainder below 2^-28 uses its tail"},
    // scaling by powers of two
    {"mathScalbn", 0x3FF0000000000000, 1023, 0x7FE0000000000000, "1 * 2^1023"},
    {"mathScalbn", 0x3FF0000000000000, 1024, 0x7FF0000000000000, "1 * 2^1024 overflows"},
    {"mathScalbn", 0x3FF0000000000000, std::uint64_t(-1074), 0x0000000000000001, "1 * 2^-1074"},
    {"mathScalbn", 0x3FF0000000000000, std::uint64_t(-1075), 0x0000000000000000, "1 * 2^-1075 ties to 0"},
    {"mathScalbn", 0x0000000000000001, 1074, 0x3FF0000000000000, "subnormal scaled up"},
    {"mathScalbn", 0xBFF0000000000000, 0x7FFFFFFF, 0xFFF0000000000000, "huge count keeps the sign"},
};

// Runs the whole table as one test case. A wrong result is recorded and the loop goes on, so one
// run lists every mismatch up to the end of the table; an unknown operation name ends the run
// early.
TEST(SoftFloatEdgeCases, EveryRowGivesItsBits) {
  // The range comes from the array itself, so a row added to the table is run without a count to
  // update here.
  for (const EdgeCase& row : kEdgeCases) {
    // The const char* becomes a temporary std::string, so the lookup compares characters and not
    // pointers. The map is const, so operator[] is not available, and find() reports a missing key
    // without adding an empty function for it.
    auto found = operations().find(row.operation);
    // This must be the fatal form of the check: ASSERT_NE returns from the test body, whereas
    // EXPECT_NE would carry on and dereference the end iterator on the next line. The rows after
    // the unknown name are then not run.
    ASSERT_NE(found, operations().end()) << row.operation;
    // Both words are passed whatever the operation; the lambda behind the std::function narrows,
    // reinterprets or ignores them.
    std::uint64_t got = found->second(row.a, row.b);
    // The comparison is between integers on purpose. As doubles, -0 and +0 would compare equal and
    // hide a wrong sign, and a NaN would differ even from itself. std::hex stays in force for the
    // rest of the message, so one use covers the operands, the result and the expected value; it
    // adds no prefix, hence the written 0x.
    EXPECT_EQ(got, row.expected) << row.operation << "(0x" << std::hex << row.a << ", 0x" << row.b << ") " << row.what
                                 << ": got 0x" << got << ", want 0x" << row.expected;
  }
}

}  // namespace
}  // namespace quor
