// The pop-up list (class bit 0x10000000, type 11, part tag "PULS" behind the list part):
// the closed one-line choice that shows its selected item in a frame with a down
// arrow. Activating it asks Java for the screen (event 0x10004); when Java answers, the
// pop-up opens its drop-down (class bit 0x40000000, type 15, tag "POPN" behind the
// list-box part), a list box over the screen at the pop-up's place sharing the
// pop-up's items. Choosing there posts 0x10009 (index, 1, earlier selected flag) from
// the pop-up and closes it (0x10005, then 0x10002). While open, the pop-up holds the
// toolkit's event listener and paints its drop-down's repaints at once.
#pragma once

#include <cstdint>

#include "ui/widgets/wex_list_box.h"

constexpr std::uint32_t kWexTagPopUpList = wexTag("PULS");
constexpr std::uint32_t kWexTagDropDown = wexTag("POPN");
constexpr std::int32_t kWexPopUpListType = 11;
constexpr std::int32_t kWexDropDownType = 15;
constexpr std::uint32_t kWexPopUpListClassBit = 0x10000000;
constexpr std::uint32_t kWexDropDownClassBit = 0x40000000;
constexpr std::int32_t kWexPopUpSlots = 41;
constexpr std::int32_t kWexDropDownSlots = 44;

struct WexPopUpPart {
  std::uint32_t tag;
  std::int32_t highlighted;  // item highlighted in the open drop-down, -1 none
  std::int32_t open;
  std::int32_t dropX, dropY, dropWidth, dropHeight;
  WexHandle dropDown;
};
constexpr std::size_t kWexPopUpPart = kWexListPart + sizeof(WexListPart);

struct WexDropDownPart {
  std::uint32_t tag;
  WexHandle owner;
  WexHandle ownItems;  // the drop-down's own (empty) item array, given back before it goes
};
constexpr std::size_t kWexDropDownPart = kWexListBoxPart + sizeof(WexListBoxPart);

// The arrow record of wexPopUpList_setStyle with flags 3.
struct WexPopUpArrow {
  std::int32_t kind;  // 1
  std::uint32_t argb;  // 32-bit word of 0xAARRGGBB pixels
  std::int32_t width, height;
};

void wexPopUpList_install();

WexHandle wexPopUpList_create(std::int32_t version);
void wexPopUpList_destroy(WexHandle popUp);
// Flags 3: value is the word of a WexPopUpArrow and colour 0. Else the low byte picks
// the frame (1 outer, 2 inner), 0x200 the unfocused and 0x400 the focused pair.
void wexPopUpList_setStyle(std::int32_t flags, std::uint32_t value, std::uint32_t color);
void wexPopUpList_setHandler(std::int32_t index, WexMessageHandler handler);
void wexPopUpList_setKeyHandler(WexKeyHandler handler);
void wexPopUpList_setActiveKeyHandler(WexKeyHandler handler);
void wexPopUpList_setPointerHandler(WexPointerHandler handler);
WexPopUpPart wexPopUpList_part(WexHandle popUp);

WexHandle wexDropDown_getOwner(WexHandle dropDown);
void wexDropDown_setStyle(std::int32_t property, std::uint32_t value, std::int32_t length);
