// The pop-up list and its drop-down (see wex_popup_list.h).
#include "ui/widgets/wex_popup_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_list_item.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// A closed box shows its selected item beside an arrow, and a second component, the drop-down,
// shows the same items over the screen while the box is open. Messages to the box pass through
// popDispatch, which runs the class slot and around it opens, closes and updates the drop-down. A
// state above kWexFocused means open: open marks the part, openingResponse swaps the event
// listener and places the drop-down, and close undoes this. While the drop-down is active it gets
// the box's keys and pointer events, and it closes the box by setting its owner to kWexFocused.
constexpr std::int32_t kArrowWidth = 10, kArrowHeight = 12;
constexpr std::uint32_t kDisabledText = 0xFFDFDFDF;
const char16_t kCancel[] = u"Cancel";
const char16_t kClose[] = u"<< Close >>";

// Rows from the top: 1 black, 2 white, 3 light grey.
const std::uint8_t kArrow[81] = {
    3, 3, 3, 3, 3, 3, 3, 3, 1,  //
    3, 2, 2, 2, 2, 2, 2, 2, 1,  //
    3, 2, 2, 2, 2, 2, 2, 2, 1,  //
    3, 2, 1, 1, 1, 1, 1, 2, 1,  //
    3, 2, 2, 1, 1, 1, 2, 2, 1,  //
    3, 2, 2, 2, 1, 2, 2, 2, 1,  //
    3, 2, 2, 2, 2, 2, 2, 2, 1,  //
    3, 2, 2, 2, 2, 2, 2, 2, 1,  //
    1, 1, 1, 1, 1, 1, 1, 1, 1,
};

// Mode 1 takes the stored colour, 2 the component's foreground and 3 its background; in the last
// two cases the color field is ignored.
struct ModeColor {
  std::int32_t mode;
  std::uint32_t color;
};

// One record serves every pop-up, so there is room for a single saved listener and only one pop-up
// can have its drop-down on the screen at a time. Handlers are held as 32-bit words and turned
// back into function pointers at each call.
struct PopUpClass {
  std::uint32_t slots[kWexPopUpSlots];
  std::uint32_t keyHandler;
  std::uint32_t activeKeyHandler;
  std::uint32_t pointerHandler;
  std::uint32_t savedListener;
  ModeColor frames[2][2];  // [unfocused, focused][outer, inner]
  std::uint32_t arrowData;
  std::int32_t arrowWidth, arrowHeight;
};

// Only copies made by copyText are noted in ownedTexts. The built-in Cancel and Close texts are
// used directly with a 0 there, so neither copyText nor dropClassFini hands a constant to
// wexMem_free.
struct DropDownClass {
  std::uint32_t slots[kWexDropDownSlots];
  std::uint32_t ownedTexts[2];  // copies made for the back label and the close text, 0 none
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
  WexListBoxColors colors;
  WexSoftLabelSet labels;
  std::uint32_t closeText;
  std::int32_t closeCount;
  ModeColor closeForeground, closeBackground;
};

VM_BSS PopUpClass* gPopUp;
VM_BSS DropDownClass* gDropDown;

// May return null after raising the error, when the class has not been set up or is already gone;
// the public setters test for that before they write.
PopUpClass* popCls() {
  if (!gPopUp) wexRaiseError(kWexErrorBadState);
  return gPopUp;
}
DropDownClass* dropCls() {
  if (!gDropDown) wexRaiseError(kWexErrorBadState);
  return gDropDown;
}

// Offsets count from the start of the whole component record, not from the part, as the handle
// read and write calls are given them.
#define POP_FIELD(name) (kWexPopUpPart + offsetof(WexPopUpPart, name))
#define DROP_FIELD(name) (kWexDropDownPart + offsetof(WexDropDownPart, name))

// Returns a copy, so the lock is released before the caller goes on to send messages. Changing the
// copy has no effect on the pop-up; writes go through writePop. A failed lock gives a zeroed part,
// which reads as closed.
WexPopUpPart popPart(WexHandle h) {
  WexLock lock(h, kWexPopUpPart, kWexTagPopUpList);
  return lock ? *lock.as<WexPopUpPart>(kWexPopUpPart) : WexPopUpPart{};
}
void writePop(WexHandle h, std::size_t field, std::int32_t v) {
  wexHandle_writeInt(h, kWexPopUpPart, kWexTagPopUpList, field, v);
}
WexHandle dropOf(WexHandle h) { return wexHandle_readHandle(h, kWexPopUpPart, kWexTagPopUpList, POP_FIELD(dropDown)); }
WexHandle ownerOf(WexHandle d) { return wexHandle_readHandle(d, kWexDropDownPart, kWexTagDropDown, DROP_FIELD(owner)); }
bool isOpen(WexHandle h) { return popPart(h).open != 0; }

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

bool hasSoftKeys() { return wexScreen_getSoftKeyCount() > 0; }
WexRect screenRect() { return {0, 0, wexScreen_getWidth(), wexScreen_getHeight()}; }

// The clip is widened to the full screen because the drop-down usually reaches beyond the bounds
// of its pop-up.
void paintOnScreen(WexHandle component) {
  std::int32_t graphics = wexScreen_getGraphics();
  WexRect screen = screenRect();
  wexGfx_setClip(graphics, &screen);
  wexScreen_beginDraw();
  wexComponent_paint(component, graphics);
  wexScreen_endDraw();
}

