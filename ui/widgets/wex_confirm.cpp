// The permission confirmation dialog (see wex_confirm.h). One subject: one toolkit
// component with its record, layout, painting, keys and pointer, and the setters the
// natives call; they share the record accessors at the top and are read together.
#include "ui/widgets/wex_confirm.h"

#include <algorithm>
#include <cstddef>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_title_ticker.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Asks the user a question with a title, a wrapped message and a list of answers, and reports the
// choice through wexComponent_notify(). Messages, keys and pointer events come in through
// dispatch(), keyEntry() and pointerEntry(), which look up the handler in one class record shared
// by the dialogs. The functions work on copies of a dialog's part and store them whole, so a copy
// must be written back before another function reads the part. Resizing and scrolling clear
// layoutValid, and paint() then lays the dialog out before it draws. The class must be initialised
// before a dialog is created.
constexpr std::int32_t kTitleVersion = 273;
constexpr std::int32_t kScrollStep = 12;
constexpr std::int32_t kNativeAccepted = 16, kNativeRefused = 32;
constexpr char16_t kDefaultTitle[] = u"Use network?";
// Indexed by item number, which is the choice number less one: wexConfirm_setChoiceText() with 4
// fills item 3. The order on screen differs and comes from rebuildAnswers().
constexpr const char16_t* kAnswerTexts[6] = {u"Allow and don't ask again", u"Allow for this session",
                                             u"No for this session",      u"Allow and ask me next time",
                                             u"Not now",                  u"Never"};

// One record for all dialogs: message slots, key and pointer slots, the client margins.
struct ConfirmClass {
  // Handlers are kept as 32-bit words and turned back into functions at each call. No slot may be
  // zero, since dispatch() calls it without a test.
  std::uint32_t slots[kWexConfirmSlots];
  std::uint32_t keyHandler;
  std::uint32_t pointerHandler;
  std::int32_t marginTop, marginLeft, marginRight, marginBottom;
};

VM_BSS ConfirmClass* gClass;

// Raises the error and still returns null when the class is not initialised, so the entry
// functions test the result.
ConfirmClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

// Copies the part under a lock that ends with the call, so the caller may go on to functions that
// lock the handle themselves. When the lock fails the result is a part of zeros.
WexConfirmPart readPart(WexHandle h) {
  WexLock lock(h, kWexConfirmPart, kWexTagConfirm);
  return lock ? *lock.as<WexConfirmPart>(kWexConfirmPart) : WexConfirmPart{};
}

// Stores the whole part, with the fields the caller did not touch. Anything written since the
// matching readPart() is lost, so no function that writes the part may run between the two.
void writePart(WexHandle h, const WexConfirmPart& part) {
  WexLock lock(h, kWexConfirmPart, kWexTagConfirm);
  if (lock) *lock.as<WexConfirmPart>(kWexConfirmPart) = part;
}

WexComponentRecord readRecord(WexHandle h) {
  WexLock lock(h, 0, kWexTagComponent);
  return lock ? *lock.as<WexComponentRecord>() : WexComponentRecord{};
}

// The change runs on a copy with no lock held. It must not call a function that writes the part,
// because the store after it would undo that.
template <typename F>
void update(WexHandle h, F change) {
  WexConfirmPart part = readPart(h);
  change(part);
  writePart(h, part);
}

// Replaces the string handle at a byte offset of the part (a null text leaves none);
// false when the new string cannot be made.
bool replaceString(WexHandle h, std::size_t field, const char16_t* chars, std::int32_t count) {
  // The new string is made first, so the dialog keeps its old text when that fails. A negative
  // count makes an empty string.
  WexHandle made = kWexInvalidHandle;
  if (chars) {
    made = wexString_create(chars, std::max(count, 0));
    if (made == kWexInvalidHandle) return false;
  }
  WexHandle old = kWexInvalidHandle;
  {
    WexLock lock(h, kWexConfirmPart, kWexTagConfirm);
    if (!lock) return false;
    WexHandle* slot = lock.as<WexHandle>(kWexConfirmPart + field);
    old = *slot;
    *slot = made;
  }
  // The old string is deleted only after the slot names the new one and the lock has ended, so the
  // part is not left with a deleted handle.
  if (old != kWexInvalidHandle) wexString_delete(old);
  return true;
}

// Byte offsets for replaceString(), with 4 bytes for each handle: the third choice, i = 2, lies 8
// bytes after the first.
constexpr std::size_t choiceField(std::int32_t i) { return offsetof(WexConfirmPart, choiceText) + 4 * i; }
constexpr std::size_t exclusiveField(std::int32_t i) { return offsetof(WexConfirmPart, exclusiveText) + 4 * i; }

std::int32_t fontOf(WexHandle h) { return wexComponent_getFont(h); }
std::int32_t rowHeight(WexHandle h) { return wexFont_getHeight(fontOf(h)) + kWexConfirmRowExtra; }

// Here item is the number of the text, not its position on screen; callers pass
// list.items[position]. With items {1, 3, 2, 4}, position 1 shows choiceText[3].
WexHandle itemText(const WexConfirmPart& part, bool exclusive, std::int32_t item) {
  return exclusive ? part.exclusiveText[item] : part.choiceText[item];
}

// Type 0 shows the permission answers and the other types the two exclusive choices. Type 1 gets
// the exclusive list here too, but paint() does not draw it and keyHandler() offers it no keys.
bool usesExclusiveList(const WexConfirmPart& part) { return part.dialogType != 0; }
WexConfirmList& shownList(WexConfirmPart& part) {
  return usesExclusiveList(part) ? part.exclusiveList : part.answerList;
}

// The text of an item wraps to the list's width less the mark column.
std::int32_t textWidthIn(std::int32_t listWidth) { return std::max(listWidth - kWexConfirmListExtraWidth, 1); }

// The lines of an item's text in a list of that width (at least one).
std::int32_t itemLines(WexHandle h, WexHandle text, std::int32_t listWidth) {
  if (text == kWexInvalidHandle) return 1;
  std::int32_t lines = 0, width = textWidthIn(listWidth);
  for (std::int32_t start = 0, n; (n = wexText_nextLine(fontOf(h), text, start, width)) > 0; start += n) ++lines;
  return std::max(lines, 1);
}

