// Disposal of engine objects: the finalize and closeI natives, and the collector's
// finalizers that do the same for Java objects collected without a call.
#include "graphics/lcdui/lcdui_native_support.h"
#include "gl3d/m3g/m3g_natives.h"

namespace quor {

namespace {

struct Disposer {
  const char* className;
  M3gDispose dispose;
  lcdui::FieldIndex peer;
  NativeFinalizerRecord record;
};

// The order is tied to kCallbacks: collected<I> works on row I. A new row needs its own callback
// there and a higher bound in the loop of m3gRegisterFinalizers.
Disposer disposers[] = {
    {"javax/microedition/m3g/Object3D", m3gRelease, {"javax/microedition/m3g/Object3D", "p", "I"}, {}},
    {"javax/microedition/m3g/Transform", m3gDestroy, {"javax/microedition/m3g/Transform", "p", "I"}, {}},
    {"javax/microedition/m3g/RayIntersection", m3gDestroy, {"javax/microedition/m3g/RayIntersection", "p", "I"}, {}},
    {"javax/microedition/m3g/Loader", m3gDestroy, {"javax/microedition/m3g/Loader", "p", "I"}, {}},
};

// The callback is given only the object, so the row number is compiled in as a template argument.
template <int I>
int collected(void* object) {
  Disposer& d = disposers[I];
  const auto peer = static_cast<M3gHandle>(lcdui::intField(d.peer, object));
  if (peer) {
    // Zeroed first, so the object no longer names the peer when it is disposed of.
    lcdui::setIntField(d.peer, object, 0);
    d.dispose(peer);
  }
  return 0;
}

constexpr NativeFinalizerCallback kCallbacks[] = {collected<0>, collected<1>, collected<2>, collected<3>};

// The field is looked up in the receiver's own class, so one function serves every class with an
// int field p.
void dropReceiver(M3gDispose dispose, bool clearField) {
  const std::uint32_t mark = omHandleIF_getHandleMark();
  void* object;
  void* clazz;
  omHandleIF_declareHandle(&object);
  omHandleIF_declareHandle(&clazz);
  omHandleIF_getThis(&object);
  omHandleIF_getObjectClass(&object, &clazz);
  if (OmFieldId p = omHandleIF_getFieldId(&clazz, "p", "I")) {
    const auto peer = static_cast<M3gHandle>(omHandleIF_getIntField(&object, p));
    if (peer) {
      if (clearField) omHandleIF_setIntField(&object, p, 0);
      dispose(peer);
    }
  }
  // Both handles refer to locals of this function, so they have to be released before it returns.
  omHandleIF_releaseHandles(mark);
  omHandleIF_returnVoid();
}

}  // namespace

void m3gFinalizeReceiver(M3gDispose dispose) { dropReceiver(dispose, true); }
void m3gCloseReceiver(M3gDispose dispose) { dropReceiver(dispose, false); }

void m3gRegisterFinalizers() {
  // The registry starts empty at every VM start and refuses a record it holds.
  for (int i = 0; i < 4; ++i) lcdui::registerFinalizer(&disposers[i].record, disposers[i].className, kCallbacks[i]);
}

// A peer of 0 is passed to Java unchanged.
void m3gReturnNew(M3gNativeCall& c, M3gHandle peer) {
  m3gRegisterFinalizers();
  c.returnInt(static_cast<std::int32_t>(peer));
}

}  // namespace quor
