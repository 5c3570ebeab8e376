// The natives of com/ombrel/wex/WexConfirm: creation and deletion (with the class
// finalizer that deletes the dialog of a collected object), the setters on the
// receiver's dialog, painting onto the LCD, the native form switch and the constants.
#include <cstdint>

#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "graphics/screen/rk_softkeys.h"
#include "ui/engine/wex_component.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_confirm.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// Static, because nativeInit registers the address of this record.
quor::NativeFinalizerRecord gConfirmFinalizer;

// The handle comes from the object being collected; kWexInvalidHandle means there is no dialog to
// destroy.
int finalizeConfirm(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) wexConfirm_destroy(h);
  return 0;
}

// A string parameter's characters for a setter; a null string passes none.
template <typename F>
std::int32_t withString(std::uint32_t index, F setter) {
  // Null is handled before pinning, so the setter is called in either case and decides what a
  // missing text means.
  quor::JavaString* text = lcdui::stringParameter(index);
  if (!text) return setter(nullptr, 0);
  // The setter's result is worked out before pinned goes out of scope, so the characters stay
  // pinned for the whole call.
  lcdui::PinnedString pinned(text);
  return setter(pinned.chars(), pinned.length());
}

// Adapts a setter that takes handle, characters and length to withString, which passes just the
// last two: the lambda supplies the handle. The text is parameter 1, and a negative result becomes
// OutOfMemoryError.
template <typename F>
void setText(F setter) {
  WexHandle h = wexNative_receiverHandle();
  if (withString(1, [&](const char16_t* chars, std::int32_t n) { return setter(h, chars, n); }) < 0)
    quor::nativeThrowOutOfMemory();
}

}  // namespace