// The index i is the position in the list. A text of 3 lines in a font 14 high gives 42 plus
// kWexConfirmRowExtra. Drawing and pointer tests share this height, so a hit matches the row that
// was drawn.
std::int32_t itemHeight(WexHandle h, const WexConfirmPart& part, bool exclusive, std::int32_t i, std::int32_t width) {
  const WexConfirmList& list = exclusive ? part.exclusiveList : part.answerList;
  return itemLines(h, itemText(part, exclusive, list.items[i]), width) * wexFont_getHeight(fontOf(h)) +
         kWexConfirmRowExtra;
}

std::int32_t itemsHeight(WexHandle h, const WexConfirmPart& part, bool exclusive, std::int32_t width) {
  const WexConfirmList& list = exclusive ? part.exclusiveList : part.answerList;
  std::int32_t total = 0;
  for (std::int32_t i = 0; i < list.count; ++i) total += itemHeight(h, part, exclusive, i, width);
  return total;
}

// Widest text + the mark column; every item on one line at that width.
void listPreferredSize(WexHandle h, const WexConfirmPart& part, bool exclusive, std::int32_t* width,
                       std::int32_t* height) {
  const WexConfirmList& list = exclusive ? part.exclusiveList : part.answerList;
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < list.count; ++i)
    widest = std::max(widest, wexText_width(fontOf(h), itemText(part, exclusive, list.items[i])));
  *width = widest + kWexConfirmListExtraWidth;
  *height = itemsHeight(h, part, exclusive, *width);
}

// The part of the dialog below the title. A dialog at y 0, 220 high, with a title of 24 gives an
// area from 24, 196 high; a title taller than the dialog leaves a height of 0.
WexRect contentArea(const WexComponentRecord& r, WexHandle title) {
  std::int32_t titleHeight = title == kWexInvalidHandle ? 0 : wexComponent_getHeight(title);
  return WexRect{r.x, r.y + titleHeight, r.width, std::max(r.height - titleHeight, 0)};
}

WexRect listRect(const WexConfirmList& list) { return WexRect{list.x, list.y, list.width, list.height}; }

// Only clears the flag; the next paint() does the layout. Callers store their own copy of the part
// first, since a later writePart() would bring the old flag back.
void invalidate(WexHandle h) {
  update(h, [](WexConfirmPart& p) { p.layoutValid = 0; });
  wexComponent_requestRepaint(h);
}

// The list's new state: focused when it meets the content area (if below), else enabled.
void settleListState(WexConfirmList& list, const WexRect& area) {
  WexRect bounds = listRect(list);
  // A list out of view must not take keys, and keyHandler() offers them only from kWexFocused up.
  // A state already that high is kept.
  if (!wexRect_intersects(&bounds, &area)) {
    list.state = kWexEnabled;
  } else if (list.state < kWexFocused) {
    list.state = kWexFocused;
  }
}

// Moves the offset so that the list's lower (downward) or upper edge lies in the content area.
void bringListIntoView(WexHandle h, bool downward) {
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  WexRect area = contentArea(r, part.title);
  const WexConfirmList& list = shownList(part);
  std::int32_t offset = part.scrollOffset;
  // The distance past the edge goes into the offset: with the list's lower edge at 260 and the
  // area's at 220, the offset grows by 40. layout() later cuts an offset that lies beyond the end
  // of the content.
  if (downward && list.y + list.height > area.y + area.height) offset += list.y + list.height - (area.y + area.height);
  if (!downward && list.y < area.y) offset -= area.y - list.y;
  if (offset == part.scrollOffset) return;
  part.scrollOffset = offset;
  writePart(h, part);
  invalidate(h);
}

void scrollBy(WexHandle h, std::int32_t step) {
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  WexRect area = contentArea(r, part.title);
  WexConfirmList& list = shownList(part);
  std::int32_t titleHeight = area.y - r.y;
  std::int32_t old = part.scrollOffset;
  // list.y already has the old offset taken off, so adding old cancels it and leaves content
  // height less visible height: 300 of content in an area of 200 gives 100. When everything fits,
  // the value is zero or less and the offset becomes 0.
  std::int32_t largest = old + (list.y - r.y) + list.height + cls()->marginBottom - titleHeight - area.height;
  std::int32_t offset = std::max(0, std::min(old + step, largest));
  if (offset == old) return;
  part.scrollOffset = offset;
  // The layout has not run yet, so the list's new place is worked out from its old one: going from
  // offset 24 to 36 moves it up by 12.
  WexRect moved = listRect(list);
  moved.y -= offset - old;
  bool meets = wexRect_intersects(&moved, &area);
  if (!meets) list.state = kWexEnabled;
  // Stored before bringListIntoView(), which reads the part again and may move the offset further.
  writePart(h, part);
  if (meets) {
    bringListIntoView(h, step > 0);
    update(h, [](WexConfirmPart& p) {
      WexConfirmList& l = shownList(p);
      if (l.state < kWexFocused) l.state = kWexFocused;
    });
  }
  invalidate(h);
}

// Places title and list for the current offset, using the sizes that resize() stored earlier. The
// caller has to set layoutValid afterwards; nothing here does.
void layout(WexHandle h) {
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  const ConfirmClass* c = cls();
  if (part.title != kWexInvalidHandle) wexComponent_setLocation(part.title, r.x, r.y);
  WexRect area = contentArea(r, part.title);
  std::int32_t textLeft = area.x + c->marginLeft;
  std::int32_t textWidth = r.width - c->marginLeft - c->marginRight;
  std::int32_t messageWidth = 0, messageHeight = 0;
  if (part.message != kWexInvalidHandle) wexText_measureBlock(fontOf(h), part.message, textWidth, &messageWidth, &messageHeight);
  if (part.dialogType == 1) return;
  WexConfirmList& list = shownList(part);
  part.contentHeight = messageHeight + list.height + c->marginTop + c->marginBottom;
  // The offset is corrected when the content has shrunk or the area has grown: with 300 of content
  // in an area of 200, an offset of 130 becomes 100, and content that fits goes back to 0.
  if (area.height >= part.contentHeight) {
    part.scrollOffset = 0;
  } else if (part.scrollOffset > part.contentHeight - area.height) {
    part.scrollOffset = part.contentHeight - area.height;
  }
  // With language direction 1 the list ends at the right margin: a text column from 5, 230 wide,
  // and a list of 150 give x = 5 + 230 - 150 = 85.
  list.x = wexGetLanguageDirection() == 1 ? textLeft + textWidth - list.width : textLeft;
  list.y = area.y + c->marginTop + messageHeight - part.scrollOffset;
  settleListState(list, area);
  writePart(h, part);
}

