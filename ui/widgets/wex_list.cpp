// The list part (see wex_list.h).
#include "ui/widgets/wex_list.h"

#include <algorithm>

#include "ui/engine/wex_array.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_list_item.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// The preferred image size, one setting for all lists rather than a field of each.
struct ListClass {
  std::int32_t prefImageWidth;
  std::int32_t prefImageHeight;
};

VM_BSS ListClass* gClass;

ListClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

// Offset of a part field from the start of the block, as the handle read and write calls take it,
// not from the start of the part.
#define LIST_FIELD(name) (kWexListPart + offsetof(WexListPart, name))

// A snapshot: after any call that may change the list, read the part again instead of relying on
// an older copy.
WexListPart part(WexHandle h) {
  WexLock lock(h, kWexListPart, kWexTagList);
  return lock ? *lock.as<WexListPart>(kWexListPart) : WexListPart{};
}
std::int32_t readPart(WexHandle h, std::size_t field) { return wexHandle_readInt(h, kWexListPart, kWexTagList, field); }
void writePart(WexHandle h, std::size_t field, std::int32_t v) {
  wexHandle_writeInt(h, kWexListPart, kWexTagList, field, v);
}

WexHandle itemsOf(WexHandle h) { return readPart(h, LIST_FIELD(items)); }

// Accepts 0 to count - 1. Anything else raises an error and gives kWexInvalidHandle, which callers
// must test for or pass on.
WexHandle checkedItem(WexHandle h, std::int32_t index) {
  WexHandle items = itemsOf(h);
  if (index < 0 || index >= wexArray_count(items)) {
    wexRaiseError(kWexErrorBadArgument);
    return kWexInvalidHandle;
  }
  return wexArray_get(items, index);
}

// Restores the rule that the item at position i stores index i, after an insertion or removal has
// shifted the array.
void renumberFrom(WexHandle items, std::int32_t from) {
  std::int32_t count = wexArray_count(items);
  for (std::int32_t i = from; i < count; ++i) wexListItem_setIndex(wexArray_get(items, i), i);
}

// The first selected item at or after from, -1 for none.
std::int32_t nextSelected(WexHandle items, std::int32_t from) {
  std::int32_t count = wexArray_count(items);
  for (std::int32_t i = std::max(0, from); i < count; ++i)
    if (wexListItem_isSelected(wexArray_get(items, i))) return i;
  return -1;
}

// Keeps the selected field and the item flags in step. In a single list with 2 selected, selecting
// 5 first calls itself to clear 2 and then stores 5; the inner call has flag 0 and so goes no
// deeper. In a multiple list the field holds the lowest selected index: with 4 selected, selecting
// 1 stores 1.
void applySelection(WexHandle h, std::int32_t index, std::int32_t flag, bool notify) {
  WexHandle item = checkedItem(h, index);
  // An item already in the wanted state ends the call, so nothing is written or notified twice.
  if (item == kWexInvalidHandle || wexListItem_isSelected(item) == flag) return;
  WexListPart p = part(h);
  std::int32_t selected = p.selected;
  if (flag) {
    if (selected != -1 && selected != index && !p.multiple) {
      applySelection(h, selected, 0, notify);
      selected = -1;
    }
    selected = selected == -1 ? index : std::min(selected, index);
  } else if (!p.multiple) {
    selected = -1;
  } else if (index == selected) {
    // The item still carries its selected flag here, so the search must start behind it. Nothing
    // before it needs checking, as the field held the lowest selected index: with 1 and 4
    // selected, clearing 1 gives 4.
    selected = nextSelected(p.items, index + 1);
  }
  // Stored before the item is told, so code run by wexListItem_setSelected already reads the new
  // selection.
  writePart(h, LIST_FIELD(selected), selected);
  if (notify) wexListItem_setSelected(item, flag);
  else wexListItem_storeSelected(item, flag);
}

