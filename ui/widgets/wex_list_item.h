// The list item (class bit 0x8000, type 14, part tag "LTIM"): one row of a list, with
// an optional mark (check box, radio button or a number), an optional image and a text
// wrapped over one or more lines. Items are made and owned by their list, which is
// their parent; every change of content is reported to it by a message. The class
// record is the item style table, shared by every item of a toolkit run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagListItem = wexTag("LTIM");
constexpr std::int32_t kWexListItemType = 14;
constexpr std::uint32_t kWexListItemClassBit = 0x8000;

enum WexMarkKind : std::int32_t { kWexMarkNone = 0, kWexMarkCheck = 1, kWexMarkRadio = 2, kWexMarkNumber = 3 };

struct WexListItemPart {
  std::uint32_t tag;
  std::int32_t index;
  std::int32_t selected;
  WexHandle text;    // owned; -1 for none
  WexHandle layout;  // line layout of the text in the item's font
  std::uint8_t markKind;
  std::uint8_t wrap;       // 0 default, 1 wrap, 2 no wrap
  std::uint8_t alignment;  // 1 left, 2 right, 3 by the language direction
  std::uint8_t imageKind;  // 0 image with alpha, 1 off-screen image
  std::int32_t image;      // -1 for none
  // The preferred height for one width, kept until the content changes.
  std::int32_t cachedHeight;
  std::int32_t cachedWidth;
  std::int32_t cacheValid;
};
constexpr std::size_t kWexListItemPart = sizeof(WexComponentRecord);

// Item messages beyond the base ones.
enum WexListItemMessage : std::int32_t {
  kWexItemMsgIndex = 31,
  kWexItemMsgText = 32,
  kWexItemMsgImage = 33,
  kWexItemMsgOffScreen = 34,
  kWexItemMsgSelected = 35,
  kWexItemMsgWrap = 36,
  kWexItemMsgRowsHeight = 37,
};
constexpr std::int32_t kWexListItemSlots = 38;

// A custom mark as the style property gives it.
struct WexCustomMark {
  std::int32_t version;                 // 1
  std::uint32_t unselected, selected;   // 32-bit words of 0xAARRGGBB pixel arrays
  std::int32_t width, height;
};

void wexListItem_install();

WexHandle wexListItem_create(std::int32_t userData, std::int32_t markKind);
void wexListItem_delete(WexHandle item);
void wexListItem_setIndex(WexHandle item, std::int32_t index);
std::int32_t wexListItem_getIndex(WexHandle item);
std::int32_t wexListItem_setText(WexHandle item, const char16_t* chars, std::int32_t count);
WexHandle wexListItem_getText(WexHandle item);
void wexListItem_setImage(WexHandle item, std::int32_t image);
std::int32_t wexListItem_getImage(WexHandle item);
void wexListItem_setOffScreen(WexHandle item, std::int32_t image);
std::int32_t wexListItem_getOffScreen(WexHandle item);
std::int32_t wexListItem_getImageKind(WexHandle item);
void wexListItem_setSelected(WexHandle item, std::int32_t flag);
void wexListItem_storeSelected(WexHandle item, std::int32_t flag);
std::int32_t wexListItem_isSelected(WexHandle item);
void wexListItem_setWrap(WexHandle item, std::int32_t policy);
void wexListItem_storeWrap(WexHandle item, std::int32_t policy);
std::int32_t wexListItem_getWrap(WexHandle item);
std::int32_t wexListItem_rowsHeight(WexHandle item, std::int32_t rows);
void wexListItem_paintContents(WexHandle item, std::int32_t graphics, std::int32_t dx, std::int32_t dy,
                               std::uint32_t color);

// Style table: 1 focus frame style (kind 1 dotted, 2 solid, 3 none); 2 frame colour,
// 3 focused foreground, 4 focused background, 5 selected foreground, 6 selected
// background (kind the colour source, value the colour); 7 and 8 custom check and radio
// marks (kind the 32-bit word of a WexCustomMark, value 0).
void wexListItem_setStyle(std::int32_t property, std::int32_t kind, std::uint32_t value);
void wexListItem_setHandler(std::int32_t message, WexMessageHandler handler);
void wexListItem_setKeyHandler(WexKeyHandler handler);

// The width the mark takes on the reading side: 11, a custom mark's width, or 0.
std::int32_t wexListItem_markWidth(std::int32_t markKind);
