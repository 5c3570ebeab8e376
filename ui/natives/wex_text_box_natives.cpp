// The natives of com/ombrel/wex/WexTextBox and WexTextInput: creation and deletion of
// text boxes (with the class finalizer that deletes the box of a collected object), the
// text and attribute operations on the receiver's text input part, and the constants the
// Java side caches. Strings pass as their UTF-16 units, pinned for the call.
#include <cstdint>
#include <string>

#include "vmhost/dm_notify.h"
#include "graphics/lcdui/lcdui_native_support.h"
#include "ui/engine/wex_string.h"
#include "ui/natives/wex_native_support.h"
#include "ui/widgets/wex_text_box.h"
#include "ui/widgets/wex_text_input.h"
#include "vm/memory/native_finalizer.h"
#include "vm/native/native_interface.h"
#include "vm/native/native_invoke.h"
#include "vm/native/event_queues.h"

using quor::nativeIntParameter;
using quor::pushIntResult;

namespace {

// Text boxes are made and deleted by handle here, while the text input operations find their
// widget through the receiver's handle field. Text going in is pinned and given to an engine
// function as a pointer and a count; text coming out is copied from a locked toolkit string before
// a Java String is made from it. nativeInit registers the finalizer and also gives the text box
// code a way to ask whether a repaint request is waiting.
quor::NativeFinalizerRecord gTextBoxFinalizer;

// Whether the lcdui's repaint-request queue holds a request.
std::int32_t repaintPending() {
  std::int32_t id = quor::omDm_queueIds().appRepaint;
  std::int32_t event[1];
  // A queue id of 0 or less means there is no queue to look at, which counts as nothing pending.
  // One word is enough room, since only whether peek finds something matters.
  return id > 0 && quor::omEventQueue_peek(id, event, 1) > 0 ? 1 : 0;
}

int finalizeTextBox(void* object) {
  WexHandle h = wexNative_getHandle(object);
  // An object that never got a box carries no valid handle and is skipped.
  if (h != kWexInvalidHandle) wexTextBox_delete(h);
  return 0;
}

// Calls op with the units of the String parameter (null: none), throwing the
// preallocated OutOfMemoryError when the operation could not make its string.
template <typename Op>
void withString(std::uint32_t index, Op op) {
  lcdui::PinnedString pinned(lcdui::stringParameter(index));
  // The pin lasts until the end of this function and so covers the whole of op. For a null string
  // op still runs, with a count of 0.
  if (op(pinned.chars(), pinned.length()) != 0) quor::nativeThrowOutOfMemory();
}

}  // namespace

