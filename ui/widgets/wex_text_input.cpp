// The text input part (see wex_text_input.h).
#include "ui/widgets/wex_text_input.h"

#include <algorithm>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/ime/ime_window.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Keeps the text, attributes and strings of an editable component and runs its input session.
// Setters write a field through the handle and then send a change message; wexTextInput_handler
// answers a text change by pulling the caret back into the text and asking for a repaint. State
// messages pass through the same handler to applyStateRule, which requests the screen when the
// component becomes active, lets occupyResponse open the input method, and closes it when the
// active state is left. With a maximum size the buffer is made in advance at that size; without
// one, bufferFor replaces it when it is too small.
constexpr std::size_t kPart = kWexTextInputOffset;
// Counts from the start of the block, not of the part, so the result goes straight to readField
// and writeField. The text field, for example, lies 12 bytes into the part and gives kPart + 12.
#define TXIN_FIELD(name) (kPart + offsetof(WexTextInputPart, name))

// Null before preferenceInit and after preferenceFini. The preference then reads as 0, and
// becoming active no longer requests the screen.
VM_BSS std::int32_t* gPreference;

std::int32_t preferenceInit(std::int32_t, const char* const*) {
  gPreference = static_cast<std::int32_t*>(wexMem_alloc(sizeof(std::int32_t)));
  if (!gPreference) return -1;
  *gPreference = 1;
  return 0;
}

std::int32_t preferenceFini() {
  if (gPreference) wexMem_free(gPreference);
  gPreference = nullptr;
  return 0;
}

std::int32_t readField(WexHandle h, std::size_t field) { return wexHandle_readInt(h, kPart, kWexTagTextInput, field); }
void writeField(WexHandle h, std::size_t field, std::int32_t value) {
  wexHandle_writeInt(h, kPart, kWexTagTextInput, field, value);
}

// Stores first, then tells the component's handler (new, old) when the value changed.
void storeAndNotify(WexHandle h, std::size_t field, std::int32_t value, std::int32_t message) {
  std::int32_t old = readField(h, field);
  writeField(h, field, value);
  if (value != old) wexComponent_send(h, message, value, old);
}

// Values other than 0 and 1 raise an error and leave the field as it was, so a stored flag can be
// compared with 1 directly.
void storeFlag(WexHandle h, std::size_t field, std::int32_t flag, std::int32_t message) {
  if (flag != 0 && flag != 1) return wexRaiseError(kWexErrorBadArgument);
  storeAndNotify(h, field, flag, message);
}

std::int32_t textLength(WexHandle text) { return text == kWexInvalidHandle ? 0 : wexString_length(text); }

// The layout gets the text before the message goes out, so that a handler that measures or paints
// already works with the new content.
void textChanged(WexHandle h, WexHandle text) {
  wexLineLayout_setText(readField(h, TXIN_FIELD(layout)), text);
  wexComponent_send(h, kWexMsgTextChanged, text);
}

// A buffer of at least the capacity, the text copied over when it had to grow; the
// handle, or -1 when a new one could not be made (the old one is then kept).
WexHandle bufferFor(WexHandle h, std::int32_t capacity, bool keepText) {
  WexHandle text = readField(h, TXIN_FIELD(text));
  // A buffer that is large enough comes back with its old content even when keepText is false;
  // callers that replace the text overwrite it with wexStringBuffer_set.
  if (text != kWexInvalidHandle && wexStringBuffer_capacity(text) >= capacity) return text;
  WexHandle grown = wexStringBuffer_create(capacity);
  if (grown == kWexInvalidHandle) return kWexInvalidHandle;
  if (text != kWexInvalidHandle) {
    if (keepText) {
      const char16_t* units = wexString_lockChars(text);
      wexStringBuffer_set(grown, units, wexString_length(text));
      wexString_unlockChars(text);
    }
    wexString_delete(text);
  }
  // The layout was last given the deleted buffer. Callers therefore have to pass the returned
  // handle to wexLineLayout_setText before any message is sent.
  writeField(h, TXIN_FIELD(text), grown);
  return grown;
}

