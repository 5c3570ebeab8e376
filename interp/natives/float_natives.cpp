// Float and Double bit conversions and the Math functions. A float travels as its
// 32-bit pattern in one word, a double as two words, low word first.
#include <bit>
#include <cstdint>

#include "interp/float/fdlibm_math.h"
#include "interp/float/float_bits.h"
#include "interp/float/host_float.h"
#include "vm/native/native_invoke.h"

using namespace quor;

namespace {

double doubleArgument() { return std::bit_cast<double>(nativeLongParameter(0)); }
void pushDouble(double value) { pushLongResult(std::bit_cast<std::int64_t>(value)); }

}  // namespace

extern "C" void Java_java_lang_Float_floatToIntBits() {
  pushIntResult(floatToIntBits(static_cast<FloatBits>(nativeParameter(0))));
}

extern "C" void Java_java_lang_Float_intBitsToFloat() {
  pushIntResult(static_cast<std::int32_t>(intBitsToFloat(nativeIntParameter(0))));
}

extern "C" void Java_java_lang_Double_doubleToLongBits() {
  pushLongResult(doubleToLongBits(static_cast<DoubleBits>(nativeLongParameter(0))));
}

extern "C" void Java_java_lang_Double_longBitsToDouble() {
  pushLongResult(static_cast<std::int64_t>(longBitsToDouble(nativeLongParameter(0))));
}

extern "C" void Java_java_lang_Math_sin() { pushDouble(mathSin(doubleArgument())); }
extern "C" void Java_java_lang_Math_cos() { pushDouble(mathCos(doubleArgument())); }
extern "C" void Java_java_lang_Math_tan() { pushDouble(mathTan(doubleArgument())); }
// The host's root when the thread rounds as Java requires (a native library may have
// changed that since the interpreter last put it back), else the software one.
extern "C" void Java_java_lang_Math_sqrt() {
  double x = doubleArgument();
  pushDouble(hostFloatModeIsIeee() ? std::bit_cast<double>(hostDoubleSqrt(std::bit_cast<DoubleBits>(x))) : mathSqrt(x));
}
extern "C" void Java_java_lang_Math_ceil() { pushDouble(mathCeil(doubleArgument())); }
extern "C" void Java_java_lang_Math_floor() { pushDouble(mathFloor(doubleArgument())); }
