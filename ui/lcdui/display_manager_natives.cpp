// Natives of com/ombrel/display/DisplayManager and com/ombrel/micro/SystemOption: the
// library's display manager tells the display which kind of displayable is shown, reads
// a MIDlet's life-cycle state and lists the access classes (the system packages that may
// use its protected services); SystemOption answers the library's option queries.
#include <cstring>

#include "vmhost/handset_properties.h"
#include "vmhost/vm_modules.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "graphics/screen/gfx_display.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_buffer.h"
#include "vm/support/vm_options.h"
#include "vm/support/java_int.h"

using namespace quor;

namespace {

lcdui::FieldIndex midletState{"javax/microedition/midlet/MIDlet", "_state", "I"};

// Kind 0 (nothing shown) stays 0; any other kind is told as k, or k + 1 without the flag.
std::int32_t displayedKind(std::int32_t kind, bool flag) { return kind == 0 || flag ? kind : quor::javaIntAdd(kind, 1); }

}  // namespace

extern "C" {

void Java_com_ombrel_display_DisplayManager_nativeInit() {
  if (!getClass("javax/microedition/midlet/MIDlet")) return;
  midletState.get();
}

void Java_com_ombrel_display_DisplayManager_nativeDisplayableChanged() {
  RkDisplayDisplayableChanged(displayedKind(static_cast<std::int32_t>(nativeParameter(0)), nativeParameter(1) != 0));
}

void Java_com_ombrel_display_DisplayManager_nativeGetMIDletState() {
  JavaObject* midlet = lcdui::objectParameter(0);
  if (!midlet) throwByClassName("java/lang/NullPointerException");
  pushIntResult(lcdui::intField(midletState, midlet));
}

void Java_com_ombrel_display_DisplayManager_nativeGetAccessClassNumber() {
  pushIntResult(omMidp2DispManager_accessClassCount());
}

void Java_com_ombrel_display_DisplayManager_nativeGetAccessClassName() {
  const char* name = omMidp2DispManager_accessClassName(static_cast<std::int32_t>(nativeParameter(0)));
  if (!name) throwByClassName("java/lang/IllegalArgumentException");
  pushObjectResult(newStringFromUtf8(name, static_cast<std::uint32_t>(std::strlen(name))));
}

void Java_com_ombrel_micro_SystemOption_nativeGetOption() {
  JavaString* name = lcdui::stringParameter(0);
  if (!name) throwByClassName("java/lang/NullPointerException");
  if (!stringLock(name)) throwOutOfMemoryError();
  const auto* chars = getStringChars(name);
  std::int32_t length = getStringLength(name);
  std::int32_t valueLength = 0;
  const std::uint16_t* value = RkOptionGetString(chars, length, &valueLength);
  JavaString* result = nullptr;
  bool failed = false;
  if (value) {
    result = newStringFromChars(value, static_cast<std::uint32_t>(valueLength));
  } else {
    char* utf8 = convertUnicodeToUtf8Alloc(chars, length);
    if (utf8) {
      const char* fallback = optionDefaultLookup(utf8);
      freeHeapBuffer(utf8);
      if (fallback) result = newStringFromUtf8(fallback, static_cast<std::uint32_t>(std::strlen(fallback)));
    } else {
      failed = true;
    }
  }
  // Unpinned before anything is thrown: a throw leaves this frame at once.
  stringUnlock(name);
  if (failed) throwOutOfMemoryError();
  pushObjectResult(result);
}

}  // extern "C"
