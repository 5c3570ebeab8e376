// sin, cos, tan, sqrt, ceil and floor against the desktop JVM's StrictMath, which
// is fdlibm: every result must match bit for bit. The oracle class is compiled at
// build time; without a JVM the test is skipped.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "interp/float/fdlibm_math.h"
#include "interp/float/float_bits.h"

namespace quor {
namespace {

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }
std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

// Neighbours a few ulps either side, where the reductions cancel hardest.
void addWithNeighbours(std::vector<double>& out, double x, int spread) {
  std::uint64_t bits = bitsOf(x);
  for (int d = -spread; d <= spread; ++d) out.push_back(fromBits(bits + std::uint64_t(std::int64_t(d))));
}

std::vector<double> arguments() {
  std::vector<double> out = {
      0.0, -0.0, NAN, -NAN, INFINITY, -INFINITY, fromBits(1), fromBits(0x000FFFFFFFFFFFFF),
      fromBits(0x0010000000000000), fromBits(0x7FEFFFFFFFFFFFFF), 1e22, -1e22, 1e300, -1e300, 1e-300,
      1e-30, 0x1p-27, 0x1p-28, 0x1p-29, 0.5, 1.0, 2.0, 3.0, 10.0, 100.0, 1e5, 1e10, 1e15, 1e17, 1e20,
      0.6744, 0.67434, 0.3, 0.78125, 0x1p19, 0x1p20, 0x1p30, 0x1p52, 0x1p53, 0x1p63, 0x1p100, 0x1p500,
      0x1p1000, 0x1p1023, 6381956970095103.0 * 0x1p797, 5.319372648326541e+255, 1.0e-5, -2.5, 123456.789,
  };
  const double pio2 = 1.5707963267948966;
  for (double x : {pio2 / 2, pio2, 3 * pio2 / 2, 2 * pio2, 3 * pio2}) {
    addWithNeighbours(out, x, 3);
    addWithNeighbours(out, -x, 3);
  }
  // n*pi/2 for small n (the table of high words) and for large n near the
  // medium-range limit and beyond.
  for (int n = 1; n <= 40; ++n) addWithNeighbours(out, n * pio2, 2);
  for (double n : {524287.0, 524288.0, 524289.0, 1e6, 1e7, 1e9, 1e12, 1e15, 123456789.0, 0x1p40}) {
    addWithNeighbours(out, n * pio2, 2);
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 3000; ++i) {
    // Every binary exponent from tiny to huge, both signs, random significands.
    int exp = int(random() % 2100) - 1075;
    out.push_back(std::ldexp(1.0 + double(random() >> 11) * 0x1p-53, exp) * ((random() & 1) ? -1 : 1));
  }
  for (int i = 0; i < 2000; ++i) {
    // Arguments of magnitude up to a few thousand, where most programs live.
    out.push_back((double(random() >> 11) * 0x1p-53 - 0.5) * std::ldexp(1.0, int(random() % 14)));
  }
  for (int i = 0; i < 1000; ++i) {
    double n = double(random() % 100000);
    addWithNeighbours(out, n * pio2, 0);
  }
  return out;
}

const std::map<std::string, std::function<double(double)>>& functions() {
  static const std::map<std::string, std::function<double(double)>> table = {
      {"sin", mathSin}, {"cos", mathCos}, {"tan", mathTan},
      {"sqrt", mathSqrt}, {"ceil", mathCeil}, {"floor", mathFloor},
  };
  return table;
}

TEST(MathAgainstStrictMath, EveryResultMatchesBitForBit) {
  std::string java = QUOR_JAVA_EXECUTABLE;
  std::string classDir = QUOR_ORACLE_CLASS_DIR;
  if (java.empty() || classDir.empty()) GTEST_SKIP() << "no JVM was found when the tests were built";

  std::string argumentFile = ::testing::TempDir() + "strict_math_arguments.txt";
  {
    std::ofstream file(argumentFile);
    char hex[17];
    for (double x : arguments()) {
      std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bitsOf(x)));
      for (const auto& entry : functions()) file << entry.first << ' ' << hex << '\n';
    }
  }
  std::string command =
      "'" + java + "' -Xshare:auto -cp '" + classDir + "' StrictMathOracle '" + argumentFile + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) GTEST_SKIP() << "cannot start " << java;
  std::string output;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  if (status != 0 || output.empty()) GTEST_SKIP() << "the JVM did not run the oracle (status " << status << ")";

  std::istringstream lines(output);
  std::string name, argumentHex, resultHex;
  int compared = 0;
  int failures = 0;
  while (lines >> name >> argumentHex >> resultHex && failures < 20) {
    double x = fromBits(std::stoull(argumentHex, nullptr, 16));
    std::uint64_t want = std::stoull(resultHex, nullptr, 16);
    auto got = std::uint64_t(doubleToLongBits(bitsOf(functions().at(name)(x))));
    ++compared;
    if (got != want) {
      ++failures;
      ADD_FAILURE() << name << "(" << std::hexfloat << x << " = 0x" << argumentHex << ") gave 0x" << std::hex << got
                    << ", StrictMath 0x" << want;
    }
  }
  EXPECT_GT(compared, 0) << "the oracle printed nothing usable";
}

}  // namespace
}  // namespace quor