extern "C" {

void Java_com_ombrel_wex_WexTextBox_nativeInit() {
  quor::ClassRecord* clazz = quor::nativeFindClass("com/ombrel/wex/WexTextBox");
  if (!clazz) return pushIntResult(0);
  gTextBoxFinalizer = {nullptr, clazz, finalizeTextBox};
  quor::registerNativeFinalizer(&gTextBoxFinalizer);
  // Set only once the class has been found, so a failed init installs neither the finalizer nor
  // this query.
  wexTextBox_setRepaintPendingQuery(repaintPending);
  pushIntResult(1);
}

void Java_com_ombrel_wex_WexTextBox_nativeCreate() {
  WexHandle h = wexTextBox_create(nativeIntParameter(0));
  if (h == kWexInvalidHandle) return quor::nativeThrowOutOfMemory();
  pushIntResult(h);
}

// Takes the handle as an int from parameter 0, not from a receiver object.
void Java_com_ombrel_wex_WexTextBox_nativeDelete() { wexTextBox_delete(nativeIntParameter(0)); }
void Java_com_ombrel_wex_WexTextBox_nativeGetTextBoxNo() { pushIntResult(kWexTextBoxType); }

// The input constraints run from 0 to 5, and the capital modes further down start again at 0, so
// the two sets of numbers must not be mixed.
void Java_com_ombrel_wex_WexTextInput_nativeGetAny() { pushIntResult(0); }
void Java_com_ombrel_wex_WexTextInput_nativeGetEmailaddr() { pushIntResult(1); }
void Java_com_ombrel_wex_WexTextInput_nativeGetNumeric() { pushIntResult(2); }
void Java_com_ombrel_wex_WexTextInput_nativeGetPhonenumber() { pushIntResult(3); }
void Java_com_ombrel_wex_WexTextInput_nativeGetUrl() { pushIntResult(4); }
void Java_com_ombrel_wex_WexTextInput_nativeGetDecimal() { pushIntResult(5); }
void Java_com_ombrel_wex_WexTextInput_nativeGetCapsUndefine() { pushIntResult(0); }
void Java_com_ombrel_wex_WexTextInput_nativeGetCapsWord() { pushIntResult(1); }
void Java_com_ombrel_wex_WexTextInput_nativeGetCapsSentence() { pushIntResult(2); }
void Java_com_ombrel_wex_WexTextInput_nativeGetTextChanged() { pushIntResult(kWexEventClassFirst); }

void Java_com_ombrel_wex_WexTextInput_setText() {
  WexHandle h = wexNative_receiverHandle();
  withString(1, [h](const char16_t* chars, std::int32_t n) { return wexTextInput_setText(h, chars, n); });
}

void Java_com_ombrel_wex_WexTextInput_insertText() {
  // Inserting null does nothing at all, whereas setText with null goes on to the engine with no
  // characters.
  if (!lcdui::stringParameter(1)) return;
  WexHandle h = wexNative_receiverHandle();
  // Java passes the text first and the position second, but the engine takes the position last,
  // after the character count.
  std::int32_t at = nativeIntParameter(2);
  withString(1, [h, at](const char16_t* chars, std::int32_t n) { return wexTextInput_insert(h, chars, n, at); });
}

void Java_com_ombrel_wex_WexTextInput_deleteText() {
  wexTextInput_delete(wexNative_receiverHandle(), nativeIntParameter(1), nativeIntParameter(2));
}

void Java_com_ombrel_wex_WexTextInput_getText() {
  WexHandle text = wexTextInput_getText(wexNative_receiverHandle());
  // No text string is reported to Java as null, not as an empty String.
  if (text == kWexInvalidHandle) return quor::pushObjectResult(nullptr);
  std::int32_t length = wexString_length(text);
  // The pointer holds only until the unlock below, so nothing that needs the units may move past
  // it.
  const char16_t* units = wexString_lockChars(text);
  // Copied out first: making the String may collect, and the units lie in the VM heap.
  std::u16string copy(units, static_cast<std::size_t>(length));
  wexString_unlockChars(text);
  // The length counts UTF-16 units, so a character outside the basic plane, stored as a surrogate
  // pair, counts as two. The cast only changes the name of the 16-bit unit type.
  quor::JavaString* s =
      quor::nativeNewStringFromChars(reinterpret_cast<const std::uint16_t*>(copy.data()), length);
  if (!s) return quor::nativeThrowOutOfMemory();
  quor::pushObjectResult(s);
}

void Java_com_ombrel_wex_WexTextInput_getTextLength() {
  WexHandle text = wexTextInput_getText(wexNative_receiverHandle());
  // A missing text string counts as length 0, where getText would give null.
  pushIntResult(text == kWexInvalidHandle ? 0 : wexString_length(text));
}

void Java_com_ombrel_wex_WexTextInput_setMaxSize() {
  // Unlike the other setters here, this one pushes the engine's answer, so the Java caller gets a
  // result to look at.
  pushIntResult(wexTextInput_setMaxSize(wexNative_receiverHandle(), nativeIntParameter(1)));
}

void Java_com_ombrel_wex_WexTextInput_getMaxSize() { pushIntResult(wexTextInput_getMaxSize(wexNative_receiverHandle())); }

// Defines a getter and setter pair from one line; ## joins the given name to the class prefix, so
// the first use below makes the natives getCaretPosition and setCaretPosition. The names must
// match the Java declarations exactly, as they form the exported symbols. Only the getter pushes a
// result.
#define TEXT_INPUT_INT(getName, getter, setName, setter)                                                      \
  void Java_com_ombrel_wex_WexTextInput_##getName() { pushIntResult(getter(wexNative_receiverHandle())); } \
  void Java_com_ombrel_wex_WexTextInput_##setName() { setter(wexNative_receiverHandle(), nativeIntParameter(1)); }

// The yes or no attributes in this group travel as plain ints too: the setters pass parameter 1 on
// without reducing it to 0 or 1.
TEXT_INPUT_INT(getCaretPosition, wexTextInput_getCaretPosition, setCaretPosition, wexTextInput_setCaretPosition)
TEXT_INPUT_INT(getConstraints, wexTextInput_getConstraints, setConstraints, wexTextInput_setConstraints)
TEXT_INPUT_INT(isPassword, wexTextInput_isPassword, setPassword, wexTextInput_setPassword)
TEXT_INPUT_INT(isPredictive, wexTextInput_isPredictive, setPredictive, wexTextInput_setPredictive)
TEXT_INPUT_INT(isSensitive, wexTextInput_isSensitive, setSensitive, wexTextInput_setSensitive)
TEXT_INPUT_INT(isEditable, wexTextInput_isEditable, setEditable, wexTextInput_setEditable)
TEXT_INPUT_INT(getCapitalMode, wexTextInput_getCapitalMode, setCapitalMode, wexTextInput_setCapitalMode)
TEXT_INPUT_INT(isAllowedLineBreak, wexTextInput_isAllowedLineBreak, setAllowedLineBreak,
               wexTextInput_setAllowedLineBreak)

void Java_com_ombrel_wex_WexTextInput_setInputModeText() {
  WexHandle h = wexNative_receiverHandle();
  // The handle is captured by value and read before the string is pinned; a nonzero result from
  // the engine ends in OutOfMemoryError.
  withString(1, [h](const char16_t* chars, std::int32_t n) { return wexTextInput_setInputModeText(h, chars, n); });
}

void Java_com_ombrel_wex_WexTextInput_setTitle() {
  WexHandle h = wexNative_receiverHandle();
  withString(1, [h](const char16_t* chars, std::int32_t n) { return wexTextInput_setTitle(h, chars, n); });
}

void Java_com_ombrel_wex_WexTextInput_verifyString() {
  quor::JavaString* s = lcdui::stringParameter(1);
  // A null string passes the check without the engine being asked.
  if (!s) return pushIntResult(1);
  lcdui::PinnedString pinned(s);
  // The string stays pinned while the engine checks it, and the answer is reduced to exactly 1 or
  // 0 for Java.
  pushIntResult(wexTextInput_verify(pinned.chars(), pinned.length(), nativeIntParameter(2)) ? 1 : 0);
}

}  // extern "C"
