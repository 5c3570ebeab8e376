// The natives of com/ombrel/wex/WexPopUpList: creation and deletion (with the class
// finalizer that destroys the pop-up of a collected object) and its type code.
#include <cstdint>

#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_popup_list.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

quor::NativeFinalizerRecord gPopUpFinalizer;

int finalizePopUp(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexPopUpList_destroy(h);
  return 0;
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexPopUpList_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexPopUpList");
  if (!clazz) return pushIntResult(0);
  gPopUpFinalizer = {nullptr, clazz, finalizePopUp};
  quor::registerNativeFinalizer(&gPopUpFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexPopUpList_nativeCreate() {
  WexHandle h = wexPopUpList_create(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

void Java_com_ombrel_wex_WexPopUpList_nativeDelete() { wexPopUpList_destroy(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexPopUpList_nativeGetPopUpListNo() { pushIntResult(kWexPopUpListType); }

}  // extern "C"
