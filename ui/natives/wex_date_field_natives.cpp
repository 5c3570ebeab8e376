// The natives of com/ombrel/wex/WexDateField: creation and deletion (with the class
// finalizer that deletes the field of a collected object), the value, mode and title
// operations on the receiver's field, and the constants the Java side caches.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_date_field.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// Static, because the finalizer registration keeps to this record's address, not to a local of
// nativeInit.
quor::NativeFinalizerRecord gDateFieldFinalizer;

// Skips an object whose stored handle is kWexInvalidHandle: it has no field to delete.
int finalizeDateField(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexDateField_delete(h);
  return 0;
}

// A byte parameter widened with its sign.
std::int32_t byteParameter(std::uint32_t index) { return static_cast<std::int8_t>(nativeIntParameter(index) & 0xFF); }

}  // namespace

extern "C" {

// A class that is not found gives 0 and no registration. Otherwise the record is complete before
// its address is passed on.
void Java_com_ombrel_wex_WexDateField_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexDateField");
  if (!clazz) return pushIntResult(0);
  gDateFieldFinalizer = {nullptr, clazz, finalizeDateField};
  quor::registerNativeFinalizer(&gDateFieldFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexDateField_nativeCreate() {
  WexHandle h = wexDateField_create(nativeIntParameter(0));
  // After the throw the function returns at once, so no handle is pushed next to the exception.
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

// Deletes by the handle in parameter 0, without going through a Java object as the finalizer does.
void Java_com_ombrel_wex_WexDateField_nativeDelete() { wexDateField_delete(nativeIntParameter(0)); }

void Java_com_ombrel_wex_WexDateField_setInputMode() {
  wexDateField_setInputMode(wexNative_receiverHandle(), nativeIntParameter(1));
}
void Java_com_ombrel_wex_WexDateField_getInputMode() {
  pushIntResult(wexDateField_getInputMode(wexNative_receiverHandle()));
}
void Java_com_ombrel_wex_WexDateField_invalidate() { wexDateField_invalidate(wexNative_receiverHandle()); }
// The Java name says valid, but the answer is the engine's isSet for the receiver's field.
void Java_com_ombrel_wex_WexDateField_isValid() { pushIntResult(wexDateField_isSet(wexNative_receiverHandle())); }

// Parameter 1 is passed as a whole int, since a year such as 2024 does not fit in a byte.
// Parameters 2 to 5 are narrowed to signed bytes: 12 stays 12, 0xFF becomes -1 and 200 becomes
// -56.
void Java_com_ombrel_wex_WexDateField_setTime() {
  wexDateField_setTime(wexNative_receiverHandle(), nativeIntParameter(1), byteParameter(2), byteParameter(3),
                       byteParameter(4), byteParameter(5));
}

// The parts are read one by one, each with its own engine call; no combined value is built here.
void Java_com_ombrel_wex_WexDateField_getYear() { pushIntResult(wexDateField_getYear(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexDateField_getMonth() { pushIntResult(wexDateField_getMonth(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexDateField_getDay() { pushIntResult(wexDateField_getDay(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexDateField_getHour() { pushIntResult(wexDateField_getHour(wexNative_receiverHandle())); }
void Java_com_ombrel_wex_WexDateField_getMinute() {
  pushIntResult(wexDateField_getMinute(wexNative_receiverHandle()));
}

void Java_com_ombrel_wex_WexDateField_nativeGetDateFieldNo() { pushIntResult(kWexDateFieldType); }
void Java_com_ombrel_wex_WexDateField_nativeGetDate() { pushIntResult(kWexDateModeDate); }
void Java_com_ombrel_wex_WexDateField_nativeGetTime() { pushIntResult(kWexDateModeTime); }
void Java_com_ombrel_wex_WexDateField_nativeGetDateTime() { pushIntResult(kWexDateModeDateTime); }
// The same engine constant answers WexButton's nativeGetPushed, so the number alone does not tell
// the two events apart.
void Java_com_ombrel_wex_WexDateField_nativeGetTimeChanged() { pushIntResult(kWexEventClassFirst); }

void Java_com_ombrel_wex_WexDateField_setTitle() {
  // The pinned string lives to the end of the function, so its characters stay available while the
  // engine sets the title.
  lcdui::PinnedString pinned(lcdui::stringParameter(1));
  // Any result other than 0 throws here, a positive one included; the text setters of WexConfirm
  // throw on negative results only.
  if (wexDateField_setTitle(wexNative_receiverHandle(), pinned.chars(), pinned.length()) != 0)
    quor::nativeThrowOutOfMemory();
}

}  // extern "C"
