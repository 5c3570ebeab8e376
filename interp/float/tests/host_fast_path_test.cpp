// The interpreter's host fast path (host_float.h) must give exactly the software
// path's bit patterns, NaN included, on the same hard operands the software path is
// checked with; and the float mode guard must put a changed MXCSR back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "interp/float/fdlibm_math.h"
#include "interp/float/host_float.h"
#include "interp/float/soft_float.h"
#include "interp/float/tests/float_operands.h"

namespace quor {
namespace {

// Feeds the same operand bit patterns to the host and software versions of each float and double
// operation and requires equal results bit for bit. Arithmetic and comparisons share one checker
// that draws operand pairs from a generator; conversions and square root have their own loops,
// with extra operands near the edges of the ranges. The saturation, NaN and float mode tests use
// fixed values instead. Generators start from constant seeds, and the software result is the
// reference unless a test states the expected value itself.
constexpr int kRounds = 1000000;

// Operands and results are integers, so != compares patterns: +0 differs from -0, and two NaNs
// match only with the same sign and payload. The loop gives up after ten mismatches, so a broken
// operation does not flood the log.
template <typename Generator, typename Fast, typename Soft>
void checkBinary(const char* name, Fast fast, Soft soft, std::uint64_t seed) {
  Generator generate(seed);
  int failures = 0;
  for (int i = 0; i < kRounds && failures < 10; ++i) {
    auto a = generate.next();
    auto b = generate.near(a);
    if (fast(a, b) != soft(a, b)) {
      ++failures;
      ADD_FAILURE() << name << std::hex << "(0x" << a << ", 0x" << b << ") = 0x" << fast(a, b) << ", software 0x"
                    << soft(a, b);
    }
  }
}

TEST(HostFastPath, FloatArithmeticIsTheSoftwareResult) {
  checkBinary<FloatGenerator>("add", hostFloatAdd, floatAdd, 101);
  checkBinary<FloatGenerator>("sub", hostFloatSub, floatSub, 102);
  checkBinary<FloatGenerator>("mul", hostFloatMul, floatMul, 103);
  checkBinary<FloatGenerator>("div", hostFloatDiv, floatDiv, 104);
}

TEST(HostFastPath, DoubleArithmeticIsTheSoftwareResult) {
  checkBinary<DoubleGenerator>("add", hostDoubleAdd, doubleAdd, 111);
  checkBinary<DoubleGenerator>("sub", hostDoubleSub, doubleSub, 112);
  checkBinary<DoubleGenerator>("mul", hostDoubleMul, doubleMul, 113);
  checkBinary<DoubleGenerator>("div", hostDoubleDiv, doubleDiv, 114);
}

TEST(HostFastPath, ComparisonsAreTheSoftwareResult) {
  // fcmpl and fcmpg differ only when an operand is NaN, giving -1 and 1. The third argument
  // selects that result, so one host function is checked against two software ones.
  checkBinary<FloatGenerator>("fcmpl", [](FloatBits a, FloatBits b) { return hostFloatCompare(a, b, -1); },
                              floatCompareL, 121);
  checkBinary<FloatGenerator>("fcmpg", [](FloatBits a, FloatBits b) { return hostFloatCompare(a, b, 1); },
                              floatCompareG, 122);
  checkBinary<DoubleGenerator>("dcmpl", [](DoubleBits a, DoubleBits b) { return hostDoubleCompare(a, b, -1); },
                               doubleCompareL, 123);
  checkBinary<DoubleGenerator>("dcmpg", [](DoubleBits a, DoubleBits b) { return hostDoubleCompare(a, b, 1); },
                               doubleCompareG, 124);
}

// What the interpreter's slow path made of f2i and d2i: the long truncation clamped.
std::int32_t clamped(std::int64_t v) {
  // The limits are tested on the 64-bit value, before narrowing: 3000000000 gives 2147483647,
  // where a bare cast would give -1294967296.
  return v > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
         : v < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                        : static_cast<std::int32_t>(v);
}

// Longs with every length of significant bits and low bits that make ties.
std::int64_t randomLong(std::mt19937_64& random) {
  std::uint64_t bits = random() >> (random() % 64);
  // A 63-bit value with its low 38 bits cleared keeps 25, one more than a float holds; if the last
  // of them is set, it lies exactly halfway between two floats and tests rounding to even.
  if (random() & 1) bits &= ~((std::uint64_t(1) << (random() % 40)) - 1);
  return (random() & 1) ? std::int64_t(0 - bits) : std::int64_t(bits);
}

TEST(HostFastPath, ConversionsAreTheSoftwareResult) {
  FloatGenerator floats(131);
  DoubleGenerator doubles(132);
  std::mt19937_64 random(133);
  for (int i = 0; i < kRounds; ++i) {
    FloatBits f = floats.next();
    DoubleBits d = doubles.next();
    // The mask keeps the sign and fraction, and the new exponent field runs from 0x340 to 0x4BF,
    // powers -191 to 192. That passes both ends of the float range, so results include zeros,
    // subnormals and infinities.
    DoubleBits inFloatRange = (random() & 0x800FFFFFFFFFFFFFull) | (std::uint64_t(0x340 + random() % 0x180) << 52);
    std::int64_t l = randomLong(random);
    auto n = static_cast<std::int32_t>(random());
    ASSERT_EQ(hostFloatToDouble(f), floatToDouble(f)) << std::hex << f;
    ASSERT_EQ(hostDoubleToFloat(d), doubleToFloat(d)) << std::hex << d;
    ASSERT_EQ(hostDoubleToFloat(inFloatRange), doubleToFloat(inFloatRange)) << std::hex << inFloatRange;
    ASSERT_EQ(hostLongToFloat(l), longToFloat(l)) << l;
    ASSERT_EQ(hostLongToDouble(l), longToDouble(l)) << l;
    // An int widens to long without loss, so the long conversion serves as the reference for ints
    // too.
    ASSERT_EQ(hostIntToFloat(n), longToFloat(n)) << n;
    ASSERT_EQ(hostIntToDouble(n), longToDouble(n)) << n;
    ASSERT_EQ(hostFloatToJavaLong(f), floatToLong(f)) << std::hex << f;
    ASSERT_EQ(hostFloatToJavaInt(f), clamped(floatToLong(f))) << std::hex << f;
    ASSERT_EQ(hostDoubleToJavaLong(d), doubleToLong(d)) << std::hex << d;
    ASSERT_EQ(hostDoubleToJavaInt(d), clamped(doubleToLong(d))) << std::hex << d;
  }
}

TEST(HostFastPath, SaturationEdges) {
  struct Case {
    double value;
    std::int32_t asInt;
    std::int64_t asLong;
  };
  const std::int32_t maxInt = std::numeric_limits<std::int32_t>::max(), minInt = std::numeric_limits<std::int32_t>::min();
  const std::int64_t maxLong = std::numeric_limits<std::int64_t>::max(), minLong = std::numeric_limits<std::int64_t>::min();
  // Values sit on both sides of each limit. 2147483647.5 truncates to the largest int, while
  // 2147483648.0 is the first whole number past it and must saturate as an int but not as a long.
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {std::numeric_limits<double>::infinity(), maxInt, maxLong},
      {-std::numeric_limits<double>::infinity(), minInt, minLong},
      {2147483647.5, maxInt, 2147483647},
      {2147483648.0, maxInt, 2147483648LL},
      {-2147483648.0, minInt, -2147483648LL},
      {-2147483649.0, minInt, -2147483649LL},
      {0x1p63, maxInt, maxLong},
      {-0x1p63, minInt, minLong},
      {-0.9, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hostDoubleToJavaInt(bitsOf(c.value)), c.asInt) << c.value;
    EXPECT_EQ(hostDoubleToJavaLong(bitsOf(c.value)), c.asLong) << c.value;
    // Narrowing can move a value: 2147483647.5 becomes 2147483648 as a float, so the asLong column
    // no longer applies and the software path supplies the expected result.
    float f = static_cast<float>(c.value);
    EXPECT_EQ(hostFloatToJavaLong(bitsOf(f)), floatToLong(bitsOf(f))) << f;
    EXPECT_EQ(hostFloatToJavaInt(bitsOf(f)), clamped(floatToLong(bitsOf(f)))) << f;
  }
}

DoubleBits softSqrt(DoubleBits a) { return bitsOf(mathSqrt(asDouble(a))); }

// The caller owns the failure count, shared by all its operands. Once it reaches ten, the early
// return skips both square roots and the remaining rounds do almost nothing.
void expectSqrtOfSoftware(DoubleBits a, int& failures) {
  if (failures >= 10 || hostDoubleSqrt(a) == softSqrt(a)) return;
  ++failures;
  ADD_FAILURE() << std::hex << "sqrt(0x" << a << ") = 0x" << hostDoubleSqrt(a) << ", software 0x" << softSqrt(a);
}

TEST(HostFastPath, SquareRootIsTheSoftwareResult) {
  int failures = 0;
  const DoubleBits kSign = 0x8000000000000000ull;
  const DoubleBits edges[] = {0, 1, 2, 3, 0x000FFFFFFFFFFFFFull, 0x0008000000000000ull, 0x0010000000000000ull,
                              0x3FF0000000000000ull, 0x7FEFFFFFFFFFFFFFull, 0x7FF0000000000000ull,
                              0x7FF0000000000001ull, 0x7FF4000000000000ull, 0x7FF8000000000000ull,
                              0x7FF8000000000123ull, 0x7FFFFFFFFFFFFFFFull};
  for (DoubleBits edge : edges) {
    expectSqrtOfSoftware(edge, failures);
    expectSqrtOfSoftware(edge | kSign, failures);
  }
  DoubleGenerator generate(105);
  std::mt19937_64 random(106);
  for (int i = 0; i < kRounds; ++i) {
    expectSqrtOfSoftware(generate.next(), failures);
    expectSqrtOfSoftware(random(), failures);  // any pattern: every NaN payload and sign among them
    // Exact squares, their neighbours (roots next to a tie) and subnormal squares.
    double root = static_cast<double>(random() >> 38) * std::ldexp(1.0, int(random() % 1200) - 600);
    // The root has at most 26 significant bits, so its square fits in 53 and is exact unless it
    // leaves the normal range. A zero square is also allowed: subtracting 1 below then wraps to
    // all ones, a NaN pattern.
    DoubleBits square = bitsOf(root * root);
    expectSqrtOfSoftware(square, failures);
    expectSqrtOfSoftware(square + 1, failures);
    expectSqrtOfSoftware(square - 1, failures);
    expectSqrtOfSoftware(random() & 0x000FFFFFFFFFFFFFull, failures);
  }
}

TEST(HostFastPath, NaNResultsAreCanonical) {
  // A NaN with the sign bit and a payload set, so returning the operand unchanged would fail.
  const FloatBits otherNaN = 0xFFC00123u;
  EXPECT_EQ(hostFloatAdd(otherNaN, 0x3F800000u), kFloatNaN);
  EXPECT_EQ(hostFloatToDouble(otherNaN), kDoubleNaN);
  EXPECT_EQ(hostDoubleToFloat(0xFFF8000000000042ull), kFloatNaN);
  EXPECT_EQ(hostDoubleMul(0x7FF0000000000000ull, 0), kDoubleNaN);  // inf * 0
  EXPECT_EQ(hostDoubleSqrt(0xBFF0000000000000ull), kDoubleNaN);   // sqrt(-1)
  EXPECT_EQ(hostDoubleSqrt(0xFFF0000000000042ull), kDoubleNaN);
}

TEST(HostFastPath, ModeGuardRestoresRoundToNearestWithoutFlushing) {
  // MXCSR belongs to the thread, so later tests would inherit the altered mode. The checks are
  // EXPECT, which do not leave the function, so the restore at the end is reached even after a
  // failure.
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(kIeeeFloatMode | 0x8040 | 0x6000);  // FTZ, DAZ, round toward zero
  // Shows that the check notices the altered mode; without this, the check after the restore would
  // prove little.
  EXPECT_FALSE(hostFloatModeIsIeee());
  restoreIeeeFloatMode();
  EXPECT_TRUE(hostFloatModeIsIeee());
  // Subnormal operands and results are kept, not flushed to zero.
  EXPECT_EQ(hostFloatAdd(1, 1), 2u);
  _mm_setcsr(saved);
}

}  // namespace
}  // namespace quor
