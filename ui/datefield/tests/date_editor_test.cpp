// The date and time editor: keys and the normalisation of the working value (carries,
// month lengths, the days October 1582 lacks), the soft-key focus states, the clock's
// sine table, and what the clock and the calendar page put on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "graphics/font/gfx_font.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/tests/gfx_test_support.h"
#include "graphics/font/rk_font.h"
#include "ui/datefield/date_editor.h"

namespace {

constexpr std::int32_t kClicked = 3, kRepeated = 2, kPressed = 0;

DateEditorState editorAt(CalendarValue value, bool time, std::int32_t selected) {
  DateEditorState e = dateEditorOpen(&value, time);
  e.selected = selected;
  return e;
}

TEST(DateEditor, OpensOnTheValueOrTheFirstOf1970) {
  DateEditorState date = dateEditorOpen(nullptr, false);
  EXPECT_EQ(date.value.year, 1970);
  EXPECT_EQ(date.value.month, 0);
  EXPECT_EQ(date.value.day, 1);
  EXPECT_EQ(date.selected, kDateDay);
  DateEditorState time = dateEditorOpen(nullptr, true);
  EXPECT_EQ(time.value.hour, 0);
  EXPECT_EQ(time.value.minute, 0);
  EXPECT_EQ(time.selected, kTimeHour);
  CalendarValue v{2024, 1, 29, 13, 45};
  EXPECT_EQ(dateEditorOpen(&v, true).value.minute, 45);
}

TEST(DateEditor, TimeKeysCarryBetweenMinuteAndHour) {
  struct Case {
    std::int32_t hour, minute, selected;
    std::vector<std::int32_t> keys;
    std::int32_t hourAfter, minuteAfter, selectedAfter;
  } cases[] = {
      {10, 59, kTimeMinute, {kDateKeyUp}, 11, 0, kTimeMinute},    // 59 + 1: the next hour
      {23, 10, kTimeHour, {kDateKeyUp}, 0, 10, kTimeHour},        // 23 + 1: midnight
      {5, 0, kTimeMinute, {kDateKeyDown}, 4, 59, kTimeMinute},    // 0 - 1: the hour before
      {0, 0, kTimeMinute, {kDateKeyDown}, 23, 59, kTimeMinute},
      {23, 59, kTimeMinute, {kDateKeyUp}, 0, 0, kTimeMinute},
      {0, 0, kTimeHour, {kDateKeyDown}, 23, 0, kTimeHour},
      {1, 2, kTimeHour, {kDateKeyLeft}, 1, 2, kTimeHour},         // stays at the hour
      {1, 2, kTimeMinute, {kDateKeyRight}, 1, 2, kTimeMinute},    // stays at the minute
      {1, 2, kTimeHour, {kDateKeyRight, kDateKeyUp}, 1, 3, kTimeMinute},
      {1, 2, kTimeHour, {kDateKeySelect, kDateKeySelect, kDateKeySelect}, 1, 2, kTimeMinute},
  };
  for (const Case& c : cases) {
    DateEditorState e = editorAt({2000, 0, 1, c.hour, c.minute}, true, c.selected);
    for (std::int32_t key : c.keys) EXPECT_EQ(dateEditorKey(e, kClicked, key), DateEditorAnswer::kStay);
    EXPECT_EQ(e.value.hour, c.hourAfter) << c.hour << ":" << c.minute;
    EXPECT_EQ(e.value.minute, c.minuteAfter) << c.hour << ":" << c.minute;
    EXPECT_EQ(e.selected, c.selectedAfter);
  }
}

TEST(DateEditor, DateKeysKeepTheValueOnTheCalendar) {
  struct Case {
    CalendarValue start;
    std::int32_t selected;
    std::vector<std::int32_t> keys;
    std::int32_t year, month, day, selectedAfter;
  } cases[] = {
      {{2023, 2, 31}, kDateMonth, {kDateKeyRight}, 2023, 3, 30, kDateMonth},     // 31 March + 1 month
      {{9999, 5, 1}, kDateYear, {kDateKeyRight}, 9999, 5, 1, kDateYear},         // the last year stays
      {{1, 5, 1}, kDateYear, {kDateKeyLeft}, 1, 5, 1, kDateYear},                // and the first
      {{2023, 0, 15}, kDateMonth, {kDateKeyLeft}, 2022, 11, 15, kDateMonth},     // January - 1 month
      {{2023, 11, 15}, kDateMonth, {kDateKeyRight}, 2024, 0, 15, kDateMonth},
      {{2024, 1, 29}, kDateYear, {kDateKeyRight}, 2025, 1, 28, kDateYear},       // no 29 February
      {{1582, 9, 4}, kDateDay, {kDateKeyRight}, 1582, 9, 15, kDateDay},          // over the lost days
      {{1582, 9, 15}, kDateDay, {kDateKeyLeft}, 1582, 9, 4, kDateDay},
      {{1582, 9, 2}, kDateDay, {kDateKeyDown}, 1582, 9, 19, kDateDay},           // a week on the page
      {{1582, 9, 18}, kDateDay, {kDateKeyUp}, 1582, 9, 1, kDateDay},
      {{1582, 8, 10}, kDateMonth, {kDateKeyRight}, 1582, 9, 15, kDateMonth},     // into the gap: the 15th
      {{2023, 4, 10}, kDateDay, {kDateKeyDown}, 2023, 4, 17, kDateDay},
      {{2023, 4, 28}, kDateDay, {kDateKeyDown}, 2023, 4, 28, kDateDay},          // no 35 May
      {{2023, 4, 10}, kDateDay, {kDateKeyUp}, 2023, 4, 3, kDateDay},
      {{2023, 4, 3}, kDateDay, {kDateKeyUp}, 2023, 4, 1, kDateMonth},            // above the first row
      {{2023, 4, 31}, kDateDay, {kDateKeyRight}, 2023, 4, 31, kDateDay},
      {{2023, 4, 1}, kDateDay, {kDateKeyLeft}, 2023, 4, 1, kDateDay},
      {{2023, 4, 1}, kDateMonth, {kDateKeyUp, kDateKeyUp}, 2023, 4, 1, kDateYear},
      {{2023, 4, 1}, kDateYear, {kDateKeyDown, kDateKeyDown}, 2023, 4, 1, kDateDay},
      {{2023, 4, 1}, kDateDay, {kDateKeySelect}, 2023, 4, 1, kDateYear},         // round the fields
      {{2023, 4, 1}, kDateYear, {kDateKeySelect, kDateKeySelect}, 2023, 4, 1, kDateDay},
  };
  for (const Case& c : cases) {
    DateEditorState e = editorAt(c.start, false, c.selected);
    for (std::int32_t key : c.keys) dateEditorKey(e, kRepeated, key);
    EXPECT_EQ(e.value.year, c.year) << c.start.year << "-" << c.start.month << "-" << c.start.day;
    EXPECT_EQ(e.value.month, c.month) << c.start.year << "-" << c.start.month << "-" << c.start.day;
    EXPECT_EQ(e.value.day, c.day) << c.start.year << "-" << c.start.month << "-" << c.start.day;
    EXPECT_EQ(e.selected, c.selectedAfter) << c.start.year << "-" << c.start.month << "-" << c.start.day;
    EXPECT_TRUE(calendarIsValid(e.value.year, e.value.month, e.value.day, 0, 0));
  }
}

TEST(DateEditor, SoftKeysLeaveAndOtherKindsDoNothing) {
  DateEditorState e = dateEditorOpen(nullptr, false);
  EXPECT_EQ(dateEditorKey(e, kClicked, kDateKeyBack), DateEditorAnswer::kBack);
  EXPECT_EQ(dateEditorKey(e, kRepeated, kDateKeySave), DateEditorAnswer::kSave);
  EXPECT_EQ(dateEditorKey(e, kPressed, kDateKeySave), DateEditorAnswer::kStay);
  dateEditorKey(e, kPressed, kDateKeyRight);
  dateEditorKey(e, 1, kDateKeyRight);
  EXPECT_EQ(e.value.day, 1);
}

TEST(DateEditor, FocusStatesShowWhereTheKeysLead) {
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 1}, true, kTimeHour)), 7);
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 1}, true, kTimeMinute)), 11);
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 1}, false, kDateYear)), 8 + 4 + 2);
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 1}, false, kDateMonth)), 1 + 8 + 4 + 2);
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 10}, false, kDateDay)), 1 + 8 + 4 + 2);
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 31}, false, kDateDay)), 1 + 8);   // the last day
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 3, 30}, false, kDateDay)), 1 + 8);   // April's last
  EXPECT_EQ(dateEditorFocusState(editorAt({2023, 4, 25}, false, kDateDay)), 1 + 8 + 4);
}

