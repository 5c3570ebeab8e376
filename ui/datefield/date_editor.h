// The full-screen date and time editor of a date field: a calendar page for the date
// line, an analogue clock with a digital read-out for the time line. The direction keys
// move between the value's fields and change them, the select key steps through the
// fields; soft key 1 ("back") leaves without a change, soft key 2 ("save") keeps the value.
// This module holds the editor's working value and rules, its geometry and its drawing
// onto a graphics context; the date field hands it the keys and the screen.
#pragma once

#include <cstdint>

#include "graphics/font/rk_font.h"
#include "graphics/porting/rk_graphics.h"
#include "ui/datefield/calendar.h"

// Toolkit key codes the editor reads.
enum : std::int32_t {
  kDateKeyLeft = 16, kDateKeyUp = 17, kDateKeyRight = 18, kDateKeyDown = 19, kDateKeySelect = 20,
  kDateKeyBack = 21, kDateKeySave = 22,
};

enum : std::int32_t { kTimeHour = 0, kTimeMinute = 1 };
enum : std::int32_t { kDateYear = 0, kDateMonth = 1, kDateDay = 2 };

struct DateEditorState {
  CalendarValue value;  // the working value, always valid
  bool time = false;    // the clock (time line) or the calendar page (date line)
  std::int32_t selected = kDateDay;
};

// The editor opened on a field's value (none: 1 January 1970, 0:00): the hour of the
// clock or the day of the page selected.
DateEditorState dateEditorOpen(const CalendarValue* value, bool time);

// What a key asks for.
enum class DateEditorAnswer { kStay, kBack, kSave };
// Repeated (2) and clicked (3) keys act; others do nothing.
DateEditorAnswer dateEditorKey(DateEditorState& editor, std::int32_t kind, std::int32_t code);

// sin(a * 6 degrees) * 65536 for a minute position a (0 to 59), and the cosine.
std::int32_t clockSine(std::int32_t a);
std::int32_t clockCosine(std::int32_t a);

// The soft-key focus state the editor shows (bit 1 up, 2 down, 4 and 8 the sides).
std::int32_t dateEditorFocusState(const DateEditorState& editor);

// Drawing on the screen context (width, height) with the editor font; the caller brackets
// it with the screen's begin and end of drawing and restores the context's own font.
void dateEditorDraw(const DateEditorState& editor, RkGraphicsHandle graphics, RkFontHandle font, std::int32_t width,
                    std::int32_t height);

// Geometry (exposed for the drawing tests).
struct ClockGeometry {
  std::int32_t radius, left, top;
};
ClockGeometry dateEditorClock(RkFontHandle font, std::int32_t width, std::int32_t height);
struct PageGeometry {
  std::int32_t cell;          // C: the widest two-digit number
  std::int32_t pitch;         // from one day column to the next: C and a space between numbers
  std::int32_t contentWidth;  // A
  std::int32_t pageHeight;    // P
  std::int32_t headerLeft, pageTop, gridLeft;
};
PageGeometry dateEditorPage(RkFontHandle font, std::int32_t width, std::int32_t height);

// The grey behind the selected field.
constexpr std::uint32_t kDateEditorSelection = 0x88888888u;
