// The date field (see wex_date_field.h).
#include "ui/widgets/wex_date_field.h"

#include <algorithm>
#include <string>

#include "ui/engine/wex_event.h"
#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_component_state.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Keeps a date and time in a toolkit component and shows it as one or two text lines. Most setters
// change the part stored behind the component record and then send a message; dispatch finds the
// class slot for it, and the handler there rewrites the texts, recomputes the sizes or asks for a
// repaint. The select key or a touch on the focused line requests the screen, and the editor opens
// when the answer arrives. Slots and style belong to the class, so it must be initialised before a
// field is created.
struct StyleColor {
  std::int32_t source;  // 1 the value, 2 foreground, 3 background, 4 the highlight text colour
  std::uint32_t value;
};
struct DateFieldStyle {
  StyleColor outlineIdle, outlineFocused;
  std::int32_t focusMark;  // 1 dotted, 2 solid, 3 none
  StyleColor focusColor, highlightText, highlightFill;
};
struct DateFieldClass {
  // Functions are kept as 32-bit words, one slot for each message id. The editor swaps the paint
  // slot, the key word and the pointer word while it is open.
  std::uint32_t slots[kWexDateFieldSlots];
  std::uint32_t activeKey, pointer;
  DateFieldStyle style;
};

struct DateFieldPart {
  std::uint32_t tag;
  // While this is 0 the year and the four bytes after it do not count as a value; invalidating
  // clears only this flag and leaves them as they were.
  std::int32_t valueSet;
  std::int32_t year;
  std::int8_t month, day, hour, minute;
  std::int32_t inputMode;
  std::int32_t editorOpen;
  std::int32_t focusedLine;
  WexHandle dateText;
  WexHandle timeText;
  WexHandle title;
};
// Three words, four single bytes and six more words give 12 + 4 + 24 = 40, which holds only with
// 4-byte handles.
static_assert(sizeof(DateFieldPart) == 40, "32-bit layout");
constexpr std::size_t kPart = sizeof(WexComponentRecord);
#define DFIE_FIELD(name) (kPart + offsetof(DateFieldPart, name))

VM_BSS DateFieldClass* gClass;

DateFieldClass* cls() {
  if (!gClass) wexRaiseError(kWexErrorBadState);
  return gClass;
}

// Copies the part out under a short lock, so callers can go on to other toolkit calls without
// holding it; changes to the copy are not stored. If the lock fails the result is all zeros, which
// reads as an unset value.
DateFieldPart part(WexHandle h) {
  WexLock lock(h, kPart, kWexTagDateField);
  return lock ? *lock.as<DateFieldPart>(kPart) : DateFieldPart{};
}
std::int32_t readField(WexHandle h, std::size_t field) { return wexHandle_readInt(h, kPart, kWexTagDateField, field); }
void writeField(WexHandle h, std::size_t field, std::int32_t v) {
  wexHandle_writeInt(h, kPart, kWexTagDateField, field, v);
}

// Source 4 goes on to the highlight text colour, so highlightText must not itself have source 4 or
// the recursion would not end. With the initial style, focusColor has source 4 and highlightText
// source 2, so the focus mark takes the component's foreground.
std::uint32_t colorOf(const StyleColor& c, const WexComponentRecord& r, const DateFieldStyle& s) {
  if (c.source == 2) return r.foreground;
  if (c.source == 3) return r.background;
  if (c.source == 4) return colorOf(s.highlightText, r, s);
  return c.value;
}
// The top byte is the opacity: 0x00FFFFFF is left out and 0xFF000000 is painted.
bool drawn(std::uint32_t color) { return (color >> 24) != 0; }

void writeLine(WexHandle buffer, std::int32_t line, const DateFieldPart& p) {
  CalendarValue v{p.year, p.month, p.day, p.hour, p.minute};
  std::u16string text = RkWexDateFieldFormat(line, p.valueSet ? &v : nullptr);
  // 64 is the size both buffers are created with, so a longer text is cut to fit.
  wexStringBuffer_set(buffer, text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 64)));
}

void writeLines(WexHandle h) {
  DateFieldPart p = part(h);
  writeLine(p.dateText, kDateFieldDateLine, p);
  writeLine(p.timeText, kDateFieldTimeLine, p);
}