TEST(DateEditor, ClockSineTable) {
  struct Case {
    std::int32_t a, sine, cosine;
  } cases[] = {
      {0, 0, 65536},       {5, 0x8000, 0xDDB4}, {15, 65536, 0},       {14, 0xFE99, 0x1AC2},
      {16, 0xFE99, -0x1AC2}, {30, 0, -65536},   {45, -65536, 0},      {50, -0xDDB4, 0x8000},
      {59, -0x1AC2, 0xFE99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clockSine(c.a), c.sine) << c.a;
    EXPECT_EQ(clockCosine(c.a), c.cosine) << c.a;
  }
}

// Drawing with the Japanese Gothic the setup installs (the test font has no digits).
class EditorDrawing : public ::testing::Test {
 protected:
  static constexpr int kW = 200, kH = 200;
  struct Box {
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
  };
  // The screen's own format: text is drawn through a cache of that format.
  EditorDrawing() : surface_(GFX_FORMAT_RGB555, kW, kH) {}
  void SetUp() override {
    gfxtest::ensureRasterInit();
    GfxFontEngineInstall();
    GfxSystemFontsFree();
    const std::string gothic = "\xef\xbc\xad\xef\xbc\xb3 \xe3\x82\xb4\xe3\x82\xb7\xe3\x83\x83\xe3\x82\xaf";
    GfxFontSetting settings[4] = {{gothic, 12, 0, 128}, {gothic, 12, 0, 128}, {gothic, 12, 0, 128}, {gothic, 12, 0, 128}};
    GfxFontSetSettings(settings);
    font_ = RkFontCreate(12, kJavaFaceMonospace);
    ASSERT_NE(font_, -1);
    fh_ = RkFontGetHeight(font_);
    g_ = RkGraphicsCreate(RkImageToHandle(surface_.get()));
    surface_.fillRaw(0x1234);
  }
  void TearDown() override {
    RkGraphicsDestroy(g_);
    GfxSystemFontsFree();
  }
  // The pixel as RGB, exact for black, white and the grey of the rules.
  std::uint32_t at(int x, int y) const {
    std::uint32_t raw = surface_.raw(x, y);
    for (std::uint32_t rgb : {0x000000u, 0xFFFFFFu, 0x888888u})
      if (raw == GfxArgbToPixel(GFX_FORMAT_RGB555, 0xFF000000u | rgb)) return rgb;
    return 0x123456;
  }
  int width(const std::u16string& text) const { return RkFontCharsWidth(font_, text.data(), static_cast<int>(text.size())); }
  // The bounds of the selection's grey.
  Box greyBox() const {
    Box box{kW, kH, -1, -1};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (at(x, y) == 0x888888)
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    return box;
  }
  gfxtest::Surface surface_;
  RkFontHandle font_ = -1;
  RkGraphicsHandle g_ = -1;
  int fh_ = 0;
};

