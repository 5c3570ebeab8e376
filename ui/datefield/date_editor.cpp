/*
 * Runs a date or time editor on a working copy of a value: keys change it, and drawing shows it as
 * a month page or a clock. dateEditorOpen makes the state, dateEditorKey passes each key to the
 * time or date rules, and these end by normalising the value, so that the next key and the next
 * drawing find it in range. Geometry is computed afresh from the font and screen size at each
 * drawing. Nothing is written back here: the caller acts on the answer and takes the value from
 * the state.
 */
#include "ui/datefield/date_editor.h"

#include <algorithm>
#include <string>

#include "graphics/context/gfx_context.h"

namespace {

const char16_t* const kMonthNames[12] = {u"JANUARY", u"FEBRUARY", u"MARCH",     u"APRIL",   u"MAY",      u"JUNE",
                                         u"JULY",    u"AUGUST",   u"SEPTEMBER", u"OCTOBER", u"NOVEMBER", u"DECEMBER"};
// A quarter wave in steps of 6 degrees, scaled by 65536. The sixteenth value, 65536 itself, does
// not fit 16 bits, so clockSine supplies it.
constexpr std::uint16_t kClockSine[15] = {0,      0x1AC2, 0x353A, 0x4F1C, 0x6820, 0x8000, 0x9679, 0xAB4C,
                                          0xBE3F, 0xCF1C, 0xDDB4, 0xE9DE, 0xF378, 0xFA68, 0xFE99};

bool inOctober1582(const CalendarValue& v) { return v.year == 1582 && v.month == 9; }

// The remainder of a negative number is negative in C++; adding b brings it into 0 to b - 1, so -1
// modulo 60 gives 59.
std::int32_t modulo(std::int32_t a, std::int32_t b) { return ((a % b) + b) % b; }

// Keys move a field by one, so a single carry is enough. The carry must come before the minute is
// wrapped: 23:59 and one minute up becomes 24:00, then 0:00. The date does not change.
void normaliseTime(DateEditorState& e) {
  CalendarValue& v = e.value;
  if (v.minute > 59) ++v.hour;
  if (v.minute < 0) --v.hour;
  v.minute = modulo(v.minute, 60);
  v.hour = modulo(v.hour, 24);
  e.selected = modulo(e.selected, 2);
}

// The order matters: the year takes its carry from the unwrapped month, and the day is limited
// last because the month's length depends on both. Moving right from 31 January 2006 gives 28
// February.
void normaliseDate(DateEditorState& e) {
  CalendarValue& v = e.value;
  if (v.month < 0) --v.year;
  if (v.month > 11) ++v.year;
  v.month = modulo(v.month, 12);
  v.year = std::clamp(v.year, 1, 9999);
  v.day = std::clamp(v.day, 1, calendarDaysInMonth(v.year, v.month));
  // The ten days the change of calendar removed: a value there could not be saved.
  if (inOctober1582(v) && v.day >= 5 && v.day <= 14) v.day = 15;
  e.selected = std::clamp(e.selected, 0, 2);
}

void timeKey(DateEditorState& e, std::int32_t code) {
  CalendarValue& v = e.value;
  // Bound before the switch, so up and down change the field that was selected when the key came.
  int& field = e.selected == kTimeHour ? v.hour : v.minute;
  switch (code) {
    case kDateKeyLeft: e.selected = std::max(0, e.selected - 1); break;
    case kDateKeyRight: e.selected = std::min(1, e.selected + 1); break;
    case kDateKeyUp: ++field; break;
    case kDateKeyDown: --field; break;
    case kDateKeySelect: e.selected ^= 1; break;
    default: return;
  }
  normaliseTime(e);
}

// Left and right may leave the day at 0 or one past the month's end; normaliseDate, which dateKey
// calls next, brings it back, so these keys stay within the month.
void dayKey(DateEditorState& e, std::int32_t code) {
  CalendarValue& v = e.value;
  bool october = inOctober1582(v);
  switch (code) {
    case kDateKeyLeft: v.day = october && v.day == 15 ? 4 : v.day - 1; break;
    case kDateKeyRight: v.day = october && v.day == 4 ? 15 : v.day + 1; break;
    case kDateKeyUp:
      // Across the removed days, one week is 17 day numbers: 18 October 1582 goes up to the 1st.
      // From 15, 16 and 17 the result is below 1, as no such weekday precedes them in that month.
      v.day -= october && v.day >= 15 && v.day <= 21 ? 17 : 7;
      if (v.day < 1) {
        // Above the first week lies the month name, so the selection moves there.
        e.selected = kDateMonth;
        v.day = 1;
      }
      break;
    case kDateKeyDown: {
      std::int32_t next = v.day + (october && v.day <= 4 ? 17 : 7);
      // With no such day a week later in this month, the key leaves the day as it is.
      if (next <= calendarDaysInMonth(v.year, v.month)) v.day = next;
      break;
    }
    default: break;
  }
}

void dateKey(DateEditorState& e, std::int32_t code) {
  CalendarValue& v = e.value;
  if (code == kDateKeySelect) {
    e.selected = (e.selected + 1) % 3;
  } else if (e.selected == kDateDay) {
    dayKey(e, code);
  } else if (code == kDateKeyLeft || code == kDateKeyRight) {
    int& field = e.selected == kDateYear ? v.year : v.month;
    field += code == kDateKeyRight ? 1 : -1;
  } else if (code == kDateKeyUp) {
    if (e.selected == kDateMonth) e.selected = kDateYear;
  } else if (code == kDateKeyDown) {
    // Only the year or the month can be selected here, since dayKey takes the day's keys, so the
    // result is at most kDateDay.
    ++e.selected;
  } else {
    return;
  }
  normaliseDate(e);
}

GfxContext* contextOf(RkGraphicsHandle graphics) { return RkGraphicsFromHandle(graphics); }

std::int32_t widthOf(RkFontHandle font, const std::u16string& text) {
  return RkFontCharsWidth(font, text.data(), static_cast<std::int32_t>(text.size()));
}

// Pads with zeros to at least the given number of digits: 5 with two digits gives "05", and 0 with
// one digit gives "0" instead of an empty string.
std::u16string decimal(std::int32_t value, std::int32_t digits) {
  std::u16string out;
  for (; value > 0 || static_cast<std::int32_t>(out.size()) < digits; value /= 10)
    out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
  return out;
}

void fill(RkGraphicsHandle g, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  RkRect r{x, y, w, h};
  RkGraphicsFillRect(g, &r);
}

void drawText(RkGraphicsHandle g, const std::u16string& text, std::int32_t x, std::int32_t y) {
  RkGraphicsDrawString(g, text.data(), static_cast<std::int32_t>(text.size()), x, y);
}

// Sets the clip to the whole screen before filling it, and leaves the colour black, which the
// drawing that follows relies on.
void clearScreen(RkGraphicsHandle g, std::int32_t width, std::int32_t height) {
  RkGraphicsSetColor(g, 0xFFFFFF);
  RkRect all{0, 0, width, height};
  RkGraphicsSetClip(g, &all);
  RkGraphicsFillRect(g, &all);
  RkGraphicsSetColor(g, 0);
}

void dot(RkGraphicsHandle g, std::int32_t cx, std::int32_t cy, std::int32_t size) {
  RkRect r{cx - size / 2, cy - size / 2, size, size};
  RkGraphicsFillArc(g, &r, 0, 360);
}

// Draws a hand toward minute position a, num/den of the radius long. The product is 64-bit because
// 65536 times a large radius overflows 32 bits; the shift removes the scale. The cosine is negated
// because y grows downward. With a = 15, r = 40 and 3/4, the line ends 30 pixels to the right.
void hand(RkGraphicsHandle g, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a, std::int32_t num,
          std::int32_t den) {
  std::int32_t dx = static_cast<std::int32_t>((static_cast<std::int64_t>(clockSine(a)) * r) >> 16);
  std::int32_t dy = static_cast<std::int32_t>((-(static_cast<std::int64_t>(clockCosine(a)) * r)) >> 16);
  RkGraphicsDrawLine(g, cx, cy, cx + dx * num / den, cy + dy * num / den);
}

void drawTime(const DateEditorState& e, RkGraphicsHandle g, RkFontHandle font, std::int32_t W, std::int32_t H) {
  clearScreen(g, W, H);
  ClockGeometry clock = dateEditorClock(font, W, H);
  std::int32_t r = clock.radius, cx = clock.left + r, cy = clock.top + r;
  RkRect face{clock.left, clock.top, 2 * r, 2 * r};
  RkGraphicsDrawArc(g, &face, 0, 360);
  dot(g, cx, cy - (r - 3), 4);
  dot(g, cx + (r - 3), cy, 4);
  dot(g, cx, cy + (r - 3), 4);
  dot(g, cx - (r - 3), cy, 4);
  dot(g, cx, cy, 6);
  hand(g, cx, cy, r, e.value.minute, 3, 4);
  // An hour spans five minute positions, and the hand advances one position every 12 minutes:
  // 15:30 gives 75 + 2 = 77, which wraps to 17.
  hand(g, cx, cy, r, (e.value.hour * 5 + e.value.minute * 5 / 60) % 60, 1, 2);

  std::u16string readOut = decimal(e.value.hour, 2) + u":" + decimal(e.value.minute, 2);
  std::int32_t x0 = (W - widthOf(font, readOut)) / 2, y = clock.top + 2 * r + 5;
  // The minutes begin after the hour and the colon, hence the width of the first three characters.
  // The box is filled before the text so that it lies behind it.
  std::int32_t boxX = e.selected == kTimeHour ? x0 : x0 + widthOf(font, readOut.substr(0, 3));
  RkGraphicsSetColor(g, kDateEditorSelection);
  fill(g, boxX, y, widthOf(font, readOut.substr(e.selected == kTimeHour ? 0 : 3, 2)), RkFontGetHeight(font));
  RkGraphicsSetColor(g, 0);
  drawText(g, readOut, x0, y);
}

// The page is moved so that the selected field's lower right corner stays on a screen
// smaller than the page.
void pageOffsets(const DateEditorState& e, const PageGeometry& p, RkFontHandle font, std::int32_t W, std::int32_t H,
                 std::int32_t* dx, std::int32_t* dy) {
  *dx = *dy = 0;
  if (!(H < p.pageHeight || W < p.contentWidth)) return;
  // For the year and month, this keeps the header centred: with W = 100 and a content width of
  // 140, right is 120 and the page moves 20 pixels left.
  std::int32_t fh = RkFontGetHeight(font), right = (W + p.contentWidth) / 2, bottom = fh + 2;
  if (e.selected == kDateMonth) bottom = 2 * fh + 3;
  if (e.selected == kDateDay) {
    std::int32_t d = calendarDayOfWeek(e.value.year, e.value.month, e.value.day);
    // The right edge of the weekday's column, counted from a grid that starts at the screen's left
    // edge.
    right = (d + 1) * p.pitch + 1;
    bottom = (fh + 1) * (e.value.day / 7 + (d < e.value.day % 7 ? 1 : 0) + 4) + 1;
  }
  *dx = std::min(0, W - right);
  *dy = std::min(0, H - bottom);
}

void drawDate(const DateEditorState& e, RkGraphicsHandle g, RkFontHandle font, std::int32_t W, std::int32_t H) {
  PageGeometry p = dateEditorPage(font, W, H);
  std::int32_t dx = 0, dy = 0, fh = RkFontGetHeight(font);
  pageOffsets(e, p, font, W, H, &dx, &dy);
  clearScreen(g, W, H);
  std::int32_t y = p.pageTop + dy + 1;
  // The row index doubles as the field number: 0 is kDateYear and 1 is kDateMonth, which the
  // selection test below relies on.
  std::u16string rows[2] = {decimal(e.value.year % 10000, 1), kMonthNames[e.value.month]};
  for (int row = 0; row < 2; ++row, y += fh + 1) {
    std::int32_t width = widthOf(font, rows[row]);
    std::int32_t x = p.headerLeft + (p.contentWidth - width) / 2 + dx + 1;
    if (e.selected == row) {
      RkGraphicsSetColor(g, kDateEditorSelection);
      fill(g, x, y, width, fh);
      RkGraphicsSetColor(g, 0);
    }
    drawText(g, rows[row], x, y);
  }
  std::int32_t column = calendarDayOfWeek(e.value.year, e.value.month, 1);
  std::int32_t days = calendarDaysInMonth(e.value.year, e.value.month);
  for (std::int32_t day = 1; day <= days; ++day) {
    // The column is not advanced over the removed days, so Friday the 15th directly follows
    // Thursday the 4th.
    if (inOctober1582(e.value) && day == 5) day = 15;
    std::u16string number = decimal(day, 1);
    std::int32_t width = widthOf(font, number);
    std::int32_t x = p.gridLeft + (p.cell - width) / 2 + column * p.pitch + dx + 1;
    if (e.selected == kDateDay && day == e.value.day) {
      RkGraphicsSetColor(g, kDateEditorSelection);
      fill(g, x, y, width, fh);
      RkGraphicsSetColor(g, 0);
    }
    drawText(g, number, x, y);
    if (++column == 7) {
      column = 0;
      y += fh + 1;
    }
  }
}

}  // namespace

