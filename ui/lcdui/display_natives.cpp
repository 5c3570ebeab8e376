// Natives of javax/microedition/lcdui Display, Displayable and UiEventHandler: the
// full-screen layout, the soft-key bar, command keys, key-code translation, backlight
// and vibration, the null displayables that never need a screen update, and the posts
// of the lcdui's own MIDP, repaint and set-current events into the UI queues.
#include "vm/platform/RkPorting.h"

#include "vmhost/dm_notify.h"
#include "vmhost/properties_keymap.h"
#include "vmhost/keypad/keypad_state.h"
#include "device/handset/device_feedback.h"
#include "graphics/lcdui/lcdui_device.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/lcdui/null_displayables.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/rk_softkeys.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap.h"
#include "vm/native/native_interface.h"
#include "vm/native/event_queues.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

using namespace quor;

namespace {

// State the natives below share: the full-screen flag last accepted by the display, the
// command-key table with its filled mark, and the UIGraphics field indexes. Everything starts at
// zero or null, so the table and the indexes count as not there until the code that fills them has
// run.
struct DisplayState {
  std::int32_t fullScreen;
  std::int32_t commandKeysFilled;
  std::int32_t commandKeys[9];
  std::uint32_t* uiGraphicsFields;  // seven word indexes, permanent
};
VM_DATA DisplayState display = {0, 0, {}, nullptr};

// Entries 1 to 8 are a permutation of 1 to 8, so no two of them tie. getCommandTypePriority passes
// the length 9 separately, so both have to change together.
constexpr std::int32_t kCommandTypePriority[9] = {0, 6, 1, 3, 5, 8, 4, 2, 7};
// Command codes 100-108 to entries of the command-key table.
constexpr std::int32_t kCommandKeyEntry[9] = {0, 1, 3, 2, 6, 4, 5, 7, 8};

// Fills the table on the first call and returns the stored copy from then on, so a later change in
// what RkUiGetCommandKeyTable would report is not picked up.
const std::int32_t* commandKeyTable() {
  if (!display.commandKeysFilled) {
    quor::RkUiGetCommandKeyTable(display.commandKeys);
    display.commandKeysFilled = 1;
  }
  return display.commandKeys;
}

}  // namespace