// A fixed copy of the units, -1 for none (null or empty when emptyIsNone) or on failure.
bool replaceString(WexHandle h, std::size_t field, const char16_t* chars, std::int32_t count, bool emptyIsNone,
                   std::int32_t message) {
  WexHandle copy = kWexInvalidHandle;
  // The two callers differ here: a title that is null or empty is stored as -1, while an
  // input-mode text in the same case still becomes a string of length 0.
  if (!(emptyIsNone && (!chars || count <= 0))) {
    copy = wexString_create(chars ? chars : u"", chars ? count : 0);
    // Leaves before the field is touched, so a failed copy keeps the old string and sends no
    // message.
    if (copy == kWexInvalidHandle) return false;
  }
  // The new handle is stored before the old string is deleted, so the field does not name a
  // deleted string at any moment. The message comes last and carries only the new handle.
  WexHandle old = readField(h, field);
  writeField(h, field, copy);
  if (old != kWexInvalidHandle) wexString_delete(old);
  wexComponent_send(h, message, copy);
  return true;
}

// Java granted the screen: open the input method unless the entry ended meanwhile.
void occupyResponse(const std::int32_t* response) {
  WexHandle h = response[1];
  if (!wexComponent_getOccupiesScreen(h)) return;
  // The flag goes up before the window opens, so a state change that arrives during the opening
  // already finds a session to close.
  writeField(h, TXIN_FIELD(inputMethodOpen), 1);
  RkWexTextInputOpen(h);
}

// Acts only when the state crosses the border between focused and active, where n is the new state
// and o the old one. Rising above kWexFocused starts an entry, falling from kWexActive or higher
// to kWexFocused or lower ends it, and a move that stays on one side does nothing. Components with
// the smooth focus policy are left out altogether.
void applyStateRule(WexHandle h, std::int32_t n, std::int32_t o) {
  if (wexComponent_getFocusPolicy(h) == kWexFocusSmooth) return;
  if (o <= kWexFocused && n > kWexFocused) {
    if (readField(h, TXIN_FIELD(editable)) && wexTextInput_preference() == 1) {
      // Has to be set before the request, because occupyResponse gives up when it reads 0 here.
      wexComponent_setOccupiesScreen(h, 1);
      wexComponent_occupyScreen(occupyResponse, h);
    }
  } else if (o >= kWexActive && n <= kWexFocused) {
    // The active state can be left before the screen was granted. No window is open then, and
    // there is no text to take back.
    if (readField(h, TXIN_FIELD(inputMethodOpen))) {
      RkWexTextInputClose(h);
      writeField(h, TXIN_FIELD(inputMethodOpen), 0);
    }
    if (wexComponent_getOccupiesScreen(h)) {
      wexComponent_setOccupiesScreen(h, 0);
      wexComponent_notify(h, kWexEventReleaseScreen);
    }
    // Sent on each such exit, also when the component was not editable and neither screen nor
    // window was ever taken.
    wexComponent_notify(h, kWexEventRepaintScreen);
  }
}

}  // namespace

void wexTextInput_install() { wexToolkit_installClass(0x2000, preferenceInit, preferenceFini); }

std::int32_t wexTextInput_preference() { return gPreference ? *gPreference : 0; }

// On failure only the layout made here is undone; the block stays locked and remains the caller's
// to unlock and free.
std::int32_t wexTextInput_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                               WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                               WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type) {
  WexHandle layout = wexLineLayout_create();
  if (layout == kWexInvalidHandle) return 0;
  if (!wexComponent_init(handle, record, messageHandler, keyHandler, activeKeyHandler, pointerHandler, userData,
                         type)) {
    wexLineLayout_destroy(layout);
    return 0;
  }
  // The initialiser is positional and must follow the field order of WexTextInputPart. A new input
  // is editable and predictive, allows line breaks, has no maximum size and no text, and its input
  // method counts as closed.
  auto* part = reinterpret_cast<WexTextInputPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart);
  *part = {kWexTagTextInput, 1, -1, kWexInvalidHandle, 0, kWexInvalidHandle, 0, 0, 0, 1, 0, 1, 0,
           kWexInvalidHandle, layout};
  return 1;
}