// The list's own handler: the item states follow the list's, then the class's handler.
std::int32_t listHandler(WexMessage* m) {
  WexHandle h = m->handle;
  if (m->id == kWexMsgState) {
    // p1 is the new state and p2 the old one.
    std::int32_t n = m->p1, o = m->p2;
    // Items follow only when the list enters or leaves the disabled state. A list going from
    // disabled to focused makes its items enabled, not focused; a change between two other states
    // gives -1 and leaves them alone.
    std::int32_t to = o == kWexDisabled && n != kWexDisabled ? kWexEnabled
                      : n == kWexDisabled && o != kWexDisabled ? kWexDisabled
                                                                : -1;
    if (to != -1) {
      WexHandle items = itemsOf(h);
      for (std::int32_t i = 0; i < wexArray_count(items); ++i) wexComponent_setState(wexArray_get(items, i), to);
    }
  }
  // The word is read after the items have been updated, so the class handler sees them in their
  // new state. A zero word falls back to the list's default handler.
  auto handler = wexFunctionFromWord<WexMessageHandler>(static_cast<std::uint32_t>(readPart(h, LIST_FIELD(classHandler))));
  return handler ? handler(m) : wexList_defaultHandler(m);
}

std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<ListClass*>(wexMem_alloc(sizeof(ListClass)));
  if (!c) return -1;
  // A square one pixel smaller than the default font's height: height 16 gives 15 by 15.
  std::int32_t size = wexFont_getHeight(wexGetDefaultFont()) - 1;
  *c = {size, size};
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  // With the pointer cleared, a second call frees nothing and later use raises a bad state error
  // through cls.
  gClass = nullptr;
  return 0;
}

}  // namespace

void wexList_install() {
  // Inserting into a list creates list items, so their class has to be installed along with this
  // one.
  wexListItem_install();
  wexToolkit_installClass(kWexListClassBit, classInit, classFini);
}

// Returns 1 on success and 0 on failure. The block must have room for a WexListPart right behind
// the record. listHandler becomes the component's handler, while classHandler is kept in the part
// and called from there.
std::int32_t wexList_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler classHandler,
                          WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler, WexPointerHandler pointerHandler,
                          std::int32_t userData, std::int32_t type, std::int32_t multiple, std::int32_t markKind) {
  if (!wexComponent_init(handle, record, listHandler, keyHandler, activeKeyHandler, pointerHandler, userData, type))
    return 0;
  WexHandle items = wexArray_create();
  if (items == kWexInvalidHandle) {
    // wexComponent_init has succeeded by now, so its work must be undone before reporting failure.
    wexComponent_unlink(record);
    return 0;
  }
  *reinterpret_cast<WexListPart*>(record + 1) = {kWexTagList, wexFunctionWord(classHandler), markKind, multiple,
                                                 -1,          items,                       0,        kWexInvalidHandle};
  return 1;
}

void wexList_detach(WexHandle handle, WexComponentRecord* record) { wexComponent_detachFromParent(handle, record); }

// Releases what the list owns, then clears the part's tag and unlinks the record. Unlocking and
// freeing the block are left to the caller.
void wexList_fini(WexComponentRecord* record) {
  auto* p = reinterpret_cast<WexListPart*>(record + 1);
  if (p->title != kWexInvalidHandle) wexString_delete(p->title);
  p->title = kWexInvalidHandle;
  WexHandle items = p->items;
  if (items != kWexInvalidHandle) {
    for (std::int32_t i = wexArray_count(items) - 1; i >= 0; --i) wexListItem_delete(wexArray_get(items, i));
    wexArray_destroy(items);
  }
  p->items = kWexInvalidHandle;
  p->tag = 0;
  wexComponent_unlink(record);
}

std::int32_t wexList_getItemCount(WexHandle h) { return wexArray_count(itemsOf(h)); }
WexHandle wexList_getItem(WexHandle h, std::int32_t index) { return checkedItem(h, index); }

// An index equal to the count appends. The item is fully set up before it enters the array, and if
// the array refuses it, it is deleted and -1 returned, with the list unchanged.
std::int32_t wexList_insertItem(WexHandle h, std::int32_t index) {
  WexListPart p = part(h);
  if (index < 0 || index > wexArray_count(p.items)) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  WexHandle item = wexListItem_create(wexComponent_getUserData(h), p.markKind);
  if (item == kWexInvalidHandle) return -1;
  // The item takes over the list's current settings here; later changes reach it through the
  // foreground message and the wrap setters.
  wexComponent_setParent(item, h);
  wexListItem_setWrap(item, p.wrap);
  wexListItem_setIndex(item, index);
  wexComponent_setForeground(item, wexComponent_getForeground(h));
  wexComponent_setBackground(item, 0);
  if (wexArray_insert(p.items, item, index) != 0) {
    wexListItem_delete(item);
    return -1;
  }
  std::int32_t selected = readPart(h, LIST_FIELD(selected));
  // Keeps the selection on the same item: with 2 selected, inserting at 1 or 2 gives 3, inserting
  // at 3 leaves 2. No selection is -1, below every valid index, and so stays.
  if (selected >= index) writePart(h, LIST_FIELD(selected), selected + 1);
  // The new item already has its index, so only those behind it are renumbered.
  renumberFrom(p.items, index + 1);
  wexComponent_send(h, kWexListMsgInserted, index);
  return 0;
}

