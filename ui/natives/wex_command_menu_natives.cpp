// The natives of com/ombrel/wex/WexCommandMenu: creation and deletion (with the class
// finalizer that destroys the menu of a collected object) and the constants the Java
// side caches.
#include <cstdint>

#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_command_menu.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

quor::NativeFinalizerRecord gMenuFinalizer;

int finalizeMenu(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexCommandMenu_destroy(h);
  return 0;
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexCommandMenu_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexCommandMenu");
  if (!clazz) return pushIntResult(0);
  gMenuFinalizer = {nullptr, clazz, finalizeMenu};
  quor::registerNativeFinalizer(&gMenuFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexCommandMenu_nativeCreate() {
  WexHandle h = wexCommandMenu_create(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

void Java_com_ombrel_wex_WexCommandMenu_nativeDelete() { wexCommandMenu_destroy(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexCommandMenu_nativeGetCommandMenuNo() { pushIntResult(kWexCommandMenuType); }
void Java_com_ombrel_wex_WexCommandMenu_nativeGetCanceled() { pushIntResult(kWexEventClassSecond); }

}  // extern "C"
