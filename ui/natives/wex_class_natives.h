// The natives a toolkit class with one widget per Java object shares: nativeInit, which
// registers a class finalizer that deletes the widget of a collected object, and
// nativeCreate, which makes the widget. One record per class, instantiated as
// wexClassInit<&record> and wexClassCreate<&record>.
#pragma once

#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

struct WexClassNatives {
  const char* name;  // the Java class, as its class-file name
  WexHandle (*create)(std::int32_t);
  void (*destroy)(WexHandle);
  quor::NativeFinalizerRecord finalizer;
};

template <WexClassNatives* C>
int wexClassFinalize(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) C->destroy(h);
  return 0;
}

// Answers 1 once the finalizer is registered, 0 when the class is not in this run.
template <WexClassNatives* C>
void wexClassInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass(C->name);
  if (!clazz) return quor::pushIntResult(0);
  C->finalizer = {nullptr, clazz, wexClassFinalize<C>};
  quor::registerNativeFinalizer(&C->finalizer);
  quor::pushIntResult(1);
}

// The new widget's handle from the int parameter 0; no memory throws OutOfMemoryError.
template <WexClassNatives* C>
void wexClassCreate() {
  WexHandle h = C->create(quor::nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  quor::pushIntResult(h);
}