// The handle lands at index 1 and the component type at index 2, with the four event parameters
// after them; openingResponse reads its handle from the same place.
void respond(WexResponseCallback callback, const WexEventRecord* event) {
  std::int32_t response[7] = {event->id, event->handle, wexComponent_getType(event->handle),
                              event->p1, event->p2, event->p3, event->p4};
  callback(response);
}

// Repaints of an open pop-up and of its drop-down go straight to the screen.
std::int32_t popUpListener(WexResponseCallback callback, WexEventRecord* event) {
  WexHandle h = event->handle;
  if (event->id == kWexEventRepaint && h != kWexInvalidHandle) {
    std::int32_t type = wexComponent_getType(h);
    WexHandle popUp = type == kWexPopUpListType ? h : type == kWexDropDownType ? ownerOf(h) : kWexInvalidHandle;
    if (popUp != kWexInvalidHandle && isOpen(popUp)) {
      WexHandle drop = dropOf(popUp);
      // A drop-down that is not active yet is not painted, but the event is still answered here,
      // so the kept listener does not see the repaint and the caller gets its response.
      if (wexComponent_getState(drop) == kWexActive) paintOnScreen(drop);
      respond(callback, event);
      return 1;
    }
  }
  // Everything else goes on to the listener that was in place before opening. close sets the saved
  // word to 0, and without a listener the answer is 0.
  auto kept = wexFunctionFromWord<WexEventListener>(popCls()->savedListener);
  return kept ? kept(callback, event) : 0;
}

// Keeps the content clear of the arrow, which lies on the right, or on the left for a
// right-to-left language. With the default arrow 10 wide that side gets 13 and the others 3. The
// width is read anew at creation and at each relayout message, so an arrow set later counts from
// the next relayout.
void setInsets(WexHandle h) {
  std::int32_t arrowSide = popCls()->arrowWidth + 3;
  bool rightToLeft = wexGetLanguageDirection() == 1;
  wexComponent_setInsets(h, 3, rightToLeft ? arrowSide : 3, rightToLeft ? 3 : arrowSide, 3);
}

std::int32_t insetsX(WexHandle h) { return wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h); }
std::int32_t insetsY(WexHandle h) { return wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h); }

// With minimumToo both the minimum and the preferred size come from the items' minimum size, as at
// creation; without it only the preferred size is renewed. The height is never less than the
// arrow's 12 before the insets are added, so an empty list still has room for the arrow.
void updateSizes(WexHandle h, bool minimumToo) {
  std::int32_t w = 0, hh = 0;
  if (minimumToo) {
    wexList_minimumSizeOfItems(h, &w, &hh);
    hh = std::max(hh, kArrowHeight);
    wexComponent_setMinimumSize(h, w + insetsX(h), hh + insetsY(h));
  }
  wexList_preferredSizeOfItems(h, &w, &hh);
  if (minimumToo) wexList_minimumSizeOfItems(h, &w, &hh);
  hh = std::max(hh, kArrowHeight);
  wexComponent_setPreferredSize(h, w + insetsX(h), hh + insetsY(h));
}

// The tallest item decides, not the selected one, so the box keeps its height when the selection
// changes. Each item is measured at the width left between the insets, never below 0. With no
// items and insets of 3 above and below, the result is 12 + 6 = 18.
std::int32_t heightForWidth(WexHandle h, std::int32_t width) {
  std::int32_t inner = std::max(0, width - insetsX(h)), tallest = 0;
  for (std::int32_t i = 0; i < wexList_getItemCount(h); ++i)
    tallest = std::max(tallest, wexComponent_getPreferredHeightForWidth(wexList_getItem(h, i), inner));
  return std::max(tallest, kArrowHeight) + insetsY(h);
}

// Moves the focused look from one item to another and keeps the drop-down's focus and scroll
// position in step. The old index is checked against the present count because items may have gone
// since it was stored. An index of -1 only clears the highlight; any other must be a valid item
// index.
void setHighlight(WexHandle h, std::int32_t index) {
  WexPopUpPart p = popPart(h);
  std::int32_t count = wexList_getItemCount(h);
  if (p.highlighted >= 0 && p.highlighted < count) wexComponent_setState(wexList_getItem(h, p.highlighted), kWexEnabled);
  writePop(h, POP_FIELD(highlighted), index);
  if (index < 0) return;
  wexComponent_setState(wexList_getItem(h, index), kWexFocused);
  WexRect c = contentOf(p.dropDown);
  wexList_scrollToItem(p.dropDown, &c, index);
  wexListBox_setFocus(p.dropDown, index);
  wexComponent_requestRepaint(p.dropDown);
}

