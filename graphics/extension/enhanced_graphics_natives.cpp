// Natives of com/corvane/extension/EnhancedGraphics and com/quor/lcdui/EnhancedGraphics:
// polylines and filled polygons on an lcdui Graphics. The vertices are copied into two
// heap buffers for the length of one call; the Java classes check counts and arrays.
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "vm/execution/class_lookup.h"
#include "vm/memory/heap_buffer.h"
#include "vm/native/native_interface.h"
#include "vmhost/vm_modules.h"
#include "vm/support/vm_fatal.h"

using namespace quor;
using lcdui::FieldIndex;

namespace {

constexpr const char* kGraphics = "javax/microedition/lcdui/Graphics";
FieldIndex graphicsId{kGraphics, "_nId", "I"};

void lookUp() {
  if (!getClass(kGraphics)) {
    omLog_error("Could not get class Graphics.\n");
    return;
  }
  graphicsId.get();
}

using Draw = void (*)(RkGraphicsHandle, const std::int32_t*, const std::int32_t*, std::int32_t);

// Copies elements offset … offset + count − 1 of both arrays and draws them.
void drawVertices(std::uint32_t first, std::int32_t offset, std::int32_t count, Draw draw, bool quorClass) {
  const JavaObject* g = lcdui::objectParameter(first);
  if (!g) {
    omLog_error("Could not get class Graphics.\n");
    return;
  }
  JavaArray* xs = lcdui::arrayParameter(first + 1);
  JavaArray* ys = lcdui::arrayParameter(first + 2);
  std::int64_t bytes = std::int64_t{count} * 4;
  auto* bx = count > 0 ? static_cast<std::int32_t*>(allocHeapBuffer(bytes)) : nullptr;
  if (!bx) quorClass ? vmFatalError("Could not create point x array.") : nativeFatalError("Could not create point x array.");
  auto* by = static_cast<std::int32_t*>(allocHeapBuffer(bytes));
  if (!by) {
    freeHeapBuffer(bx);
    quorClass ? vmFatalError("Could not create point y array.") : nativeFatalError("Could not create point y array.");
  }
  // The Java side has kept offset and count inside both arrays.
  bool valid = xs && ys && offset >= 0 && std::int64_t{offset} + count <= getIntArrayLength(xs) &&
               std::int64_t{offset} + count <= getIntArrayLength(ys);
  if (valid) {
    for (std::int32_t i = 0; i < count; ++i) {
      bx[i] = getIntArrayElement(xs, offset + i);
      by[i] = getIntArrayElement(ys, offset + i);
    }
    draw(lcdui::intField(graphicsId, g), bx, by, count);
  }
  freeHeapBuffer(by);
  freeHeapBuffer(bx);
}

}  // namespace

extern "C" {

void Java_com_corvane_extension_EnhancedGraphics_initializeFieldIndex() { lookUp(); }
void Java_com_corvane_extension_EnhancedGraphics_nativeIsSupportedAntiAlias() { pushIntResult(0); }
void Java_com_corvane_extension_EnhancedGraphics_nativeGetMaxNumVerticesForPolygon() {
  pushIntResult(RkGraphicsGetMaxPolygonVertices());
}
// (Graphics g, int[] xs, int[] ys, int n, boolean): instance natives, the receiver is word 0.
void Java_com_corvane_extension_EnhancedGraphics_nativeDrawPolyline() {
  drawVertices(1, 0, nativeIntParameter(4), RkGraphicsDrawPolyline, false);
}
void Java_com_corvane_extension_EnhancedGraphics_nativeFillPolygon() {
  drawVertices(1, 0, nativeIntParameter(4), RkGraphicsFillPolygon, false);
}

void Java_com_quor_lcdui_EnhancedGraphics_initializeFieldIndex() { lookUp(); }
void Java_com_quor_lcdui_EnhancedGraphics_nativeGetMaxNumVerticesForPolygon() {
  pushIntResult(RkGraphicsGetMaxPolygonVertices());
}
// (Graphics g, int[] xs, int[] ys, int offset, int count): static natives.
void Java_com_quor_lcdui_EnhancedGraphics_nativeDrawPolyline() {
  drawVertices(0, nativeIntParameter(3), nativeIntParameter(4), RkGraphicsDrawPolyline, true);
}
void Java_com_quor_lcdui_EnhancedGraphics_nativeFillPolygon() {
  drawVertices(0, nativeIntParameter(3), nativeIntParameter(4), RkGraphicsFillPolygon, true);
}

}  // extern "C"
