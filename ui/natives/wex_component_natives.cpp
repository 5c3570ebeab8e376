// The natives of com/ombrel/wex/WexComponent, WexContainer, WexKeyEvent and WexMIDP:
// the toolkit start, the constants the Java side caches, and each component operation
// forwarded to the engine with the receiver's handle. Instance natives read their
// receiver as parameter 0 and their arguments from 1; static natives from 0.
#include <cstdint>

#include "vmhost/vm_modules.h"
#include "ui/engine/wex_component.h"
#include "ui/engine/wex_container.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/natives/wex_host_ops.h"
#include "ui/widgets/wex_alert.h"
#include "ui/widgets/wex_button.h"
#include "ui/widgets/wex_command_menu.h"
#include "ui/widgets/wex_popup_list.h"
#include "ui/widgets/wex_choice_lists.h"
#include "ui/widgets/wex_confirm.h"
#include "ui/widgets/wex_gauge.h"
#include "ui/widgets/wex_date_field.h"
#include "ui/widgets/wex_label.h"
#include "ui/widgets/wex_text_box.h"
#include "ui/widgets/wex_title_ticker.h"
#include "ui/natives/wex_native_support.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// The plain container's type code.
constexpr std::int32_t kPlainContainerType = 20;

// Fills the three callback slots in which the toolkit has no work to do.
void noModuleStep() {}
void stopToolkit() { wexToolkit_stop(); }
// The slots are filled by position, and only the fourth stops the toolkit. The record is static
// because nativeInit registers its address.
const quor::omVmCallbackOps kModuleOps = {noModuleStep, noModuleStep, noModuleStep, stopToolkit};

// Answers either a fully initialised container or kWexInvalidHandle, never a half-made one. The
// single allocation has room for the component record and the container part together.
WexHandle createPlainContainer(std::int32_t userData) {
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexContainerPart));
  // Nothing is locked or allocated yet, so there is nothing to undo.
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
  // The result is kept instead of returned at once, because the handle has to be unlocked on
  // success and on failure alike.
  std::int32_t made = wexContainer_init(h, record, wexContainer_defaultHandler, wexDefaultActiveKeyHandler,
                                        wexContainer_pointerHandler, userData, kPlainContainerType);
  wexHandle_unlock(h);
  if (made) return h;
  // A failed init gives the block back here; the caller sees just the invalid handle and has
  // nothing to release.
  wexHandle_free(h);
  return kWexInvalidHandle;
}

// Used by both nativeDelete and the finalizer. The inner block ends the lock's life before the
// handle is freed, so the memory is not released while this function still holds it locked.
void deletePlainContainer(WexHandle h) {
  {
    WexLock lock(h, kWexContainerPart, kWexTagContainer);
    // A handle that cannot be locked as a container leaves the whole function, so wexHandle_free
    // is skipped as well.
    if (!lock) return;
    auto* record = lock.as<WexComponentRecord>();
    // Both steps work on the locked record, so they have to come before the block ends; delete
    // runs first, while the record has not yet been through fini.
    wexContainer_delete(h, record);
    wexContainer_fini(record);
  }
  wexHandle_free(h);
}

// An object that holds kWexInvalidHandle has no container and is passed over.
int finalizeContainer(void* object) {
  WexHandle h = wexNative_getHandle(object);
  if (h != kWexInvalidHandle) deletePlainContainer(h);
  return 0;
}

// Static, since registration in WexContainer's nativeInit takes its address.
quor::NativeFinalizerRecord gContainerFinalizer;

}  // namespace

// Pastes class and name into the exported symbol: (WexKeyEvent, nativeGetKeepFocusNo, 1) defines
// Java_com_ombrel_wex_WexKeyEvent_nativeGetKeepFocusNo, which pushes 1. Each expansion brings its
// own extern "C", so it must stand at file level and outside the unnamed namespace.
#define WEX_CONSTANT(cls, name, value) \
  extern "C" void Java_com_ombrel_wex_##cls##_##name() { pushIntResult(value); }
