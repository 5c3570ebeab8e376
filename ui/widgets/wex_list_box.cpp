// The list box part (see wex_list_box.h).
#include "ui/widgets/wex_list_box.h"

#include <algorithm>
#include <string_view>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_list_item.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Keeps one item of a framed list focused, turns keys and pointer input into focus moves and
// selection, and paints the frames, scroll arrows and soft-key labels. Messages enter at
// boxHandler, which repairs focus and item visibility and then hands them to the widget's handler,
// or to wexListBox_defaultHandler when none is stored. A focus change is written first and
// announced by a message second, and the default handler answers it with item states, scrolling
// and a repaint. The default colours are one block shared by the class, present from classInit
// until classFini.
constexpr std::int32_t kDefaultInsets[4] = {3, 3, 3, 7};  // top, left, right, bottom
constexpr std::uint8_t kArrowDown[15] = {255, 255, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0};
constexpr std::uint8_t kArrowUp[15] = {0, 0, 255, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 255, 255};
constexpr char16_t kEnd[] = u"End";
constexpr char16_t kCancel[] = u"Cancel";

// Null before classInit succeeds and again after classFini, which frees the block.
VM_BSS WexListBoxColors* gColors;

#define BOX_FIELD(name) (kWexListBoxPart + offsetof(WexListBoxPart, name))

std::int32_t focusOf(WexHandle h) { return wexHandle_readInt(h, kWexListBoxPart, kWexTagListBox, BOX_FIELD(focused)); }
void writeFocus(WexHandle h, std::int32_t v) {
  wexHandle_writeInt(h, kWexListBoxPart, kWexTagListBox, BOX_FIELD(focused), v);
}

WexComponentRecord record(WexHandle h) {
  WexLock lock(h, 0, kWexTagComponent);
  return lock ? *lock.as<WexComponentRecord>() : WexComponentRecord{};
}

WexRect contentOf(WexHandle h) {
  WexComponentRecord r = record(h);
  WexRect c{};
  wexComponent_contentRect(&r, &c);
  return c;
}

// Item positions share the coordinate system of the box's own record, so they can be compared with
// its content rectangle without any shift.
WexRect boundsOf(WexHandle item) {
  return {wexComponent_getX(item), wexComponent_getY(item), wexComponent_getWidth(item), wexComponent_getHeight(item)};
}

// -1 passes because it stands for no focused item. A list of 3 items accepts -1 to 2.
void checkFocusIndex(WexHandle h, std::int32_t index) {
  if (index < -1 || index >= wexList_getItemCount(h)) wexRaiseError(kWexErrorBadArgument);
}

// Layout runs first so that the scroll to the focused item works from current positions.
void layoutAndScroll(WexHandle h) {
  WexRect c = contentOf(h);
  wexList_layoutItems(h, &c);
  wexList_scrollToItem(h, &c, focusOf(h));
}

// The list measures its items without the box's insets, so they are added here. With the default
// insets, items preferring 80 by 36 give a box preferring 86 by 46.
void renewSizes(WexHandle h) {
  WexComponentRecord r = record(h);
  std::int32_t insetsX = r.insetLeft + r.insetRight, insetsY = r.insetTop + r.insetBottom;
  std::int32_t mw = 0, mh = 0, pw = 0, ph = 0;
  wexList_minimumSizeOfItems(h, &mw, &mh);
  wexList_preferredSizeOfItems(h, &pw, &ph);
  wexComponent_setMinimumSize(h, mw + insetsX, mh + insetsY);
  wexComponent_setPreferredSize(h, pw + insetsX, ph + insetsY);
}

// An index outside the list is ignored, which callers rely on: the focus can be -1, and the old
// index in a focus message can belong to an item that is gone.
void setItemState(WexHandle h, std::int32_t index, std::int32_t state) {
  if (index >= 0 && index < wexList_getItemCount(h)) wexComponent_setState(wexList_getItem(h, index), state);
}

// Keeps the same item focused, or the one before it, when item r goes.
void repairFocus(WexHandle h, std::int32_t removed) {
  // With focus 2, removing item 0 gives focus 1, still the same item; removing item 2 itself also
  // gives 1. If item 0 goes while focused, the index stays 0 and now names the next item, or
  // becomes -1 when the list is empty.
  std::int32_t f = focusOf(h);
  if (f < removed) return;
  if (f > 0) wexListBox_setFocus(h, f - 1);
  else if (wexList_getItemCount(h) == 0) wexListBox_setFocus(h, -1);
}