void wexTextInput_fini(WexComponentRecord* record) {
  auto* part = reinterpret_cast<WexTextInputPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart);
  // The handles are copied out and cleared in the block first, so anything that looks at the part
  // during the unlink finds no tag and no strings instead of strings about to be deleted.
  WexTextInputPart p = *part;
  part->tag = 0;
  part->text = part->inputModeText = part->title = kWexInvalidHandle;
  wexComponent_unlink(record);
  if (p.text != kWexInvalidHandle) wexString_delete(p.text);
  if (p.inputModeText != kWexInvalidHandle) wexString_delete(p.inputModeText);
  if (p.title != kWexInvalidHandle) wexString_delete(p.title);
  wexLineLayout_destroy(p.layout);
}

void wexTextInput_detachFromParent(WexHandle handle, WexComponentRecord* record) {
  wexComponent_detachFromParent(handle, record);
}

// Gives a copy taken under the lock. Later setter calls do not show in it, and the handles in it
// still belong to the component.
WexTextInputPart wexTextInput_part(WexHandle h) {
  WexLock lock(h, kPart, kWexTagTextInput);
  return lock ? *lock.as<WexTextInputPart>(kPart) : WexTextInputPart{};
}

std::int32_t wexTextInput_setText(WexHandle h, const char16_t* chars, std::int32_t count) {
  if (count < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  std::int32_t max = readField(h, TXIN_FIELD(maxSize));
  WexHandle text = readField(h, TXIN_FIELD(text));
  if (max >= 0) {
    // Text over the maximum is refused, not cut: with a maximum of 10, 11 units raise an error and
    // the old text stays. The buffer must already exist in this branch, since
    // wexTextInput_setMaxSize makes it together with the maximum.
    if (count > max) {
      wexRaiseError(kWexErrorBadArgument);
      return -1;
    }
    if (text == kWexInvalidHandle) {
      wexRaiseError(kWexErrorBadState);
      return -1;
    }
  } else {
    text = bufferFor(h, count, false);
    if (text == kWexInvalidHandle) return -1;
  }
  wexStringBuffer_set(text, chars, count);
  textChanged(h, text);
  return 0;
}

std::int32_t wexTextInput_storeText(WexHandle h, const char16_t* chars, std::int32_t count) {
  std::int32_t max = readField(h, TXIN_FIELD(maxSize));
  // Unlike wexTextInput_setText, this cuts: with a maximum of 10, 14 units store the first 10.
  if (max >= 0 && count > max) count = max;
  WexHandle text = bufferFor(h, count, false);
  if (text == kWexInvalidHandle) return -1;
  wexStringBuffer_set(text, chars, count);
  wexLineLayout_setText(readField(h, TXIN_FIELD(layout)), text);
  return 0;
}

std::int32_t wexTextInput_insert(WexHandle h, const char16_t* chars, std::int32_t count, std::int32_t index) {
  if (count < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  std::int32_t max = readField(h, TXIN_FIELD(maxSize));
  WexHandle text = readField(h, TXIN_FIELD(text));
  // Added in 64 bits, because a 32-bit sum could wrap and pass both checks: 5 + 2147483647 would
  // turn into -2147483644.
  std::int64_t length = static_cast<std::int64_t>(textLength(text)) + count;
  if (max >= 0) {
    if (length > max) {
      wexRaiseError(kWexErrorBadArgument);
      return -1;
    }
    if (text == kWexInvalidHandle) {
      wexRaiseError(kWexErrorBadState);
      return -1;
    }
  } else {
    if (length > kWexStringMaxCapacity) {
      wexRaiseError(kWexErrorBadArgument);
      return -1;
    }
    // Asks for the old text to be kept, as the insertion works on it; wexTextInput_setText can
    // drop it.
    text = bufferFor(h, static_cast<std::int32_t>(length), true);
    if (text == kWexInvalidHandle) return -1;
  }
  wexStringBuffer_insert(text, chars, count, index);
  textChanged(h, text);
  return 0;
}

void wexTextInput_delete(WexHandle h, std::int32_t index, std::int32_t count) {
  WexHandle text = readField(h, TXIN_FIELD(text));
  // A count of 0 is accepted even without a text and still sends the change message. The handler
  // may then receive -1, which textLength counts as 0.
  if (count != 0) {
    if (text == kWexInvalidHandle) return wexRaiseError(kWexErrorBadState);
    wexStringBuffer_remove(text, index, count);
    wexLineLayout_setText(readField(h, TXIN_FIELD(layout)), text);
  }
  wexComponent_send(h, kWexMsgTextChanged, text);
}

WexHandle wexTextInput_getText(WexHandle h) { return readField(h, TXIN_FIELD(text)); }

std::int32_t wexTextInput_setMaxSize(WexHandle h, std::int32_t size) {
  if (size < -1) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  std::int32_t old = readField(h, TXIN_FIELD(maxSize));
  if (size == old) return old;
  if (size == -1) {
    // Removing the maximum drops it: the text may then grow again.
    writeField(h, TXIN_FIELD(maxSize), -1);
    wexComponent_send(h, kWexMsgMaxSize, -1, old);
    return -1;
  }
  // The host may settle on another size than the one asked for, hence the second comparison with
  // the old maximum. Callers should go on with the returned value, not with their own.
  std::int32_t clamped = RkWexTextInputMaxSize(h, size);
  if (clamped == old) return old;
  // Made even when there is no text yet, because setting or inserting under a maximum fails
  // without a buffer. An existing text is cut to fit: 8 units under a new maximum of 5 keep the
  // first 5.
  WexHandle buffer = wexStringBuffer_create(clamped);
  if (buffer == kWexInvalidHandle) return -1;
  WexHandle text = readField(h, TXIN_FIELD(text));
  if (text != kWexInvalidHandle) {
    const char16_t* units = wexString_lockChars(text);
    wexStringBuffer_set(buffer, units, std::min(wexString_length(text), clamped));
    wexString_unlockChars(text);
    wexString_delete(text);
    wexComponent_requestRepaint(h);
  }
  writeField(h, TXIN_FIELD(maxSize), clamped);
  writeField(h, TXIN_FIELD(text), buffer);
  wexLineLayout_setText(readField(h, TXIN_FIELD(layout)), buffer);
  wexComponent_send(h, kWexMsgMaxSize, clamped, old);
  return clamped;
}

std::int32_t wexTextInput_getMaxSize(WexHandle h) { return readField(h, TXIN_FIELD(maxSize)); }

void wexTextInput_setConstraints(WexHandle h, std::int32_t c) {
  storeAndNotify(h, TXIN_FIELD(constraints), c, kWexMsgConstraints);
}
std::int32_t wexTextInput_getConstraints(WexHandle h) { return readField(h, TXIN_FIELD(constraints)); }
void wexTextInput_setEditable(WexHandle h, std::int32_t f) { storeFlag(h, TXIN_FIELD(editable), f, kWexMsgEditable); }
std::int32_t wexTextInput_isEditable(WexHandle h) { return readField(h, TXIN_FIELD(editable)); }
void wexTextInput_setPassword(WexHandle h, std::int32_t f) { storeFlag(h, TXIN_FIELD(password), f, kWexMsgPassword); }
std::int32_t wexTextInput_isPassword(WexHandle h) { return readField(h, TXIN_FIELD(password)); }
void wexTextInput_setSensitive(WexHandle h, std::int32_t f) {
  storeFlag(h, TXIN_FIELD(sensitive), f, kWexMsgSensitive);
}
std::int32_t wexTextInput_isSensitive(WexHandle h) { return readField(h, TXIN_FIELD(sensitive)); }
void wexTextInput_setPredictive(WexHandle h, std::int32_t f) {
  storeFlag(h, TXIN_FIELD(predictive), f, kWexMsgPredictive);
}
std::int32_t wexTextInput_isPredictive(WexHandle h) { return readField(h, TXIN_FIELD(predictive)); }
void wexTextInput_setCapitalMode(WexHandle h, std::int32_t mode) {
  if (mode < 0 || mode > 2) return wexRaiseError(kWexErrorBadArgument);
  storeAndNotify(h, TXIN_FIELD(capitalMode), mode, kWexMsgCapitalMode);
}
std::int32_t wexTextInput_getCapitalMode(WexHandle h) { return readField(h, TXIN_FIELD(capitalMode)); }
void wexTextInput_setAllowedLineBreak(WexHandle h, std::int32_t f) {
  storeFlag(h, TXIN_FIELD(lineBreak), f, kWexMsgLineBreak);
}
std::int32_t wexTextInput_isAllowedLineBreak(WexHandle h) { return readField(h, TXIN_FIELD(lineBreak)); }

std::int32_t wexTextInput_setInputModeText(WexHandle h, const char16_t* chars, std::int32_t count) {
  return replaceString(h, TXIN_FIELD(inputModeText), chars, count, false, kWexMsgInputModeText) ? 0 : -1;
}

std::int32_t wexTextInput_setTitle(WexHandle h, const char16_t* chars, std::int32_t count) {
  return replaceString(h, TXIN_FIELD(title), chars, count, true, kWexMsgTitle) ? 0 : -1;
}

void wexTextInput_setCaretPosition(WexHandle h, std::int32_t position) { writeField(h, TXIN_FIELD(caret), position); }
std::int32_t wexTextInput_getCaretPosition(WexHandle h) { return readField(h, TXIN_FIELD(caret)); }
void wexTextInput_setInputMethodOpen(WexHandle h, std::int32_t flag) {
  writeField(h, TXIN_FIELD(inputMethodOpen), flag ? 1 : 0);
}
std::int32_t wexTextInput_isInputMethodOpen(WexHandle h) { return readField(h, TXIN_FIELD(inputMethodOpen)); }

std::int32_t wexTextInput_verify(const char16_t* units, std::int32_t length, std::int32_t constraint) {
  return RkWexTextInputVerify(units, length, constraint);
}

void wexTextInput_endSession(WexHandle h) {
  if (!wexTextInput_isInputMethodOpen(h)) return;
  // The window is not closed directly. The made-up select click goes to the default active-key
  // handler, and the closing itself sits in applyStateRule, which runs on the state message.
  WexKeyRecord key{h, kWexKeyClicked, kWexKeySelect, 0};
  wexDefaultActiveKeyHandler(&key);
}

std::int32_t wexTextInput_handler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgState:
      // Runs before the base handling, so the input session is already opened or closed when the
      // base handler sees the state change.
      applyStateRule(h, m->p1, m->p2);
      return wexComponent_defaultHandler(m);
    case kWexMsgTextChanged: {
      std::int32_t length = textLength(m->p1);
      // Keeps the caret within the text: a caret at 9 moves to 6 when the new text has 6 units,
      // and to 0 when there is no text.
      if (length < wexTextInput_getCaretPosition(h)) wexTextInput_setCaretPosition(h, length);
      wexComponent_requestRepaint(h);
      return 0;
    }
    // The new value is already in its field when one of these arrives, so nothing is left to do.
    case kWexMsgMaxSize:
    case kWexMsgConstraints:
    case kWexMsgInputModeText:
    case kWexMsgEditable:
    case kWexMsgPassword:
    case kWexMsgSensitive:
    case kWexMsgPredictive:
    case kWexMsgCapitalMode:
    case kWexMsgTitle:
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

std::int32_t wexTextInput_keyHandler(WexKeyRecord* key) { return wexDefaultKeyHandler(key); }
std::int32_t wexTextInput_activeKeyHandler(WexKeyRecord* key) { return wexDefaultActiveKeyHandler(key); }
std::int32_t wexTextInput_pointerHandler(WexPointerRecord* pointer) { return wexDefaultPointerHandler(pointer); }