// The answer to the occupy-screen event: the drop-down opens over the screen.
void openingResponse(const std::int32_t* response) {
  WexHandle h = response[1];
  if (h == kWexInvalidHandle || wexComponent_getType(h) != kWexPopUpListType || !isOpen(h)) return;
  PopUpClass* c = popCls();
  WexEventListener current = wexGetEventListener();
  // Finding popUpListener already installed means another drop-down is open. Saving it as the kept
  // listener would make it call itself without end.
  if (current == popUpListener) return wexRaiseError(kWexErrorBadState);
  c->savedListener = wexFunctionWord(current);
  wexSetEventListener(popUpListener);
  if (hasSoftKeys()) wexSoftKey_resetLabels();
  WexHandle drop = dropOf(h);
  std::int32_t x = std::max(0, wexComponent_getX(h)), y = std::max(0, wexComponent_getY(h));
  std::int32_t w = wexComponent_getPreferredWidth(drop), hh = wexComponent_getPreferredHeight(drop);
  WexRect screen = screenRect();
  // Moves the drop-down left or up just far enough to fit. On a screen 240 wide, a pop-up at x 200
  // with a drop-down 100 wide gives 340, so x becomes 140. One wider than the screen starts at 0.
  if (x + w > screen.width) x = std::max(0, screen.width - w);
  if (y + hh > screen.height) y = std::max(0, screen.height - hh);
  writePop(h, POP_FIELD(dropX), x);
  writePop(h, POP_FIELD(dropY), y);
  writePop(h, POP_FIELD(dropWidth), w);
  writePop(h, POP_FIELD(dropHeight), hh);
  wexComponent_setSize(drop, w, hh);
  wexComponent_setLocation(drop, x, y);
  std::int32_t selected = wexList_getSelectedIndex(h);
  // Opens on the selected item, on the first one when nothing is selected, or with no highlight
  // when the list is empty.
  std::int32_t highlight = selected >= 0 ? selected : wexList_getItemCount(h) > 0 ? 0 : -1;
  WexRect content = contentOf(drop);
  // The items are shared with the closed box, whose painting gives the selected one the box's own
  // size and place, so they must be laid out for the drop-down before it is shown.
  wexList_layoutItems(drop, &content);
  std::int32_t graphics = wexScreen_getGraphics();
  wexGfx_setClip(graphics, &screen);
  wexScreen_beginDraw();
  wexComponent_show(drop, graphics);
  wexScreen_endDraw();
  setHighlight(h, highlight);
}

// The open flag is set first because openingResponse ignores a pop-up that is not open, and
// because popSlot must stop painting the closed box.
void open(WexHandle h) {
  writePop(h, POP_FIELD(open), 1);
  wexComponent_requestRepaint(h);
  wexComponent_occupyScreen(openingResponse, h);
  wexComponent_setState(dropOf(h), kWexActive);
}

void close(WexHandle h) {
  // The flag goes first so that the state changes below, which come back through dropDispatch and
  // popDispatch, find the pop-up closed and do not start a second close.
  writePop(h, POP_FIELD(open), 0);
  WexHandle drop = dropOf(h);
  wexComponent_hide(drop);
  wexComponent_setState(drop, kWexEnabled);
  PopUpClass* c = popCls();
  // The listener is put back only while ours is still the current one; a listener installed by
  // someone else in the meantime is left in place.
  if (wexGetEventListener() == popUpListener) {
    if (auto kept = wexFunctionFromWord<WexEventListener>(c->savedListener)) wexSetEventListener(kept);
  }
  c->savedListener = 0;
  setHighlight(h, -1);
  wexListBox_storeFocus(drop, -1);
  // The screen is released before the repaint requests, so what lay under the drop-down can be
  // drawn again.
  wexComponent_notify(h, kWexEventReleaseScreen);
  wexComponent_requestRepaint(h);
  wexComponent_notify(h, kWexEventRepaintScreen);
}

std::uint32_t pairColor(const ModeColor& m, const WexComponentRecord& r) {
  return m.mode == 2 ? r.foreground : m.mode == 3 ? r.background : m.color;
}

// Draws from the outside in: outer frame, inner frame, background, arrow, then the selected item.
// Each layer is skipped when the box is too small for it or its colour has an alpha of 0. For a
// box 50 wide the outer frame gets width 49 at x, the inner 47 at x + 1 and the fill 46 at x + 2.
void paintClosed(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r = record(h);
  if (!r.visible || r.width <= 0 || r.height <= 0) return;
  PopUpClass* c = popCls();
  const ModeColor* pair = c->frames[r.state > kWexEnabled ? 1 : 0];
  std::uint32_t outer = pairColor(pair[0], r), inner = pairColor(pair[1], r);
  wexGfx_setStrokeStyle(graphics, 0);
  if (outer >> 24) {
    wexGfx_setColor(graphics, outer);
    WexRect frame{r.x, r.y, r.width - 1, r.height - 1};
    wexGfx_drawRect(graphics, &frame);
  }
  if (r.width > 3 && r.height > 3 && (inner >> 24)) {
    wexGfx_setColor(graphics, inner);
    WexRect frame{r.x + 1, r.y + 1, r.width - 3, r.height - 3};
    wexGfx_drawRect(graphics, &frame);
  }
  if (r.width > 4 && r.height > 4 && (r.background >> 24)) {
    wexGfx_setColor(graphics, r.background);
    WexRect fill{r.x + 2, r.y + 2, r.width - 4, r.height - 4};
    wexGfx_fillRect(graphics, &fill);
  }
  if (r.width <= 6 || r.height <= 6) return;
  WexRect clip{};
  wexGfx_getClip(graphics, &clip);
  WexRect area{r.x + 3, r.y + 3, r.width - 6, r.height - 6};
  wexGfx_clipToRect(graphics, &area);
  bool rightToLeft = wexIsRightToLeft(r.direction);
  // Places the arrow at the end of the reading direction. A box at x 0 and 60 wide has an area
  // from 3 with width 54, so an arrow 10 wide starts at 47, just where the right inset of 13 ends
  // the content. An arrow wider than the area starts at its left edge.
  std::int32_t ax = rightToLeft ? area.x : std::max(area.x, area.x + area.width - c->arrowWidth);
  if (c->arrowData) {
    wexGfx_drawRgb(graphics, quor::fromVmWord<const std::uint32_t>(c->arrowData), c->arrowWidth * c->arrowHeight,
                   c->arrowWidth, ax, r.y + 3, 1);
  } else {
    // The pattern is 9 by 9 in a slot of 10 by 12, hence the shift of one pixel to the right and
    // down.
    wexGfx_drawPattern9x9(graphics, kArrow, ax + 1, r.y + 4);
  }
  // The caller's clip is restored before the content clip is set, as the content lies outside the
  // arrow and must not be cut by leftovers of the area, and again at the end for whatever is
  // painted next.
  wexGfx_setClip(graphics, &clip);
  std::int32_t selected = wexList_getSelectedIndex(h);
  if (selected < 0) return;
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  wexGfx_clipToRect(graphics, &content);
  WexHandle item = wexList_getItem(h, selected);
  std::uint32_t color = r.state == kWexDisabled ? kDisabledText : r.foreground;
  // The closed box shows the item in its content; opening lays the items out again.
  wexComponent_setSize(item, content.width, content.height);
  wexComponent_setLocation(item, content.x, content.y);
  wexListItem_paintContents(item, graphics, 0, 0, color);
  wexGfx_setClip(graphics, &clip);
}

