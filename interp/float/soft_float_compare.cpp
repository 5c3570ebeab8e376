// Negation and the four compare forms of the interpreter.
#include "interp/float/soft_float.h"
#include "interp/float/soft_float_format.h"

namespace quor {
namespace {

using namespace softfloat;

// Sign-magnitude patterns ordered as two's complement numbers: a negative value's
// magnitude is negated, which also makes -0 and +0 the same key.
template <typename F>
std::int64_t orderKey(typename F::Bits x) {
  auto magnitude = std::int64_t(x & ~F::signMask);
  return F::isNegative(x) ? -magnitude : magnitude;
}

template <typename F>
int compare(typename F::Bits a, typename F::Bits b, int unordered) {
  if (F::isNaN(a) || F::isNaN(b)) return unordered;
  std::int64_t ka = orderKey<F>(a);
  std::int64_t kb = orderKey<F>(b);
  return ka > kb ? 1 : ka < kb ? -1 : 0;
}

}  // namespace

FloatBits floatNeg(FloatBits a) { return a ^ Float32::signMask; }
DoubleBits doubleNeg(DoubleBits a) { return a ^ Float64::signMask; }

int floatCompareL(FloatBits a, FloatBits b) { return compare<Float32>(a, b, -1); }
int floatCompareG(FloatBits a, FloatBits b) { return compare<Float32>(a, b, 1); }
int doubleCompareL(DoubleBits a, DoubleBits b) { return compare<Float64>(a, b, -1); }
int doubleCompareG(DoubleBits a, DoubleBits b) { return compare<Float64>(a, b, 1); }

}  // namespace quor
