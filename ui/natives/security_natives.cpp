// The natives behind the permission question and the library's package rule:
// com/ombrel/security/UserConfirmDialog and midp20/UserConfirmDialogImpl (which dialog
// class to use, the dialog's own input queues, the application's state, drawing and
// notifications, completing GUI events) and com/ombrel/util/Secure (library classes
// that refuse callers outside the system packages).
#include "ui/natives/security_natives.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "vmhost/dm_notify.h"
#include "vmhost/vm_life_cycle.h"
#include "vmhost/keypad/keypad_state.h"
#include "graphics/lcdui/lcdui_device.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "ui/engine/wex_event.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/rom/name_table.h"
#include "vm/native/event_queues.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/support/vm_fatal.h"
#include "vm/rom/vm_records.h"

using namespace quor;

namespace {

// The dotted Java form of the name. nativeGetDialog widens it byte by byte, so it has to stay
// plain ASCII.
constexpr char kDialogClass[] = "com.ombrel.security.midp20.UserConfirmDialogImpl";
// Entry 0 is 0 and the other eight hold each of 1 to 8 once, so no two of them tie. The length 9
// is repeated where the table is handed to Java; change both together.
constexpr std::int32_t kCommandTypePriority[9] = {0, 6, 1, 3, 5, 8, 4, 2, 7};
// Counts every question; kept across VM runs.
std::atomic<std::int32_t> questionsShown{0};

// Copies by the stored length, not up to a terminator. A null entry gives an empty string, so
// callers can compare the result without a check of their own.
std::string nameOf(const NameEntry* entry) {
  return entry ? std::string(entry->bytes, entry->length) : std::string();
}

// The method must not be null. A key without a name gives an empty string, which matches none of
// the names looked for below.
std::string methodName(const MethodRecord* method) {
  std::uint32_t length = 0;
  const char* name = keyToName(method->nameKey(), &length);
  return name ? std::string(name, length) : std::string();
}

// rfind from position 0 can only match at the very start, so the rest of the text is never
// searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// A soft-key position of a command key: 21..23 give 1..3, anything else the fallback.
std::int32_t softKeyPosition(std::int32_t code, std::int32_t fallback) {
  // For example, code 22 gives 2, while code 0 with fallback 21 gives 1. The fallback is not
  // range-checked, so callers pass 21 to 23.
  return code >= 21 && code <= 23 ? code - 20 : fallback - 20;
}

// The system packages of the library.
bool isSystemPackage(const std::string& package) {
  // The closing slash is part of the prefix: com/ombrel/util matches, com/ombrella/util does not.
  return startsWith(package, "com/ombrel/") || startsWith(package, "jp/co/dovra/cldc/");
}

// The package of the class that called the library method that called checkPackage,
// skipping frames of reflective construction; empty when there is none.
std::string callerPackage() {
  // The top frame belongs to the library method that called checkPackage, so the search starts one
  // frame further back.
  FrameHeader* frame = vmRegisters.fp;
  if (!frame) return std::string();
  frame = frame->previous.get();
  while (frame && frame->method.get() && frame->method.get()->clazz.get()) {
    const MethodRecord* method = frame->method.get();
    // Both prefixes must match for a frame to be skipped. Without the skip, a class created
    // through reflection would be judged by the package of the reflection code instead of by its
    // real creator.
    if (!(startsWith(nameOf(method->clazz.get()->baseName.get()), "Class") &&
          startsWith(methodName(method), "runCustomCode")))
      break;
    frame = frame->previous.get();
  }
  // The loop also ends when the frames run out or one has no method or class; those cases give the
  // empty package, which no check below accepts.
  if (!frame || !frame->method.get() || !frame->method.get()->clazz.get()) return std::string();
  return nameOf(frame->method.get()->clazz.get()->packageName.get());
}

// Package name (slashes) against a Java name (dots): a prefix match of the name's length.
bool packageMatches(const std::string& package, JavaString* name) {
  // For example, package com/acme/game matches the name com.acme: the first eight characters are
  // compared, with each slash taken as a dot.
  if (package.empty() || !name) return false;
  std::int32_t length = getStringLength(name);
  // Besides ruling out a longer name, this keeps the index into the package within bounds in the
  // loop below.
  if (static_cast<std::size_t>(length) > package.size()) return false;
  // The character pointer is used only between lock and unlock. The loop therefore stops through
  // its flag instead of returning, so the unlock is reached on a mismatch too.
  stringLock(name);
  const std::uint16_t* chars = getStringChars(name);
  bool same = true;
  for (std::int32_t i = 0; i < length && same; ++i) {
    char c = package[static_cast<std::size_t>(i)];
    same = chars[i] == static_cast<std::uint16_t>(c == '/' ? '.' : c);
  }
  stringUnlock(name);
  return same;
}

// Never returns, and the checks below rely on that: code after a call to it may assume that the
// refused case is gone.
[[noreturn]] void refuse() { throwByClassName("java/lang/SecurityException"); }

}  // namespace