// The value is taken unchecked, and drawing can happen before a key normalises it. Its month must
// be 0 to 11, because drawDate uses it as an index into kMonthNames.
DateEditorState dateEditorOpen(const CalendarValue* value, bool time) {
  DateEditorState editor;
  if (value) editor.value = *value;
  editor.time = time;
  editor.selected = time ? std::int32_t{kTimeHour} : std::int32_t{kDateDay};
  return editor;
}

DateEditorAnswer dateEditorKey(DateEditorState& editor, std::int32_t kind, std::int32_t code) {
  if (kind != 2 && kind != 3) return DateEditorAnswer::kStay;
  // Back and save are answered before the field rules and leave the state untouched, on both
  // pages.
  if (code == kDateKeyBack) return DateEditorAnswer::kBack;
  if (code == kDateKeySave) return DateEditorAnswer::kSave;
  if (editor.time) timeKey(editor, code);
  else dateKey(editor, code);
  return DateEditorAnswer::kStay;
}

std::int32_t clockSine(std::int32_t a) {
  a = modulo(a, 60);
  std::int32_t b = a % 15;
  // The second and fourth quarters run through the table backwards: position 20 has b = 5, which
  // becomes 10. Positions 15 and 45 become 15, the full value. Positions 31 to 59 are negative.
  if ((a / 15) % 2 == 1) b = 15 - b;
  std::int32_t magnitude = b == 15 ? 65536 : kClockSine[b];
  return a < 31 ? magnitude : -magnitude;
}

