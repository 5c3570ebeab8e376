// Natives of javax/microedition/lcdui/ExtensionGraphics: the 3D drawing of a Graphics,
// handed to the drawing operations with the graphics object's target and size. The
// frame arguments a1 ... a6 reach the drawing as (a1, a2, WIDTH, HEIGHT, a3 ... a6).
#include "gl3d/j3d/dmx3d_drawing.h"
#include "gl3d/j3d/dmx3d_module.h"
#include "gl3d/j3d/j3d_fields.h"
#include "graphics/lcdui/lcdui_graphics.h"
#include "graphics/lcdui/lcdui_native_support.h"

using namespace quor;
using namespace lcdui::graphics_fields;
using lcdui::FieldIndex;

namespace {

constexpr const char* kExtensionGraphics = "javax/microedition/lcdui/ExtensionGraphics";
// Holds the host handle of the object's drawing record, not a pointer; 0 names no record, and the
// finalizer writes that value back.
FieldIndex recordField{kExtensionGraphics, "_nId", "I"};
NativeFinalizerRecord extensionGraphicsFinalizer{};

// Null is a normal result here, for an object without a record or with a stale handle, so callers
// test it before use.
Dmx3dDrawContext* record(const JavaObject* graphics) {
  return Dmx3d_drawContextOf(lcdui::intField(recordField, graphics));
}

// The six frame ints from parameter `first` on.
Dmx3dFrame frame(const JavaObject* graphics, std::uint32_t first) {
  // With first = 2, parameters 2 and 3 lead, the width and height fields follow, then parameters 4
  // to 7. Six parameters are consumed for eight values, which is why the callers find the layout
  // at 8 and the effect at 9.
  return {nativeIntParameter(first),     nativeIntParameter(first + 1), lcdui::intField(gWidth, graphics),
          lcdui::intField(gHeight, graphics), nativeIntParameter(first + 2), nativeIntParameter(first + 3),
          nativeIntParameter(first + 4), nativeIntParameter(first + 5)};
}

// The Java class makes the record before its first 3D call; a missing one is refused.
Dmx3dDrawContext* requireRecord(const JavaObject* graphics) {
  Dmx3dDrawContext* r = record(graphics);
  // nativeThrow does not end this function: the null still goes back, and the caller has to return
  // at once instead of drawing.
  if (!r) nativeThrow("java/lang/IllegalStateException");
  return r;
}

// Runs the plain graphics clean-up first, then frees the 3D record if the handle still names one.
// The field is zeroed before the record is deleted, so the object never holds the handle of a
// freed record, and a second run would find nothing to delete.
int finalizeExtensionGraphics(void* object) {
  LcduiDestroyGraphics(object);
  if (Dmx3dDrawContext* r = record(static_cast<JavaObject*>(object))) {
    lcdui::setIntField(recordField, object, 0);
    Dmx3d_deleteDrawContext(r);
  }
  return 0;
}

// Shared body of the draw and render natives, which take the same parameters: figure 1, frame 2 to
// 7, layout 8, effect 9. A missing record is reported before a null argument, so
// IllegalStateException wins when both apply.
void figure(bool draw) {
  JavaObject* self = getNativeReceiver();
  Dmx3dDrawContext* r = requireRecord(self);
  if (!r) return;
  Dmx3dFrame f = frame(self, 2);
  JavaObject *figure = lcdui::objectParameter(1), *layout = lcdui::objectParameter(8), *effect = lcdui::objectParameter(9);
  if (!figure || !layout || !effect) {
    nativeThrow("java/lang/NullPointerException");
    return;
  }
  if (draw) Dmx3d_drawFigure(figure, layout, effect, r, f);
  else Dmx3d_renderFigure(figure, layout, effect, r, f);
}

}  // namespace