bool showsDate(std::int32_t mode) { return mode != kWexDateModeTime; }
bool showsTime(std::int32_t mode) { return mode != kWexDateModeDate; }

// The first pair is the smallest size: one W wide and one font height for each shown line, plus
// insets. The second pair is at least as wide as the screen and as high as the measured texts.
// With insets of 2, a font height of 12 and both lines, the smallest height is 12 * 2 + 4 = 28.
WexSizes sizes(WexHandle h) {
  DateFieldPart p = part(h);
  std::int32_t font = wexComponent_getFont(h);
  std::int32_t insetsX = wexComponent_getInsetLeft(h) + wexComponent_getInsetRight(h);
  std::int32_t insetsY = wexComponent_getInsetTop(h) + wexComponent_getInsetBottom(h);
  std::int32_t lines = p.inputMode == kWexDateModeDateTime ? 2 : 1;
  static const char16_t kW = u'W';
  std::int32_t widest = 0, height = 0;
  for (WexHandle text : {showsDate(p.inputMode) ? p.dateText : kWexInvalidHandle,
                         showsTime(p.inputMode) ? p.timeText : kWexInvalidHandle}) {
    if (text == kWexInvalidHandle) continue;
    std::int32_t w = 0, lh = 0;
    wexText_measureLine(font, text, &w, &lh);
    widest = std::max(widest, w);
    height += lh;
  }
  return {wexFont_charsWidth(font, &kW, 1) + insetsX, wexFont_getHeight(font) * lines + insetsY,
          std::max(widest + insetsX, wexScreen_getWidth()), height + insetsY};
}

void releaseEvents(WexHandle h) {
  wexComponent_notify(h, kWexEventReleaseScreen);
  wexComponent_notify(h, kWexEventReleaseInput);
  wexComponent_notify(h, kWexEventRepaintScreen);
}

// Java granted the screen: the editor opens unless the field gave it up meanwhile.
void editorResponse(const std::int32_t* response) {
  WexHandle h = response[1];
  if (readField(h, DFIE_FIELD(editorOpen))) RkWexDateEditorOpen(h);
}

void openEditor(WexHandle h) {
  if (readField(h, DFIE_FIELD(editorOpen))) return wexRaiseError(kWexErrorBadState);
  // The flag is set before the screen is requested because editorResponse opens the editor only if
  // it finds it set. It also turns a second request into the error above.
  writeField(h, DFIE_FIELD(editorOpen), 1);
  wexComponent_notify(h, kWexEventOccupyInput);
  wexComponent_occupyScreen(editorResponse, h);
}

// Paints from back to front: the outline, the background, then for each line its highlight band,
// text and focus mark. A colour with zero opacity skips its step.
void paint(WexHandle h, std::int32_t graphics) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return;
  DateFieldClass* c = cls();
  if (!c || !r.visible || r.width <= 0 || r.height <= 0) return;
  const DateFieldStyle& s = c->style;
  bool look1 = r.state >= kWexFocused;
  wexGfx_setStrokeStyle(graphics, 0);
  std::uint32_t outline = colorOf(look1 ? s.outlineFocused : s.outlineIdle, r, s);
  if (drawn(outline)) {
    wexGfx_setColor(graphics, outline);
    WexRect frame{r.x, r.y, r.width - 1, r.height - 1};
    wexGfx_drawRect(graphics, &frame);
  }
  // The outline takes one pixel on each side, so a width or height of 2 leaves no inside to paint.
  if (r.width <= 2 || r.height <= 2) return;
  if (drawn(r.background)) {
    wexGfx_setColor(graphics, r.background);
    WexRect inside{r.x + 1, r.y + 1, r.width - 2, r.height - 2};
    wexGfx_fillRect(graphics, &inside);
  }
  DateFieldPart p = part(h);
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  std::int32_t fh = wexFont_getHeight(r.font);
  bool rtl = wexGetLanguageDirection() == 1;
  wexGfx_setFont(graphics, r.font);
  std::int32_t row = 0;
  for (std::int32_t line = kDateFieldDateLine; line <= kDateFieldTimeLine; ++line) {
    if (line == kDateFieldDateLine ? !showsDate(p.inputMode) : !showsTime(p.inputMode)) continue;
    WexHandle text = line == kDateFieldDateLine ? p.dateText : p.timeText;
    // Only shown lines advance the row, so a time without a date sits at the top of the content.
    std::int32_t y = content.y + row * fh;
    ++row;
    bool focused = look1 && line == p.focusedLine;
    std::uint32_t color = r.foreground;
    if (focused) {
      std::uint32_t fill = colorOf(s.highlightFill, r, s);
      if (drawn(fill)) {
        wexGfx_setColor(graphics, fill);
        WexRect band{content.x, y, content.width, fh};
        wexGfx_fillRect(graphics, &band);
      }
      color = colorOf(s.highlightText, r, s);
    }
    if (drawn(color)) {
      wexGfx_setColor(graphics, color);
      // Right-to-left text ends at the content's right edge: content x 2, width 100 and a text 60
      // wide give x = 42.
      std::int32_t x = rtl ? content.x + content.width - wexText_width(r.font, text) : content.x;
      wexGfx_drawStringText(graphics, text, x, y);
    }
    if (focused && s.focusMark != 3) {
      std::uint32_t mark = colorOf(s.focusColor, r, s);
      if (drawn(mark)) {
        wexGfx_setColor(graphics, mark);
        wexGfx_setStrokeStyle(graphics, s.focusMark == 1 ? 1 : 0);
        WexRect frame{content.x, y, content.width - 1, fh - 1};
        wexGfx_drawRect(graphics, &frame);
        // Later drawing on the same graphics would otherwise inherit the dotted stroke.
        wexGfx_setStrokeStyle(graphics, 0);
      }
    }
  }
}

