// The large-argument reduction at every precision it offers: sin, cos and tan use
// only the 53-bit one (checked against StrictMath elsewhere), so the others are
// held to agree with it: the same quadrant, and the same remainder to their bits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "interp/float/fdlibm_math.h"

namespace quor {
namespace {

struct Reduction {
  int n;
  double y[3];
};

// |x| as three 24-bit pieces x[i] * 2^(e0 - 24*i), the input form of kernelRemPio2.
Reduction reduce(double x, int precision) {
  int e0 = std::ilogb(x) - 23;
  double z = std::ldexp(std::fabs(x), -e0);
  double pieces[3];
  for (int i = 0; i < 2; ++i) {
    pieces[i] = std::trunc(z);
    z = (z - pieces[i]) * 16777216.0;
  }
  pieces[2] = z;
  int count = 3;
  while (pieces[count - 1] == 0.0) --count;
  Reduction r{};
  r.n = kernelRemPio2(pieces, r.y, e0, count, precision);
  return r;
}

std::vector<double> largeArguments() {
  std::vector<double> out = {1e22, 1e300, 0x1.8p1023, 6381956970095103.0 * 0x1p797, 0x1p1000, 1e9, 0x1p30 + 1};
  std::mt19937_64 random(3);
  for (int i = 0; i < 500; ++i) {
    out.push_back(std::ldexp(1.0 + double(random() >> 11) * 0x1p-53, 20 + int(random() % 1000)));
  }
  return out;
}

TEST(KernelRemPio2, EveryPrecisionAgreesWithTheDoubleOne) {
  for (double x : largeArguments()) {
    Reduction dbl = reduce(x, 2);
    double reference = dbl.y[0] + dbl.y[1];
    ASSERT_LE(std::fabs(reference), 0.7854) << std::hexfloat << x;

    Reduction single = reduce(x, 0);
    EXPECT_EQ(single.n, dbl.n) << std::hexfloat << x;
    EXPECT_LE(std::fabs(single.y[0] - reference), std::fabs(reference) * 0x1p-22) << std::hexfloat << x;

    // The results differ only beyond about the bits each precision promises (53 for
    // prec 1, whose few terms can lose a bit or two to cancellation; 113 for prec 3
    // against the 64 or so of prec 2).
    Reduction extended = reduce(x, 1);
    EXPECT_EQ(extended.n, dbl.n) << std::hexfloat << x;
    EXPECT_LE(std::fabs((extended.y[0] - dbl.y[0]) + (extended.y[1] - dbl.y[1])), std::fabs(reference) * 0x1p-48)
        << std::hexfloat << x;

    Reduction quad = reduce(x, 3);
    EXPECT_EQ(quad.n, dbl.n) << std::hexfloat << x;
    EXPECT_LE(std::fabs((quad.y[0] - dbl.y[0]) + (quad.y[1] - dbl.y[1]) + quad.y[2]), std::fabs(reference) * 0x1p-70)
        << std::hexfloat << x;
  }
}

// remPio2 hands large arguments to the kernel and folds the sign back in.
TEST(KernelRemPio2, RemPio2OfANegativeLargeArgumentMirrorsThePositive) {
  for (double x : largeArguments()) {
    double positive[2];
    double negative[2];
    int n = remPio2(x, positive);
    int m = remPio2(-x, negative);
    EXPECT_EQ(m, -n) << std::hexfloat << x;
    EXPECT_EQ(negative[0], -positive[0]) << std::hexfloat << x;
    EXPECT_EQ(negative[1], -positive[1]) << std::hexfloat << x;
    EXPECT_EQ(n & 7, reduce(x, 2).n) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace quor
