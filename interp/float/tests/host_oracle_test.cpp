// The host's SSE2 float and double arithmetic is IEEE 754 with round to nearest
// even (and the build forbids contraction), so it serves as an oracle for the
// software results on many operands (float_operands.h makes them).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "interp/float/fdlibm_math.h"
#include "interp/float/soft_float.h"
#include "interp/float/tests/float_operands.h"

namespace quor {
namespace {

// Compares the software float and double routines with the host's own operators and standard
// library functions. Operands start as bit patterns or integers, go to the software routine in
// that form and to the host as values, and the host result is turned back into bits for
// comparison. Where a result can be NaN, the match goes through sameFloat or sameDouble.
// Arithmetic reports up to ten mismatches per operation, while the other tests stop at their
// first.
constexpr int kRounds = 1000000;

// NaN patterns are left to the implementation: any NaN matches any NaN.
bool sameFloat(FloatBits got, float want) {
  // With the sign masked off, a pattern above that of infinity, 0x7F800000, is a NaN; infinity
  // itself does not pass. Other results must match in every bit, so -0 is not accepted for +0.
  return std::isnan(want) ? (got & 0x7FFFFFFFu) > 0x7F800000u : got == bitsOf(want);
}
bool sameDouble(DoubleBits got, double want) {
  return std::isnan(want) ? (got & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull : got == bitsOf(want);
}

// soft takes and returns bit patterns, host takes and returns float values; the conversions
// between them happen here, so callers can pass a plain lambda.
template <typename Soft, typename Host>
void checkFloatBinary(const char* name, Soft soft, Host host, std::uint64_t seed) {
  FloatGenerator generate(seed);
  int failures = 0;
  for (int i = 0; i < kRounds && failures < 10; ++i) {
    FloatBits a = generate.next();
    FloatBits b = generate.near(a);
    FloatBits got = soft(a, b);
    float want = host(asFloat(a), asFloat(b));
    if (!sameFloat(got, want)) {
      ++failures;
      ADD_FAILURE() << name << std::hex << "(0x" << a << ", 0x" << b << ") = 0x" << got << ", host 0x"
                    << bitsOf(want);
    }
  }
}

template <typename Soft, typename Host>
void checkDoubleBinary(const char* name, Soft soft, Host host, std::uint64_t seed) {
  DoubleGenerator generate(seed);
  int failures = 0;
  for (int i = 0; i < kRounds && failures < 10; ++i) {
    DoubleBits a = generate.next();
    DoubleBits b = generate.near(a);
    DoubleBits got = soft(a, b);
    double want = host(asDouble(a), asDouble(b));
    if (!sameDouble(got, want)) {
      ++failures;
      ADD_FAILURE() << name << std::hex << "(0x" << a << ", 0x" << b << ") = 0x" << got << ", host 0x"
                    << bitsOf(want);
    }
  }
}

TEST(SoftFloatAgainstHost, FloatArithmetic) {
  checkFloatBinary("floatAdd", floatAdd, [](float a, float b) { return a + b; }, 1);
  checkFloatBinary("floatSub", floatSub, [](float a, float b) { return a - b; }, 2);
  checkFloatBinary("floatMul", floatMul, [](float a, float b) { return a * b; }, 3);
  checkFloatBinary("floatDiv", floatDiv, [](float a, float b) { return a / b; }, 4);
  // fmod truncates the quotient and keeps the dividend's sign: -5.5 by 2 gives -1.5, where the
  // IEEE remainder, std::remainder, would give 0.5.
  checkFloatBinary("floatRem", floatRem, [](float a, float b) { return std::fmod(a, b); }, 5);
}

TEST(SoftFloatAgainstHost, DoubleArithmetic) {
  checkDoubleBinary("doubleAdd", doubleAdd, [](double a, double b) { return a + b; }, 11);
  checkDoubleBinary("doubleSub", doubleSub, [](double a, double b) { return a - b; }, 12);
  checkDoubleBinary("doubleMul", doubleMul, [](double a, double b) { return a * b; }, 13);
  checkDoubleBinary("doubleDiv", doubleDiv, [](double a, double b) { return a / b; }, 14);
  checkDoubleBinary("doubleRem", doubleRem, [](double a, double b) { return std::fmod(a, b); }, 15);
}

// A NaN operand makes all three comparisons false and falls through to unordered, while +0 and -0
// compare equal and give 0. Float arguments widen to double exactly, so their order is unchanged.
int hostCompare(double a, double b, int unordered) { return a > b ? 1 : a < b ? -1 : a == b ? 0 : unordered; }

TEST(SoftFloatAgainstHost, Comparisons) {
  FloatGenerator floats(21);
  DoubleGenerator doubles(22);
  for (int i = 0; i < kRounds; ++i) {
    FloatBits fa = floats.next();
    FloatBits fb = floats.near(fa);
    ASSERT_EQ(floatCompareL(fa, fb), hostCompare(asFloat(fa), asFloat(fb), -1)) << std::hex << fa << " " << fb;
    ASSERT_EQ(floatCompareG(fa, fb), hostCompare(asFloat(fa), asFloat(fb), 1)) << std::hex << fa << " " << fb;
    DoubleBits da = doubles.next();
    DoubleBits db = doubles.near(da);
    ASSERT_EQ(doubleCompareL(da, db), hostCompare(asDouble(da), asDouble(db), -1)) << std::hex << da << " " << db;
    ASSERT_EQ(doubleCompareG(da, db), hostCompare(asDouble(da), asDouble(db), 1)) << std::hex << da << " " << db;
  }
}

TEST(SoftFloatAgainstHost, ConversionsBetweenFloatAndDouble) {
  FloatGenerator floats(31);
  DoubleGenerator doubles(32);
  std::mt19937_64 random(33);
  for (int i = 0; i < kRounds; ++i) {
    FloatBits f = floats.next();
    ASSERT_TRUE(sameDouble(floatToDouble(f), double(asFloat(f)))) << std::hex << f;
    DoubleBits d = doubles.next();
    // Also doubles near the float range's edges and rounding points.
    DoubleBits inFloatRange = (random() & 0x800FFFFFFFFFFFFFull) | (std::uint64_t(0x340 + random() % 0x180) << 52);
    // The exponents of inFloatRange go beyond both ends of what a float can hold, so narrowing
    // also has to overflow to infinity and underflow through the subnormals to zero.
    for (DoubleBits x : {d, inFloatRange}) {
      ASSERT_TRUE(sameFloat(doubleToFloat(x), float(asDouble(x)))) << std::hex << x;
    }
  }
}

// Longs with every length of significant bits and low bits that make ties.
std::int64_t randomLong(std::mt19937_64& random) {
  std::uint64_t bits = random() >> (random() % 64);
  if (random() & 1) bits &= ~((std::uint64_t(1) << (random() % 40)) - 1);
  // Subtracting from zero in unsigned arithmetic cannot overflow, even when only the top bit is
  // set, a case that yields the smallest long.
  return (random() & 1) ? std::int64_t(0 - bits) : std::int64_t(bits);
}

TEST(SoftFloatAgainstHost, ConversionsWithLong) {
  std::mt19937_64 random(41);
  FloatGenerator floats(42);
  DoubleGenerator doubles(43);
  for (int i = 0; i < kRounds; ++i) {
    std::int64_t value = randomLong(random);
    ASSERT_EQ(longToFloat(value), bitsOf(float(value))) << value;
    ASSERT_EQ(longToDouble(value), bitsOf(double(value))) << value;
    float f = asFloat(floats.next());
    // Casting a NaN or an out-of-range value to an integer is undefined in C++, so the host can be
    // asked only inside the range. NaN fails the comparison and is skipped. The strict bound also
    // leaves out -0x1p63, which would fit; saturation is not tested here.
    if (std::fabs(f) < 0x1p63f) {
      ASSERT_EQ(floatToLong(bitsOf(f)), std::int64_t(f)) << f;
    }
    if (std::fabs(f) < 0x1p31f) {
      ASSERT_EQ(floatToInt(bitsOf(f)), std::int32_t(f)) << f;
    }
    double d = asDouble(doubles.next());
    if (std::fabs(d) < 0x1p63) {
      ASSERT_EQ(doubleToLong(bitsOf(d)), std::int64_t(d)) << d;
    }
    // The bound is on the value before truncation: 2147483647.5 passes and becomes 2147483647, the
    // largest int.
    if (std::fabs(d) < 0x1p31) {
      ASSERT_EQ(doubleToInt(bitsOf(d)), std::int32_t(d)) << d;
    }
  }
}

// sqrt, ceil and floor are exact or correctly rounded, so the host's agree too.
TEST(MathAgainstHost, SqrtCeilFloor) {
  DoubleGenerator doubles(51);
  for (int i = 0; i < kRounds; ++i) {
    double x = asDouble(doubles.next());
    ASSERT_TRUE(sameDouble(bitsOf(mathSqrt(x)), std::sqrt(x))) << std::hexfloat << x;
    // The sign of a zero result counts: the ceiling of -0.5 is -0, and +0 would fail.
    ASSERT_TRUE(sameDouble(bitsOf(mathCeil(x)), std::ceil(x))) << std::hexfloat << x;
    ASSERT_TRUE(sameDouble(bitsOf(mathFloor(x)), std::floor(x))) << std::hexfloat << x;
  }
}

// Scaling by a power of two is exact but for one rounding into the subnormal
// range, as the host's ldexp does it.
TEST(MathAgainstHost, Scalbn) {
  DoubleGenerator doubles(52);
  std::mt19937_64 random(53);
  for (int i = 0; i < kRounds; ++i) {
    double x = asDouble(doubles.next());
    // n runs from -2200 to 2199. Doubles span powers -1074 to 1023, about 2100 steps, so even the
    // smallest subnormal can be scaled to infinity and the largest finite value down to zero. The
    // cast to int comes before the subtraction, which would otherwise wrap as unsigned.
    int n = int(random() % 4400) - 2200;
    ASSERT_TRUE(sameDouble(bitsOf(mathScalbn(x, n)), std::ldexp(x, n))) << std::hexfloat << x << " " << std::dec << n;
  }
}

}  // namespace
}  // namespace quor