extern "C" {

void Java_javax_microedition_lcdui_ExtensionGraphics_initializeFieldIndex() {
  FieldIndex* graphics[] = {&gWidth, &gHeight, &gId, &gIdScreen, &gRgb, &gClipX, &gClipY, &gClipW, &gClipH,
                            &gOriginX, &gOriginY, &gUpperX, &gUpperY, &gUpperW, &gUpperH};
  // Fetching the indexes here keeps lookups out of the drawing calls, including those for the base
  // graphics fields that other code shares.
  for (FieldIndex* f : graphics) f->get();
  recordField.get();
  j3d::fetchAllFieldIndexes();
  Dmx3d_initialize();
}

void Java_javax_microedition_lcdui_ExtensionGraphics_nativeCreate() {
  JavaObject* self = getNativeReceiver();
  // A repeated call keeps the existing record. Making another would overwrite the only handle the
  // object has, and the finalizer could no longer reach the first record.
  if (record(self)) return;
  Dmx3dDrawContext* r = Dmx3d_newDrawContext(lcdui::intField(gIdScreen, self));
  if (!r) {
    nativeThrow("java/lang/OutOfMemoryError");
    return;
  }
  std::int32_t handle = Dmx3d_drawContextHandle(r);
  // Handle 0 means the table is full. Since no int can then name the new record, it is deleted
  // here rather than left with no owner.
  if (!handle) {
    Dmx3d_deleteDrawContext(r);
    nativeThrow("java/lang/OutOfMemoryError");
    return;
  }
  // The receiver is asked for again, so the store does not rely on the pointer taken before the
  // record was allocated.
  lcdui::setIntField(recordField, getNativeReceiver(), handle);
}

void Java_javax_microedition_lcdui_ExtensionGraphics_nativeDrawFigure() { figure(true); }
void Java_javax_microedition_lcdui_ExtensionGraphics_nativeRenderFigure() { figure(false); }

void Java_javax_microedition_lcdui_ExtensionGraphics_nativeFlush() {
  Dmx3dDrawContext* r = record(getNativeReceiver());
  // Without a record nothing can be pending, so a flush does nothing, where the drawing natives
  // would throw.
  if (!r) return;
  std::int32_t code = Dmx3d_flushPending(r, true);
  // Only kDmx3dRefused (-5) keeps its own exception; any other non-zero code, -2 and -4 alike,
  // becomes RuntimeException.
  if (code == kDmx3dRefused) nativeThrow("java/lang/IllegalStateException");
  else if (code != 0) nativeThrow("java/lang/RuntimeException");
}

void Java_javax_microedition_lcdui_ExtensionGraphics_nativeRenderPrimitives() {
  JavaObject* self = getNativeReceiver();
  Dmx3dDrawContext* r = requireRecord(self);
  if (!r) return;
  JavaObject *layout = lcdui::objectParameter(8), *effect = lcdui::objectParameter(9);
  if (!layout || !effect) {
    nativeThrow("java/lang/NullPointerException");
    return;
  }
  // Parameter 1 and these four arrays are passed on without a null check here; only layout and
  // effect are tested above.
  Dmx3dPrimitiveArrays arrays{lcdui::arrayParameter(12), lcdui::arrayParameter(13), lcdui::arrayParameter(14),
                              lcdui::arrayParameter(15)};
  Dmx3d_renderPrimitives(lcdui::objectParameter(1), layout, effect, r, frame(self, 2), nativeIntParameter(10),
                         nativeIntParameter(11), arrays);
}

void Java_javax_microedition_lcdui_ExtensionGraphics_nativeDrawCommandList() {
  JavaObject* self = getNativeReceiver();
  Dmx3dDrawContext* r = requireRecord(self);
  if (!r) return;
  JavaObject *layout = lcdui::objectParameter(8), *effect = lcdui::objectParameter(9);
  if (!layout || !effect) {
    nativeThrow("java/lang/NullPointerException");
    return;
  }
  std::int32_t result = 0;
  // The int is pushed only when the call returns 0; with any other code, result is not handed to
  // Java as if it were valid.
  if (Dmx3d_drawCommandList(lcdui::arrayParameter(1), layout, effect, r, frame(self, 2), lcdui::arrayParameter(10),
                            &result) == 0)
    pushIntResult(result);
}

// The three append natives count parameters from 0 and use neither receiver nor record; whatever
// the call returns goes to Java unchanged.
void Java_javax_microedition_lcdui_ExtensionGraphics_nativeAppend_1for_1figure() {
  pushIntResult(Dmx3d_appendFigure(lcdui::objectParameter(0), lcdui::objectParameter(1), lcdui::arrayParameter(2),
                                   nativeIntParameter(3)));
}
void Java_javax_microedition_lcdui_ExtensionGraphics_nativeAppend_1for_1cmdlst() {
  pushIntResult(Dmx3d_appendCommandList(lcdui::arrayParameter(0), lcdui::objectParameter(1), lcdui::arrayParameter(2),
                                        nativeIntParameter(3)));
}
void Java_javax_microedition_lcdui_ExtensionGraphics_nativeAppend_1for_1prim() {
  pushIntResult(Dmx3d_appendPrimitives(lcdui::objectParameter(0), lcdui::objectParameter(1), lcdui::arrayParameter(2),
                                       nativeIntParameter(3)));
}

void Java_javax_microedition_lcdui_ExtensionGraphics_registNativeFinalizer() {
  lcdui::registerFinalizer(&extensionGraphicsFinalizer, kExtensionGraphics, finalizeExtensionGraphics);
}

}  // extern "C"