// The default for every slot of the pop-up class. It runs inside popDispatch, which adds the work
// on the drop-down before and after it, so a slot need not repeat that.
std::int32_t popSlot(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgForeground:
    case kWexMsgBackground:
      if (dropOf(h) != kWexInvalidHandle) {
        if (m->id == kWexMsgForeground) wexComponent_setForeground(dropOf(h), static_cast<std::uint32_t>(m->p1));
        else wexComponent_setBackground(dropOf(h), static_cast<std::uint32_t>(m->p1));
      }
      return wexList_defaultHandler(m);
    case kWexMsgState:
      // Opening and closing stand for the input events of the boundary.
      if ((m->p2 <= kWexFocused) != (m->p1 <= kWexFocused)) {
        wexComponent_requestRepaint(h);
        return 0;
      }
      return wexList_defaultHandler(m);
    case kWexMsgPaint:
      if (!isOpen(h)) paintClosed(h, m->p1);
      return 0;
    case kWexMsgPreferredHeightForWidth:
      return heightForWidth(h, m->p1);
    case kWexMsgRelayout:
      setInsets(h);
      wexList_defaultHandler(m);
      return 1;
    case kWexListMsgInserted:
    case kWexListMsgRemoving:
      // Setting the state to kWexFocused closes the drop-down through popDispatch before the list
      // acts on the change, so the highlight is cleared while its index still fits the items.
      if (isOpen(h)) wexComponent_setState(h, kWexFocused);
      return wexList_defaultHandler(m);
    case kWexListMsgItemText:
    case kWexListMsgItemImage:
    case kWexListMsgItemOffScreen:
    case kWexListMsgItemFont:
    case kWexListMsgWrap:
      if (isOpen(h)) wexComponent_setState(h, kWexFocused);
      updateSizes(h, false);
      wexComponent_requestRepaint(h);
      return 0;
    // 39 is sent at the end of creation with the version and 40 at the start of deletion; a
    // handler set for these slots can act on them.
    case 39:
    case 40:
      return 0;
    default:
      return wexList_defaultHandler(m);
  }
}

// The drop-down keeps a title of its own, so it is copied after each title message. The characters
// stay locked just for the setTitle call and must not be used after it.
void copyTitle(WexHandle h, WexHandle drop) {
  WexHandle title = wexList_getTitle(h);
  if (title == kWexInvalidHandle) {
    wexList_setTitle(drop, nullptr, 0);
    return;
  }
  std::int32_t length = wexString_length(title);
  char16_t* chars = wexString_lockChars(title);
  wexList_setTitle(drop, chars, length);
  wexString_unlockChars(title);
}

