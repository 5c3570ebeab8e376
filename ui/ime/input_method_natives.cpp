// Natives of jp/co/dovra/cldc/im/InputMethod and InputMethodEventThread: Java's own route
// to the input-method window. show() opens an entry, the window's end posts the
// input-method event that the event thread reads, and getTextAndHide() takes the text.
#include <cstdint>

#include "vmhost/platform_notify.h"
#include "ui/ime/ime_window.h"
#include "vm/execution/class_lookup.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/rom/vm_records.h"

using namespace quor;
using quor::omInputMethod_createQueue;

namespace {

VM_BSS bool shownByJava;

constexpr const char* kRuntime = "java/lang/RuntimeException";

void requireShown() {
  if (!shownByJava) throwWithMessage(kRuntime, "input method is not shown.");
}

JavaString* stringArgument(std::uint32_t index) { return reinterpret_cast<JavaString*>(nativeObjectParameter(index)); }

// Pins a String for the call; a null String gives no text. pinned is false when the
// String could not be pinned (the caller throws after releasing what it holds: a throw
// leaves the native at once, without destructors).
struct PinnedText {
  explicit PinnedText(JavaString* string) : string_(string) {
    if (!string_) return;
    if (!stringLock(string_)) {
      string_ = nullptr;
      pinned = false;
      return;
    }
    chars = reinterpret_cast<const char16_t*>(getStringChars(string_));
    length = getStringLength(string_);
  }
  void release() {
    if (string_) stringUnlock(string_);
    string_ = nullptr;
  }
  JavaString* string_;
  bool pinned = true;
  const char16_t* chars = nullptr;
  std::int32_t length = 0;
};

}  // namespace

extern "C" {

#define QUOR_IME_CONSTANT(name, value) \
  void Java_jp_co_dovra_cldc_im_InputMethod__1get_1##name() { pushIntResult(value); }
QUOR_IME_CONSTANT(FROM_1NXCL_1FEPCONTROL, 2)
QUOR_IME_CONSTANT(FROM_1NXCL_1ENHANCEDFEPCONTROL, 4)
QUOR_IME_CONSTANT(ANY, kImeAny)
QUOR_IME_CONSTANT(MIDP_1EMAILADDR, kImeEmailAddr)
QUOR_IME_CONSTANT(MIDP_1NUMERIC, kImeNumeric)
QUOR_IME_CONSTANT(MIDP_1PHONENUMBER, kImePhoneNumber)
QUOR_IME_CONSTANT(MIDP_1URL, kImeUrl)
QUOR_IME_CONSTANT(MIDP_1DECIMAL, kImeDecimal)
QUOR_IME_CONSTANT(NXCL_1INTERNET, kImeNxclInternet)
QUOR_IME_CONSTANT(NXCL_1HANKAKU, kImeNxclHankaku)
QUOR_IME_CONSTANT(CAPS_1UNDEFINE, kImeCapsUndefine)
QUOR_IME_CONSTANT(CAPS_1WORD, kImeCapsWord)
QUOR_IME_CONSTANT(CAPS_1SENTENCE, kImeCapsSentence)
QUOR_IME_CONSTANT(INPUTMODE_1REF_1TEXT, 0)
QUOR_IME_CONSTANT(INPUTMODE_1NUMBER, 0)
QUOR_IME_CONSTANT(INPUTMODE_1ALPHA, 0)
QUOR_IME_CONSTANT(INPUTMODE_1KANA_1KANJI, 0)
QUOR_IME_CONSTANT(INPUTMODE_1TRADITIONAL_1HANJI, 0)
QUOR_IME_CONSTANT(INPUTMODE_1SIMPLIFIED_1HANJI, 0)
QUOR_IME_CONSTANT(INPUTMODE_1HEBREW, 0)
QUOR_IME_CONSTANT(SHOWMODE_1NORMAL, kImeShowNormal)
QUOR_IME_CONSTANT(SHOWMODE_1HALF_1SCREEN, kImeShowHalfScreen)
#undef QUOR_IME_CONSTANT

// show(origin, text, maximum size, constraint, line breaks, password, sensitive,
// predictive, capital mode, unused, input-mode text, show mode)
void Java_jp_co_dovra_cldc_im_InputMethod_show() {
  if (shownByJava) throwWithMessage(kRuntime, "input method is already shown.");
  PinnedText text(stringArgument(1));
  PinnedText mode(stringArgument(10));
  if (!text.pinned || !mode.pinned) {
    text.release();
    mode.release();
    throwOutOfMemoryError();
  }
  ImeShowRequest request;
  request.origin = nativeIntParameter(0);
  request.text = text.chars;
  request.textLength = text.length;
  request.maxSize = nativeIntParameter(2);
  request.constraint = nativeIntParameter(3);
  request.lineBreaks = nativeIntParameter(4);
  request.password = nativeIntParameter(5);
  request.sensitive = nativeIntParameter(6);
  request.predictive = nativeIntParameter(7);
  request.capitalMode = nativeIntParameter(8);
  request.inputMode = mode.chars;
  request.inputModeLength = mode.length;
  request.showMode = nativeIntParameter(11);
  ImeWindowShow(request);
  mode.release();
  text.release();
  shownByJava = true;
}

void Java_jp_co_dovra_cldc_im_InputMethod_paint() {
  requireShown();
  ImeWindowUpdateClientRect();
}

void Java_jp_co_dovra_cldc_im_InputMethod_getTextAndHide() {
  requireShown();
  const char16_t* text = nullptr;
  std::int32_t length = 0;
  bool confirmed = ImeWindowGetTextAndHide(&text, &length) == 1;
  JavaString* result = nullptr;
  if (confirmed) result = newStringFromChars(reinterpret_cast<const std::uint16_t*>(text), static_cast<std::uint32_t>(length));
  ImeWindowEndEntry();
  shownByJava = false;
  pushObjectResult(result);
}

void Java_jp_co_dovra_cldc_im_InputMethod_getMaxSize() { pushIntResult(ImeWindowGetMaxSize()); }

void Java_jp_co_dovra_cldc_im_InputMethod_verifyText() {
  PinnedText text(stringArgument(0));
  text.release();
  if (!text.pinned) throwOutOfMemoryError();
  pushIntResult(1);
}

// int initEventQueue(int capacity) of InputMethodEventThread: the queue that the
// input-method event goes to, read by this thread.
void Java_jp_co_dovra_cldc_im_InputMethodEventThread_initEventQueue() {
  std::int32_t capacity = nativeIntParameter(1);
  if (capacity < 1 || capacity > 255) throwByClassName("java/lang/IllegalArgumentException");
  pushIntResult(omInputMethod_createQueue(capacity));
}

}  // extern "C"
