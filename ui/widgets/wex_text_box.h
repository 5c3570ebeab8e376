// The text box (class bit 0x1000000, type 8, part tag "TXTB" after the text input part):
// the component behind every editable text on the handset screen. It draws a sunken frame
// with the text wrapped inside (stars for a password) and does not edit in place: when it
// becomes active its text input part hands the editing to the input-method window, which
// writes the edited text back when the box leaves the active state.
#pragma once

#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagTextBox = wexTag("TXTB");
constexpr std::int32_t kWexTextBoxType = 8;
constexpr std::int32_t kWexTextBoxSlots = 46;

enum : std::int32_t { kWexMsgTextBoxCreated = 41, kWexMsgTextBoxDeleting = 42 };

void wexTextBox_install();

WexHandle wexTextBox_create(std::int32_t userData);
void wexTextBox_delete(WexHandle box);
// Replaces message slot id (0 to 45); error 3 for other ids or no handler.
void wexTextBox_setMessageHandler(std::int32_t id, WexMessageHandler handler);
// The class's own message handler (the initial content of every slot).
std::int32_t wexTextBox_handler(WexMessage* message);
// The handler in the class's active-state key slot.
WexKeyHandler wexTextBox_activeKeyHandler();
bool wexTextBox_isTextBox(WexHandle handle);
// The host's question whether the lcdui still has a repaint request queued: select on a
// focused box is ignored until it is served (none installed: never).
void wexTextBox_setRepaintPendingQuery(std::int32_t (*query)());

// The text colour of a disabled text box.
constexpr std::uint32_t kWexTextBoxDisabledText = 0xFFDFDFDFu;