// The line under a point relative to the component: 0 none, else 1 or 2.
std::int32_t lineAt(WexHandle h, std::int32_t px, std::int32_t py) {
  WexComponentRecord r{};
  if (!wexComponent_copyRecord(h, &r)) return 0;
  // Moving the record to the origin makes the content rectangle relative, like the point. With
  // insets of 2, a font height of 12 and both lines shown, y from 2 to 13 is the date and y from
  // 14 to the content's end is the time.
  r.x = r.y = 0;
  WexRect content{};
  wexComponent_contentRect(&r, &content);
  if (px < content.x || py < content.y || px >= content.x + content.width || py >= content.y + content.height)
    return 0;
  std::int32_t mode = readField(h, DFIE_FIELD(inputMode));
  if (py < content.y + wexFont_getHeight(r.font) && showsDate(mode)) return kDateFieldDateLine;
  return kDateFieldTimeLine;
}

std::int32_t dispatch(WexMessage* m) {
  DateFieldClass* c = cls();
  // Ids outside the table go to the base handler. Inside it the slot is called without a null
  // test, so each slot must hold a function from classInit on.
  if (!c || m->id < 0 || m->id >= kWexDateFieldSlots) return wexComponent_defaultHandler(m);
  return wexFunctionFromWord<WexMessageHandler>(c->slots[m->id])(m);
}
std::int32_t forwardActiveKey(WexKeyRecord* key) {
  DateFieldClass* c = cls();
  return c && c->activeKey ? wexFunctionFromWord<WexKeyHandler>(c->activeKey)(key) : 0;
}
std::int32_t forwardPointer(WexPointerRecord* pointer) {
  DateFieldClass* c = cls();
  return c && c->pointer ? wexFunctionFromWord<WexPointerHandler>(c->pointer)(pointer) : 0;
}

std::int32_t classInit(std::int32_t, const char* const*) {
  auto* c = static_cast<DateFieldClass*>(wexMem_alloc(sizeof(DateFieldClass)));
  if (!c) return -1;
  for (std::uint32_t& s : c->slots) s = wexFunctionWord(wexDateField_handler);
  c->activeKey = wexFunctionWord(wexDateField_keyHandler);
  c->pointer = wexFunctionWord(wexDateField_pointerHandler);
  // The idle outline is transparent and the focused one black; the focus mark is dotted, and the
  // highlighted line has foreground text on a band of the background colour.
  c->style = {{1, 0}, {1, 0xFF000000u}, 1, {4, 0}, {2, 0}, {3, 0}};
  gClass = c;
  return 0;
}

std::int32_t classFini() {
  if (gClass) wexMem_free(gClass);
  gClass = nullptr;
  return 0;
}

void checkSet(WexHandle h) {
  if (!readField(h, DFIE_FIELD(valueSet))) wexRaiseError(kWexErrorBadState);
}

}  // namespace