void wexList_removeItem(WexHandle h, std::int32_t index) {
  WexHandle item = checkedItem(h, index);
  if (item == kWexInvalidHandle) return;
  // Sent while the item is still in place, so handlers can read it. The part is copied only
  // afterwards, in case a handler changes the selection.
  wexComponent_send(h, kWexListMsgRemoving, index);
  WexListPart p = part(h);
  wexListItem_delete(item);
  wexArray_remove(p.items, index);
  std::int32_t selected = p.selected;
  // The array has already closed up, so the search starts at index itself: with 1 and 3 selected,
  // removing 1 moves the other to 2, and 2 is found. Removing an item before the selection lowers
  // it by one.
  if (index == selected) selected = p.multiple ? nextSelected(p.items, index) : -1;
  else if (index < selected) --selected;
  writePart(h, LIST_FIELD(selected), selected);
  renumberFrom(p.items, index);
  // Sent last, when the array, the selection and the item indexes agree again.
  wexComponent_send(h, kWexListMsgRemoved, index);
}

std::int32_t wexList_setItemText(WexHandle h, std::int32_t index, const char16_t* chars, std::int32_t count) {
  WexHandle item = checkedItem(h, index);
  return item == kWexInvalidHandle ? -1 : wexListItem_setText(item, chars, count);
}
// This and the item accessors below hand the result of checkedItem straight on, so a bad index
// raises its error and the item call then receives kWexInvalidHandle.
WexHandle wexList_getItemText(WexHandle h, std::int32_t index) { return wexListItem_getText(checkedItem(h, index)); }
void wexList_setItemFont(WexHandle h, std::int32_t index, std::int32_t font) {
  wexComponent_setFont(checkedItem(h, index), font);
}
std::int32_t wexList_getItemFont(WexHandle h, std::int32_t index) { return wexComponent_getFont(checkedItem(h, index)); }
void wexList_setItemImage(WexHandle h, std::int32_t index, std::int32_t image) {
  wexListItem_setImage(checkedItem(h, index), image);
}
std::int32_t wexList_getItemImage(WexHandle h, std::int32_t index) { return wexListItem_getImage(checkedItem(h, index)); }
void wexList_setItemOffScreen(WexHandle h, std::int32_t index, std::int32_t image) {
  wexListItem_setOffScreen(checkedItem(h, index), image);
}
std::int32_t wexList_getItemOffScreen(WexHandle h, std::int32_t index) {
  return wexListItem_getOffScreen(checkedItem(h, index));
}
std::int32_t wexList_getItemImageKind(WexHandle h, std::int32_t index) {
  return wexListItem_getImageKind(checkedItem(h, index));
}

// The flag is reduced to 0 or 1 because applySelection compares it directly with the item's state.
void wexList_setSelected(WexHandle h, std::int32_t index, std::int32_t flag) { applySelection(h, index, flag ? 1 : 0, true); }
// Same selection rules as wexList_setSelected, but items are changed through
// wexListItem_storeSelected.
void wexList_storeSelected(WexHandle h, std::int32_t index, std::int32_t flag) {
  applySelection(h, index, flag ? 1 : 0, false);
}
std::int32_t wexList_isSelected(WexHandle h, std::int32_t index) { return wexListItem_isSelected(checkedItem(h, index)); }
std::int32_t wexList_getSelectedIndex(WexHandle h) { return readPart(h, LIST_FIELD(selected)); }
std::int32_t wexList_isMultiple(WexHandle h) { return readPart(h, LIST_FIELD(multiple)); }