// The view is the content rectangle cut to the screen: content from y 100 with height 60 on a
// screen 128 high leaves 28 rows. An item outside that view is hidden even if it lies within the
// box.
void showItemsInView(WexHandle h, std::int32_t graphics) {
  WexRect view = contentOf(h);
  WexRect screen{0, 0, wexScreen_getWidth(), wexScreen_getHeight()};
  wexRect_intersect(&view, &screen);
  for (std::int32_t i = 0; i < wexList_getItemCount(h); ++i) {
    WexHandle item = wexList_getItem(h, i);
    WexRect bounds = boundsOf(item);
    if (wexRect_intersects(&bounds, &view)) wexComponent_show(item, graphics);
    else wexComponent_hide(item);
  }
}

// The list's class handler: the box's own upkeep, then the widget's handler.
std::int32_t boxHandler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgState:
      // Focus moves made while the box is disabled leave item states alone, so the focused item
      // gets its state when the box leaves the disabled state.
      if (m->p2 == kWexDisabled && m->p1 != kWexDisabled) setItemState(h, focusOf(h), kWexFocused);
      break;
    case kWexMsgPaint:
      if (wexComponent_isShown(h)) showItemsInView(h, m->p1);
      break;
    case kWexMsgHide:
      for (std::int32_t i = 0; i < wexList_getItemCount(h); ++i) wexComponent_hide(wexList_getItem(h, i));
      break;
    case kWexListMsgRemoved:
      // The focus must be repaired before the handler below runs, because the default handler
      // fetches the item at the focus index.
      repairFocus(h, m->p1);
      break;
    default:
      break;
  }
  // The widget's handler is kept in the box's part because the list itself was given boxHandler. A
  // zero word selects the default handler.
  auto handler = wexFunctionFromWord<WexMessageHandler>(
      static_cast<std::uint32_t>(wexHandle_readInt(h, kWexListBoxPart, kWexTagListBox, BOX_FIELD(widgetHandler))));
  return handler ? handler(m) : wexListBox_defaultHandler(m);
}

std::int32_t rowsHeight(WexHandle h, std::int32_t rows) {
  WexComponentRecord r = record(h);
  std::int32_t insets = r.insetTop + r.insetBottom;
  // The first item stands for the whole list, as rows are taken to be equally high. The box's
  // vertical insets are added once, not per row.
  if (wexList_getItemCount(h) > 0) return wexListItem_rowsHeight(wexList_getItem(h, 0), rows) + insets;
  // Measured on an item of the box's kind that never joins the list.
  WexHandle probe = wexListItem_create(r.userData, 0);
  if (probe == kWexInvalidHandle) {
    wexRaiseError(kWexErrorNoMemory);
    return 0;
  }
  // Mark kind 0 is enough for the probe: a mark changes only an item's left and right insets,
  // while the default row height uses the font and the vertical insets.
  std::int32_t height = wexListItem_rowsHeight(probe, rows) + insets;
  wexListItem_delete(probe);
  return height;
}

// Source 3 gives the background for the two frames only; for arrows it falls through to the stored
// colour.
std::uint32_t sourced(const WexColorSource& c, const WexComponentRecord& r, bool frame) {
  if (c.source == 2) return r.foreground;
  if (c.source == 3 && frame) return r.background;
  return c.color;
}

// Colours carry alpha in the top byte, and a fully transparent one means that the part is not
// drawn at all.
bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

void paintArrows(WexHandle h, std::int32_t graphics, std::uint32_t color) {
  std::int32_t count = wexList_getItemCount(h);
  if (!drawn(color) || count == 0) return;
  WexRect c = contentOf(h);
  WexRect first = boundsOf(wexList_getItem(h, 0)), last = boundsOf(wexList_getItem(h, count - 1));
  wexGfx_setColor(graphics, color);
  // Both arrows stand one row below the content, in the bottom inset. With the default 7 rows
  // there, the arrow takes the second to fourth, one stays free, and the two frames take the last
  // two. The down arrow spans columns 1 to 5 and the up arrow 7 to 11, so they never overlap.
  if (last.y + last.height > c.y + c.height) wexGfx_drawPattern5x3(graphics, kArrowDown, c.x + 1, c.y + c.height + 1);
  if (first.y < c.y) wexGfx_drawPattern5x3(graphics, kArrowUp, c.x + 7, c.y + c.height + 1);
}