std::int32_t UserConfirmQuestionsShown() { return questionsShown.load(); }

extern "C" {

// ---- com/ombrel/security/UserConfirmDialog ----

void Java_com_ombrel_security_UserConfirmDialog_nativeGetDialog() {
  std::uint16_t chars[sizeof kDialogClass];
  // The last element, the terminator's place, stays unset; the length passed on leaves it out.
  for (std::size_t i = 0; i + 1 < sizeof kDialogClass; ++i) chars[i] = static_cast<unsigned char>(kDialogClass[i]);
  pushObjectResult(newStringFromChars(chars, sizeof kDialogClass - 1));
}

// The input is switched to the dialog before the count rises, so a thread that sees the new count
// knows the switch was made. The count does not say that the dialog has been drawn yet.
void Java_com_ombrel_security_UserConfirmDialog_obtainEventQueue() {
  DmSetDialogOwnsInput(1);
  ++questionsShown;
}
void Java_com_ombrel_security_UserConfirmDialog_releaseEventQueue() { DmReleaseDialogInput(); }

void Java_com_ombrel_security_UserConfirmDialog_nativeIsInterruption() {
  std::uint32_t status = omVmState_getStatusBits();
  std::uint32_t given = static_cast<std::uint32_t>(nativeIntParameter(0));
  // Answers 1 when one of bits 1 to 3 is set and bits 4 to 6 differ from the caller's word. Status
  // 0x12 against 0x20 gives 1; against 0x15 it gives 0, since both have 0x10 in the upper group.
  pushIntResult((status & 0xE) != 0 && (status & 0x70) != (given & 0x70) ? 1 : 0);
}

void Java_com_ombrel_security_UserConfirmDialog_nativeGetAppState() {
  pushIntResult(static_cast<std::int32_t>(omVmState_getStatusBits()));
}

void Java_com_ombrel_security_UserConfirmDialog_nativeRequestAppResume() {
  // Only leaves a flag in the shared VM state, and only while status bit 0 is set; otherwise the
  // call has no effect.
  if (omVmState_getStatusBits() & 1) omVmState().appPaused = 1;
}

// Walks from the innermost frame outwards, so with nested callbacks the latest one decides. A
// destroyAppWrap reached from within startAppWrap gives 4, not 2. Frames without a class are
// passed over, and 0 means no callback is running.
void Java_com_ombrel_security_UserConfirmDialog_nativeIsAppStateCallback() {
  for (FrameHeader* frame = vmRegisters.fp; frame; frame = frame->previous.get()) {
    const MethodRecord* method = frame->method.get();
    const ClassRecord* clazz = method ? method->clazz.get() : nullptr;
    if (!clazz || !clazz->packageName.get() || nameOf(clazz->baseName.get()) != "MIDlet") continue;
    std::string name = methodName(method);
    if (name == "pauseAppWrap") return pushIntResult(3);
    if (name == "destroyAppWrap") return pushIntResult(4);
    if (name == "startAppWrap") return pushIntResult(2);
  }
  pushIntResult(0);
}

void Java_com_ombrel_security_UserConfirmDialog_nativeFatalError() {
  nativeFatalError("[permission] InterruptedException occurred in Permission Confirmation Dialog.");
}

// ---- com/ombrel/security/midp20/UserConfirmDialogImpl ----

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeSystemExit() { exitVmWithCode(-127); }

// The table starts as zeros, so an entry left unfilled falls outside 21 to 23 and gives the
// fallback, position 1 here and position 2 for the cancel key.
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeGetOkKeyIndex() {
  std::int32_t table[9] = {};
  quor::RkUiGetCommandKeyTable(table);
  pushIntResult(softKeyPosition(table[4], 21));
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeGetCancelKeyIndex() {
  std::int32_t table[9] = {};
  quor::RkUiGetCommandKeyTable(table);
  pushIntResult(softKeyPosition(table[1], 22));
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeGetCommandTypePriority() {
  pushObjectResult(nativeNewIntArray(kCommandTypePriority, 9));
}

// (handle, unused, type, p1, p2, p3, p4, event id, response): the response runs with the
// event's answer; only responses the toolkit itself posted are called.
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_notifyGUIEventDone() {
  // The response wants the event id first, then the handle, type and p1 to p4, so the parameters
  // are reordered and the unused one is dropped.
  const std::int32_t response[7] = {nativeIntParameter(7), nativeIntParameter(0), nativeIntParameter(2),
                                    nativeIntParameter(3), nativeIntParameter(4), nativeIntParameter(5),
                                    nativeIntParameter(6)};
  auto word = static_cast<std::uint32_t>(nativeIntParameter(8));
  // The word comes from Java as a plain int, so it must be recognised as a posted callback before
  // it is turned into a function pointer and called. Zero means there is no response to run.
  if (!word || !wexEvent_isPostedCallback(word)) return;
  reinterpret_cast<WexResponseCallback>(static_cast<std::uintptr_t>(word))(response);
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeStartDraw() { RkScreenBeginDraw(); }
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeEndDraw() { RkScreenEndDraw(0); }
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativePostRepaint() { DmNotifyRepaintEvent(); }
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativePostShowNotify() { DmNotifyShowHideEvent(1); }
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativePostHideNotify() { DmNotifyShowHideEvent(0); }

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeClearScreen() {
  std::int32_t graphics = nativeIntParameter(0);
  RkRect area{nativeIntParameter(1), nativeIntParameter(2), nativeIntParameter(3), nativeIntParameter(4)};
  // The clip and the white colour stay set on this graphics handle afterwards; later drawing
  // through it has to set its own.
  RkGraphicsSetClip(graphics, &area);
  RkGraphicsSetColor(graphics, 0xFFFFFF);
  RkGraphicsFillRect(graphics, &area);
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeIsTrusted() { pushIntResult(omApp_isTrusted() ? 1 : 0); }

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeSetFullScreenMode() {
  // Any non-zero argument asks for layout 1. The result tells whether the layout call succeeded,
  // not which mode is now active.
  pushIntResult(RkDisplaySetLayout(nativeIntParameter(0) != 0 ? 1 : 0) ? 1 : 0);
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeGetFullScreenMode() {
  pushIntResult(NAppDisplayGetMode() == 1 ? 1 : 0);
}

// Answers 1 if the canvas paint wrapper is anywhere on the stack, however deep the application's
// own calls below it go. Unlike the callback search above, this one gives up at the first frame
// without a class.
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeCheckPaintMethod() {
  for (FrameHeader* frame = vmRegisters.fp; frame; frame = frame->previous.get()) {
    const MethodRecord* method = frame->method.get();
    const ClassRecord* clazz = method ? method->clazz.get() : nullptr;
    if (!clazz) break;
    std::string package = nameOf(clazz->packageName.get());
    std::string name = (package.empty() ? "" : package + "/") + nameOf(clazz->baseName.get()) + "." + methodName(method);
    if (name == "javax/microedition/lcdui/Canvas._paintContent") return pushIntResult(1);
  }
  pushIntResult(0);
}

// The dialog's own queues (keys, pointer, toolkit events and repaints while it owns the
// input): made once per run, waited on and read by the asking thread.
void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeInitEventQueue() {
  pushIntResult(omDialogEventThread_createQueues());
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeWaitEvent() {
  pushIntResult(omEventThread_waitForEvent(nativeIntParameter(0)) ? 1 : 0);
}

void Java_com_ombrel_security_midp20_UserConfirmDialogImpl_nativeGetNextEvent() {
  std::int32_t handle = nativeIntParameter(0);
  JavaObject* array = nativeObjectParameter(1);
  std::int32_t room = array ? getIntArrayLength(array) : 0;
  std::int32_t event[16] = {};
  std::int32_t length = omEventThread_getNextEvent(handle, event, 16);
  // Stores no more than the array holds, but the result is still the event's full length: an event
  // of 7 read into an array of 4 fills 4 elements and returns 7. A null array stores nothing.
  for (std::int32_t i = 0; i < length && i < room; ++i) setIntArrayElement(array, i, event[i]);
  pushIntResult(length);
}

// ---- com/ombrel/util/Secure ----

void Java_com_ombrel_util_Secure_checkPackage__() {
  // A caller with no known package is refused as well, because the empty string matches neither
  // prefix.
  if (!isSystemPackage(callerPackage())) refuse();
}

void Java_com_ombrel_util_Secure_checkPackage__Ljava_lang_String_2() {
  auto* name = reinterpret_cast<JavaString*>(nativeObjectParameter(0));
  std::string package = callerPackage();
  // System callers pass before the name is looked at, so for them it may even be null.
  if (isSystemPackage(package)) return;
  if (!name || !packageMatches(package, name)) refuse();
}

void Java_com_ombrel_util_Secure_checkPackage___3Ljava_lang_String_2() {
  JavaObject* names = nativeObjectParameter(0);
  std::string package = callerPackage();
  if (isSystemPackage(package)) return;
  // Must come before the length is read; refuse does not return, so the array is not null from
  // here on.
  if (!names) refuse();
  std::int32_t count = getObjectArrayLength(names);
  for (std::int32_t i = 0; i < count; ++i)
    if (packageMatches(package, reinterpret_cast<JavaString*>(getObjectArrayElement(names, i)))) return;
  // Reached when no element matched, which includes an empty array and one holding only nulls.
  refuse();
}

}  // extern "C"