// Returns the handler's answer to the wrap message, or 0 when the policy is refused or unchanged.
// The list and all its items hold the new policy before the message goes out.
std::int32_t wexList_setWrapPolicy(WexHandle h, std::int32_t policy) {
  if (policy < 0 || policy > 2) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  std::int32_t old = readPart(h, LIST_FIELD(wrap));
  if (old == policy) return 0;
  writePart(h, LIST_FIELD(wrap), policy);
  WexHandle items = itemsOf(h);
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) wexListItem_setWrap(wexArray_get(items, i), policy);
  return wexComponent_send(h, kWexListMsgWrap, policy, old);
}

// Sends no wrap message. It does not compare with the old policy, so the items are written even
// when it is the same.
void wexList_storeWrapPolicy(WexHandle h, std::int32_t policy) {
  if (policy < 0 || policy > 2) return wexRaiseError(kWexErrorBadArgument);
  writePart(h, LIST_FIELD(wrap), policy);
  WexHandle items = itemsOf(h);
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) wexListItem_storeWrap(wexArray_get(items, i), policy);
}

std::int32_t wexList_getWrapPolicy(WexHandle h) { return readPart(h, LIST_FIELD(wrap)); }

// Null characters or a count of 0 or less remove the title. A failed string creation returns -1
// and keeps the old title.
std::int32_t wexList_setTitle(WexHandle h, const char16_t* chars, std::int32_t count) {
  WexHandle title = kWexInvalidHandle;
  if (chars && count > 0) {
    title = wexString_create(chars, count);
    if (title == kWexInvalidHandle) return -1;
  }
  WexHandle old = readPart(h, LIST_FIELD(title));
  writePart(h, LIST_FIELD(title), title);
  // The old string is gone before the message is sent, so handlers must use the new handle passed
  // to them.
  if (old != kWexInvalidHandle) wexString_delete(old);
  wexComponent_send(h, kWexListMsgTitle, title);
  return 0;
}

WexHandle wexList_getTitle(WexHandle h) { return readPart(h, LIST_FIELD(title)); }

// Copies the handle of the items array, not the items, so an insertion through one list shows in
// both. The selection, mark kind and wrap policy are copied once and are separate fields
// afterwards; title and class handler are not touched.
void wexList_shareModel(WexHandle h, WexHandle other) {
  // Copied before h is locked, so the two blocks are not held locked together.
  WexListPart o = part(other);
  WexLock lock(h, kWexListPart, kWexTagList);
  if (!lock) return;
  auto* p = lock.as<WexListPart>(kWexListPart);
  p->markKind = o.markKind;
  p->multiple = o.multiple;
  p->selected = o.selected;
  p->items = o.items;
  p->wrap = o.wrap;
}

// Only stores the values, zero included; no list is laid out or repainted by this call.
void wexList_setPrefImageSize(std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) return wexRaiseError(kWexErrorBadArgument);
  if (ListClass* c = cls()) *c = {width, height};
}
std::int32_t wexList_getPrefImageWidth() { return cls()->prefImageWidth; }
std::int32_t wexList_getPrefImageHeight() { return cls()->prefImageHeight; }

// Items form a column, so widths take the maximum and heights add up: 40 by 12 and 60 by 14 give
// 60 by 26.
void wexList_preferredSizeOfItems(WexHandle h, std::int32_t* width, std::int32_t* height) {
  WexHandle items = itemsOf(h);
  *width = *height = 0;
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) {
    WexHandle item = wexArray_get(items, i);
    *width = std::max(*width, wexComponent_getPreferredWidth(item));
    *height += wexComponent_getPreferredHeight(item);
  }
}

// A cap limits each item, not the sum, and -1 means no cap: heights 30 and 10 with cap 20 give 20
// + 10 = 30.
std::int32_t wexList_heightOfItems(WexHandle h, std::int32_t width, std::int32_t cap) {
  WexHandle items = itemsOf(h);
  std::int32_t sum = 0;
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) {
    std::int32_t one = wexComponent_getPreferredHeightForWidth(wexArray_get(items, i), width);
    sum += cap == -1 ? one : std::min(one, cap);
  }
  return sum;
}

// Unlike the preferred size, the height is that of the tallest item and not a sum, since the
// column can be scrolled: 40 by 12 and 60 by 14 give 60 by 14.
void wexList_minimumSizeOfItems(WexHandle h, std::int32_t* width, std::int32_t* height) {
  WexHandle items = itemsOf(h);
  *width = *height = 0;
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) {
    WexHandle item = wexArray_get(items, i);
    *width = std::max(*width, wexComponent_getMinimumWidth(item));
    *height = std::max(*height, wexComponent_getMinimumHeight(item));
  }
}

