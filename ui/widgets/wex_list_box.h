// The list box part (class bit 0x20000, tag "LTBX"): the list made interactive. A
// framed box whose items stand in a scrolled column, one focused item that the up and
// down keys move, selection by the select key or the pointer, scroll arrows in the
// bottom inset, and the soft-key labels shown while the user works inside the box.
// The check box, radio button, implicit list, command menu and drop-down are list boxes
// with a part of their own; each passes its colour scheme and soft labels in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_component.h"
#include "ui/widgets/wex_list.h"

constexpr std::uint32_t kWexTagListBox = wexTag("LTBX");
constexpr std::uint32_t kWexListBoxClassBit = 0x20000;

struct WexListBoxPart {
  std::uint32_t tag;
  std::uint32_t widgetHandler;  // WexMessageHandler word of the widget class
  std::int32_t focused;         // -1 for none
};
constexpr std::size_t kWexListBoxPart = kWexListPart + sizeof(WexListPart);

// The list box messages beyond the list's.
enum WexListBoxMessage : std::int32_t {
  kWexBoxMsgFocus = 39,
  kWexBoxMsgRowsHeight = 40,
};

struct WexColorSource {
  std::int32_t source;  // 2 the foreground, 3 the background (frames), other the colour
  std::uint32_t color;
};
// Rows: states 0 and 1, state 2 (focused), state 3 (active); columns: outer frame,
// inner frame, arrows.
struct WexListBoxColors {
  WexColorSource rows[3][3];
};

struct WexSoftLabel {
  std::uint32_t chars;  // 32-bit word of the UTF-16 text, 0 for none
  std::int32_t count;
};
struct WexSoftLabelSet {
  std::int32_t slot;  // 1 to 3
  WexSoftLabel labels[3];
};

void wexListBox_install();
// The default scheme of the class (a copy for each widget class).
const WexListBoxColors* wexListBox_defaultColors();

void wexSoftLabelSet_init(WexSoftLabelSet* set, std::int32_t checkBoxStyle);
std::int32_t wexSoftLabelSet_setSlot(WexSoftLabelSet* set, std::int32_t slot);
std::int32_t wexSoftLabelSet_setText(WexSoftLabelSet* set, const char16_t* chars, std::int32_t count);

std::int32_t wexListBox_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler widgetHandler,
                             WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                             WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type,
                             std::int32_t multiple, std::int32_t markKind, const std::int32_t insets[4]);
std::int32_t wexListBox_initDefault(WexHandle handle, WexComponentRecord* record, WexMessageHandler widgetHandler,
                                    WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                                    WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type,
                                    std::int32_t multiple, std::int32_t markKind);
void wexListBox_detach(WexHandle handle, WexComponentRecord* record);
void wexListBox_fini(WexComponentRecord* record);

void wexListBox_setFocus(WexHandle box, std::int32_t index);
void wexListBox_storeFocus(WexHandle box, std::int32_t index);
std::int32_t wexListBox_getFocus(WexHandle box);
std::int32_t wexListBox_rowsHeight(WexHandle box, std::int32_t rows);
void wexListBox_paint(WexHandle box, std::int32_t graphics, const WexListBoxColors* colors,
                      const WexSoftLabelSet* labels);
void wexListBox_paintItems(WexHandle box, std::int32_t graphics);
std::int32_t wexListBox_keyHandler(WexKeyRecord* key, const WexSoftLabelSet* labels);
std::int32_t wexListBox_pointerHandler(WexPointerRecord* pointer);
std::int32_t wexListBox_itemAt(WexHandle box, std::int32_t x, std::int32_t y);
// The select rule of the key and the pointer: toggles the focused item when allowed
// and posts the selection change. false without a focused item.
bool wexListBox_toggleFocused(WexHandle box);

std::int32_t wexListBox_defaultHandler(WexMessage* message);