// Order matters here: opening comes before the slot runs, closing after it. Once the slot is done
// the items are shared again, since the slot may have changed the list, and only then are messages
// repeated to the drop-down and its size worked out.
std::int32_t popDispatch(WexMessage* m) {
  WexHandle h = m->handle;
  PopUpClass* c = popCls();
  WexHandle drop = dropOf(h);
  auto runSlot = [&] {
    return m->id >= 0 && m->id < kWexPopUpSlots ? wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m)
                                                : wexList_defaultHandler(m);
  };
  if (drop == kWexInvalidHandle) return runSlot();  // being made or deleted
  // Only a step from kWexFocused or below to a higher state opens, and only when not yet open, so
  // a repeated state message does not open twice.
  bool opening = m->id == kWexMsgState && m->p2 <= kWexFocused && m->p1 > kWexFocused && !isOpen(h);
  if (opening) open(h);
  if (m->id == kWexListMsgTitle) copyTitle(h, drop);
  std::int32_t result = runSlot();
  // popSlot paints nothing for an open pop-up; the drop-down is painted in its place, with the
  // clip widened from the box to the screen.
  if (m->id == kWexMsgPaint && isOpen(h)) {
    WexRect screen = screenRect();
    wexGfx_setClip(m->p1, &screen);
    wexComponent_paint(drop, m->p1);
  }
  wexList_shareModel(drop, h);
  if (m->id == kWexMsgState && m->p2 > kWexFocused && m->p1 <= kWexFocused && isOpen(h)) close(h);
  // Sent after shareModel, so that the drop-down handles these messages with the current items.
  // Message 35 is not repeated.
  if ((m->id >= 29 && m->id <= 34) || m->id == 36) wexComponent_send(drop, m->id, m->p1, m->p2, m->p3, m->p4);
  if (m->id != kWexMsgPaint && m->id != kWexMsgPreferredWidth && m->id != kWexMsgPreferredHeight &&
      m->id != kWexMsgPreferredSize) {
    std::int32_t width = wexComponent_getWidth(h);
    // The drop-down is as wide as the box and as high as its content needs, up to the screen
    // height: content 400 high on a screen of 320 gives 320. openingResponse takes its size from
    // here.
    wexComponent_setPreferredSize(
        drop, width, std::min(wexComponent_getPreferredHeightForWidth(drop, width), wexScreen_getHeight()));
  }
  // The drop-down was placed and sized for the old box, so a resize closes it rather than leave it
  // out of step.
  if (m->id == kWexMsgSize && isOpen(h)) wexComponent_setState(h, kWexFocused);
  return result;
}

bool dropActive(WexHandle h) { return wexComponent_getState(dropOf(h)) == kWexActive; }

// Works on a copy, so the caller's record keeps the pop-up's handle.
std::int32_t forwardKey(WexKeyRecord* key) {
  WexKeyRecord k = *key;
  k.handle = dropOf(key->handle);
  return wexComponent_processKey(&k);
}

std::int32_t popKeyEntry(WexKeyRecord* key) {
  if (dropActive(key->handle)) return forwardKey(key);
  return wexFunctionFromWord<WexKeyHandler>(popCls()->keyHandler)(key);
}
std::int32_t popActiveKeyEntry(WexKeyRecord* key) {
  if (dropActive(key->handle)) return forwardKey(key);
  return wexFunctionFromWord<WexKeyHandler>(popCls()->activeKeyHandler)(key);
}
// Pointer positions are relative to the component, so they are shifted by the distance between box
// and drop-down. With the box at 100, 200 and the drop-down at 60, 100, the point 5, 6 becomes 45,
// 106.
std::int32_t popPointerEntry(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  if (dropActive(h)) {
    WexHandle drop = dropOf(h);
    WexPointerRecord p = *pointer;
    p.handle = drop;
    p.p3 += wexComponent_getX(h) - wexComponent_getX(drop);
    p.p4 += wexComponent_getY(h) - wexComponent_getY(drop);
    return wexComponent_processPointer(&p);
  }
  return wexFunctionFromWord<WexPointerHandler>(popCls()->pointerHandler)(pointer);
}

std::int32_t answerNothing(WexKeyRecord*) { return 0; }

// Only a pop-up that already has the focus opens, and only when the point lies within its bounds;
// outside them the event is used up with no effect. Setting kWexActive leads to open by way of
// popDispatch.
std::int32_t popPointer(WexPointerRecord* pointer) {
  WexHandle h = pointer->handle;
  if (pointer->p1 == 2 && pointer->p2 == 0 && wexComponent_getState(h) == kWexFocused) {
    WexRect bounds{0, 0, wexComponent_getWidth(h), wexComponent_getHeight(h)};
    if (pointer->p3 >= 0 && pointer->p4 >= 0 && pointer->p3 < bounds.width && pointer->p4 < bounds.height)
      wexComponent_setState(h, kWexActive);
    return 0;
  }
  return wexDefaultPointerHandler(pointer);
}

// The drop-down.

void chooseFocused(WexHandle drop) {
  WexHandle owner = ownerOf(drop);
  std::int32_t f = wexListBox_getFocus(drop);
  if (f < 0) return;
  std::int32_t was = wexList_isSelected(owner, f);
  if (!was) wexList_setSelected(owner, f, 1);
  wexComponent_notify(owner, kWexEventClassFirst, f, 1, was);
  wexComponent_setState(drop, kWexEnabled);
}

void paintDropDown(WexHandle d, std::int32_t graphics) {
  DropDownClass* c = dropCls();
  wexListBox_paint(d, graphics, &c->colors, &c->labels);
  std::int32_t f = wexListBox_getFocus(d), count = wexList_getItemCount(d);
  // Bit 1 says there is an item before the focused one, bit 2 that there is one after it. In a
  // list of three the first gives 2, the second 3 and the last 1; a single item gives 0.
  wexSoftKey_setFocusState(f < 0 ? 0 : (f > 0 ? 1 : 0) | (f < count - 1 ? 2 : 0));
  wexSoftKey_setScrollState(0);
  if (hasSoftKeys()) {
    wexSoftKey_resetLabels();
    // Slots count from 1, the label array from 0.
    const WexSoftLabel& back = c->labels.labels[c->labels.slot - 1];
    if (back.chars && back.count > 0)
      wexSoftKey_setLabel(quor::fromVmWord<const char16_t>(back.chars), back.count, c->labels.slot);
  }
  wexSoftKey_paint();
}