void resize(WexHandle h, std::int32_t width, std::int32_t height) {
  // These setters send messages when a size changes, so the part is read only after them; an
  // earlier copy would overwrite what a handler stored.
  wexComponent_setMinimumSize(h, width, height);
  wexComponent_setPreferredSize(h, width, height);
  WexConfirmPart part = readPart(h);
  const ConfirmClass* c = cls();
  std::int32_t titleHeight = 0;
  if (part.title != kWexInvalidHandle) {
    titleHeight = std::min(wexComponent_getPreferredHeightForWidth(part.title, width), height);
    wexComponent_setSize(part.title, width, titleHeight);
  }
  for (bool exclusive : {false, true}) {
    std::int32_t w = 0, hgt = 0;
    listPreferredSize(h, part, exclusive, &w, &hgt);
    WexConfirmList& list = exclusive ? part.exclusiveList : part.answerList;
    // The width is settled first and the height measured at that width, because a list cut from
    // 300 to 230 may wrap its longer texts into more lines.
    list.width = std::min(w, width - c->marginLeft - c->marginRight);
    list.height = std::min(itemsHeight(h, part, exclusive, list.width), height - titleHeight);
  }
  writePart(h, part);
  invalidate(h);
}

// resize() ends by clearing layoutValid, so the flag is set last; otherwise the next paint() would
// repeat the layout.
void relayoutNow(WexHandle h) {
  WexComponentRecord r = readRecord(h);
  resize(h, r.width, r.height);
  layout(h);
  update(h, [](WexConfirmPart& p) { p.layoutValid = 1; });
}

void drawList(WexHandle h, const WexConfirmPart& part, std::int32_t graphics) {
  bool exclusive = usesExclusiveList(part);
  const WexConfirmList& list = exclusive ? part.exclusiveList : part.answerList;
  std::int32_t row = rowHeight(h), font = fontOf(h), lineHeight = wexFont_getHeight(font);
  WexComponentRecord r = readRecord(h);
  // A foreground with a zero top byte turns into opaque black for the item texts, whereas paint()
  // leaves the message out for such a colour.
  std::uint32_t ink = (r.foreground >> 24) ? r.foreground : 0xFF000000u;
  wexGfx_setFont(graphics, font);
  wexGfx_setStrokeStyle(graphics, 0);
  // The comma expression adds the height of the row just handled and only then moves to the next
  // row, also after the continue below.
  for (std::int32_t i = 0, top = list.y; i < list.count; top += itemHeight(h, part, exclusive, i, list.width), ++i) {
    wexGfx_setColor(graphics, 0xFF000000u);
    WexRect mark{list.x + 2, top + (row - kWexConfirmMarkSize) / 2, kWexConfirmMarkSize - 1, kWexConfirmMarkSize - 1};
    wexGfx_drawRect(graphics, &mark);
    if (i == list.selected) {
      WexRect dot{mark.x + 2, mark.y + 2, 5, 5};
      wexGfx_fillRect(graphics, &dot);
    }
    if (i == list.focused && list.state >= kWexFocused) {
      WexRect frame{list.x, top, list.width - 1, itemHeight(h, part, exclusive, i, list.width) - 1};
      wexGfx_drawRect(graphics, &frame);
    }
    WexHandle text = itemText(part, exclusive, list.items[i]);
    if (text == kWexInvalidHandle) continue;
    wexGfx_setColor(graphics, ink);
    std::int32_t y = top + kWexConfirmRowExtra / 2;
    for (std::int32_t start = 0, n; (n = wexText_nextLine(font, text, start, textWidthIn(list.width))) > 0;
         start += n, y += lineHeight)
      wexGfx_drawStringRange(graphics, text, start, n, list.x + kWexConfirmTextIndent, y);
  }
}

void drawMessage(WexHandle h, const WexComponentRecord& r, const WexConfirmPart& part, const WexRect& area,
                 std::int32_t graphics) {
  const ConfirmClass* c = cls();
  std::int32_t font = fontOf(h);
  std::int32_t left = area.x + c->marginLeft, width = r.width - c->marginLeft - c->marginRight;
  std::int32_t y = area.y + c->marginTop - part.scrollOffset;
  std::int32_t height = wexFont_getHeight(font);
  bool rightToLeft = wexIsRightToLeft(r.direction);
  wexGfx_setColor(graphics, r.foreground);
  wexGfx_setStrokeStyle(graphics, 0);
  wexGfx_setFont(graphics, font);
  for (std::int32_t start = 0;;) {
    std::int32_t n = wexText_nextLine(font, part.message, start, width);
    if (n <= 0) break;
    // A line break at the end counts in n but is neither measured nor drawn: of 6 characters
    // ending in a break, 5 are drawn, while start still moves on by 6.
    std::int32_t drawn = n;
    char16_t* chars = wexString_lockChars(part.message);
    if (drawn > 0 && chars[start + drawn - 1] == u'\n') --drawn;
    std::int32_t lineWidth = wexFont_charsWidth(font, chars + start, drawn);
    wexString_unlockChars(part.message);
    std::int32_t x = rightToLeft ? left + width - lineWidth : left;
    wexGfx_drawStringRange(graphics, part.message, start, drawn, x, y);
    y += height;
    start += n;
  }
}

void paintSoftKeys(WexHandle h, const WexConfirmPart& part, const WexComponentRecord& r) {
  if (wexScreen_getSoftKeyCount() <= 0) return;
  const WexConfirmList& list = usesExclusiveList(part) ? part.exclusiveList : part.answerList;
  WexRect area = contentArea(r, part.title);
  // In both masks 1 stands for something above and 2 for something below: hidden content for
  // scroll, items before or after the focused one for focus. The middle item of three gives a
  // focus mask of 3.
  std::int32_t scroll = 0, focus = 0;
  if (part.scrollOffset > 0) scroll |= 1;
  if (r.y + r.height < list.y + list.height + cls()->marginBottom) scroll |= 2;
  if (part.dialogType != 1) {
    if (list.focused > 0) focus |= 1;
    if (list.focused < list.count - 1) focus |= 2;
  }
  std::int32_t view[4] = {0, part.scrollOffset, r.width, area.height};
  wexSoftKey_setScrollBar(view, r.width, part.contentHeight);
  wexSoftKey_setScrollState(scroll);
  wexSoftKey_setFocusState(focus);
  wexSoftKey_paint();
}

