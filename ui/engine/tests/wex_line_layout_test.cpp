// Text measurement, line breaking and the lazy line layout over a font of fixed
// widths: Latin characters 6 pixels, full-width (Shift_JIS) characters 12 pixels; the
// host fits whole words, breaking before a space or line feed that does not fit, or
// after a space or any full-width character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_line_layout.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"

using namespace wextest;

namespace {

std::int32_t unitWidth(char16_t c) { return c >= 0x3000 ? 12 : 6; }
bool breaksAfter(char16_t c) { return c == u' ' || c >= 0x3000; }

std::int32_t charsWidth(std::int32_t, const char16_t* chars, std::int32_t count) {
  std::int32_t w = 0;
  for (std::int32_t i = 0; i < count; ++i) w += unitWidth(chars[i]);
  return w;
}

// Leading characters that fit, ending after the last break character, 0 without one.
std::int32_t fitChars(std::int32_t font, const char16_t* chars, std::int32_t count, std::int32_t width) {
  if (charsWidth(font, chars, count) <= width) return count;
  std::int32_t fit = 0;
  while (charsWidth(font, chars, fit + 1) <= width) ++fit;
  if (chars[fit] == u' ' || chars[fit] == u'\n') return fit;
  for (std::int32_t j = fit; j > 0; --j)
    if (breaksAfter(chars[j - 1])) return j;
  return 0;
}

const WexPlatformOps* fontHost() {
  static WexPlatformOps ops;
  ops = *freshHost();
  ops.getCharsWidth = charsWidth;
  ops.fitChars = fitChars;
  return &ops;
}

class WexTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(wexToolkit_start(0, nullptr, fontHost()), 0); }
  void TearDown() override {
    for (WexHandle s : strings_) wexString_delete(s);
    wexToolkit_stop();
  }
  WexHandle text(const std::u16string& s) {
    WexHandle h = wexString_create(s.data(), static_cast<std::int32_t>(s.size()));
    strings_.push_back(h);
    return h;
  }
  // The lengths of every line of a layout.
  std::vector<std::int32_t> lines(WexHandle layout) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0;; ++i) {
      WexLine line{};
      EXPECT_EQ(wexLineLayout_getLine(layout, i, &line), 0);
      if (line.text == kWexInvalidHandle) return out;
      out.push_back(line.length);
    }
  }
  std::vector<WexHandle> strings_;
};