std::int32_t dropSlot(WexMessage* m) {
  WexHandle d = m->handle;
  switch (m->id) {
    case kWexMsgState:
      wexComponent_requestRepaint(d);
      return 0;
    case kWexMsgPaint:
      paintDropDown(d, m->p1);
      return 0;
    case kWexListMsgInserted:
    case kWexListMsgRemoved:
      // Sends the state message by hand, which makes dropDispatch set the owner to kWexFocused and
      // so close the pop-up; the drop-down's own state is set in close.
      if (wexComponent_getState(d) == kWexActive) wexComponent_send(d, kWexMsgState, kWexEnabled, kWexActive);
      return 0;
    case 42:
    case 43:
      return 0;
    default:
      return wexListBox_defaultHandler(m);
  }
}

// Leaving kWexActive is passed to the owner before the slot runs. This is the one way back from
// the drop-down to its pop-up: choosing, cancelling and list changes all end here.
std::int32_t dropDispatch(WexMessage* m) {
  WexHandle d = m->handle;
  if (m->id == kWexMsgState && m->p2 == kWexActive && m->p1 <= kWexFocused) {
    WexHandle owner = ownerOf(d);
    if (owner != kWexInvalidHandle) wexComponent_setState(owner, kWexFocused);
  }
  DropDownClass* c = dropCls();
  return m->id >= 0 && m->id < kWexDropDownSlots ? wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m)
                                                 : wexListBox_defaultHandler(m);
}

std::int32_t dropKeys(WexKeyRecord* key) {
  WexHandle d = key->handle;
  DropDownClass* c = dropCls();
  if (key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect) {
    chooseFocused(d);
    return wexDefaultActiveKeyHandler(key);
  }
  // The soft key at the label's slot leaves without choosing: slot 1 answers to key code 21. The
  // owner's selection stays as it was.
  if (key->kind == kWexKeyClicked && hasSoftKeys() && key->keyCode == 20 + c->labels.slot) {
    wexComponent_setState(d, kWexEnabled);
    return 0;
  }
  return wexListBox_keyHandler(key, &c->labels);
}

std::int32_t dropPointer(WexPointerRecord* pointer) {
  WexHandle d = pointer->handle;
  if (pointer->p1 == 2 && pointer->p2 == 0 && wexComponent_getState(d) == kWexActive) {
    std::int32_t at = wexListBox_itemAt(d, pointer->p3, pointer->p4);
    // Only a point on the item that already has the focus chooses it; for any other item the event
    // goes on to the list box.
    if (at >= 0 && at == wexListBox_getFocus(d)) {
      chooseFocused(d);
      return 0;
    }
  }
  return wexListBox_pointerHandler(pointer);
}

std::int32_t dropKeyEntry(WexKeyRecord* key) { return wexFunctionFromWord<WexKeyHandler>(dropCls()->keyHandler)(key); }
std::int32_t dropPointerEntry(WexPointerRecord* pointer) {
  return wexFunctionFromWord<WexPointerHandler>(dropCls()->pointerHandler)(pointer);
}

// Keeps the list's own item array in the part, because shareModel later makes the list use the
// pop-up's array. If the list cannot be set up, the handle is freed and no drop-down is returned.
// Message 42 goes out after the unlock, when the record is complete.
WexHandle dropDownCreate(std::int32_t version, WexHandle owner) {
  WexHandle d = wexHandle_alloc(static_cast<std::int32_t>(kWexDropDownPart + sizeof(WexDropDownPart)));
  if (d == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(d));
    if (!wexListBox_initDefault(d, r, dropDispatch, wexDefaultKeyHandler, dropKeyEntry, dropPointerEntry, version,
                                kWexDropDownType, 0, kWexMarkNone)) {
      wexHandle_unlock(d);
      wexHandle_free(d);
      return kWexInvalidHandle;
    }
    auto* list = reinterpret_cast<WexListPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexListPart);
    *reinterpret_cast<WexDropDownPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexDropDownPart) = {
        kWexTagDropDown, owner, list->items};
    r->focusPolicy = kWexFocusSmooth;
    wexHandle_unlock(d);
  }
  wexComponent_send(d, 42, version);
  return d;
}

void dropDownDestroy(WexHandle d) {
  wexComponent_send(d, 43);
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lockTyped(d, kWexDropDownPart, kWexTagDropDown));
  if (!r) return;
  auto* part = reinterpret_cast<WexDropDownPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexDropDownPart);
  // The shared items belong to the pop-up: the drop-down goes with its own array.
  reinterpret_cast<WexListPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexListPart)->items = part->ownItems;
  wexListBox_detach(d, r);
  part->tag = 0;
  wexListBox_fini(r);
  wexHandle_unlock(d);
  wexHandle_free(d);
}

// A copy of a style text in toolkit memory (the caller's may go); false when none could be made.
bool copyText(std::uint32_t* owned, const char16_t* chars, std::int32_t length, std::uint32_t* word) {
  std::uint32_t copy = 0;
  if (length > 0) {
    auto* block = static_cast<char16_t*>(wexMem_alloc(length * 2));
    if (!block) return false;
    std::memcpy(block, chars, static_cast<std::size_t>(length) * 2);
    copy = quor::toVmWord(block);
  }
  if (*owned) wexMem_free(quor::fromVmWord<void>(*owned));
  *owned = copy;
  *word = copy;
  return true;
}

