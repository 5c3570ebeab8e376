// Natives of com/nuvix/util/Vector2D: 16.16 fixed-point vectors carried in
// com/nuvix/util/FixedPoint objects (value, and isInfinite when a result overflowed).
#include "graphics/extension/graphics_util.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "vm/execution/exceptions.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kFixedPoint = "com/nuvix/util/FixedPoint";
FieldIndex fixedValue{kFixedPoint, "value", "I"}, fixedInfinite{kFixedPoint, "isInfinite", "Z"};

// out = (x1 × x2 ± y1 × y2) >> 16 with the overflow flag.
void product(bool inner) {
  JavaObject* out = lcdui::objectParameter(0);
  if (!out) throwByClassName("java/lang/NullPointerException");
  std::int64_t x1 = nativeIntParameter(1), y1 = nativeIntParameter(2), x2 = nativeIntParameter(3),
               y2 = nativeIntParameter(4);
  __int128 sum = inner ? static_cast<__int128>(x1) * x2 + static_cast<__int128>(y1) * y2
                       : static_cast<__int128>(x1) * y2 - static_cast<__int128>(y1) * x2;
  __int128 shifted = sum >> 16;
  bool overflow = shifted < INT64_MIN || shifted > INT64_MAX;
  std::int32_t value = fixedSaturate(overflow ? (shifted < 0 ? INT64_MIN : INT64_MAX) : std::int64_t(shifted), &overflow);
  lcdui::setIntField(fixedValue, out, value);
  lcdui::setBooleanField(fixedInfinite, out, overflow);
}

}  // namespace

extern "C" {

void Java_com_nuvix_util_Vector2D_initializeFieldIndex() {
  if (!nativeFindClass(kFixedPoint)) return;
  fixedValue.get();
  fixedInfinite.get();
}

void Java_com_nuvix_util_Vector2D_nativeNormalize() {
  JavaObject* x = lcdui::objectParameter(0);
  JavaObject* y = lcdui::objectParameter(1);
  if (!x || !y) throwByClassName("java/lang/NullPointerException");
  std::int32_t a = lcdui::intField(fixedValue, x), b = lcdui::intField(fixedValue, y);
  // The zero vector has no direction: it stays as it is.
  if (!fixedNormalize(&a, &b)) return;
  lcdui::setIntField(fixedValue, x, a);
  lcdui::setIntField(fixedValue, y, b);
}

void Java_com_nuvix_util_Vector2D_nativeInnerProduct() { product(true); }
void Java_com_nuvix_util_Vector2D_nativeOuterProduct() { product(false); }

}  // extern "C"
