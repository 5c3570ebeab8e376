// The command menu (class bit 0x8000000, type 12, part tag "CMMN" behind the list-box
// part): the full-screen list of the commands that got no soft key, under a centred,
// underlined title. Select, a digit (1 to 9 and 0 for the tenth, while there are at
// most ten), the select soft key or a tap on the focused item chooses; the back soft
// key closes. On a host without soft keys the menu shows "<< Close >>" as its first
// item and hides it from the command indexes it posts. While shown, the menu takes
// the toolkit's event listener and paints its own repaint requests at once.
#pragma once

#include <cstdint>

#include "ui/widgets/wex_list_box.h"

constexpr std::uint32_t kWexTagCommandMenu = wexTag("CMMN");
constexpr std::int32_t kWexCommandMenuType = 12;
constexpr std::uint32_t kWexCommandMenuClassBit = 0x8000000;
constexpr std::int32_t kWexCommandMenuSlots = 44;

struct WexCommandMenuPart {
  std::uint32_t tag;
  std::int32_t closeItemShown;
};
constexpr std::size_t kWexCommandMenuPart = kWexListBoxPart + sizeof(WexListBoxPart);

// Style properties of wexCommandMenu_setStyle (value, length).
enum WexCommandMenuStyle : std::int32_t {
  kWexMenuStyleTitle = 1,            // text, length
  kWexMenuStyleTitleColor = 2,       // mode 1 the colour, 2 the foreground; colour
  kWexMenuStyleUnderline = 3,        // as 2
  kWexMenuStyleBackKey = 4,          // soft key 1 to 3
  kWexMenuStyleBackLabel = 5,        // text, length
  kWexMenuStyleCloseText = 6,        // text, length
  kWexMenuStyleCloseForeground = 7,  // mode 1 or 2, colour
  kWexMenuStyleCloseBackground = 8,  // mode 1 or 3, colour
  kWexMenuStyleSelectKey = 9,        // soft key 1 to 3
  kWexMenuStyleSelectLabel = 10,     // text, length
};

void wexCommandMenu_install();

WexHandle wexCommandMenu_create(std::int32_t version);
void wexCommandMenu_destroy(WexHandle menu);
// Text values are the 32-bit word of UTF-16 units; the menu keeps its own copy.
void wexCommandMenu_setStyle(std::int32_t property, std::uint32_t value, std::int32_t length);
void wexCommandMenu_setTextStyle(std::int32_t property, const char16_t* chars, std::int32_t length);
void wexCommandMenu_setHandler(std::int32_t index, WexMessageHandler handler);
void wexCommandMenu_setKeyHandler(WexKeyHandler handler);
void wexCommandMenu_setPointerHandler(WexPointerHandler handler);