void updateSoftKeys(WexHandle h, const WexSoftLabelSet* labels) {
  std::int32_t f = focusOf(h), count = wexList_getItemCount(h);
  // Bit 1 says there is an item before the focused one, bit 2 one after it. In a list of 3, focus
  // 0 gives 2, focus 1 gives 3 and focus 2 gives 1.
  std::int32_t bits = f < 0 ? 0 : (f > 0 ? 1 : 0) | (f < count - 1 ? 2 : 0);
  wexSoftKey_setFocusState(bits);
  std::int32_t keys = wexScreen_getSoftKeyCount();
  if (keys > 0 && wexComponent_getFocusPolicy(h) == kWexFocusOccupy && labels) {
    // The old labels are cleared first because empty entries are skipped below and would otherwise
    // leave a previous label standing.
    wexSoftKey_resetLabels();
    for (std::int32_t slot = 1; slot <= std::min(keys, 3); ++slot) {
      const WexSoftLabel& label = labels->labels[slot - 1];
      if (label.chars && label.count > 0)
        wexSoftKey_setLabel(quor::fromVmWord<const char16_t>(label.chars), label.count, slot);
    }
  }
  wexSoftKey_paint();
}

bool hasOption(std::int32_t count, const char* const* options, const char* name) {
  for (std::int32_t i = 0; i < count; ++i)
    if (options && options[i] && std::string_view(options[i]) == name) return true;
  return false;
}

std::int32_t classInit(std::int32_t count, const char* const* options) {
  auto* c = static_cast<WexListBoxColors*>(wexMem_alloc(sizeof(WexListBoxColors)));
  if (!c) return -1;
  constexpr std::uint32_t kBlack = 0xFF000000, kGrey = 0xFF808080;
  // Alpha is zero here, so an unfocused box has no outer frame by default, only the inner black
  // one.
  c->rows[0][0] = {1, 0};
  c->rows[0][1] = {1, kBlack};
  for (std::int32_t row = 1; row < 3; ++row) {
    c->rows[row][0] = {1, kBlack};
    c->rows[row][1] = {1, kGrey};
  }
  for (auto& row : c->rows) row[2] = {1, kBlack};
  if (hasOption(count, options, "style_brio")) {
    // With this option the unfocused box swaps its frames: black outside, and inside the
    // component's own background colour.
    c->rows[0][0] = {1, kBlack};
    c->rows[0][1] = {3, 0};
  }
  // Published last, so a failed allocation leaves the pointer null and wexListBox_defaultColors
  // reports the bad state.
  gColors = c;
  return 0;
}

std::int32_t classFini() {
  if (gColors) wexMem_free(gColors);
  gColors = nullptr;
  return 0;
}

}  // namespace

void wexListBox_install() {
  wexList_install();
  wexToolkit_installClass(kWexListBoxClassBit, classInit, classFini);
}

const WexListBoxColors* wexListBox_defaultColors() {
  if (!gColors) wexRaiseError(kWexErrorBadState);
  return gColors;
}

void wexSoftLabelSet_init(WexSoftLabelSet* set, std::int32_t checkBoxStyle) {
  *set = {};
  set->slot = 1;
  // The counts are text lengths without the terminating zero. The label refers to static text, so
  // nothing has to be released.
  if (checkBoxStyle == 1) set->labels[0] = {quor::toVmWord(kEnd), 3};
  else set->labels[0] = {quor::toVmWord(kCancel), 6};
}

std::int32_t wexSoftLabelSet_setSlot(WexSoftLabelSet* set, std::int32_t slot) {
  if (slot < 1 || slot > 3) return -1;
  // The current label is copied out before the loop clears the array that holds it. Afterwards
  // only the chosen slot has a label; a slot outside 1 to 3 changes nothing.
  WexSoftLabel current = set->labels[set->slot - 1];
  for (WexSoftLabel& label : set->labels) label = {};
  set->labels[slot - 1] = current;
  set->slot = slot;
  return 0;
}

