// Natives of com/ombrel/util/Rectangle (all static).
#include "gl3d/j3d/rectangle.h"
#include "graphics/lcdui/lcdui_native_support.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kRectangle = "com/ombrel/util/Rectangle";
FieldIndex rx{kRectangle, "x", "I"}, ry{kRectangle, "y", "I"}, rw{kRectangle, "width", "I"},
    rh{kRectangle, "height", "I"};

// Static natives: argument n (counted from 1) is parameter word n - 1.
std::int32_t p(std::uint32_t n) { return nativeIntParameter(n - 1); }

// Applies a routine to the Rectangle's fields in place and answers the same object.
void inPlace(void (*routine)(std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t, std::int32_t,
                             std::int32_t, std::int32_t)) {
  // The object takes parameter word 0, so the four ints after it are p(2) to p(5), not p(1) to
  // p(4).
  JavaObject* r = lcdui::objectParameter(0);
  if (!r) {
    nativeThrow("java/lang/NullPointerException");
    return;
  }
  // The routines work on local copies through pointers, and the fields are written back only once
  // the routine has returned.
  std::int32_t x = lcdui::intField(rx, r), y = lcdui::intField(ry, r), w = lcdui::intField(rw, r),
               h = lcdui::intField(rh, r);
  routine(&x, &y, &w, &h, p(2), p(3), p(4), p(5));
  lcdui::setIntField(rx, r, x);
  lcdui::setIntField(ry, r, y);
  lcdui::setIntField(rw, r, w);
  lcdui::setIntField(rh, r, h);
  // Pushed only on this path; after the exception for a null object the function returns without a
  // result.
  pushObjectResult(r);
}

}  // namespace

extern "C" {

void Java_com_ombrel_util_Rectangle_initializeFieldIndex() {
  // A class that is not found answers 0 before any field index is asked for.
  if (!nativeFindClass(kRectangle)) {
    pushIntResult(0);
    return;
  }
  rx.get(), ry.get(), rw.get(), rh.get();
  pushIntResult(1);
}

void Java_com_ombrel_util_Rectangle_contains__IIIIII() {
  pushIntResult(rectangleContainsPoint(p(1), p(2), p(3), p(4), p(5), p(6)));
}

void Java_com_ombrel_util_Rectangle_contains__IIIIIIII() {
  pushIntResult(rectangleContainsRectangle(p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)));
}

// No object comes first here, so the ints start at p(1).
void Java_com_ombrel_util_Rectangle_intersects() {
  pushIntResult(rectanglesOverlap(p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)));
}

void Java_com_ombrel_util_Rectangle_intersection() { inPlace(clipRectangleToArea); }
void Java_com_ombrel_util_Rectangle_union() { inPlace(uniteRectangles); }

}  // extern "C"
