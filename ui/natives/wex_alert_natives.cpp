// The natives of com/ombrel/wex/WexAlert: creation and deletion (with the class
// finalizer that destroys the alert of a collected object), type, title, message,
// attached ticker and gauge, images, the scroll geometry and the type constants.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_alert.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// The record lives as long as the program, not on nativeInit's stack, because registration is
// given its address.
quor::NativeFinalizerRecord gAlertFinalizer;

// Works from the handle stored in the Java object. An object that holds kWexInvalidHandle has no
// alert, so the destroy call is skipped.
int finalizeAlert(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexAlert_destroy(h);
  return 0;
}

// A null component becomes kWexInvalidHandle, so setTicker0 and setGauge0 still call the engine
// for a null argument and pass that handle on.
WexHandle componentParameter(std::uint32_t index) {
  quor::JavaObject* object = lcdui::objectParameter(index);
  return object ? wexNative_getHandle(object) : kWexInvalidHandle;
}

// The viewport, client and view getters differ only in the message: the reply of the receiver's
// alert to it is the Java result.
void answer(std::int32_t message) { pushIntResult(wexComponent_send(wexNative_receiverHandle(), message)); }

}  // namespace

extern "C" {

// The record is filled before it is registered, since it carries the class and the callback.
// Without the class nothing is registered and Java gets 0.
void Java_com_ombrel_wex_WexAlert_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexAlert");
  if (!clazz) return pushIntResult(0);
  gAlertFinalizer = {nullptr, clazz, finalizeAlert};
  quor::registerNativeFinalizer(&gAlertFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexAlert_nativeCreate() {
  WexHandle h = wexAlert_create(nativeIntParameter(0));
  // Returning straight after the throw keeps the invalid handle from being pushed as a result.
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

// The handle to destroy is itself parameter 0. It is not looked up through an object, as it is in
// finalizeAlert.
void Java_com_ombrel_wex_WexAlert_nativeDelete() { wexAlert_destroy(nativeIntParameter(0)); }

void Java_com_ombrel_wex_WexAlert_setAlertType() {
  // A negative answer is the engine's failure and becomes OutOfMemoryError; zero and positive
  // answers end the call quietly.
  if (wexAlert_setType(wexNative_receiverHandle(), nativeIntParameter(1)) < 0) quor::nativeThrowOutOfMemory();
}
void Java_com_ombrel_wex_WexAlert_getAlertType() { pushIntResult(wexAlert_getType(wexNative_receiverHandle())); }
// The engine's setter is handed over as a function, so title and message share one way of reading
// the receiver and the text.
void Java_com_ombrel_wex_WexAlert_setTitle() { wexNative_setReceiverText(wexAlert_setTitle); }
void Java_com_ombrel_wex_WexAlert_setMessage() { wexNative_setReceiverText(wexAlert_setMessage); }
void Java_com_ombrel_wex_WexAlert_setTicker0() { wexAlert_setTicker(wexNative_receiverHandle(), componentParameter(1)); }
void Java_com_ombrel_wex_WexAlert_setGauge0() { wexAlert_setGauge(wexNative_receiverHandle(), componentParameter(1)); }
void Java_com_ombrel_wex_WexAlert_setImage() { wexAlert_setImage(wexNative_receiverHandle(), wexNative_imageParameter(1)); }
void Java_com_ombrel_wex_WexAlert_setOffScreen() {
  wexAlert_setOffScreen(wexNative_receiverHandle(), wexNative_imageParameter(1));
}
void Java_com_ombrel_wex_WexAlert_getViewPortWidth() { answer(kWexAlertMsgViewportWidth); }
void Java_com_ombrel_wex_WexAlert_getViewPortHeight() { answer(kWexAlertMsgViewportHeight); }
void Java_com_ombrel_wex_WexAlert_getClientWidth() { answer(kWexAlertMsgClientWidth); }
void Java_com_ombrel_wex_WexAlert_getClientHeight() { answer(kWexAlertMsgClientHeight); }
void Java_com_ombrel_wex_WexAlert_getViewX() { answer(kWexAlertMsgViewX); }
void Java_com_ombrel_wex_WexAlert_getViewY() { answer(kWexAlertMsgViewY); }
void Java_com_ombrel_wex_WexAlert_nativeGetAlertNo() { pushIntResult(kWexAlertType); }
// The type codes 0 to 5 are literals, so the compiler does not tie them to wex_alert.h: a change
// of numbering has to be made here by hand.
void Java_com_ombrel_wex_WexAlert_nativeGetTypeNull() { pushIntResult(0); }
void Java_com_ombrel_wex_WexAlert_nativeGetTypeInfo() { pushIntResult(1); }
void Java_com_ombrel_wex_WexAlert_nativeGetTypeWarning() { pushIntResult(2); }
void Java_com_ombrel_wex_WexAlert_nativeGetTypeError() { pushIntResult(3); }
void Java_com_ombrel_wex_WexAlert_nativeGetTypeAlarm() { pushIntResult(4); }
void Java_com_ombrel_wex_WexAlert_nativeGetTypeConfirmation() { pushIntResult(5); }

}  // extern "C"