extern "C" {

void Java_javax_microedition_lcdui_Display_nativeNumAlphaLevels() {
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  pushIntResult(info.alphaLevels);
}

void Java_javax_microedition_lcdui_Display_nativeClearArrows() {
  RkSoftkeySetScrollState(0);
  RkSoftkeySetFocusState(0);
}

void Java_javax_microedition_lcdui_Display_nativeNeedUpdateListInit() { pushIntResult(initNullDisplayableNames()); }

// Without a list yet, the library's own NullDisplayable is the one null displayable.
void Java_javax_microedition_lcdui_Display_nativeNeedUpdate() {
  // Runs before the lookup on each call with its result ignored, so an answer is given even if the
  // list could not be set up.
  initNullDisplayableNames();
  // The sense is inverted: a null displayable yields 0, no update needed, and anything else yields
  // 1.
  pushIntResult(isNullDisplayable(lcdui::objectParameter(0)) ? 0 : 1);
}

void Java_javax_microedition_lcdui_Display_nativeStartBacklightFlash() {
  pushIntResult(RkDisplayStartBacklightFlash(nativeIntParameter(0)));
}
void Java_javax_microedition_lcdui_Display_nativeStopBacklightFlash() { pushIntResult(RkDisplayStopBacklightFlash()); }
void Java_javax_microedition_lcdui_Display_nativeStartVibration() {
  pushIntResult(RkDisplayStartVibration(nativeIntParameter(0)));
}
void Java_javax_microedition_lcdui_Display_nativeStopVibration() { pushIntResult(RkDisplayStopVibration()); }
void Java_javax_microedition_lcdui_Display_nativePlaySound() { pushIntResult(RkAlertPlaySound(nativeIntParameter(0))); }

void Java_javax_microedition_lcdui_Displayable_nativeSetFullScreenMode() {
  // Reduced to 0 or 1 because this same value is stored and later handed back by
  // nativeGetFullScreenMode.
  std::int32_t flag = nativeIntParameter(0) != 0;
  std::int32_t answer = RkDisplaySetLayout(flag) ? 1 : 0;
  // Stored only when the layout was accepted; after a refusal the getter still reports the
  // previous mode.
  if (answer) display.fullScreen = flag;
  pushIntResult(answer);
}

void Java_javax_microedition_lcdui_Displayable_nativeGetFullScreenMode() { pushIntResult(display.fullScreen); }

void Java_javax_microedition_lcdui_Displayable_nativeSetSoftLabel() {
  std::int32_t index = nativeIntParameter(0);
  JavaString* text = lcdui::stringParameter(1);
  // Tested before the string is pinned, since a throw leaves this frame at once.
  if (!text) throwByClassName("java/lang/NullPointerException");
  lcdui::PinnedString pinned(text);
  // Java counts labels from 0 and the soft-key bar from 1, so index 0 sets label 1. An empty text
  // sets nothing and leaves the label as it was.
  if (pinned.length() > 0) RkSoftLabelSet(pinned.chars(), pinned.length(), index + 1);
}

void Java_javax_microedition_lcdui_Displayable_nativeResetSoftLabels() { RkSoftLabelsReset(); }
void Java_javax_microedition_lcdui_Displayable_nativePaintSoftkey() { RkSoftkeyPaint(); }
// Only the low four bits are passed on: 0x13 arrives as 3.
void Java_javax_microedition_lcdui_Displayable__1setFocusState() { RkSoftkeySetFocusState(nativeIntParameter(0) & 0xF); }
void Java_javax_microedition_lcdui_Displayable__1setScrollState() {
  RkSoftkeySetScrollState(nativeIntParameter(0) & 0xF);
}

void Java_javax_microedition_lcdui_Displayable_nativeGetCommandKey() {
  std::int32_t code = nativeIntParameter(0);
  // The range test guards both table lookups. Code 102 gives entry 3 and so commandKeys[3], code
  // 103 gives commandKeys[2]; 99 or 109 gives -1.
  pushIntResult(code < 100 || code > 108 ? -1 : commandKeyTable()[kCommandKeyEntry[code - 100]]);
}

void Java_javax_microedition_lcdui_Displayable_translateKeyCode() {
  pushIntResult(omKeyMap_codeOf(nativeIntParameter(0)));
}

void Java_javax_microedition_lcdui_Displayable__1getPlatformKeyCode() {
  std::int32_t code = nativeIntParameter(0);
  // Code 0 is answered with -1 here and never reaches the key map.
  pushIntResult(code == 0 ? -1 : omKeyMap_findKey(code));
}

void Java_javax_microedition_lcdui_Displayable_getCommandTypePriority() {
  pushObjectResult(nativeNewIntArray(kCommandTypePriority, 9));
}

void Java_javax_microedition_lcdui_Displayable_nativeSetHighLevelGraphics() {}
void Java_javax_microedition_lcdui_Displayable__1setScrollPosition() {}
void Java_javax_microedition_lcdui_Displayable_nativeGetUserKeyBase() { pushIntResult(256); }
void Java_javax_microedition_lcdui_Displayable_enableMappedBackCommand() { pushIntResult(0); }
void Java_javax_microedition_lcdui_Displayable_checkCommandPriorityFirst() { pushIntResult(0); }

// Screen rotation: the VM host keeps the requested size; the lcdui takes it, switches the
// layout for it, lays its displayable out again and ends the rotation.
void Java_javax_microedition_lcdui_Displayable_nativeIsScreenRotate() { pushIntResult(DmScreenRotationWord()); }

void Java_javax_microedition_lcdui_Displayable_nativeScreenRotateBegin() {
  JavaObject* size = nativeObjectParameter(0);
  // Unless the rotation word is 1 it is returned as it is, before the array is looked at, so a
  // null or short array throws only when a rotation is to begin.
  if (DmScreenRotationWord() != 1) return pushIntResult(DmScreenRotationWord());
  if (!size) throwByClassName("java/lang/NullPointerException");
  // Both array checks come before DmScreenRotationBegin, so a bad array throws while the rotation
  // has not yet been begun and the display is untouched.
  if (getIntArrayLength(size) < 2) throwByClassName("java/lang/ArrayIndexOutOfBoundsException");
  std::int32_t width = -1, height = -1;
  std::int32_t word = DmScreenRotationBegin(&width, &height);
  setIntArrayElement(size, 0, width);
  setIntArrayElement(size, 1, height);
  RkDisplayRotateBegin(width, height);
  pushIntResult(word);
}

// Counterpart of nativeScreenRotateBegin, called once the new layout is done; the host's rotation
// is ended first, then the display's.
void Java_javax_microedition_lcdui_Displayable_nativeNotifyScreenRotateEnd() {
  DmScreenRotationEnd();
  RkDisplayRotateEnd();
}

void Java_com_ombrel_micro_lcdui_ScreenOption_nativeSystemExit() { exitVmWithCode(-127); }
void Java_com_ombrel_micro_lcdui_ScreenOption_nativeIsRtl() { pushIntResult(0); }

// Posts the event and returns if that succeeds. A failed post is tolerated in two cases, an
// identical event at the head of the queue or a suspended VM; otherwise it is logged and ends in a
// fatal error.
void Java_javax_microedition_lcdui_UiEventHandler_nativePostMIDPEvent() {
  std::int32_t type = nativeIntParameter(0), p1 = nativeIntParameter(1), p2 = nativeIntParameter(2),
               p3 = nativeIntParameter(3), p4 = nativeIntParameter(4);
  if (DmPostMidpEvent(type, p1, p2, p3, p4)) return;
  std::int32_t oldest[6] = {};
  std::int32_t id = omDm_queueIds().midp;
  // Words 1 to 5 of the oldest event are compared with the type and the four parameters; word 0 is
  // left out. A request of type 3 with 1, 2, 0, 0 matches {x, 3, 1, 2, 0, 0} for whatever x. Only
  // the oldest event is examined, so a duplicate further back does not count.
  if (id > 0 && omEventQueue_peek(id, oldest, 6) == 6 && oldest[1] == type && oldest[2] == p1 && oldest[3] == p2 &&
      oldest[4] == p3 && oldest[5] == p4)
    return;  // the same request is still waiting
  if (omVmState().suspended) return;  // dropped while the suspend callbacks run
  nxc_printf("## fail post MIDP event type:%d param1:%d param2:%d param3:%d param4:%d\n", type, p1, p2, p3, p4);
  vmFatalError("Could not post MIDP event.");
}

void Java_javax_microedition_lcdui_UiEventHandler_nativePostRepaintEvent() {
  // Nonzero asks for a repaint; zero withdraws the requests already made.
  if (nativeIntParameter(0)) DmPostRepaintRequest();
  else DmClearRepaintRequests();
}

void Java_javax_microedition_lcdui_UiEventHandler_nativePostSetCurrentEvent() { DmPostSetCurrentEvent(); }

// The field indexes of UIGraphics for the graphics natives, found once per run.
void Java_javax_microedition_lcdui_UIGraphics_nativeInit() {
  // The order here is the order of the indexes in the block, so readers depend on it. The 7 is
  // repeated in the allocation and in the loop and must change with the list.
  static constexpr const char* kFields[7] = {"_nClipX", "_nClipY", "_nClipW", "_nClipH", "_nId",
                                             "_nOriginOffsetX", "_nOriginOffsetY"};
  ClassRecord* clazz = nativeFindClass("javax/microedition/lcdui/UIGraphics");
  if (!clazz) return pushIntResult(-1);
  std::uint32_t* block = allocPermanent(7);
  if (!block) return pushIntResult(-1);
  for (int i = 0; i < 7; ++i) block[i] = getFieldIndex(kFields[i], "I", clazz);
  // Published only after all seven entries are written; on either -1 return the pointer keeps its
  // earlier value.
  display.uiGraphicsFields = block;
  pushIntResult(0);
}

void Java_com_ombrel_security_SecurityManager_nativeGetManager() {
  static constexpr char kName[] = "com.ombrel.security.midp20.SecurityManagerImpl";
  // The size less one leaves the terminating zero out of the string.
  pushObjectResult(nativeNewStringFromUtf8(kName, sizeof kName - 1));
}

}  // extern "C"
