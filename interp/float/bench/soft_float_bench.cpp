// Nanoseconds per operation of the software floating point and the math kernels,
// beside the host's hardware operation for scale. A measurement, not a test.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "interp/float/fdlibm_math.h"
#include "interp/float/soft_float.h"

namespace {

using namespace quor;

constexpr int kOperands = 1 << 16;
constexpr int kPasses = 40;

// Operands are positive, normal and nonzero: a fraction of about 0.5 to 1.5 scaled by 2^-32 to
// 2^31. The timings therefore say nothing about NaN, infinity, zero or subnormal paths.
std::vector<double> doubleOperands(std::mt19937_64& random) {
  std::vector<double> out(kOperands);
  // The shift leaves 53 random bits, which a double holds exactly. The two random() calls are
  // arguments of one call, so their order, and with it the operand set, may differ between
  // compilers.
  for (double& x : out) x = std::ldexp(double(random() >> 11) * 0x1p-53 + 0.5, int(random() % 64) - 32);
  return out;
}

// Times body over all neighbouring operand pairs and prints the mean. No call depends on an
// earlier result, so calls may overlap in the processor; the figure includes the loop and the
// summing.
template <typename Body>
void report(const char* name, Body body) {
  // The volatile store of the sum keeps the compiler from dropping the measured calls as unused.
  volatile std::uint64_t sink = 0;
  auto start = std::chrono::steady_clock::now();
  std::uint64_t acc = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    // Bodies read element i + 1, so the last index is kOperands - 2: 65535 calls a pass, 2621400
    // in all, the divisor below.
    for (int i = 0; i + 1 < kOperands; ++i) acc += body(i);
  }
  sink = acc;
  (void)sink;
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-16s %7.2f ns/op\n", name, ns / (double(kPasses) * (kOperands - 1)));
}

}  // namespace

int main() {
  std::mt19937_64 random(1);
  std::vector<double> d = doubleOperands(random);
  std::vector<DoubleBits> db(kOperands);
  std::vector<float> f(kOperands);
  std::vector<FloatBits> fb(kOperands);
  // The same values in four forms, so software and host rows work on equal operands.
  for (int i = 0; i < kOperands; ++i) {
    db[i] = std::bit_cast<DoubleBits>(d[i]);
    f[i] = float(d[i]);
    fb[i] = std::bit_cast<FloatBits>(f[i]);
  }
  auto dbits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  auto fbits = [](float x) { return std::uint64_t(std::bit_cast<std::uint32_t>(x)); };

  report("floatAdd", [&](int i) { return std::uint64_t(floatAdd(fb[i], fb[i + 1])); });
  report("  host fadd", [&](int i) { return fbits(f[i] + f[i + 1]); });
  report("floatMul", [&](int i) { return std::uint64_t(floatMul(fb[i], fb[i + 1])); });
  report("floatDiv", [&](int i) { return std::uint64_t(floatDiv(fb[i], fb[i + 1])); });
  report("floatRem", [&](int i) { return std::uint64_t(floatRem(fb[i], fb[i + 1])); });
  report("doubleAdd", [&](int i) { return doubleAdd(db[i], db[i + 1]); });
  report("  host dadd", [&](int i) { return dbits(d[i] + d[i + 1]); });
  report("doubleMul", [&](int i) { return doubleMul(db[i], db[i + 1]); });
  report("doubleDiv", [&](int i) { return doubleDiv(db[i], db[i + 1]); });
  report("  host ddiv", [&](int i) { return dbits(d[i] / d[i + 1]); });
  report("doubleRem", [&](int i) { return doubleRem(db[i], db[i + 1]); });
  report("doubleCompareL", [&](int i) { return std::uint64_t(doubleCompareL(db[i], db[i + 1])); });
  report("doubleToFloat", [&](int i) { return std::uint64_t(doubleToFloat(db[i])); });
  // The double's bit pattern serves as the long, giving values around 2^62 that need rounding to
  // 53 bits.
  report("longToDouble", [&](int i) { return longToDouble(std::int64_t(db[i])); });
  // Operands stay below 2^32, so saturation is never reached.
  report("doubleToLong", [&](int i) { return std::uint64_t(doubleToLong(db[i])); });
  report("mathSqrt", [&](int i) { return dbits(mathSqrt(d[i])); });
  report("  host sqrt", [&](int i) { return dbits(std::sqrt(d[i])); });
  report("mathSin", [&](int i) { return dbits(mathSin(d[i])); });
  report("mathTan", [&](int i) { return dbits(mathTan(d[i])); });
  report("mathFloor", [&](int i) { return dbits(mathFloor(d[i])); });
  return 0;
}