// For getters that need nothing but the receiver; the class part of the symbol is fixed to
// WexComponent.
#define WEX_GETTER(name, getter) \
  extern "C" void Java_com_ombrel_wex_WexComponent_##name() { pushIntResult(getter(wexNative_receiverHandle())); }
// For setters with one int argument. Whatever the engine's setter returns is dropped, so one whose
// failure must reach Java needs a written-out native.
#define WEX_SETTER(name, setter)                                      \
  extern "C" void Java_com_ombrel_wex_WexComponent_##name() {        \
    setter(wexNative_receiverHandle(), nativeIntParameter(1));       \
  }

// Start-up order: the toolkit (all classes), the listener, the module record, the field.
extern "C" void Java_com_ombrel_wex_WexComponent_nativeInit() {
  // The widget classes are installed ahead of wexToolkit_start. The install call of a new widget
  // belongs in this group.
  wexAlert_install();
  wexButton_install();
  wexCommandMenu_install();
  wexPopUpList_install();
  wexGauge_install();
  wexTitleTicker_install();
  wexLabel_install();
  wexChoiceLists_install();
  wexTextBox_install();
  wexDateField_install();
  wexConfirm_install();
  // The two checks read opposite ways: here a nonzero answer is the failure, while the
  // registration below fails with a false one.
  if (wexToolkit_start(0, nullptr, wexHostPlatformOps()) != 0) return pushIntResult(0);
  wexSetEventListener(wexGuiEventListener);
  if (!quor::omVmCallback_registerFunction(&kModuleOps)) {
    // The toolkit is already running, and the record that would stop it later was not accepted, so
    // it is stopped by hand.
    wexToolkit_stop();
    return pushIntResult(0);
  }
  // From here on the registered record holds stopToolkit, so a failure to find the field answers 0
  // without stopping the toolkit here.
  pushIntResult(wexNative_initHandleField() ? 1 : 0);
}

// A nonzero refresh result throws OutOfMemoryError and pushes nothing; Java sees 1 or the
// exception, not 0.
extern "C" void Java_com_ombrel_wex_WexComponent_nativeUIGraphicsInit() {
  if (wexScreen_refresh() != 0) return quor::nativeThrowOutOfMemory();
  pushIntResult(1);
}

// Values with a kWex name follow the engine's headers. The booleans, alignments and directions
// further down are literals and have to be kept in step by hand.
WEX_CONSTANT(WexComponent, nativeGetDisabled, kWexDisabled)
WEX_CONSTANT(WexComponent, nativeGetEnabled, kWexEnabled)
WEX_CONSTANT(WexComponent, nativeGetFocused, kWexFocused)
WEX_CONSTANT(WexComponent, nativeGetActive, kWexActive)
WEX_CONSTANT(WexComponent, nativeGetFocusPolicyOccupy, kWexFocusOccupy)
WEX_CONSTANT(WexComponent, nativeGetFocusPolicySmooth, kWexFocusSmooth)
WEX_CONSTANT(WexComponent, nativeGetInvalidHandle, kWexInvalidHandle)
WEX_CONSTANT(WexComponent, nativeGetTrue, 1)
WEX_CONSTANT(WexComponent, nativeGetFalse, 0)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorBackground, kWexColorBackground)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorForeground, kWexColorForeground)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorFocusedBackground, kWexColorFocusedBackground)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorFocusedForeground, kWexColorFocusedForeground)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorBorder, kWexColorBorder)
WEX_CONSTANT(WexComponent, nativeGetPrefGlobalColorFocusedBorder, kWexColorFocusedBorder)
WEX_CONSTANT(WexComponent, nativeGetAlignXCenter, 0)
WEX_CONSTANT(WexComponent, nativeGetAlignXLeft, 1)
WEX_CONSTANT(WexComponent, nativeGetAlignXRight, 2)
WEX_CONSTANT(WexComponent, nativeGetDirLtr, 0)
WEX_CONSTANT(WexComponent, nativeGetDirRtl, 1)