void paint(WexHandle h, std::int32_t graphics) {
  // Changes are collected in the flag, so several before one paint cost a single layout. The part
  // is read again below, because layout() has written to it.
  if (!readPart(h).layoutValid) {
    layout(h);
    update(h, [](WexConfirmPart& p) { p.layoutValid = 1; });
  }
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  WexRect saved{};
  wexGfx_getClip(graphics, &saved);
  if (part.title != kWexInvalidHandle) {
    WexRect titleBounds{wexComponent_getX(part.title), wexComponent_getY(part.title), wexComponent_getWidth(part.title),
                        wexComponent_getHeight(part.title)};
    wexGfx_clipToRect(graphics, &titleBounds);
    wexComponent_paint(part.title, graphics);
    wexGfx_setClip(graphics, &saved);
  }
  WexRect area = contentArea(r, part.title);
  if (r.background >> 24) {
    wexGfx_setColor(graphics, r.background & 0xFFFFFF);
    wexGfx_fillRect(graphics, &area);
  }
  WexRect inner{area.x + r.insetLeft, area.y + r.insetTop, std::max(area.width - r.insetLeft - r.insetRight, 0),
                std::max(area.height - r.insetTop - r.insetBottom, 0)};
  wexGfx_clipToRect(graphics, &inner);
  if ((r.foreground >> 24) && part.message != kWexInvalidHandle) drawMessage(h, r, part, area, graphics);
  if (part.dialogType != 1) {
    // The message was clipped to the insets, but the list has bounds of its own, so the saved clip
    // comes back before the list's clip is applied.
    wexGfx_setClip(graphics, &saved);
    WexRect bounds = listRect(shownList(part));
    wexGfx_clipToRect(graphics, &bounds);
    drawList(h, part, graphics);
  }
  wexGfx_setClip(graphics, &saved);
  paintSoftKeys(h, part, r);
}

void setSoftLabels(WexHandle h) {
  if (wexScreen_getSoftKeyCount() <= 0) return;
  WexConfirmPart part = readPart(h);
  wexSoftKey_resetLabels();
  auto label = [](WexHandle text, std::int32_t key) {
    if (text == kWexInvalidHandle) return;
    char16_t* chars = wexString_lockChars(text);
    std::int32_t n = wexString_length(text);
    wexSoftKey_setLabel(chars, n, key);
    wexString_unlockChars(text);
  };
  label(part.okText, part.okKeyPosition);
  // A permission question gets no cancel label, which agrees with keyHandler(): it drops the
  // cancel key for type 0.
  if (part.dialogType != 0) label(part.cancelText, part.cancelKeyPosition);
}

// Each showing starts at the top with the first item focused, but the selected item is kept, so an
// initial mode set beforehand stays marked.
void show(WexHandle h, std::int32_t graphics) {
  WexConfirmPart part = readPart(h);
  if (part.title != kWexInvalidHandle) wexComponent_show(part.title, graphics);
  update(h, [](WexConfirmPart& p) {
    if (p.dialogType != 1) shownList(p).focused = 0;
    p.scrollOffset = 0;
    p.layoutValid = 0;
  });
  setSoftLabels(h);
}

void hide(WexHandle h) {
  update(h, [](WexConfirmPart& p) { shownList(p).state = kWexEnabled; });
  // The answer's labels do not outlive the question.
  if (wexScreen_getSoftKeyCount() > 0) wexSoftKey_resetLabels();
  WexConfirmPart part = readPart(h);
  if (part.title != kWexInvalidHandle) wexComponent_hide(part.title);
}

// The native form: the host's two-answer box on the screen graphics, with the key given.
std::int32_t drawNative(WexHandle h, std::int32_t key) {
  // Painting and answering share this call: nativePaint() passes -1 as the key and drops the
  // result, while nativeKeyHandler() passes the real key and reads the answer from the result.
  std::int32_t graphics = wexScreen_getGraphics();
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  wexGfx_setStrokeStyle(graphics, 0);
  wexGfx_setFont(graphics, r.font);
  WexRect bounds{r.x, r.y, r.width, r.height};
  wexGfx_setClip(graphics, &bounds);
  wexScreen_beginDraw();
  wexGfx_setColor(graphics, r.background & 0xFFFFFF);
  wexGfx_fillRect(graphics, &bounds);
  WexHandle titleText = part.title == kWexInvalidHandle ? kWexInvalidHandle : wexTitle_getText(part.title);
  std::int32_t result;
  // If either text is missing, both go to the box as null with length 0. The strings stay locked
  // until the box returns, since it is handed their characters directly.
  if (part.message != kWexInvalidHandle && titleText != kWexInvalidHandle) {
    const char16_t* title = wexString_lockChars(titleText);
    const char16_t* message = wexString_lockChars(part.message);
    result = wexGfx_drawConfirmBox(graphics, part.permissionIndex, key, title, wexString_length(titleText), message,
                                   wexString_length(part.message));
    wexString_unlockChars(part.message);
    wexString_unlockChars(titleText);
  } else {
    result = wexGfx_drawConfirmBox(graphics, part.permissionIndex, key, nullptr, 0, nullptr, 0);
  }
  wexScreen_endDraw();
  return result;
}

std::int32_t nativePaint(WexMessage* m) {
  if (m->id != kWexMsgPaint) return wexComponent_defaultHandler(m);
  if (wexScreen_getSoftKeyCount() > 0) {
    wexSoftKey_resetLabels();
    wexSoftKey_setScrollState(0);
    wexSoftKey_setFocusState(0);
    wexSoftKey_paint();
  }
  drawNative(m->handle, -1);
  return 0;
}

// Each key of kind 2 or 3 draws the box again, and only its two answer values send a response. The
// mode reported is the initial one, not that of the item selected in the list.
std::int32_t nativeKeyHandler(WexKeyRecord* key) {
  if (key->kind != 2 && key->kind != 3) return 0;
  std::int32_t answer = drawNative(key->handle, key->keyCode);
  if (answer == kNativeAccepted || answer == kNativeRefused)
    wexComponent_notify(key->handle, kWexConfirmResponse, answer == kNativeAccepted ? 1 : 0,
                        readPart(key->handle).initialMode);
  return 0;
}