// Only the address is stored, so the caller must keep the text alive as long as the set is used. A
// null text with count 0 gives an empty label, which updateSoftKeys skips.
std::int32_t wexSoftLabelSet_setText(WexSoftLabelSet* set, const char16_t* chars, std::int32_t count) {
  if (count < 0 || (!chars && count > 0)) return -1;
  set->labels[set->slot - 1] = {chars ? quor::toVmWord(chars) : 0u, count};
  return 0;
}

std::int32_t wexListBox_init(WexHandle handle, WexComponentRecord* record, WexMessageHandler widgetHandler,
                             WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                             WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type,
                             std::int32_t multiple, std::int32_t markKind, const std::int32_t insets[4]) {
  // The list gets boxHandler in place of the widget's handler. If this fails, the box's part and
  // the insets are left unwritten.
  if (!wexList_init(handle, record, boxHandler, keyHandler, activeKeyHandler, pointerHandler, userData, type, multiple,
                    markKind))
    return 0;
  *reinterpret_cast<WexListBoxPart*>(reinterpret_cast<std::uint8_t*>(record) + kWexListBoxPart) = {
      kWexTagListBox, wexFunctionWord(widgetHandler), -1};
  record->insetTop = static_cast<std::int16_t>(insets[0]);
  record->insetLeft = static_cast<std::int16_t>(insets[1]);
  record->insetRight = static_cast<std::int16_t>(insets[2]);
  record->insetBottom = static_cast<std::int16_t>(insets[3]);
  // Without items the box needs just its insets; renewSizes replaces these values as items arrive.
  record->minimumWidth = record->preferredWidth = insets[1] + insets[2];
  record->minimumHeight = record->preferredHeight = insets[0] + insets[3];
  return 1;
}

std::int32_t wexListBox_initDefault(WexHandle handle, WexComponentRecord* record, WexMessageHandler widgetHandler,
                                    WexKeyHandler keyHandler, WexKeyHandler activeKeyHandler,
                                    WexPointerHandler pointerHandler, std::int32_t userData, std::int32_t type,
                                    std::int32_t multiple, std::int32_t markKind) {
  return wexListBox_init(handle, record, widgetHandler, keyHandler, activeKeyHandler, pointerHandler, userData, type,
                         multiple, markKind, kDefaultInsets);
}

void wexListBox_detach(WexHandle handle, WexComponentRecord* record) { wexList_detach(handle, record); }

void wexListBox_fini(WexComponentRecord* record) {
  // The tag goes before the list is torn down, so the part no longer identifies itself as a live
  // list box.
  reinterpret_cast<WexListBoxPart*>(reinterpret_cast<std::uint8_t*>(record) + kWexListBoxPart)->tag = 0;
  wexList_fini(record);
}

void wexListBox_setFocus(WexHandle h, std::int32_t index) {
  checkFocusIndex(h, index);
  std::int32_t old = focusOf(h);
  if (old == index) return;
  // The index must be stored before the message goes out, since the handler reads it back to
  // scroll. The message carries the new index first and the old one second.
  writeFocus(h, index);
  wexComponent_send(h, kWexBoxMsgFocus, index, old);
}

// Sends no message, so item states, scrolling and painting stay as they were; use
// wexListBox_setFocus when these should follow.
void wexListBox_storeFocus(WexHandle h, std::int32_t index) {
  checkFocusIndex(h, index);
  writeFocus(h, index);
}

std::int32_t wexListBox_getFocus(WexHandle h) { return focusOf(h); }

std::int32_t wexListBox_rowsHeight(WexHandle h, std::int32_t rows) {
  if (rows < 0) {
    wexRaiseError(kWexErrorBadArgument);
    return 0;
  }
  return wexComponent_send(h, kWexBoxMsgRowsHeight, rows);
}