bool hasOption(std::int32_t count, const char* const* options, const char* name) {
  for (std::int32_t i = 0; i < count; ++i)
    if (options && options[i] && std::strcmp(options[i], name) == 0) return true;
  return false;
}

// Each slot starts with popSlot, so any of them can be replaced on its own. With style_brio an
// unfocused box gets a black outer frame and an inner one in the background colour; otherwise the
// outer colour is 0, which is not drawn, and the inner is black. Returns -1 when there is no
// memory.
std::int32_t popClassInit(std::int32_t count, const char* const* options) {
  auto* c = static_cast<PopUpClass*>(wexMem_alloc(sizeof(PopUpClass)));
  if (!c) return -1;
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(popSlot);
  c->keyHandler = wexFunctionWord(wexDefaultKeyHandler);
  c->activeKeyHandler = wexFunctionWord(answerNothing);
  c->pointerHandler = wexFunctionWord(popPointer);
  c->savedListener = 0;
  bool brio = hasOption(count, options, "style_brio");
  c->frames[0][0] = brio ? ModeColor{1, 0xFF000000} : ModeColor{1, 0};
  c->frames[0][1] = brio ? ModeColor{3, 0} : ModeColor{1, 0xFF000000};
  c->frames[1][0] = {1, 0xFF000000};
  c->frames[1][1] = {1, 0xFF808080};
  c->arrowData = 0;
  c->arrowWidth = kArrowWidth;
  c->arrowHeight = kArrowHeight;
  gPopUp = c;
  return 0;
}

std::int32_t popClassFini() {
  if (gPopUp) wexMem_free(gPopUp);
  gPopUp = nullptr;
  return 0;
}

std::int32_t dropClassInit(std::int32_t, const char* const*) {
  auto* c = static_cast<DropDownClass*>(wexMem_alloc(sizeof(DropDownClass)));
  if (!c) return -1;
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(dropSlot);
  c->keyHandler = wexFunctionWord(dropKeys);
  c->pointerHandler = wexFunctionWord(dropPointer);
  c->colors = *wexListBox_defaultColors();
  c->labels = {};
  c->ownedTexts[0] = c->ownedTexts[1] = 0;
  c->labels.slot = 1;
  c->labels.labels[0] = {quor::toVmWord(kCancel), 6};
  c->closeText = quor::toVmWord(kClose);
  c->closeCount = 11;
  c->closeForeground = {1, 0xFF0000FF};
  c->closeBackground = {3, 0};
  gDropDown = c;
  return 0;
}

std::int32_t dropClassFini() {
  if (gDropDown)
    for (std::uint32_t owned : gDropDown->ownedTexts)
      if (owned) wexMem_free(quor::fromVmWord<void>(owned));
  if (gDropDown) wexMem_free(gDropDown);
  gDropDown = nullptr;
  return 0;
}

}  // namespace

void wexPopUpList_install() {
  wexToolkit_installClass(kWexPopUpListClassBit, popClassInit, popClassFini);
  wexToolkit_installClass(kWexDropDownClassBit, dropClassInit, dropClassFini);
}

// The part starts without a drop-down, and until one is stored popDispatch runs just the plain
// slot. If the drop-down cannot be made, the list is detached and finished before its handle is
// freed. The insets must be set before updateSizes, which adds them to the sizes.
WexHandle wexPopUpList_create(std::int32_t version) {
  if (!popCls() || !dropCls()) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(static_cast<std::int32_t>(kWexPopUpPart + sizeof(WexPopUpPart)));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    if (!wexList_init(h, r, popDispatch, popKeyEntry, popActiveKeyEntry, popPointerEntry, version, kWexPopUpListType, 0,
                      kWexMarkNone)) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<WexPopUpPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexPopUpPart) = {
        kWexTagPopUpList, -1, 0, 0, 0, 0, 0, kWexInvalidHandle};
    wexHandle_unlock(h);
  }
  WexHandle drop = dropDownCreate(version, h);
  if (drop == kWexInvalidHandle) {
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    wexList_detach(h, r);
    wexList_fini(r);
    wexHandle_unlock(h);
    wexHandle_free(h);
    return kWexInvalidHandle;
  }
  writePop(h, POP_FIELD(dropDown), drop);
  setInsets(h);
  wexComponent_send(h, 39, version);
  updateSizes(h, true);
  return h;
}

void wexPopUpList_destroy(WexHandle h) {
  if (isOpen(h)) close(h);  // the listener must not stay with a deleted pop-up
  dropDownDestroy(dropOf(h));
  // With no drop-down stored, message 40 and any message sent while the list is taken apart stay
  // away from the deleted component.
  writePop(h, POP_FIELD(dropDown), kWexInvalidHandle);
  wexComponent_send(h, 40);
  auto* r = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, kWexPopUpPart, kWexTagPopUpList));
  if (!r) return;
  wexList_detach(h, r);
  reinterpret_cast<WexPopUpPart*>(reinterpret_cast<std::uint8_t*>(r) + kWexPopUpPart)->tag = 0;
  wexList_fini(r);
  wexHandle_unlock(h);
  wexHandle_free(h);
}