// The answer of OK on a normal dialog: (allowed, mode) of the selected item.
void answerOf(const WexConfirmPart& part, std::int32_t* allowed, std::int32_t* mode) {
  struct Entry {
    std::int32_t bit, allowed, mode;
  };
  // The rows must keep the order of rebuildAnswers(), because the selected position becomes the
  // index once rows without a mask bit are left out. Session and one-shot modes give the mask 0x3E
  // and the bits 2, 8, 4, 0x10, 0x20 in turn, so position 1 means allowed with kWexModeOneShot.
  constexpr Entry kTable[] = {{1, 1, kWexModeBlanket},  {2, 1, kWexModeSession},   {8, 1, kWexModeOneShot},
                              {4, 0, kWexModeSession},  {0x10, 0, kWexModeOneShot}};
  Entry entries[6];
  std::int32_t counted = 0;
  for (const Entry& e : kTable)
    if (part.choiceMask & e.bit) entries[counted++] = e;
  entries[counted] = {0x20, 0, kWexModeNo};
  std::int32_t index = part.answerList.selected;
  if (index < 0 || index > counted) {
    *allowed = 0;
    *mode = kWexModeOneShot;
    return;
  }
  *allowed = entries[index].allowed;
  *mode = entries[index].mode;
}

// The answer list's own keys: up and down move the focus, select selects. True when taken.
bool listKey(WexHandle h, const WexKeyRecord* key) {
  bool taken = false;
  update(h, [&](WexConfirmPart& p) {
    WexConfirmList& list = shownList(p);
    // At either end a move is not taken: down on the last item leaves taken false, and
    // keyHandler() scrolls instead. An empty list takes nothing, as focused 0 is not below count
    // 0. Select works with kind 3 alone, so repeats do not choose again.
    bool moves = key->kind == 2 || key->kind == 3;
    if (moves && key->keyCode == 19 && list.focused < list.count - 1) {
      ++list.focused;
      taken = true;
    } else if (moves && key->keyCode == 17 && list.focused > 0) {
      --list.focused;
      taken = true;
    } else if (key->kind == 3 && key->keyCode == kWexKeySelect && list.focused >= 0 && list.focused < list.count) {
      list.selected = list.focused;
      taken = true;
    }
  });
  if (taken) wexComponent_requestRepaint(h);
  return taken;
}

void answerOk(WexHandle h, const WexConfirmPart& part) {
  if (part.dialogType == 0) {
    std::int32_t allowed = 0, mode = 0;
    answerOf(part, &allowed, &mode);
    wexComponent_notify(h, kWexConfirmResponse, allowed, mode);
  } else {
    wexComponent_notify(h, kWexConfirmChoice, part.exclusiveList.selected, 0);
  }
}

std::int32_t keyHandler(WexKeyRecord* key) {
  WexHandle h = key->handle;
  WexConfirmPart part = readPart(h);
  // Soft key codes are the position plus 20, so position 1 answers to code 21. Both soft keys are
  // handled before the list can see them.
  if (key->kind == 3 && key->keyCode == part.okKeyPosition + 20) {
    answerOk(h, part);
    return 0;
  }
  if (key->kind == 3 && key->keyCode == part.cancelKeyPosition + 20) {
    if (part.dialogType != 0) wexComponent_notify(h, kWexConfirmCancel, 0);
    return 0;
  }
  // The list gets the key first, but only while it is in view. An up or down key that it leaves
  // scrolls the content by kScrollStep.
  bool offered = part.dialogType != 1 && shownList(part).state >= kWexFocused;
  bool taken = offered && listKey(h, key);
  bool repeatedOrClicked = key->kind == 2 || key->kind == 3;
  // listKey() has just stored the focused item as the selected one, so the answer needs a fresh
  // part; the copy from the top still has the old selection. For the other types select only marks
  // the item, and OK reports it.
  if (taken && key->kind == 3 && key->keyCode == kWexKeySelect && part.dialogType == 0) {
    // The permission question: select answers with the focused answer, as a handset user
    // expects (the OK soft key answers with the selected one).
    answerOk(h, readPart(h));
  } else if (taken) {
    if (repeatedOrClicked && key->keyCode >= 16 && key->keyCode <= 19)
      bringListIntoView(h, key->keyCode == 16 || key->keyCode == 19);
  } else if (repeatedOrClicked && key->keyCode == 17) {
    scrollBy(h, -kScrollStep);
  } else if (repeatedOrClicked && key->keyCode == 19) {
    scrollBy(h, kScrollStep);
  }
  return 0;
}

std::int32_t pointerHandler(WexPointerRecord* pointer) {
  if (pointer->p2 != 0) return 0;
  WexHandle h = pointer->handle;
  WexComponentRecord r = readRecord(h);
  WexConfirmPart part = readPart(h);
  WexConfirmList& list = shownList(part);
  WexRect area = contentArea(r, part.title), bounds = listRect(list);
  std::int32_t kind = pointer->p1, x = pointer->p3, y = pointer->p4;
  // Both tests are needed: a scrolled list can reach outside the content area, and a hit on that
  // hidden stretch must not count.
  bool inside = wexRect_containsPoint(&area, x, y) && wexRect_containsPoint(&bounds, x, y);
  std::int32_t row = -1;
  for (std::int32_t i = 0, top = list.y; i < list.count && row < 0; ++i) {
    std::int32_t height = itemHeight(h, part, usesExclusiveList(part), i, list.width);
    if (y >= top && y < top + height) row = i;
    top += height;
  }
  bool onItem = inside && row >= 0;
  if (kind == 0 && inside) {
    if (list.state < kWexFocused) list.state = kWexFocused;
    part.pointerArmed = 1;
    part.releaseCount = 0;
    if (onItem) list.focused = row;
  } else if ((kind == 1 || kind == 2) && part.pointerArmed) {
    // Selects only when the pointer ends on the focused item: a press on row 2 and a release on
    // row 3 leave the selection alone. No answer is sent here; that is left to the keys.
    if (onItem && row == list.focused) list.selected = row;
    if (++part.releaseCount >= 2) part.pointerArmed = 0;
  }
  part.pointerInside = inside ? 1 : 0;
  writePart(h, part);
  wexComponent_requestRepaint(h);
  return 0;
}