void wexListBox_paint(WexHandle h, std::int32_t graphics, const WexListBoxColors* colors,
                      const WexSoftLabelSet* labels) {
  WexComponentRecord r = record(h);
  if (r.visible && r.width > 0 && r.height > 0) {
    // The row follows the box's state: 1 for focused, 2 for active, 0 for the rest.
    const WexColorSource* row = colors->rows[r.state == kWexFocused ? 1 : r.state == kWexActive ? 2 : 0];
    std::uint32_t outer = sourced(row[0], r, true), inner = sourced(row[1], r, true), arrows = sourced(row[2], r, false);
    wexGfx_setStrokeStyle(graphics, 0);
    if (drawn(outer)) {
      wexGfx_setColor(graphics, outer);
      WexRect frame{r.x, r.y, r.width - 1, r.height - 1};
      wexGfx_drawRect(graphics, &frame);
    }
    if (r.width >= 4 && r.height >= 4) {
      if (drawn(inner)) {
        wexGfx_setColor(graphics, inner);
        // For a box 10 wide, the outer outline gets width 9, this one starts one pixel in with
        // width 7, and the fill starts two pixels in with width 6. The size checks keep these
        // widths at 1 or more.
        WexRect frame{r.x + 1, r.y + 1, r.width - 3, r.height - 3};
        wexGfx_drawRect(graphics, &frame);
      }
      if (r.width >= 5 && r.height >= 5) {
        if (drawn(r.background)) {
          wexGfx_setColor(graphics, r.background);
          WexRect fill{r.x + 2, r.y + 2, r.width - 4, r.height - 4};
          wexGfx_fillRect(graphics, &fill);
        }
        paintArrows(h, graphics, arrows);
        wexListBox_paintItems(h, graphics);
      }
    }
  }
  // Soft keys are updated even when the box was too small or hidden to be painted.
  if (r.state == kWexActive) updateSoftKeys(h, labels);
}

void wexListBox_paintItems(WexHandle h, std::int32_t graphics) {
  WexRect c = contentOf(h);
  if (c.width > 0 && c.height > 0) wexList_paintItems(h, graphics, &c);
}

bool wexListBox_toggleFocused(WexHandle h) {
  std::int32_t f = focusOf(h);
  if (f < 0) return false;
  std::int32_t was = wexList_isSelected(h, f);
  // In a single-choice list, an item already selected stays selected and no event is sent, yet the
  // result is still true because a focused item exists.
  if (wexList_isMultiple(h) || !was) {
    wexList_setSelected(h, f, !was);
    wexComponent_notify(h, kWexEventClassFirst, f, !was, was);
  }
  return true;
}

std::int32_t wexListBox_keyHandler(WexKeyRecord* key, const WexSoftLabelSet* labels) {
  WexHandle h = key->handle;
  bool repeatOrClick = key->kind == 2 || key->kind == kWexKeyClicked;
  if ((key->keyCode == 17 || key->keyCode == 19) && repeatOrClick) {
    std::int32_t f = focusOf(h);
    if (f < 0) return 0;
    // Key code 17 moves towards the start and 19 towards the end. A step past either end returns 0
    // and leaves the focus alone, so the focus does not wrap round.
    std::int32_t next = key->keyCode == 17 ? f - 1 : f + 1;
    if (next < 0 || next >= wexList_getItemCount(h)) return 0;
    wexListBox_setFocus(h, next);
    return wexComponent_getFocusPolicy(h) == kWexFocusSmooth ? 1 : 0;
  }
  if (key->keyCode == kWexKeySelect && key->kind == kWexKeyClicked) {
    wexListBox_toggleFocused(h);
    // A multiple list stays active here so that several items can be toggled in turn; the soft-key
    // branch below can return it to the focused state.
    if (wexList_isMultiple(h) && wexScreen_getSoftKeyCount() > 0) return 0;
    return wexDefaultActiveKeyHandler(key);
  }
  if (key->keyCode >= 21 && key->keyCode <= 23 && key->kind == kWexKeyClicked) {
    // Slots 1 to 3 answer to key codes 21 to 23, so a label in slot 2 reacts to 22 only.
    if (wexScreen_getSoftKeyCount() > 0 && wexComponent_getFocusPolicy(h) == kWexFocusOccupy && labels &&
        key->keyCode == 20 + labels->slot)
      wexComponent_setState(h, kWexFocused);
  }
  return 0;
}