// Flags of 3 set a custom arrow, with color 0. Otherwise the low byte picks the outer (1) or inner
// (2) frame, 0x200 the unfocused and 0x400 the focused look, and value is the colour mode. So
// 0x601 with mode 1 sets the outer frame of both looks to the given colour.
void wexPopUpList_setStyle(std::int32_t flags, std::uint32_t value, std::uint32_t color) {
  PopUpClass* c = popCls();
  if (!c) return;
  if (flags == 3) {
    const auto* arrow = quor::fromVmWord<const WexPopUpArrow>(value);
    if (color != 0 || !arrow || arrow->kind != 1 || !arrow->argb || arrow->width < 0 || arrow->height < 0)
      return wexRaiseError(kWexErrorBadArgument);
    // Only the word is kept, not a copy of the pixels, so the array must stay in place as long as
    // pop-ups are painted with it.
    c->arrowData = arrow->argb;
    c->arrowWidth = arrow->width;
    c->arrowHeight = arrow->height;
    return;
  }
  std::int32_t frame = flags & 0xFF, pairs = flags & ~0xFF;
  auto mode = static_cast<std::int32_t>(value);
  if ((frame != 1 && frame != 2) || pairs == 0 || (pairs & ~0x600) != 0 || mode < 1 || mode > 3)
    return wexRaiseError(kWexErrorBadArgument);
  if (pairs & 0x200) c->frames[0][frame - 1] = {mode, color};
  if (pairs & 0x400) c->frames[1][frame - 1] = {mode, color};
}

// Replaces the slot for all pop-ups. popDispatch still opens, closes and updates the drop-down
// around the new handler.
void wexPopUpList_setHandler(std::int32_t index, WexMessageHandler handler) {
  if (index < 0 || index >= kWexPopUpSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (PopUpClass* c = popCls()) c->slots[index] = wexFunctionWord(handler);
}
void wexPopUpList_setKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (PopUpClass* c = popCls()) c->keyHandler = wexFunctionWord(handler);
}
void wexPopUpList_setActiveKeyHandler(WexKeyHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (PopUpClass* c = popCls()) c->activeKeyHandler = wexFunctionWord(handler);
}
void wexPopUpList_setPointerHandler(WexPointerHandler handler) {
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  if (PopUpClass* c = popCls()) c->pointerHandler = wexFunctionWord(handler);
}

WexPopUpPart wexPopUpList_part(WexHandle h) { return popPart(h); }

WexHandle wexDropDown_getOwner(WexHandle d) { return ownerOf(d); }

// The meaning of value and length depends on the property: for the colours value is the mode and
// length the colour, for the texts value is the character word and length the count, and for
// property 4 value is the soft key slot. Properties 1 to 3 need the bit 0x800, so 0x801 sets the
// active row's outer frame; 4 to 8 allow no such bits.
void wexDropDown_setStyle(std::int32_t property, std::uint32_t value, std::int32_t length) {
  DropDownClass* c = dropCls();
  if (!c) return;
  std::int32_t which = property & 0xFF, bits = property & 0xFFFF00;
  auto mode = static_cast<std::int32_t>(value);
  auto color = static_cast<std::uint32_t>(length);
  if (which >= 1 && which <= 3) {
    std::int32_t maxMode = which == 3 ? 2 : 3;
    if (bits != 0x800 || mode < 1 || mode > maxMode) return wexRaiseError(kWexErrorBadArgument);
    // The active row's outer frame, inner frame and arrows.
    c->colors.rows[2][which - 1] = {mode, color};
    return;
  }
  if (bits != 0 || which < 4 || which > 8) return wexRaiseError(kWexErrorBadArgument);
  const auto* chars = quor::fromVmWord<const char16_t>(value);
  switch (which) {
    case 4:
      if (wexSoftLabelSet_setSlot(&c->labels, mode) != 0) return wexRaiseError(kWexErrorBadArgument);
      // At most one slot keeps a label, so when property 5 later frees the old copy, no other slot
      // still points to it.
      for (std::int32_t slot = 1; slot <= 3; ++slot)
        if (slot != mode) c->labels.labels[slot - 1] = {0, 0};
      return;
    case 5: {
      if (length < 0 || (!chars && length != 0)) return wexRaiseError(kWexErrorBadArgument);
      std::uint32_t word = 0;
      if (!copyText(&c->ownedTexts[0], chars, length, &word)) return wexRaiseError(kWexErrorNoMemory);
      c->labels.labels[c->labels.slot - 1] = {word, length};
      return;
    }
    case 6: {
      if (length < 0 || (!chars && length != 0)) return wexRaiseError(kWexErrorBadArgument);
      std::uint32_t word = 0;
      if (!copyText(&c->ownedTexts[1], chars, length, &word)) return wexRaiseError(kWexErrorNoMemory);
      c->closeText = word;
      c->closeCount = length;
      return;
    }
    case 7:
      if (mode < 1 || mode > 2) return wexRaiseError(kWexErrorBadArgument);
      c->closeForeground = {mode, color};
      return;
    default:
      if (mode != 1 && mode != 3) return wexRaiseError(kWexErrorBadArgument);
      c->closeBackground = {mode, color};
      return;
  }
}
