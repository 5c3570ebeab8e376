// The text input part (tag "TXIN"), shared by the editable text components: it sits
// after the base part and before the component's own part. It holds the text with an
// optional maximum size, the editing attributes, the input-mode and title strings, the
// caret and a line layout for drawing. Its state rule hands editing to the emulator's
// input-method window: becoming active occupies the screen through the Java side and,
// once Java grants it, opens the window; leaving the active state takes the text back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagTextInput = wexTag("TXIN");

struct WexTextInputPart {
  std::uint32_t tag;
  std::int32_t editable;
  std::int32_t maxSize;  // -1 none
  WexHandle text;        // string buffer, -1 none
  std::int32_t constraints;
  WexHandle inputModeText;  // fixed string, -1 none
  std::int32_t caret;
  std::int32_t password;
  std::int32_t sensitive;
  std::int32_t predictive;
  std::int32_t capitalMode;  // 0 to 2
  std::int32_t lineBreak;
  std::int32_t inputMethodOpen;
  WexHandle title;  // fixed string, -1 none
  WexHandle layout;
};
static_assert(sizeof(WexTextInputPart) == 60, "32-bit layout");
constexpr std::size_t kWexTextInputOffset = sizeof(WexComponentRecord);

// Change messages of the part (new, old).
enum : std::int32_t {
  kWexMsgTextChanged = 29,
  kWexMsgMaxSize = 30,
  kWexMsgConstraints = 31,
  kWexMsgInputModeText = 32,
  kWexMsgEditable = 33,
  kWexMsgPassword = 34,
  kWexMsgSensitive = 35,
  kWexMsgPredictive = 36,
  kWexMsgCapitalMode = 37,
  kWexMsgLineBreak = 38,
  kWexMsgTitle = 39,
};

// Installs the text-input preference (class 0x2000) into the class table.
void wexTextInput_install();
// The preference: 1 when a text input occupies the screen before the input method opens.
std::int32_t wexTextInput_preference();

// Fills the base part (with the given key handler) and the text input part of a locked
// block; 0 when the line layout could not be made.
std::int32_t wexTextInput_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler messageHandler,
                               WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                               WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type);
// Frees the strings and the layout, clears the tag and unlinks the locked component.
void wexTextInput_fini(WexComponentRecord* record);
void wexTextInput_detachFromParent(WexHandle handle, WexComponentRecord* record);

WexTextInputPart wexTextInput_part(WexHandle handle);

std::int32_t wexTextInput_setText(WexHandle handle, const char16_t* chars, std::int32_t count);
std::int32_t wexTextInput_insert(WexHandle handle, const char16_t* chars, std::int32_t count, std::int32_t index);
void wexTextInput_delete(WexHandle handle, std::int32_t index, std::int32_t count);
WexHandle wexTextInput_getText(WexHandle handle);
// Stores the units as the text without any message (the read-back of the input method).
std::int32_t wexTextInput_storeText(WexHandle handle, const char16_t* chars, std::int32_t count);
std::int32_t wexTextInput_setMaxSize(WexHandle handle, std::int32_t size);
std::int32_t wexTextInput_getMaxSize(WexHandle handle);

void wexTextInput_setConstraints(WexHandle handle, std::int32_t constraints);
std::int32_t wexTextInput_getConstraints(WexHandle handle);
void wexTextInput_setEditable(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isEditable(WexHandle handle);
void wexTextInput_setPassword(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isPassword(WexHandle handle);
void wexTextInput_setSensitive(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isSensitive(WexHandle handle);
void wexTextInput_setPredictive(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isPredictive(WexHandle handle);
void wexTextInput_setCapitalMode(WexHandle handle, std::int32_t mode);
std::int32_t wexTextInput_getCapitalMode(WexHandle handle);
void wexTextInput_setAllowedLineBreak(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isAllowedLineBreak(WexHandle handle);

std::int32_t wexTextInput_setInputModeText(WexHandle handle, const char16_t* chars, std::int32_t count);
std::int32_t wexTextInput_setTitle(WexHandle handle, const char16_t* chars, std::int32_t count);
void wexTextInput_setCaretPosition(WexHandle handle, std::int32_t position);
std::int32_t wexTextInput_getCaretPosition(WexHandle handle);
void wexTextInput_setInputMethodOpen(WexHandle handle, std::int32_t flag);
std::int32_t wexTextInput_isInputMethodOpen(WexHandle handle);

// The host's check of a text for a constraint kind.
std::int32_t wexTextInput_verify(const char16_t* units, std::int32_t length, std::int32_t constraint);
// Ends an open input session as a select key in the active state would.
void wexTextInput_endSession(WexHandle handle);

// Class behaviour for the derived classes.
std::int32_t wexTextInput_handler(WexMessage* message);
std::int32_t wexTextInput_keyHandler(WexKeyRecord* key);
std::int32_t wexTextInput_activeKeyHandler(WexKeyRecord* key);
std::int32_t wexTextInput_pointerHandler(WexPointerRecord* pointer);

// The host hooks of the input session (the text box route).
void RkWexTextInputOpen(WexHandle handle);
void RkWexTextInputClose(WexHandle handle);