std::int32_t wexListBox_pointerHandler(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  std::int32_t kind = pointer->p1, qualifier = pointer->p2, x = pointer->p3, y = pointer->p4;
  if (qualifier != 0) return 0;
  std::int32_t state = wexComponent_getState(h);
  if (kind == 0) {
    // The first press only activates the box and moves no focus. Once it is active, a press
    // focuses the item under the pointer, and kind 2 on that same item toggles it.
    if (state == kWexFocused) {
      wexComponent_setState(h, kWexActive);
    } else if (state == kWexActive) {
      std::int32_t at = wexListBox_itemAt(h, x, y);
      if (at >= 0) wexListBox_setFocus(h, at);
    }
  } else if (kind == 2 && state == kWexActive) {
    std::int32_t at = wexListBox_itemAt(h, x, y);
    if (at >= 0 && at == focusOf(h)) wexListBox_toggleFocused(h);
  }
  return 0;
}

std::int32_t wexListBox_itemAt(WexHandle h, std::int32_t x, std::int32_t y) {
  WexComponentRecord r = record(h);
  WexRect c{};
  wexComponent_contentRect(&r, &c);
  // The pointer position is relative to the box, while item bounds are not, so the box's origin is
  // added. Points in the insets give -1, as do gaps between items.
  std::int32_t px = r.x + x, py = r.y + y;
  if (!wexRect_containsPoint(&c, px, py)) return -1;
  for (std::int32_t i = 0; i < wexList_getItemCount(h); ++i) {
    WexRect bounds = boundsOf(wexList_getItem(h, i));
    if (wexRect_containsPoint(&bounds, px, py)) return i;
  }
  return -1;
}

std::int32_t wexListBox_defaultHandler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgLocation:
    case kWexMsgSize:
      layoutAndScroll(h);
      return 0;
    case kWexMsgFont:
    case kWexListMsgItemText:
    case kWexListMsgItemImage:
    case kWexListMsgItemOffScreen:
    case kWexListMsgItemFont:
    case kWexListMsgWrap:
      // A change in an item can move the items after it and alter the box's own size, so
      // positions, sizes and the picture are all renewed.
      layoutAndScroll(h);
      renewSizes(h);
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPreferredHeightForWidth: {
      WexComponentRecord r = record(h);
      // The given width includes the insets, so they come off before the items are measured. A
      // width smaller than the insets counts as 0.
      return wexList_heightOfItems(h, std::max(0, m->p1 - r.insetLeft - r.insetRight), -1) + r.insetTop +
             r.insetBottom;
    }
    case kWexListMsgInserted: {
      WexRect c = contentOf(h);
      wexList_layoutItems(h, &c);
      std::int32_t f = focusOf(h), index = m->p1;
      // The first item of an empty list takes the focus. An insertion at or before the focus
      // shifts it by one: focus 2 with a new item at 1 becomes 3, the same item as before.
      if (f == -1 && index == 0) wexListBox_setFocus(h, 0);
      else if (f < index) wexList_scrollToItem(h, &c, f);
      else wexListBox_setFocus(h, f + 1);
      wexComponent_requestRepaint(h);
      renewSizes(h);
      return 0;
    }
    case kWexListMsgRemoved: {
      std::int32_t f = focusOf(h);
      // Needed when item 0 was removed while focused: the index did not change, so no focus
      // message marked its successor as focused.
      if (f >= 0 && wexComponent_getState(h) != kWexDisabled &&
          wexComponent_getState(wexList_getItem(h, f)) < kWexFocused)
        setItemState(h, f, kWexFocused);
      layoutAndScroll(h);
      wexComponent_requestRepaint(h);
      renewSizes(h);
      return 0;
    }
    case kWexBoxMsgFocus: {
      if (wexComponent_getState(h) != kWexDisabled) {
        // The old item is released before the new one is marked. After a removal the old index may
        // lie past the end, and setItemState then skips it.
        setItemState(h, m->p2, kWexEnabled);
        setItemState(h, m->p1, kWexFocused);
      }
      WexRect c = contentOf(h);
      wexList_scrollToItem(h, &c, focusOf(h));
      wexComponent_requestRepaint(h);
      return 0;
    }
    case kWexBoxMsgRowsHeight:
      return rowsHeight(h, m->p1);
    default:
      return wexList_defaultHandler(m);
  }
}