std::int32_t messageHandler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgLocation:
      invalidate(h);
      return 0;
    case kWexMsgSize:
      resize(h, m->p1, m->p2);
      return 0;
    case kWexMsgRelayout:
      // This case also goes on to the default handler, once the dialog's own sizes and layout are
      // in place.
      relayoutNow(h);
      return wexComponent_defaultHandler(m);
    case kWexMsgShow:
      show(h, m->p1);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgHide:
      hide(h);
      return 0;
    case kWexConfirmMsgMessage:
    case kWexConfirmMsgOkText:
    case kWexConfirmMsgChoice1:
    case 37:
    case kWexConfirmMsgChoice2to4:
    case kWexConfirmMsgChoice5:
    case kWexConfirmMsgChoice6:
    case kWexConfirmMsgTitle:
    case kWexConfirmMsgCancelText:
      // A dialog that is not shown must not replace the labels on screen; show() sets them from
      // the stored texts later.
      if (wexComponent_isShown(h)) setSoftLabels(h);
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

// The range test guards the slot lookup: ids outside 0 to kWexConfirmSlots - 1 go to the default
// handler, as do all messages while the class record is missing.
std::int32_t dispatch(WexMessage* m) {
  ConfirmClass* c = cls();
  if (!c || m->id < 0 || m->id >= kWexConfirmSlots) return wexComponent_defaultHandler(m);
  return wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
}

std::int32_t keyEntry(WexKeyRecord* key) {
  ConfirmClass* c = cls();
  return c ? wexFunctionFromWord<WexKeyHandler>(c->keyHandler)(key) : 0;
}

std::int32_t pointerEntry(WexPointerRecord* pointer) {
  ConfirmClass* c = cls();
  return c ? wexFunctionFromWord<WexPointerHandler>(c->pointerHandler)(pointer) : 0;
}

// A child's events stay inside the dialog: a repaint of the child repaints the dialog.
std::int32_t childHook(WexResponseCallback callback, WexEventRecord* event) {
  if (event->id == kWexEventRepaint) {
    WexHandle parent = wexComponent_getParent(event->handle);
    if (parent != kWexInvalidHandle) wexComponent_requestRepaint(parent);
  }
  const std::int32_t response[7] = {event->id, event->handle, 0, event->p1, event->p2, event->p3, event->p4};
  if (callback) callback(response);
  return 1;
}

void resetClass(ConfirmClass* c) {
  *c = {};
  for (std::uint32_t& slot : c->slots) slot = wexFunctionWord(messageHandler);
  c->keyHandler = wexFunctionWord(keyHandler);
  c->pointerHandler = wexFunctionWord(pointerHandler);
}

// The answer list for the modes, in the order s1, s2, s4, s3, s5, s6 as far as allowed.
void rebuildAnswers(WexConfirmPart& part, std::int32_t modes) {
  std::int32_t items[6], n = 0, mask = 0x20;
  // One mode brings both an allowing and a refusing item, but the refusals follow after all the
  // allowances: session and one-shot give the items 1, 3, 2, 4. Bit 0x20 is set for any modes,
  // matching the entry that answerOf() appends without a test.
  if (modes & kWexModeBlanket) items[n++] = 0, mask |= 1;
  if (modes & kWexModeSession) items[n++] = 1, mask |= 2 | 4;
  if (modes & kWexModeOneShot) items[n++] = 3, mask |= 8 | 0x10;
  if (modes & kWexModeSession) items[n++] = 2;
  if (modes & kWexModeOneShot) items[n++] = 4;
  if (modes & kWexModeNo) items[n++] = 5;
  WexConfirmList& list = part.answerList;
  std::copy(items, items + n, list.items);
  list.count = n;
  // Old positions mean nothing in the new list, so the selection is dropped.
  // wexConfirm_setInitialInteractionMode() must therefore be called after the modes are set.
  list.selected = -1;
  list.focused = 0;
  part.choiceMask = mask;
  part.choiceCount = n;
  part.interactionModes = modes;
}

}  // namespace

std::int32_t wexConfirm_classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<ConfirmClass*>(wexMem_alloc(sizeof(ConfirmClass)));
  if (!c) return -1;
  resetClass(c);
  gClass = c;
  return 0;
}

std::int32_t wexConfirm_classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

void wexConfirm_install() {
  wexToolkit_installClass(kWexConfirmClassBit, wexConfirm_classInit, wexConfirm_classFini);
}

WexHandle wexConfirm_create(std::int32_t version) {
  if (version != kWexConfirmVersion || !cls()) return kWexInvalidHandle;
  WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexConfirmPart));
  if (h == kWexInvalidHandle) return kWexInvalidHandle;
  {
    auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    // The component gets the entry functions and not the handlers, so a later change in the class
    // record reaches this dialog too.
    if (!wexComponent_init(h, record, dispatch, wexDefaultKeyHandler, keyEntry, pointerEntry, version,
                           kWexConfirmType)) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      return kWexInvalidHandle;
    }
    WexConfirmPart part{};
    part.tag = kWexTagConfirm;
    part.permissionIndex = -1;
    part.initialMode = -1;
    part.interactionModes = -1;
    // Handles start out invalid because wexConfirm_destroy() deletes those that are not, also when
    // creation stops half-way.
    part.title = part.message = part.okText = part.cancelText = kWexInvalidHandle;
    for (WexHandle& s : part.choiceText) s = kWexInvalidHandle;
    for (WexHandle& s : part.exclusiveText) s = kWexInvalidHandle;
    part.okKeyPosition = 1;
    part.cancelKeyPosition = 2;
    part.answerList = {6, {0, 1, 2, 3, 4, 5}, -1, 0, 0, 0, 0, 0, kWexEnabled};
    part.exclusiveList = {2, {0, 1}, -1, 0, 0, 0, 0, 0, kWexEnabled};
    part.choiceCount = 6;
    *reinterpret_cast<WexConfirmPart*>(reinterpret_cast<std::uint8_t*>(record) + kWexConfirmPart) = part;
    wexHandle_unlock(h);
  }
  bool ok = true;
  for (std::int32_t i = 0; i < 6 && ok; ++i) {
    const char16_t* text = kAnswerTexts[i];
    std::int32_t n = 0;
    while (text[n]) ++n;
    ok = wexConfirm_setChoiceText(h, i + 1, text, n) == 0;
  }
  WexHandle title = ok ? wexTitle_create(kTitleVersion) : kWexInvalidHandle;
  // The part does not name the title yet, so on failure it is deleted separately;
  // wexConfirm_destroy() frees the rest.
  if (title == kWexInvalidHandle || wexTitle_setText(title, kDefaultTitle, 12) < 0) {
    if (title != kWexInvalidHandle) wexTitle_delete(title);
    wexConfirm_destroy(h);
    return kWexInvalidHandle;
  }
  wexComponent_setParent(title, h);
  wexComponent_setEventHook(title, childHook);
  update(h, [&](WexConfirmPart& p) { p.title = title; });
  wexComponent_setFocusPolicy(h, 1);
  wexComponent_setInsets(h, 0, 0, 0, 0);
  wexComponent_setMinimumSize(h, wexScreen_getWidth(), wexScreen_getHeight());
  wexComponent_setPreferredSize(h, wexScreen_getWidth(), wexScreen_getHeight());
  // Sent last, so that its handler finds title, texts and size in place.
  wexComponent_send(h, kWexMsgCreated, version);
  return h;
}