// The cosine is the sine of 90 degrees minus the angle, 15 positions; 75 is that plus one full
// turn. Position 0 gives 15, the full value.
std::int32_t clockCosine(std::int32_t a) { return clockSine(modulo(75 - a, 60)); }

// The hour has a neighbour only to its right (bit 4), the minute only to its left (bit 8). On the
// page, a selected year gives 8 + 4 + 2 = 14, and a selected 31 January gives 8 + 1 = 9, with
// nothing to its right or below.
std::int32_t dateEditorFocusState(const DateEditorState& e) {
  if (e.time) return e.selected == kTimeHour ? 7 : 11;
  bool day = e.selected == kDateDay;
  std::int32_t state = (e.selected != kDateYear ? 1 : 0) + 8;
  if (!(day && e.value.day == calendarDaysInMonth(e.value.year, e.value.month))) state += 4;
  if (!(day && e.value.day + 7 > 31)) state += 2;
  return state;
}

ClockGeometry dateEditorClock(RkFontHandle font, std::int32_t width, std::int32_t height) {
  std::int32_t fh = RkFontGetHeight(font);
  // Leaves room for the margins and the read-out under the face, and never goes below 0 on a tiny
  // screen. A 100 by 120 screen with a font height of 15 gives radius 45, left 5 and top 5.
  std::int32_t r = std::max(0, std::min(width - 10, height - fh - 15) / 2);
  return {r, (width - 2 * r) / 2, (height - 2 * r - fh - 5) / 2};
}

