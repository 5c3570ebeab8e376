// The natives of com/ombrel/wex/WexButton: creation and deletion (with the class
// finalizer that deletes the button of a collected object), the content setters, the
// pressed flag and the constants the Java side caches.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_button.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

quor::NativeFinalizerRecord gButtonFinalizer;

int finalizeButton(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexButton_delete(h);
  return 0;
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexButton_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexButton");
  if (!clazz) return pushIntResult(0);
  gButtonFinalizer = {nullptr, clazz, finalizeButton};
  quor::registerNativeFinalizer(&gButtonFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexButton_nativeCreate() {
  WexHandle h = wexButton_create(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

void Java_com_ombrel_wex_WexButton_nativeDelete() { wexButton_delete(nativeIntParameter(0)); }

// A null text shows no text.
void Java_com_ombrel_wex_WexButton_setText() { wexNative_setReceiverText(wexButton_setText); }

void Java_com_ombrel_wex_WexButton_setImage() {
  wexButton_setImage(wexNative_receiverHandle(), wexNative_imageParameter(1));
}
void Java_com_ombrel_wex_WexButton_setOffScreen() {
  wexButton_setOffscreen(wexNative_receiverHandle(), wexNative_imageParameter(1));
}
void Java_com_ombrel_wex_WexButton_isPressed() { pushIntResult(wexButton_isPressed(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexButton_setPressed() {
  wexButton_setPressed(wexNative_receiverHandle(), nativeIntParameter(1));
}
void Java_com_ombrel_wex_WexButton_nativeGetButtonNo() { pushIntResult(kWexButtonType); }
void Java_com_ombrel_wex_WexButton_nativeGetPushed() { pushIntResult(kWexEventClassFirst); }

}  // extern "C"
