// Natives of com/nuvix/util/FixedPoint: each works on the receiver's int field value
// and stores the result there; those with a boolean result answer whether it was held at
// a 32-bit bound (the Java side keeps that in isInfinite).
#include "device/fixedpoint/fixed_point_math.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/exceptions.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kFixedPoint = "com/nuvix/util/FixedPoint";
// Only value is read and written by these natives; isInfinite is looked up but not stored to.
FieldIndex fixedValue{kFixedPoint, "value", "I"}, fixedInfinite{kFixedPoint, "isInfinite", "Z"};

// Parameter 0 is the receiver. It is fetched anew for each read and each store, so no object
// reference is held across the arithmetic.
std::int32_t receiverValue() { return lcdui::intField(fixedValue, lcdui::objectParameter(0)); }
void store(std::int32_t value) { lcdui::setIntField(fixedValue, lcdui::objectParameter(0), value); }
void storeAndAnswer(FixedResult result) {
  store(result.value);
  pushIntResult(result.clamped ? 1 : 0);
}
std::int32_t argument() { return nativeIntParameter(1); }
// Does not return, so the checks that call it need no return of their own and the arithmetic after
// them runs only on valid input.
[[noreturn]] void arithmeticError() { throwByClassName("java/lang/ArithmeticException"); }

// Outside -65,536 to 65,536 the arc sine would take the root of a negative number; both bounds
// themselves are accepted.
std::int32_t arcArgument() {
  std::int32_t x = argument();
  if (x > kFixedOne || x < -kFixedOne) arithmeticError();
  return x;
}

}  // namespace

extern "C" {

void Java_com_nuvix_util_FixedPoint_initializeFieldIndex() {
  // Without the class there is nothing to look the fields up in.
  if (!nativeFindClass(kFixedPoint)) return;
  fixedValue.get();
  fixedInfinite.get();
}

void Java_com_nuvix_util_FixedPoint_nativeAdd() { storeAndAnswer(FixedAdd(receiverValue(), argument())); }
void Java_com_nuvix_util_FixedPoint_nativeSubtract() { storeAndAnswer(FixedSubtract(receiverValue(), argument())); }
void Java_com_nuvix_util_FixedPoint_nativeMultiply() { storeAndAnswer(FixedMultiply(receiverValue(), argument())); }

void Java_com_nuvix_util_FixedPoint_nativeDivide() {
  std::int32_t a = argument();
  // Checked before FixedDivide, which divides by a without testing it.
  if (a == 0) arithmeticError();
  storeAndAnswer(FixedDivide(receiverValue(), a));
}

// Sine and cosine overwrite the receiver's value without reading it. Their results stay within
// ±65,536, so unlike the tangent they have no clamp flag to answer.
void Java_com_nuvix_util_FixedPoint_nativeSin() { store(FixedSin(argument())); }
void Java_com_nuvix_util_FixedPoint_nativeCos() { store(FixedCos(argument())); }
void Java_com_nuvix_util_FixedPoint_nativeTan() { storeAndAnswer(FixedTan(argument())); }
void Java_com_nuvix_util_FixedPoint_nativeAsin() { store(FixedAsin(arcArgument())); }
void Java_com_nuvix_util_FixedPoint_nativeAcos() { store(FixedAcos(arcArgument())); }
void Java_com_nuvix_util_FixedPoint_nativeAtan() { store(FixedAtan(argument())); }

void Java_com_nuvix_util_FixedPoint_nativeSqrt() {
  std::int32_t value = receiverValue();
  // Takes its operand from the receiver, not from an argument, and FixedSqrt requires it to be at
  // least 0.
  if (value < 0) arithmeticError();
  store(FixedSqrt(value));
}

void Java_com_nuvix_util_FixedPoint_nativeInverse() {
  std::int32_t value = receiverValue();
  if (value == 0) arithmeticError();
  // Small values overflow: a raw 2 gives 2^31, one past the largest int, and is answered as
  // clamped.
  storeAndAnswer(FixedInverse(value));
}

// Squares the receiver; there is no exponent argument.
void Java_com_nuvix_util_FixedPoint_nativePow() { storeAndAnswer(FixedPow(receiverValue())); }

}  // extern "C"