void wexConfirm_destroy(WexHandle h) {
  // Sent while the dialog is still whole, so a handler can read it. The part is copied afterwards
  // to include what the handler changed.
  wexComponent_send(h, kWexMsgDeleting);
  WexConfirmPart part = readPart(h);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!record) return;
  wexComponent_detachFromParent(h, record);
  wexHandle_unlock(h);
  for (WexHandle s : {part.message, part.okText, part.cancelText})
    if (s != kWexInvalidHandle) wexString_delete(s);
  for (WexHandle s : part.choiceText)
    if (s != kWexInvalidHandle) wexString_delete(s);
  for (WexHandle s : part.exclusiveText)
    if (s != kWexInvalidHandle) wexString_delete(s);
  if (part.title != kWexInvalidHandle) wexTitle_delete(part.title);
  record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, 0, kWexTagComponent));
  if (!record) return;
  // Both tags are cleared before the memory is freed, so that a typed lock no longer matches this
  // block.
  reinterpret_cast<WexConfirmPart*>(reinterpret_cast<std::uint8_t*>(record) + kWexConfirmPart)->tag = 0;
  wexComponent_unlink(record);
  record->tag = 0;
  wexHandle_unlock(h);
  wexHandle_free(h);
}

void wexConfirm_setPermissionIndex(WexHandle h, std::int32_t index) {
  WexConfirmPart part = readPart(h);
  std::int32_t old = part.permissionIndex;
  part.permissionIndex = index;
  writePart(h, part);
  if (old != index) wexComponent_send(h, kWexConfirmMsgPermission, index, old);
}

std::int32_t wexConfirm_setMessage(WexHandle h, const char16_t* chars, std::int32_t count) {
  // A null text removes the message. On failure nothing is sent and -1 is returned.
  if (!replaceString(h, offsetof(WexConfirmPart, message), chars, count)) return -1;
  wexComponent_send(h, kWexConfirmMsgMessage);
  return 0;
}

std::int32_t wexConfirm_setTitle(WexHandle h, const char16_t* chars, std::int32_t count) {
  WexHandle title = readPart(h).title;
  if (title != kWexInvalidHandle && wexTitle_setText(title, chars, chars ? count : 0) < 0) return -1;
  wexComponent_send(h, kWexConfirmMsgTitle);
  return 0;
}

std::int32_t wexConfirm_setOkText(WexHandle h, const char16_t* chars, std::int32_t count) {
  if (!replaceString(h, offsetof(WexConfirmPart, okText), chars, count)) return -1;
  wexComponent_send(h, kWexConfirmMsgOkText);
  return 0;
}

std::int32_t wexConfirm_setCancelText(WexHandle h, const char16_t* chars, std::int32_t count) {
  if (!replaceString(h, offsetof(WexConfirmPart, cancelText), chars, count)) return -1;
  wexComponent_send(h, kWexConfirmMsgCancelText);
  return 0;
}

std::int32_t wexConfirm_setChoiceText(WexHandle h, std::int32_t n, const char16_t* chars, std::int32_t count) {
  if (n < 1 || n > 6) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  if (!replaceString(h, choiceField(n - 1), chars, count)) return -1;
  // Choices 2 to 4 share one message id, so a handler cannot tell from the id which of them
  // changed.
  constexpr std::int32_t kMessages[6] = {kWexConfirmMsgChoice1,    kWexConfirmMsgChoice2to4, kWexConfirmMsgChoice2to4,
                                         kWexConfirmMsgChoice2to4, kWexConfirmMsgChoice5,    kWexConfirmMsgChoice6};
  wexComponent_send(h, kMessages[n - 1]);
  return 0;
}

std::int32_t wexConfirm_setExclusiveText(WexHandle h, std::int32_t n, const char16_t* chars, std::int32_t count) {
  if (n < 1 || n > 2) {
    wexRaiseError(kWexErrorBadArgument);
    return -1;
  }
  if (!replaceString(h, exclusiveField(n - 1), chars, count)) return -1;
  wexComponent_send(h, n == 1 ? kWexConfirmMsgExclusive1 : kWexConfirmMsgExclusive2);
  return 0;
}

std::int32_t wexConfirm_setExclusiveChoices(WexHandle h, const char16_t* first, std::int32_t firstCount,
                                            const char16_t* second, std::int32_t secondCount) {
  if (!replaceString(h, exclusiveField(0), first, firstCount) || !replaceString(h, exclusiveField(1), second, secondCount))
    return -1;
  // With the first choice selected, OK reports position 0 instead of -1 when the user changes
  // nothing.
  update(h, [](WexConfirmPart& p) { p.exclusiveList.selected = 0; });
  // Sending the unchanged size makes resize() measure the list again for the new texts.
  wexComponent_send(h, kWexMsgSize, wexComponent_getWidth(h), wexComponent_getHeight(h));
  return 0;
}