extern "C" {

// Java gets 1 after the finalizer is registered, or 0 when the class is not found.
void Java_com_ombrel_wex_WexConfirm_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexConfirm");
  if (!clazz) return pushIntResult(0);
  gConfirmFinalizer = {nullptr, clazz, finalizeConfirm};
  quor::registerNativeFinalizer(&gConfirmFinalizer);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexConfirm_nativeCreate() {
  WexHandle h = wexConfirm_create(nativeIntParameter(0));
  // The return skips the push, so a failed creation gives Java the exception and no handle.
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

// Parameter 0 is the handle itself, not an object to read it from.
void Java_com_ombrel_wex_WexConfirm_nativeDelete() { wexConfirm_destroy(nativeIntParameter(0)); }

// Static, so the graphics is parameter 0 and the dialog's handle parameter 1. The graphics goes
// through the checking helper before it is drawn with.
void Java_com_ombrel_wex_WexConfirm_paintToRealScreen() {
  std::int32_t graphics = wexNative_graphicsParameter(0);
  WexHandle h = nativeIntParameter(1);
  // The clip and the paint have to lie between the begin and end calls.
  RkScreenBeginDraw();
  // The clip is the dialog's own rectangle, set before painting so that drawing through this
  // graphics stays inside it.
  RkRect bounds{wexComponent_getX(h), wexComponent_getY(h), wexComponent_getWidth(h), wexComponent_getHeight(h)};
  RkGraphicsSetClip(graphics, &bounds);
  wexComponent_paint(h, graphics);
  RkScreenEndDraw(1);
  // The copy of the virtual screen covers the soft-key bar: it is drawn again on top.
  if (NAppDisplayGetMode() == 0) RkSoftkeyPaint();
}

// For setters with one int and no failure to report. It relies on the surrounding extern "C" block
// for its linkage and is undefined after its last use.
#define CONFIRM_SETTER(name, call) \
  void Java_com_ombrel_wex_WexConfirm_##name() { call(wexNative_receiverHandle(), nativeIntParameter(1)); }
CONFIRM_SETTER(setPermissionIndex, wexConfirm_setPermissionIndex)
CONFIRM_SETTER(setInitialInteractionMode, wexConfirm_setInitialInteractionMode)
CONFIRM_SETTER(setOkKeyPos, wexConfirm_setOkKeyPosition)
CONFIRM_SETTER(setCancelKeyPos, wexConfirm_setCancelKeyPosition)
CONFIRM_SETTER(setDialogType, wexConfirm_setDialogType)
#undef CONFIRM_SETTER

void Java_com_ombrel_wex_WexConfirm_setBackgroundColor() {
  // Java has no unsigned int, so the bits are read back as unsigned: -1 becomes 0xFFFFFFFF.
  wexConfirm_setBackgroundColor(wexNative_receiverHandle(), static_cast<std::uint32_t>(nativeIntParameter(1)));
}
void Java_com_ombrel_wex_WexConfirm_setForegroundColor() {
  wexConfirm_setForegroundColor(wexNative_receiverHandle(), static_cast<std::uint32_t>(nativeIntParameter(1)));
}

// Kept out of the macro because this setter can fail, and a negative result has to be thrown.
void Java_com_ombrel_wex_WexConfirm_setInteractionModes() {
  if (wexConfirm_setInteractionModes(wexNative_receiverHandle(), nativeIntParameter(1)) < 0)
    quor::nativeThrowOutOfMemory();
}

void Java_com_ombrel_wex_WexConfirm_setMessage() { setText(wexConfirm_setMessage); }
void Java_com_ombrel_wex_WexConfirm_setTextOk() { setText(wexConfirm_setOkText); }
void Java_com_ombrel_wex_WexConfirm_setTextCancel() { setText(wexConfirm_setCancelText); }
void Java_com_ombrel_wex_WexConfirm_setTitle() { setText(wexConfirm_setTitle); }

// (flag, s1..s6): the texts are set s6 first; with the flag the answer list is rebuilt
// with them (the modes and the preselected answer kept).
void Java_com_ombrel_wex_WexConfirm_setTextChoices() {
  WexHandle h = wexNative_receiverHandle();
  bool rebuild = nativeIntParameter(1) != 0;
  std::int32_t modes = -1, initial = -1;
  if (rebuild) {
    // Both values are read before the call with -1 below, so that the old modes and answer can be
    // put back after the texts are set.
    modes = wexConfirm_getInteractionModes(h);
    initial = wexConfirm_getInitialMode(h);
    wexConfirm_setInteractionModes(h, -1);
  }
  bool failed = false;
  for (std::int32_t n = 6; n >= 1; --n) {
    // Choice n is parameter n + 1, as 0 is the receiver and 1 the flag: choice 6 comes from
    // parameter 7 and choice 1 from parameter 2.
    std::int32_t result = withString(static_cast<std::uint32_t>(n + 1), [&](const char16_t* chars, std::int32_t count) {
      return wexConfirm_setChoiceText(h, n, chars, count);
    });
    // A failure is noted and the loop goes on. Leaving here would skip the restoring step and keep
    // the modes at -1.
    failed = failed || result < 0;
  }
  if (rebuild) {
    // The modes go first and the preselected answer second, so the answer is applied to the list
    // that has just been rebuilt.
    wexConfirm_setInteractionModes(h, modes);
    wexConfirm_setInitialInteractionMode(h, initial);
  }
  // Thrown last, once the saved modes and answer have been handed back to the dialog.
  if (failed) quor::nativeThrowOutOfMemory();
}

void Java_com_ombrel_wex_WexConfirm_setTextExclusiveChoices() {
  WexHandle h = wexNative_receiverHandle();
  quor::JavaString* first = lcdui::stringParameter(1);
  quor::JavaString* second = lcdui::stringParameter(2);
  // Unlike the single-text setters, this one refuses null. Both strings are tested before either
  // is pinned, so the dialog is untouched when the exception is thrown.
  if (!first || !second) return quor::throwByClassName("java/lang/NullPointerException");
  lcdui::PinnedString a(first), b(second);
  if (wexConfirm_setExclusiveChoices(h, a.chars(), a.length(), b.chars(), b.length()) < 0)
    quor::nativeThrowOutOfMemory();
}

// Passes no handle on, so the switch is not tied to one dialog.
void Java_com_ombrel_wex_WexConfirm_setNativeDialogEvtHandler() { wexConfirm_useNativeDialog(); }

// The four insets start at parameter 0: there is no receiver, and they are set without naming a
// dialog.
void Java_com_ombrel_wex_WexConfirm_setClientInsets() {
  wexConfirm_setClientInsets(nativeIntParameter(0), nativeIntParameter(1), nativeIntParameter(2),
                             nativeIntParameter(3));
}

#define CONFIRM_CONSTANT(name, value) \
  void Java_com_ombrel_wex_WexConfirm_##name() { pushIntResult(value); }
// The response, choice, cancel and mode values come from the engine's header; the HTTP type and
// the dialog types 0 to 2 are literals.
CONFIRM_CONSTANT(nativeGetConfirmNo, kWexConfirmType)
CONFIRM_CONSTANT(nativeGetTypeHttp, 0)
CONFIRM_CONSTANT(nativeGetResponse, kWexConfirmResponse)
CONFIRM_CONSTANT(nativeGetChoice, kWexConfirmChoice)
CONFIRM_CONSTANT(nativeGetCancelResponse, kWexConfirmCancel)
CONFIRM_CONSTANT(nativeGetBlanket, kWexModeBlanket)
CONFIRM_CONSTANT(nativeGetSession, kWexModeSession)
CONFIRM_CONSTANT(nativeGetOneShot, kWexModeOneShot)
CONFIRM_CONSTANT(nativeGetNo, kWexModeNo)
CONFIRM_CONSTANT(nativeGetDialogTypeNormal, 0)
CONFIRM_CONSTANT(nativeGetDialogTypeAlert, 1)
CONFIRM_CONSTANT(nativeGetDialogTypeExclusive, 2)
#undef CONFIRM_CONSTANT

}  // extern "C"