PageGeometry dateEditorPage(RkFontHandle font, std::int32_t width, std::int32_t height) {
  PageGeometry p{};
  std::int32_t yearWidth = 0;
  // Digits may differ in width, so each is measured. Using the widest digit, and below the longest
  // month name, keeps the layout the same whatever date is shown.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
    p.cell = std::max(p.cell, widthOf(font, std::u16string(2, digit)));
    yearWidth = std::max(yearWidth, widthOf(font, std::u16string(4, digit)));
  }
  std::int32_t monthWidth = 0;
  for (const char16_t* name : kMonthNames) monthWidth = std::max(monthWidth, widthOf(font, name));
  // A space's width between two numbers, so that a week does not read as one long number.
  p.pitch = p.cell + 1 + std::max(2, widthOf(font, u" "));
  std::int32_t gridWidth = 7 * p.pitch + 1;
  p.contentWidth = std::max({yearWidth + 2, monthWidth + 2, gridWidth});
  // Two header rows and up to six weeks: a 31-day month that starts on Saturday fills 6 + 31 = 37
  // cells.
  p.pageHeight = 8 * RkFontGetHeight(font) + 9;
  // A page larger than the screen starts at 0, and pageOffsets then moves it.
  p.headerLeft = std::max(0, (width - p.contentWidth) / 2);
  p.pageTop = std::max(0, (height - p.pageHeight) / 2);
  p.gridLeft = std::max(0, (width - gridWidth) / 2);
  return p;
}

void dateEditorDraw(const DateEditorState& editor, RkGraphicsHandle graphics, RkFontHandle font, std::int32_t width,
                    std::int32_t height) {
  GfxContext* context = contextOf(graphics);
  if (!context) return;
  // The string drawing call takes no font, so the editor font is set on the context meanwhile and
  // the earlier one is put back at the end.
  GfxFont* own = context->font;
  GfxContextSetFont(context, RkFontFromHandle(font));
  if (editor.time) drawTime(editor, graphics, font, width, height);
  else drawDate(editor, graphics, font, width, height);
  GfxContextSetFont(context, own);
}