void wexConfirm_setOkKeyPosition(WexHandle h, std::int32_t position) {
  // Positions 1 to 3 correspond to the key codes 21 to 23 in keyHandler(). The label moves when
  // setSoftLabels() next runs.
  if (position < 1 || position > 3) return wexRaiseError(kWexErrorBadArgument);
  update(h, [&](WexConfirmPart& p) { p.okKeyPosition = position; });
}

void wexConfirm_setCancelKeyPosition(WexHandle h, std::int32_t position) {
  if (position < 1 || position > 3) return wexRaiseError(kWexErrorBadArgument);
  update(h, [&](WexConfirmPart& p) { p.cancelKeyPosition = position; });
}

void wexConfirm_setDialogType(WexHandle h, std::int32_t type) {
  // Only stores the type; show() then lays out and labels the dialog for it.
  update(h, [&](WexConfirmPart& p) { p.dialogType = type; });
}

std::int32_t wexConfirm_setInteractionModes(WexHandle h, std::int32_t modes) {
  // Equal modes leave the list alone, which also keeps the selected answer.
  if (readPart(h).interactionModes == modes) return 0;
  update(h, [&](WexConfirmPart& p) {
    rebuildAnswers(p, modes);
    p.layoutValid = 0;
  });
  wexComponent_send(h, kWexConfirmMsgModes, modes, 0);
  wexComponent_send(h, kWexMsgSize, wexComponent_getWidth(h), wexComponent_getHeight(h));
  return 0;
}

void wexConfirm_setInitialInteractionMode(WexHandle h, std::int32_t mode) {
  update(h, [&](WexConfirmPart& p) {
    // The index counts the allowing rows in front, in the order of rebuildAnswers(): with session
    // and one-shot allowed, one-shot is 0 + 1 = 1, and with blanket as well it is 2. A mode that
    // is not allowed falls back to the first row.
    std::int32_t allowed = p.interactionModes;
    bool blanket = allowed & kWexModeBlanket, session = allowed & kWexModeSession;
    std::int32_t index = 0;
    if (mode == kWexModeBlanket && blanket) index = 0;
    if (mode == kWexModeSession && session) index = blanket ? 1 : 0;
    if (mode == kWexModeOneShot && (allowed & kWexModeOneShot)) index = (blanket ? 1 : 0) + (session ? 1 : 0);
    p.initialMode = mode;
    // An empty list has no row to select, so its selection stays as it was.
    if (index < p.answerList.count) p.answerList.selected = index;
    p.answerList.focused = 0;
  });
  wexComponent_requestRepaint(h);
}

void wexConfirm_setBackgroundColor(WexHandle h, std::uint32_t color) {
  WexLock lock(h, 0, kWexTagComponent);
  if (lock) lock.as<WexComponentRecord>()->background = color;
}

void wexConfirm_setForegroundColor(WexHandle h, std::uint32_t color) {
  WexLock lock(h, 0, kWexTagComponent);
  if (lock) lock.as<WexComponentRecord>()->foreground = color;
}

void wexConfirm_setClientInsets(std::int32_t top, std::int32_t left, std::int32_t right, std::int32_t bottom) {
  // The margins belong to the class, so they apply to each dialog from its next resize or layout
  // on; no repaint is requested here.
  if (ConfirmClass* c = cls()) {
    c->marginTop = top;
    c->marginLeft = left;
    c->marginRight = right;
    c->marginBottom = bottom;
  }
}

void wexConfirm_useNativeDialog() {
  // This switches existing dialogs too, because keys and painting look up their handler in the
  // class record. The pointer handler is left as it was.
  if (ConfirmClass* c = cls()) {
    c->keyHandler = wexFunctionWord(nativeKeyHandler);
    c->slots[kWexMsgPaint] = wexFunctionWord(nativePaint);
  }
}

void wexConfirm_setHandler(std::int32_t index, WexMessageHandler handler) {
  // Null is refused because dispatch() calls the slot without a test.
  if (index < 0 || index >= kWexConfirmSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  if (ConfirmClass* c = cls()) c->slots[index] = wexFunctionWord(handler);
}

// These getters read a copy of the part, so the numbers come back as 0 when the part cannot be
// locked.
std::int32_t wexConfirm_getInteractionModes(WexHandle h) { return readPart(h).interactionModes; }
std::int32_t wexConfirm_getInitialMode(WexHandle h) { return readPart(h).initialMode; }
std::int32_t wexConfirm_getChoiceMask(WexHandle h) { return readPart(h).choiceMask; }
std::int32_t wexConfirm_getChoiceCount(WexHandle h) { return readPart(h).choiceCount; }
std::int32_t wexConfirm_getScrollOffset(WexHandle h) { return readPart(h).scrollOffset; }
std::int32_t wexConfirm_getDialogType(WexHandle h) { return readPart(h).dialogType; }
WexHandle wexConfirm_getTitle(WexHandle h) { return readPart(h).title; }
WexHandle wexConfirm_getMessage(WexHandle h) { return readPart(h).message; }

std::int32_t wexConfirm_getListCount(WexHandle h, bool exclusive) {
  WexConfirmPart p = readPart(h);
  return (exclusive ? p.exclusiveList : p.answerList).count;
}

WexHandle wexConfirm_getListItemText(WexHandle h, bool exclusive, std::int32_t index) {
  WexConfirmPart p = readPart(h);
  const WexConfirmList& list = exclusive ? p.exclusiveList : p.answerList;
  // The index is the position on screen, not the choice number; a position outside the list has no
  // text.
  if (index < 0 || index >= list.count) return kWexInvalidHandle;
  return itemText(p, exclusive, list.items[index]);
}

std::int32_t wexConfirm_getSelectedIndex(WexHandle h, bool exclusive) {
  WexConfirmPart p = readPart(h);
  return (exclusive ? p.exclusiveList : p.answerList).selected;
}

std::int32_t wexConfirm_getFocusedIndex(WexHandle h, bool exclusive) {
  WexConfirmPart p = readPart(h);
  return (exclusive ? p.exclusiveList : p.answerList).focused;
}

void wexConfirm_getListBounds(WexHandle h, bool exclusive, WexRect* bounds) {
  // The position is that of the last layout(), so after a scroll it stays the old one until the
  // dialog is painted.
  WexConfirmPart p = readPart(h);
  *bounds = listRect(exclusive ? p.exclusiveList : p.answerList);
}