extern "C" void Java_com_ombrel_wex_WexComponent_getPrefGlobalColor() {
  // The cast keeps the 32 bits and changes only the reading: 0xFF000000 reaches Java as -16777216.
  pushIntResult(static_cast<std::int32_t>(wexGetPrefColor(nativeIntParameter(0))));
}
extern "C" void Java_com_ombrel_wex_WexComponent_getGraphics() { pushIntResult(wexScreen_getGraphics()); }
// Reads no receiver and no argument: the relayout is not tied to the component it is called
// through.
extern "C" void Java_com_ombrel_wex_WexComponent_relayoutAll() { wexRelayoutAll(); }
extern "C" void Java_com_ombrel_wex_WexComponent_setGrobalLanguageDirection() {
  wexSetLanguageDirection(nativeIntParameter(0));
}

// Each line expands to one complete native, so adding a plain getter or one-int setter takes one
// line here.
WEX_GETTER(getType, wexComponent_getType)
WEX_SETTER(setFocusPolicy, wexComponent_setFocusPolicy)
WEX_GETTER(getFocusPolicy, wexComponent_getFocusPolicy)
WEX_SETTER(setState, wexComponent_setState)
WEX_GETTER(getState, wexComponent_getState)
WEX_SETTER(setAlignmentX, wexComponent_setAlignmentX)
WEX_GETTER(getX, wexComponent_getX)
WEX_GETTER(getY, wexComponent_getY)
WEX_GETTER(getWidth, wexComponent_getWidth)
WEX_GETTER(getHeight, wexComponent_getHeight)
WEX_GETTER(getPreferredWidth, wexComponent_getPreferredWidth)
WEX_GETTER(getPreferredHeight, wexComponent_getPreferredHeight)
WEX_GETTER(getMinimumWidth, wexComponent_getMinimumWidth)
WEX_GETTER(getMinimumHeight, wexComponent_getMinimumHeight)
WEX_GETTER(getInsetTop, wexComponent_getInsetTop)
WEX_GETTER(getInsetLeft, wexComponent_getInsetLeft)
WEX_GETTER(getInsetRight, wexComponent_getInsetRight)
WEX_GETTER(getInsetBottom, wexComponent_getInsetBottom)
// A font handle from Java is checked as the graphics handles below are.
extern "C" void Java_com_ombrel_wex_WexComponent_setFont() {
  wexComponent_setFont(wexNative_receiverHandle(), wexNative_fontParameter(1));
}
WEX_SETTER(setTruncateMode, wexComponent_setTruncateMode)
// The graphics comes from Java as a plain int: checked before the engine draws with it.
extern "C" void Java_com_ombrel_wex_WexComponent_show() {
  wexComponent_show(wexNative_receiverHandle(), wexNative_graphicsParameter(1));
}
extern "C" void Java_com_ombrel_wex_WexComponent_paint() {
  wexComponent_paint(wexNative_receiverHandle(), wexNative_graphicsParameter(1));
}

// Written out because the setter macro forwards a single int; here parameters 1 and 2 both go to
// the engine.
extern "C" void Java_com_ombrel_wex_WexComponent_setLocation() {
  wexComponent_setLocation(wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2));
}
extern "C" void Java_com_ombrel_wex_WexComponent_setSize() {
  wexComponent_setSize(wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2));
}
// Reads nothing beyond the receiver: no rotation value is taken from Java. The component just gets
// a size message with four zero arguments.
extern "C" void Java_com_ombrel_wex_WexComponent_setScreenRotation() {
  wexComponent_send(wexNative_receiverHandle(), kWexMsgSize, 0, 0, 0, 0);
}
extern "C" void Java_com_ombrel_wex_WexComponent_getPreferredWidthWithRespectToHeight() {
  pushIntResult(wexComponent_getPreferredWidthForHeight(wexNative_receiverHandle(), nativeIntParameter(1)));
}
extern "C" void Java_com_ombrel_wex_WexComponent_getPreferredHeightWithRespectToWidth() {
  pushIntResult(wexComponent_getPreferredHeightForWidth(wexNative_receiverHandle(), nativeIntParameter(1)));
}
extern "C" void Java_com_ombrel_wex_WexComponent_hide() { wexComponent_hide(wexNative_receiverHandle()); }