void wexDateField_install() { wexToolkit_installClass(0x4000000, classInit, classFini); }

WexHandle wexDateField_create(std::int32_t userData) {
  if (!cls()) return kWexInvalidHandle;
  WexHandle dateText = wexStringBuffer_create(64);
  // Each allocation is tried only if the one before it succeeded, so testing h covers all three,
  // and the failure path deletes just the buffers that exist.
  WexHandle timeText = dateText == kWexInvalidHandle ? kWexInvalidHandle : wexStringBuffer_create(64);
  WexHandle h = timeText == kWexInvalidHandle ? kWexInvalidHandle
                                               : wexHandle_alloc(static_cast<std::int32_t>(kPart + sizeof(DateFieldPart)));
  if (h == kWexInvalidHandle) {
    if (timeText != kWexInvalidHandle) wexString_delete(timeText);
    if (dateText != kWexInvalidHandle) wexString_delete(dateText);
    return kWexInvalidHandle;
  }
  {
    auto* record = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    if (!wexComponent_init(h, record, dispatch, wexDefaultKeyHandler, forwardActiveKey, forwardPointer, userData,
                           kWexDateFieldType)) {
      wexHandle_unlock(h);
      wexHandle_free(h);
      wexString_delete(timeText);
      wexString_delete(dateText);
      return kWexInvalidHandle;
    }
    *reinterpret_cast<DateFieldPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart) = {
        kWexTagDateField, 0, 0, -1, -1, -1, -1, kWexDateModeDate, 0, kDateFieldDateLine, dateText, timeText,
        kWexInvalidHandle};
    record->focusPolicy = kWexFocusSmooth;
    record->insetTop = record->insetLeft = record->insetRight = record->insetBottom = 2;
    wexHandle_unlock(h);
  }
  // The texts have to be written before sizes is called, because it measures them.
  writeLines(h);
  wexSizes_store(h, sizes(h));
  wexComponent_send(h, kWexMsgDateCreated, userData);
  wexSizes_set(h, sizes(h));
  return h;
}

void wexDateField_delete(WexHandle h) {
  // Sent while the part and its strings still exist, so a handler for this message can read the
  // field.
  wexComponent_send(h, kWexMsgDateDeleting);
  auto* record = static_cast<WexComponentRecord*>(wexHandle_lockTyped(h, kPart, kWexTagDateField));
  if (!record) return;
  wexComponent_detachFromParent(h, record);
  auto* p = reinterpret_cast<DateFieldPart*>(reinterpret_cast<std::uint8_t*>(record) + kPart);
  // The string handles are saved because the strings are deleted after the record is unlocked.
  // Clearing the tag then keeps the part from being taken for a live date field.
  DateFieldPart copy = *p;
  p->tag = 0;
  wexComponent_unlink(record);
  wexHandle_unlock(h);
  if (copy.title != kWexInvalidHandle) wexString_delete(copy.title);
  wexString_delete(copy.dateText);
  wexString_delete(copy.timeText);
  wexHandle_free(h);
}

std::int32_t wexDateField_isSet(WexHandle h) { return readField(h, DFIE_FIELD(valueSet)); }
std::int32_t wexDateField_getYear(WexHandle h) {
  checkSet(h);
  return part(h).year;
}
std::int32_t wexDateField_getMonth(WexHandle h) {
  checkSet(h);
  return part(h).month;
}
std::int32_t wexDateField_getDay(WexHandle h) {
  checkSet(h);
  return part(h).day;
}
std::int32_t wexDateField_getHour(WexHandle h) {
  checkSet(h);
  return part(h).hour;
}
std::int32_t wexDateField_getMinute(WexHandle h) {
  checkSet(h);
  return part(h).minute;
}

bool wexDateField_value(WexHandle h, CalendarValue* value) {
  DateFieldPart p = part(h);
  if (!p.valueSet) return false;
  *value = {p.year, p.month, p.day, p.hour, p.minute};
  return true;
}

