// The natives of com/ombrel/wex/WexGauge: creation and deletion (with the class
// finalizer that deletes the gauge of a collected object), the value and mode
// operations on the receiver's gauge, and the constants the Java side caches.
#include <cstdint>

#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_gauge.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// Java reaches the toolkit's gauges through these functions, which take arguments from the running
// native's parameter slots and push int answers back. In the instance operations parameter 0 is
// the receiver, whose handle is looked up, so their own argument is parameter 1; nativeCreate and
// nativeDelete read a plain int from parameter 0 instead. nativeInit has to succeed before the
// finalizer is registered, and that finalizer relies on the handle field index set up by
// wexNative_initHandleField.
quor::NativeFinalizerRecord gGaugeFinalizer;

int finalizeGauge(void* object) {
  WexHandle h = wexNative_getHandle(object);
  // An object without a gauge, or one met before the field index is known, yields the invalid
  // handle and is passed over.
  if (h != kWexInvalidHandle) wexGauge_destroy(h);
  return 0;
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexGauge_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexGauge");
  if (!clazz) return pushIntResult(0);
  // Filled in before its address is registered; the record is a static, not a local, because
  // registration receives a pointer to it.
  gGaugeFinalizer = {nullptr, clazz, finalizeGauge};
  quor::registerNativeFinalizer(&gGaugeFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexGauge_nativeCreate() {
  WexHandle h = wexGauge_create(nativeIntParameter(0));
  // On failure no handle is pushed; the exception takes the place of the result.
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

void Java_com_ombrel_wex_WexGauge_nativeDelete() { wexGauge_destroy(nativeIntParameter(0)); }

void Java_com_ombrel_wex_WexGauge_setMode() { wexGauge_setMode(wexNative_receiverHandle(), nativeIntParameter(1)); }
void Java_com_ombrel_wex_WexGauge_setValue() { wexGauge_setValue(wexNative_receiverHandle(), nativeIntParameter(1)); }
void Java_com_ombrel_wex_WexGauge_setMaxValue() {
  wexGauge_setMaxValue(wexNative_receiverHandle(), nativeIntParameter(1));
}
void Java_com_ombrel_wex_WexGauge_getMode() { pushIntResult(wexGauge_getMode(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexGauge_getValue() { pushIntResult(wexGauge_getValue(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexGauge_getMaxValue() { pushIntResult(wexGauge_getMaxValue(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexGauge_increment() { wexGauge_increment(wexNative_receiverHandle(), nativeIntParameter(1)); }
void Java_com_ombrel_wex_WexGauge_decrement() { wexGauge_decrement(wexNative_receiverHandle(), nativeIntParameter(1)); }
void Java_com_ombrel_wex_WexGauge_idle() { wexGauge_idle(wexNative_receiverHandle(), nativeIntParameter(1)); }

void Java_com_ombrel_wex_WexGauge_nativeGetGaugeNo() { pushIntResult(kWexGaugeType); }
// Normal and continuous are both 0, indefinite and incremental both 1, so the number alone does
// not tell which setting is meant.
void Java_com_ombrel_wex_WexGauge_nativeGetNormal() { pushIntResult(0); }
void Java_com_ombrel_wex_WexGauge_nativeGetIndefinite() { pushIntResult(1); }
void Java_com_ombrel_wex_WexGauge_nativeGetContinuous() { pushIntResult(0); }
void Java_com_ombrel_wex_WexGauge_nativeGetIncremental() { pushIntResult(1); }
void Java_com_ombrel_wex_WexGauge_nativeGetValueChanged() { pushIntResult(kWexEventClassFirst); }

}  // extern "C"