// Stacks the items from the top of rect, which drops any earlier scroll offset; the column may run
// past the bottom.
void wexList_layoutItems(WexHandle h, const WexRect* rect) {
  WexHandle items = itemsOf(h);
  std::int32_t y = rect->y;
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) {
    WexHandle item = wexArray_get(items, i);
    // No item becomes taller than rect, so each can be scrolled fully into view. With rect y 10
    // and height 50, items wanting 20 and 70 land at 10 and 30 with heights 20 and 50.
    std::int32_t height = std::min(wexComponent_getPreferredHeightForWidth(item, rect->width), rect->height);
    wexComponent_setSize(item, rect->width, std::max(0, height));
    wexComponent_setLocation(item, rect->x, y);
    y += std::max(0, height);
  }
}

// Works out one offset d and moves all items by it, so they must already be laid out. A negative
// index brings the column back to the top.
void wexList_scrollToItem(WexHandle h, const WexRect* rect, std::int32_t index) {
  WexHandle items = itemsOf(h);
  std::int32_t count = wexArray_count(items);
  if (count == 0) return;
  std::int32_t firstY = wexComponent_getY(wexArray_get(items, 0));
  std::int32_t d = 0;
  if (index >= 0) {
    WexHandle item = checkedItem(h, index);
    WexRect bounds{wexComponent_getX(item), wexComponent_getY(item), wexComponent_getWidth(item),
                   wexComponent_getHeight(item)};
    // Moves by the least amount needed. With rect y 0 and height 100, an item at 120 of height 20
    // gives d = 100 - 140 = -40, and one at -30 gives 30. An item fully inside keeps d at 0.
    if (!wexRect_containsRect(rect, &bounds))
      d = bounds.y < rect->y ? rect->y - bounds.y : rect->y + rect->height - (bounds.y + bounds.height);
    // Leaves no gap above the first item: if it stands at 15 with rect y 0 and d is 0, d becomes
    // -15 and the column moves up.
    if (firstY + d > rect->y) d = rect->y - firstY;
  } else {
    d = rect->y - firstY;
  }
  if (d == 0) return;
  for (std::int32_t i = 0; i < count; ++i) {
    WexHandle item = wexArray_get(items, i);
    wexComponent_setLocation(item, rect->x, wexComponent_getY(item) + d);
  }
}

void wexList_paintItems(WexHandle h, std::int32_t graphics, const WexRect* rect) {
  wexGfx_clipToRect(graphics, rect);
  WexRect clip{};
  // Read back after narrowing, so this is the part of rect that really needs painting.
  wexGfx_getClip(graphics, &clip);
  WexHandle items = itemsOf(h);
  for (std::int32_t i = 0; i < wexArray_count(items); ++i) {
    WexHandle item = wexArray_get(items, i);
    WexRect bounds{wexComponent_getX(item), wexComponent_getY(item), wexComponent_getWidth(item),
                   wexComponent_getHeight(item)};
    if (!wexRect_intersects(&bounds, &clip)) continue;
    // Clipping to a rectangle only narrows the clip, so it has to be reset for each item;
    // otherwise the second item would be cut to the bounds of the first. On return the clip is
    // still that of the last painted item.
    wexGfx_setClip(graphics, &clip);
    wexGfx_clipToRect(graphics, &bounds);
    wexComponent_paint(item, graphics);
  }
}

// The fallback for classes built on the list, whose handlers can pass on what they do not treat. A
// foreground change is copied to every item, and messages without a case here go to the
// component's default handler.
std::int32_t wexList_defaultHandler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgForeground: {
      WexHandle items = itemsOf(h);
      for (std::int32_t i = 0; i < wexArray_count(items); ++i)
        wexComponent_setForeground(wexArray_get(items, i), static_cast<std::uint32_t>(m->p1));
      wexComponent_requestRepaint(h);
      return 0;
    }
    case kWexListMsgItemSelected:
      wexComponent_requestRepaint(h);
      return 0;
    case kWexListMsgInserted:
    case kWexListMsgRemoving:
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}