extern "C" void Java_com_ombrel_wex_WexComponent_processKeyEvent() {
  // The third argument is cut to its low 16 bits: -1 becomes 65535 and 0x12345 becomes 0x2345. The
  // record is on the stack and valid just for the call.
  WexKeyRecord key{wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2),
                   nativeIntParameter(3) & 0xFFFF};
  pushIntResult(wexComponent_processKey(&key));
}

extern "C" void Java_com_ombrel_wex_WexComponent_processPointerEvent() {
  // The four arguments go in unmasked, unlike the last one of a key event. This record too ends
  // with the call.
  WexPointerRecord pointer{wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2),
                           nativeIntParameter(3), nativeIntParameter(4)};
  pushIntResult(wexComponent_processPointer(&pointer));
}

// Answers 0 without registering when the class is not found. The record is filled first, as its
// address is what gets registered.
extern "C" void Java_com_ombrel_wex_WexContainer_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexContainer");
  if (!clazz) return pushIntResult(0);
  gContainerFinalizer = {nullptr, clazz, finalizeContainer};
  quor::registerNativeFinalizer(&gContainerFinalizer);
  pushIntResult(1);
}

// createPlainContainer has already released its memory when it fails, so throwing is all that is
// left to do.
extern "C" void Java_com_ombrel_wex_WexContainer_nativeCreate() {
  WexHandle h = createPlainContainer(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

// Takes the handle itself as parameter 0 and goes the same way as the finalizer.
extern "C" void Java_com_ombrel_wex_WexContainer_nativeDelete() { deletePlainContainer(nativeIntParameter(0)); }

// The WexMIDP codes that follow are literals with gaps: 260 is followed by 262 and 272 by 274.
// They cannot be worked out by counting lines.
WEX_CONSTANT(WexKeyEvent, nativeGetKeepFocusNo, 1)

WEX_CONSTANT(WexMIDP, nativeGetScreenScrollBarNo, 0)
WEX_CONSTANT(WexMIDP, nativeGetChoiceGroupMultipleNo, 257)
WEX_CONSTANT(WexMIDP, nativeGetListMultipleNo, 258)
WEX_CONSTANT(WexMIDP, nativeGetChoiceGroupExclusiveNo, 259)
WEX_CONSTANT(WexMIDP, nativeGetListExclusiveNo, 260)
WEX_CONSTANT(WexMIDP, nativeGetListImplicitNo, 262)
WEX_CONSTANT(WexMIDP, nativeGetChoiceGroupPopupNo, 263)
WEX_CONSTANT(WexMIDP, nativeGetCommandMenuNo, 264)
WEX_CONSTANT(WexMIDP, nativeGetTextBoxNo, 265)
WEX_CONSTANT(WexMIDP, nativeGetTextFieldNo, 266)
WEX_CONSTANT(WexMIDP, nativeGetTickerNo, 267)
WEX_CONSTANT(WexMIDP, nativeGetGaugeInteractiveNo, 268)
WEX_CONSTANT(WexMIDP, nativeGetGaugeNonInteractiveNo, 269)
WEX_CONSTANT(WexMIDP, nativeGetDateFieldNo, 270)
WEX_CONSTANT(WexMIDP, nativeGetItemLabelNo, 271)
WEX_CONSTANT(WexMIDP, nativeGetDisplayableTitleNo, 272)
WEX_CONSTANT(WexMIDP, nativeGetStringitemButtonNo, 274)
WEX_CONSTANT(WexMIDP, nativeGetImageitemButtonNo, 275)
WEX_CONSTANT(WexMIDP, nativeGetPermissionDialogNo, 276)
WEX_CONSTANT(WexMIDP, nativeGetAlertNo, 277)