// Stores the value without sending a message, so the shown texts stay old until the caller sends
// kWexMsgDateValue, as wexDateField_setTime and the editor's save do. A date that calendarIsValid
// refuses raises an error and changes nothing.
void wexDateField_setValue(WexHandle h, std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                           std::int32_t minute) {
  if (!calendarIsValid(year, month, day, hour, minute)) return wexRaiseError(kWexErrorBadArgument);
  WexLock lock(h, kPart, kWexTagDateField);
  if (!lock) return;
  auto* p = lock.as<DateFieldPart>(kPart);
  p->year = year;
  p->month = static_cast<std::int8_t>(month);
  p->day = static_cast<std::int8_t>(day);
  p->hour = static_cast<std::int8_t>(hour);
  p->minute = static_cast<std::int8_t>(minute);
  p->valueSet = 1;
}

void wexDateField_setTime(WexHandle h, std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                          std::int32_t minute) {
  // An equal value returns before any message is sent, which spares the field new texts, sizes and
  // a repaint.
  DateFieldPart p = part(h);
  if (p.valueSet && p.year == year && p.month == month && p.day == day && p.hour == hour && p.minute == minute)
    return;
  wexDateField_setValue(h, year, month, day, hour, minute);
  wexComponent_send(h, kWexMsgDateValue, year, calendarPack(month, day, hour, minute), 1);
}

void wexDateField_invalidate(WexHandle h) {
  if (!readField(h, DFIE_FIELD(valueSet))) return;
  writeField(h, DFIE_FIELD(valueSet), 0);
  wexComponent_send(h, kWexMsgDateValue, 0, 0, 0);
}

void wexDateField_setInputMode(WexHandle h, std::int32_t mode) {
  std::int32_t old = readField(h, DFIE_FIELD(inputMode));
  if (mode == old) return;
  if (mode < kWexDateModeDate || mode > kWexDateModeDateTime) return wexRaiseError(kWexErrorBadArgument);
  writeField(h, DFIE_FIELD(inputMode), mode);
  wexComponent_send(h, kWexMsgDateMode, mode, old);
  // A mode with one line moves the focus to that line. The mode number is passed on as the line
  // number, so the two sets of constants must agree. With both lines shown the focus stays where
  // it was.
  if (mode != kWexDateModeDateTime) wexDateField_setFocusedLine(h, mode);
}
std::int32_t wexDateField_getInputMode(WexHandle h) { return readField(h, DFIE_FIELD(inputMode)); }

void wexDateField_setFocusedLine(WexHandle h, std::int32_t line) {
  std::int32_t old = readField(h, DFIE_FIELD(focusedLine));
  if (line == old) return;
  if (line != kDateFieldDateLine && line != kDateFieldTimeLine) return wexRaiseError(kWexErrorBadArgument);
  writeField(h, DFIE_FIELD(focusedLine), line);
  wexComponent_send(h, kWexMsgDateLine, line, old);
}
std::int32_t wexDateField_getFocusedLine(WexHandle h) { return readField(h, DFIE_FIELD(focusedLine)); }
void wexDateField_setEditorOpen(WexHandle h, std::int32_t flag) { writeField(h, DFIE_FIELD(editorOpen), flag ? 1 : 0); }
std::int32_t wexDateField_isEditorOpen(WexHandle h) { return readField(h, DFIE_FIELD(editorOpen)); }

std::int32_t wexDateField_setTitle(WexHandle h, const char16_t* chars, std::int32_t count) {
  WexHandle copy = kWexInvalidHandle;
  if (chars && count > 0) {
    // The copy is made before the old title is touched, so a failed allocation returns -1 and
    // keeps that title. Null characters or a count of 0 or less clear it.
    copy = wexString_create(chars, count);
    if (copy == kWexInvalidHandle) return -1;
  }
  WexHandle old = readField(h, DFIE_FIELD(title));
  writeField(h, DFIE_FIELD(title), copy);
  if (old != kWexInvalidHandle) wexString_delete(old);
  wexComponent_send(h, kWexMsgDateTitle, copy);
  return 0;
}

void wexDateField_setMessageHandler(std::int32_t id, WexMessageHandler handler) {
  DateFieldClass* c = cls();
  if (!c) return;
  // The table belongs to the class, so a new handler takes effect for all date fields at once.
  // Null is refused because dispatch would call it.
  if (id < 0 || id >= kWexDateFieldSlots || !handler) return wexRaiseError(kWexErrorBadArgument);
  c->slots[id] = wexFunctionWord(handler);
}
void wexDateField_setKeyHandler(WexKeyHandler handler) {
  DateFieldClass* c = cls();
  if (!c) return;
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  c->activeKey = wexFunctionWord(handler);
}
void wexDateField_setPointerHandler(WexPointerHandler handler) {
  DateFieldClass* c = cls();
  if (!c) return;
  if (!handler) return wexRaiseError(kWexErrorBadArgument);
  c->pointer = wexFunctionWord(handler);
}