TEST_F(EditorDrawing, TheClockShowsItsHandsAndTheSelectedMinute) {
  dateEditorDraw(editorAt({2023, 4, 1, 10, 30}, true, kTimeMinute), g_, font_, kW, kH);
  int r = std::min(kW - 10, kH - fh_ - 15) / 2, left = (kW - 2 * r) / 2, top = (kH - 2 * r - fh_ - 5) / 2;
  int cx = left + r, cy = top + r;
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);           // the whole screen cleared
  EXPECT_EQ(at(kW - 1, kH - 1), 0xFFFFFFu);
  EXPECT_EQ(at(cx, cy), 0u);                // the centre dot
  EXPECT_EQ(at(cx, cy - (r - 3)), 0u);      // the dot at twelve
  EXPECT_EQ(at(cx - (r - 3), cy), 0u);      // and at nine
  EXPECT_EQ(at(cx, top), 0u);               // the face's outline
  EXPECT_EQ(at(cx, cy + r / 2), 0u);        // the minute hand points at six
  EXPECT_EQ(at(cx, cy + r * 3 / 4 + 3), 0xFFFFFFu);  // and is three quarters long
  EXPECT_EQ(at(cx + r / 2, cy + r / 2), 0xFFFFFFu);  // nothing in the lower right
  // The hour hand at 10:30 lies between ten and eleven: up and to the left.
  int a = (10 * 5 + 30 * 5 / 60) % 60;
  int hx = cx + ((clockSine(a) * r) >> 16) / 4, hy = cy + ((-(clockCosine(a) * r)) >> 16) / 4;
  EXPECT_EQ(at(hx, hy), 0u);
  // The read-out "10:30" under the face with the minute on grey.
  int x0 = (kW - width(u"10:30")) / 2, y = top + 2 * r + 5;
  Box box = greyBox();
  EXPECT_EQ(box, (Box{x0 + width(u"10:"), y, x0 + width(u"10:") + width(u"30") - 1, y + fh_ - 1}));
}

