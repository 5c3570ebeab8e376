// The list part (class bit 0x10000, tag "LIST"): the model every list-type widget
// shares, following the component record in the widget's block. It holds the items
// (list items, in order, item i at index i), a single or multiple selection, the wrap
// policy given to every item and an optional title, and lays the items out in a
// column, scrolls one into view and paints those the clip reaches. The list's own
// handler runs first and passes every message on to the class built on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/engine/wex_component.h"

constexpr std::uint32_t kWexTagList = wexTag("LIST");
constexpr std::uint32_t kWexListClassBit = 0x10000;

struct WexListPart {
  std::uint32_t tag;
  std::uint32_t classHandler;  // WexMessageHandler word of the class built on the list
  std::int32_t markKind;
  std::int32_t multiple;
  std::int32_t selected;  // -1 for none; the first selected one for multiple selection
  WexHandle items;        // WexArray of item handles
  std::int32_t wrap;      // 0 default, 1 on, 2 off
  WexHandle title;        // owned string, -1 for none
};
constexpr std::size_t kWexListPart = sizeof(WexComponentRecord);

// Messages of the classes built on the list.
enum WexListMessage : std::int32_t {
  kWexListMsgInserted = 29,
  kWexListMsgRemoving = 30,
  kWexListMsgItemText = 31,
  kWexListMsgItemImage = 32,
  kWexListMsgItemOffScreen = 33,
  kWexListMsgItemFont = 34,
  kWexListMsgItemSelected = 35,
  kWexListMsgWrap = 36,
  kWexListMsgRemoved = 37,
  kWexListMsgTitle = 38,
};

void wexList_install();

std::int32_t wexList_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler classHandler,
                          WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                          std::int32_t userData, std::int32_t type, std::int32_t multiple, std::int32_t markKind);
void wexList_detach(WexHandle handle, WexComponentRecord* record);
// The caller holds the block locked; items and title are deleted.
void wexList_fini(WexComponentRecord* record);

std::int32_t wexList_getItemCount(WexHandle list);
WexHandle wexList_getItem(WexHandle list, std::int32_t index);
std::int32_t wexList_insertItem(WexHandle list, std::int32_t index);
void wexList_removeItem(WexHandle list, std::int32_t index);
std::int32_t wexList_setItemText(WexHandle list, std::int32_t index, const char16_t* chars, std::int32_t count);
WexHandle wexList_getItemText(WexHandle list, std::int32_t index);
void wexList_setItemFont(WexHandle list, std::int32_t index, std::int32_t font);
std::int32_t wexList_getItemFont(WexHandle list, std::int32_t index);
void wexList_setItemImage(WexHandle list, std::int32_t index, std::int32_t image);
std::int32_t wexList_getItemImage(WexHandle list, std::int32_t index);
void wexList_setItemOffScreen(WexHandle list, std::int32_t index, std::int32_t image);
std::int32_t wexList_getItemOffScreen(WexHandle list, std::int32_t index);
std::int32_t wexList_getItemImageKind(WexHandle list, std::int32_t index);
void wexList_setSelected(WexHandle list, std::int32_t index, std::int32_t flag);
void wexList_storeSelected(WexHandle list, std::int32_t index, std::int32_t flag);
std::int32_t wexList_isSelected(WexHandle list, std::int32_t index);
std::int32_t wexList_getSelectedIndex(WexHandle list);
std::int32_t wexList_isMultiple(WexHandle list);
std::int32_t wexList_setWrapPolicy(WexHandle list, std::int32_t policy);
void wexList_storeWrapPolicy(WexHandle list, std::int32_t policy);
std::int32_t wexList_getWrapPolicy(WexHandle list);
std::int32_t wexList_setTitle(WexHandle list, const char16_t* chars, std::int32_t count);
WexHandle wexList_getTitle(WexHandle list);
void wexList_shareModel(WexHandle list, WexHandle other);
void wexList_setPrefImageSize(std::int32_t width, std::int32_t height);
std::int32_t wexList_getPrefImageWidth();
std::int32_t wexList_getPrefImageHeight();

// Layout over the items (rect: the widget's content rectangle).
void wexList_preferredSizeOfItems(WexHandle list, std::int32_t* width, std::int32_t* height);
std::int32_t wexList_heightOfItems(WexHandle list, std::int32_t width, std::int32_t cap);
void wexList_minimumSizeOfItems(WexHandle list, std::int32_t* width, std::int32_t* height);
void wexList_layoutItems(WexHandle list, const WexRect* rect);
void wexList_scrollToItem(WexHandle list, const WexRect* rect, std::int32_t index);
void wexList_paintItems(WexHandle list, std::int32_t graphics, const WexRect* rect);

std::int32_t wexList_defaultHandler(WexMessage* message);