std::int32_t wexDateField_handler(WexMessage* m) {
  WexHandle h = m->handle;
  switch (m->id) {
    case kWexMsgSize:
      // A size change while the editor is open requests the screen again, and the answer reopens
      // the editor with the new dimensions.
      if (readField(h, DFIE_FIELD(editorOpen))) wexComponent_occupyScreen(editorResponse, h);
      wexSizes_set(h, sizes(h));
      return 0;
    case kWexMsgState: {
      std::int32_t n = m->p1, o = m->p2;
      if (o < kWexFocused && n == kWexFocused) return wexComponent_defaultHandler(m);
      // Dropping from above focused to focused or lower ends the editing. The close call is told
      // to post nothing because releaseEvents posts the same three events, so they go out once. If
      // the screen was not granted yet, the cleared flag keeps the late answer from opening the
      // editor.
      if (o > kWexFocused && n <= kWexFocused && readField(h, DFIE_FIELD(editorOpen))) {
        RkWexDateEditorClose(h, false);
        releaseEvents(h);
        writeField(h, DFIE_FIELD(editorOpen), 0);
        return 0;
      }
      wexComponent_requestRepaint(h);
      return 0;
    }
    case kWexMsgFont:
    case kWexMsgDateMode:
      // A new font changes the measured texts and a new mode the number of lines, so the sizes are
      // computed again before the repaint.
      wexSizes_set(h, sizes(h));
      wexComponent_requestRepaint(h);
      return 0;
    case kWexMsgPaint:
      paint(h, m->p1);
      return 0;
    case kWexMsgDateCreated:
    case kWexMsgDateDeleting:
    case kWexMsgDateTitle:
      return 0;
    case kWexMsgDateValue: {
      DateFieldPart p = part(h);
      wexStringBuffer_set(p.dateText, nullptr, 0);
      wexStringBuffer_set(p.timeText, nullptr, 0);
      writeLines(h);
      wexSizes_set(h, sizes(h));
      wexComponent_requestRepaint(h);
      return 0;
    }
    case kWexMsgDateLine:
      // Moving the focus changes colours and the mark but not the texts, so the sizes stay valid.
      wexComponent_requestRepaint(h);
      return 0;
    default:
      return wexComponent_defaultHandler(m);
  }
}

std::int32_t wexDateField_keyHandler(WexKeyRecord* key) {
  WexHandle h = key->handle;
  // With both lines shown, key code 17 moves from the time to the date and 19 from the date to the
  // time, and the result 1 tells that the key was used. With no line left in that direction, such
  // as 17 on the date, the focus stays and the result is 0.
  if ((key->kind == 2 || key->kind == 3) && (key->keyCode == 17 || key->keyCode == 19) &&
      readField(h, DFIE_FIELD(inputMode)) == kWexDateModeDateTime) {
    std::int32_t line = readField(h, DFIE_FIELD(focusedLine));
    if (key->keyCode == 17 && line == kDateFieldTimeLine) {
      wexDateField_setFocusedLine(h, kDateFieldDateLine);
      return 1;
    }
    if (key->keyCode == 19 && line == kDateFieldDateLine) {
      wexDateField_setFocusedLine(h, kDateFieldTimeLine);
      return 1;
    }
    return 0;
  }
  if (key->kind == kWexKeyClicked && key->keyCode == kWexKeySelect) openEditor(h);
  return 0;
}

std::int32_t wexDateField_pointerHandler(WexPointerRecord* p) {
  WexHandle h = p->handle;
  if (p->p2 != 0 || wexComponent_getState(h) != kWexActive) return 0;
  std::int32_t line = lineAt(h, p->p3, p->p4);
  if (line == 0) return 0;
  // An event with p1 0 moves the focus to the line under it, and one with p1 2 opens the editor
  // only on the line that has the focus. So p1 0 on the date followed by p1 2 on the time opens
  // nothing.
  if (p->p1 == 0) wexDateField_setFocusedLine(h, line);
  else if (p->p1 == 2 && line == readField(h, DFIE_FIELD(focusedLine))) openEditor(h);
  return 0;
}