TEST_F(EditorDrawing, ThePageShowsTheMonthWithTheSelectedDay) {
  PageGeometry p = dateEditorPage(font_, kW, kH);
  ASSERT_LE(p.contentWidth, kW);  // no shifting on this screen
  ASSERT_LE(p.pageHeight, kH);
  // 17 May 2023, a Wednesday: the first is a Monday, so the 17th is row 2, column 3.
  dateEditorDraw(editorAt({2023, 4, 17}, false, kDateDay), g_, font_, kW, kH);
  int x = p.gridLeft + (p.cell - width(u"17")) / 2 + 3 * p.pitch + 1;
  int y = p.pageTop + 1 + 2 * (fh_ + 1) + 2 * (fh_ + 1);
  EXPECT_EQ(greyBox(), (Box{x, y, x + width(u"17") - 1, y + fh_ - 1}));
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);

  // The year selected: its box in the first row, centred over the page.
  surface_.fillRaw(0x1234);
  dateEditorDraw(editorAt({2023, 4, 17}, false, kDateYear), g_, font_, kW, kH);
  int yx = p.headerLeft + (p.contentWidth - width(u"2023")) / 2 + 1;
  EXPECT_EQ(greyBox(), (Box{yx, p.pageTop + 1, yx + width(u"2023") - 1, p.pageTop + fh_}));
}

TEST_F(EditorDrawing, October1582GoesFromTheFourthToTheFifteenth) {
  PageGeometry p = dateEditorPage(font_, kW, kH);
  // 15 October 1582 follows the 4th (a Thursday) in the same row, on the Friday.
  dateEditorDraw(editorAt({1582, 9, 15}, false, kDateDay), g_, font_, kW, kH);
  int x = p.gridLeft + (p.cell - width(u"15")) / 2 + 5 * p.pitch + 1;
  int y = p.pageTop + 1 + 2 * (fh_ + 1);
  EXPECT_EQ(greyBox(), (Box{x, y, x + width(u"15") - 1, y + fh_ - 1}));
}

// A week's numbers stand apart by at least a space's width, wider than the gap between
// the digits of one number: "21 22 23", not "212223".
TEST_F(EditorDrawing, TheDaysOfAWeekStandApart) {
  PageGeometry p = dateEditorPage(font_, kW, kH);
  dateEditorDraw(editorAt({2023, 4, 17}, false, kDateYear), g_, font_, kW, kH);
  // 21 to 27 May 2023 fill the fourth row of the grid.
  int top = p.pageTop + 1 + 2 * (fh_ + 1) + 3 * (fh_ + 1);
  std::vector<bool> ink(kW, false);
  for (int x = 0; x < kW; ++x)
    for (int y = top; y < top + fh_; ++y) ink[x] = ink[x] || at(x, y) == 0u;
  std::vector<int> gaps;  // blank runs between inked columns
  int lastInk = -1;
  for (int x = 0; x < kW; ++x) {
    if (!ink[x]) continue;
    if (lastInk >= 0 && x - lastInk > 1) gaps.push_back(x - lastInk - 1);
    lastInk = x;
  }
  std::sort(gaps.begin(), gaps.end(), std::greater<int>());
  ASSERT_GE(gaps.size(), 6u);
  // The six widest gaps lie between the seven numbers; every gap inside a number is narrower.
  int spaceWidth = width(u" ");
  for (int i = 0; i < 6; ++i) EXPECT_GE(gaps[i], spaceWidth) << i;
  if (gaps.size() > 6) {
    EXPECT_LT(gaps[6], gaps[5]);
  }
}

}  // namespace