TEST_F(WexTextTest, BreaksLinesAtWordsFeedsAndInsideLongWords) {
  struct Case {
    std::u16string text;
    std::int32_t start, width, force, allowEmpty, length;
  } cases[] = {
      {u"ab cd", 0, 18, 0, 1, 3},          // "ab " fits, "c" would not end a word
      {u"ab cd", 0, 1000, 0, 1, 5},        // the whole rest
      {u"abcdef", 0, 18, 0, 1, 0},         // no break inside a word unless forced
      {u"abcdef", 0, 18, 1, 1, 3},         // forced: the characters that fit
      {u"abcdef", 0, 4, 1, 1, 0},          // forced, allowed empty: not one fits
      {u"abcdef", 0, 4, 1, 0, 1},          // forced, never empty: one character
      {u"a\n bcdef", 0, 18, 1, 1, 2},      // forced: up to its line feed, no space after it
      {u"ab\ncd", 0, 1000, 0, 1, 3},       // a line takes its line feed and stops there
      {u"ab\ncd", 0, 12, 0, 1, 3},         // ... also when the feed itself does not fit
      {u"ab\ncd", 3, 1000, 0, 1, 2},
      {u"ab\ncd", 5, 1000, 0, 1, -1},      // nothing remains
      {u"\n\n", 0, 0, 1, 0, 1},            // an empty line is its line feed
      {u"あいうえ", 0, 30, 0, 1, 2},       // full width: a break after each character
      {u"Hi あいう", 0, 50, 0, 1, 5},      // "Hi " 18 + two of 12 = 42
      {u"ab cd", 0, -5, 0, 1, 0},          // a negative width fits nothing
      {u"ab cd", 0, 12, 0, 1, 3},          // a word that ends at the edge keeps its space
      {u"ab   cd", 0, 12, 0, 1, 5},        // ... every space, so "cd" starts the next line
      {u"ab \ncd", 0, 12, 0, 1, 4},        // ... and the line feed after them
  };
  for (const Case& c : cases) {
    WexHandle s = text(c.text);
    EXPECT_EQ(wexText_breakLine(0, s, c.start, c.width, c.force, c.allowEmpty), c.length)
        << std::string(c.text.begin(), c.text.end()) << " at " << c.start << " width " << c.width;
  }
  EXPECT_EQ(wexText_nextLine(0, kWexInvalidHandle, 0, 100), -1);
  WexHandle s = text(u"abc");
  EXPECT_EQ(raisedBy([&] { wexText_breakLine(0, s, 4, 10, 0, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexText_breakLine(0, s, -1, 10, 0, 1); }), kWexErrorBadArgument);
}

TEST_F(WexTextTest, TwoWidthsLeaveTheNarrowLineEmptyForAWordThatFitsLater) {
  struct Case {
    std::u16string text;
    std::int32_t width, later, length;
  } cases[] = {
      {u"abcdef gh", 20, 100, 0},  // "abcdef " fits only the wider line
      {u"ab cdefgh", 20, 100, 3},  // a word fits the narrow line
      {u"abcdefghijklmnopqrstuvwxyz", 20, 100, 3},  // fits neither: broken inside the word
  };
  for (const Case& c : cases)
    EXPECT_EQ(wexText_breakLineTwoWidths(0, text(c.text), 0, c.width, c.later), c.length)
        << std::string(c.text.begin(), c.text.end());
}

TEST_F(WexTextTest, MeasuresRunsBlocksAndMaskedText) {
  std::int32_t w = -1, h = -1;
  WexHandle mixed = text(u"ab かな");
  EXPECT_EQ(wexText_width(0, mixed), 42);
  EXPECT_EQ(wexText_rangeWidth(0, mixed, 3, 2), 24);
  EXPECT_EQ(raisedBy([&] { wexText_rangeWidth(0, mixed, 3, 3); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexText_rangeWidth(0, mixed, 0x7FFFFFFF, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(wexText_measureLine(0, mixed, &w, &h), 12);
  EXPECT_EQ(w, 42);
  wexText_measureFirstLine(0, text(u"abc\ndefgh"), &w, &h);
  EXPECT_EQ(w, 24) << "the first line with its line feed";
  wexText_measureFirstLine(0, kWexInvalidHandle, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 12);

  struct Block {
    std::u16string text;
    std::int32_t maxWidth, width, height;
  } blocks[] = {
      {u"", 100, 0, 12},                  // empty: one font height
      {u"ab cd ef", 24, 18, 36},          // three lines "ab ", "cd ", "ef"
      {u"ab cd ef", -1, 48, 12},          // negative: the whole run's width, one line
      {u"abcdefghij", 30, 30, 24},        // a long word broken inside
      {u"ab\n\ncd", 100, 18, 36},         // an empty middle line counts
      {u"あいうえお", 40, 36, 24},        // three full-width characters per line
  };
  for (const Block& b : blocks) {
    wexText_measureBlock(0, text(b.text), b.maxWidth, &w, &h);
    EXPECT_EQ(w, b.width) << std::string(b.text.begin(), b.text.end());
    EXPECT_EQ(h, b.height) << std::string(b.text.begin(), b.text.end());
  }
  wexText_measureBlock(0, kWexInvalidHandle, 100, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 12);

  struct Masked {
    std::u16string text;
    std::int32_t maxWidth, width, height;
  } masked[] = {
      {u"abcde", 20, 18, 24},   // 3 stars a line, 2 lines
      {u"abcde", -1, 30, 12},   // unlimited: one line of all
      {u"abcde", 6, 6, 60},     // fewer than 2 a line: one a line
      {u"", 20, 18, 12},        // at least one line
  };
  for (const Masked& m : masked) {
    wexText_measureMasked(0, text(m.text), m.maxWidth, &w, &h);
    EXPECT_EQ(w, m.width) << m.maxWidth;
    EXPECT_EQ(h, m.height) << m.maxWidth;
  }
}

TEST_F(WexTextTest, LaysOutLinesOverTheirWidths) {
  struct Case {
    std::u16string text;
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> lines;
  } cases[] = {
      {u"ab\ncd", {-1}, {3, 2}},
      {u"abcdef gh", {20, 100}, {0, 9}},           // the first line stays empty
      {u"ab cd ef gh", {24}, {3, 3, 3, 2}},
      {u"abcdefghij", {18}, {3, 3, 3, 1}},         // broken inside the word
      {u"abc\n", {-1}, {4}},
      {u"", {-1}, {}},
      {u"あいうえおか", {30, 60}, {2, 4}},
  };
  for (const Case& c : cases) {
    WexHandle layout = wexLineLayout_create();
    ASSERT_NE(layout, kWexInvalidHandle);
    wexLineLayout_setText(layout, text(c.text));
    ASSERT_EQ(wexLineLayout_setWidths(layout, c.widths.data(), static_cast<std::int32_t>(c.widths.size())), 0);
    EXPECT_EQ(lines(layout), c.lines) << std::string(c.text.begin(), c.text.end());
    wexLineLayout_destroy(layout);
  }
}

TEST_F(WexTextTest, LayoutIsLazyAndRestartsOnChange) {
  WexHandle layout = wexLineLayout_create();
  WexHandle s = text(u"ab cd ef gh ij");
  wexLineLayout_setText(layout, s);
  std::int32_t widths[] = {18};
  ASSERT_EQ(wexLineLayout_setWidths(layout, widths, 1), 0);
  EXPECT_EQ(wexLineLayout_availableLines(layout, 2), 2);
  auto* record = static_cast<WexLineLayoutRecord*>(wexHandle_lock(layout));
  EXPECT_EQ(record->progress, 6) << "only two lines laid out";
  wexHandle_unlock(layout);
  EXPECT_EQ(wexLineLayout_availableLines(layout, 100), 5);
  EXPECT_EQ(wexLineLayout_maxLineWidth(layout, 0, 10), 18);
  EXPECT_EQ(wexLineLayout_maxLineWidth(layout, 4, 4), 12);
  EXPECT_EQ(wexLineLayout_lineLength(layout, 4), 2);
  EXPECT_EQ(wexLineLayout_lineLength(layout, 5), 0);
  WexLine line{7, 7, 7};
  EXPECT_EQ(wexLineLayout_getLine(layout, 1000, &line), 0);
  EXPECT_EQ(line.text, kWexInvalidHandle);
  EXPECT_EQ(line.start, 0);
  EXPECT_EQ(line.length, 0);
  std::int32_t wider[] = {36};
  ASSERT_EQ(wexLineLayout_setWidths(layout, wider, 1), 0);
  EXPECT_EQ(wexLineLayout_availableLines(layout, 100), 3);
  wexLineLayout_setText(layout, kWexInvalidHandle);
  EXPECT_EQ(wexLineLayout_availableLines(layout, 100), 0);
  wexLineLayout_destroy(layout);
}

TEST_F(WexTextTest, RejectsBadWidthsAndQueries) {
  WexHandle layout = wexLineLayout_create();
  std::int32_t unlimited[] = {-1}, mixed[] = {-1, 50}, below[] = {-2};
  EXPECT_EQ(raisedBy([&] { EXPECT_EQ(wexLineLayout_setWidths(layout, unlimited, 1), 0); }), 0);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_setWidths(layout, mixed, 2); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_setWidths(layout, below, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_setWidths(layout, nullptr, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_setWidths(layout, unlimited, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_availableLines(layout, -1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_maxLineWidth(layout, 2, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_maxLineWidth(layout, 0, 0x8000); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_getLine(layout, -1, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_setFont(layout, -1); }), kWexErrorBadArgument);
  WexRect r{0, 0, 100, 100};
  WexLineLayoutStyle badVersion{2, -1, 0, 0, 0, 0}, badAlignment{1, 3, 0, 0, 0, 0};
  EXPECT_EQ(raisedBy([&] { wexLineLayout_drawAll(layout, -1, &r, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_drawAll(layout, 9, &r, &badVersion); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_drawAll(layout, 9, &r, &badAlignment); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexLineLayout_drawLines(layout, 9, &r, 3, 2, nullptr); }), kWexErrorBadArgument);
  wexLineLayout_destroy(layout);
}

TEST_F(WexTextTest, DrawsOnlyLinesInsideTheClipWithAlignmentAndStyle) {
  WexHandle layout = wexLineLayout_create();
  wexLineLayout_setText(layout, text(u"a\nbb\ncc\ndd\nee\nff\ngg"));
  // The clip starts 2.5 pitches (of 12) below the rectangle: drawing starts at line 2.
  host().clip = {0, 30, 240, 24};
  host().drawn.clear();
  WexRect rect{10, 0, 100, 200};
  ASSERT_EQ(wexLineLayout_drawAll(layout, 9, &rect, nullptr), 0);
  std::vector<std::string> expected = {"chars cc\n 10,24", "chars dd\n 10,36", "chars ee\n 10,48",
                                       "chars ff\n 10,60"};
  EXPECT_EQ(host().drawn, expected);

  host().clip = {0, 0, 240, 300};
  host().drawn.clear();
  WexLineLayoutStyle right{1, 2, 3, 0xFF00FF00, 1, 0};
  ASSERT_EQ(wexLineLayout_drawLines(layout, 9, &rect, 0, 1, &right), 0);
  expected = {"fillRect 98,0,12,12", "chars a\n 98,0", "fillRect 92,15,18,12", "chars bb\n 92,15"};
  EXPECT_EQ(host().drawn, expected) << "right-aligned lines with a background, pitch 15";
  EXPECT_EQ(host().color, 0xFF000000u) << "the colour is put back";

  host().drawn.clear();
  WexLineLayoutStyle centred{1, 0, 0, 0, 0, 0};
  ASSERT_EQ(wexLineLayout_drawLines(layout, 9, &rect, 6, -1, &centred), 0);
  expected = {"chars gg 54,0"};
  EXPECT_EQ(host().drawn, expected);
  host().clip = {0, 300, 10, 0};
  host().drawn.clear();
  EXPECT_EQ(wexLineLayout_drawAll(layout, 9, &rect, nullptr), 0);
  EXPECT_TRUE(host().drawn.empty()) << "an empty area draws nothing";
  wexLineLayout_destroy(layout);
}

}  // namespace

// Wrapped text blocks: lines from the forced line breaker, one font height (12) apart,
// each placed by the alignment over its own width (a line feed measured with its line).
TEST_F(WexTextTest, DrawsWrappedTextBlocksAligned) {
  struct Case {
    const char* name;
    std::u16string text;
    std::int32_t width, alignment;
    std::vector<std::string> drawn;
  } cases[] = {
      {"left", u"ab cd", 18, 1, {"chars ab  10,20", "chars cd 10,32"}},
      {"right", u"ab cd", 18, 2, {"chars ab  10,20", "chars cd 16,32"}},
      {"centre", u"ab cd", 18, 0, {"chars ab  10,20", "chars cd 13,32"}},
      {"line feed kept with its line", u"ab\ncd", 100, 2, {"chars ab\n 92,20", "chars cd 98,32"}},
      {"forced inside a word", u"abc", 10, 1, {"chars a 10,20", "chars b 10,32", "chars c 10,44"}},
      {"centred line wider than the block", u"W", 4, 0, {"chars W 9,20"}},
      {"right line wider than the block", u"W", 4, 2, {"chars W 8,20"}},
      {"odd gap truncated toward zero", u"a", 9, 0, {"chars a 11,20"}},
      {"empty text", u"", 50, 1, {}},
      {"width 0", u"abc", 0, 1, {}},
  };
  for (const Case& c : cases) {
    host().drawn.clear();
    wexGfx_drawTextBlockAligned(9, text(c.text), 10, 20, c.width, c.alignment);
    EXPECT_EQ(host().drawn, c.drawn) << c.name;
  }
  host().drawn.clear();
  wexGfx_drawTextBlock(9, -1, 0, 0, 100);
  wexGfx_drawTextBlock(9, text(u"ab"), 0, 0, 100);
  wexSetLanguageDirection(1);
  wexGfx_drawTextBlock(9, text(u"ab"), 0, 0, 100);
  wexSetLanguageDirection(0);
  EXPECT_EQ(host().drawn, (std::vector<std::string>{"chars ab 0,0", "chars ab 88,0"}))
      << "left, then right to left";
}
