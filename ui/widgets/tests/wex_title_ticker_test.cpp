// The title and the ticker: sizes from their text, the painted underline, frame,
// background and text, the ticker's scroll step in both directions, and the checks of
// their style and slot setters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_title_ticker.h"

using namespace wextest;

namespace {

// Checks how the title and the ticker size themselves, paint and scroll, on a host that logs
// drawing calls as text. drawingHost() adds colours and lines to the log the base host keeps for
// its other calls, so comparing the whole list fixes the order of steps and the colour each shape
// gets. The font height comes from this variable, which a test may change before creating its
// widget; TearDown() puts it back. Text is 6 pixels a character throughout.
std::int32_t gFontHeight = 12;

const WexPlatformOps* drawingHost() {
  static WexPlatformOps ops;
  // Copying the fresh host's table first keeps its other entries; done later, it would wipe the
  // replacements.
  ops = *freshHost();
  ops.getFontHeight = [](std::int32_t) { return gFontHeight; };
  ops.setColor = [](std::int32_t, std::uint32_t rgb) {
    char text[24];
    std::snprintf(text, sizeof text, "color %08X", rgb);
    host().drawn.push_back(text);
  };
  ops.drawLine = [](std::int32_t, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    host().drawn.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                           std::to_string(y2));
  };
  return &ops;
}

class WexTitleTickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wexTitleTicker_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, drawingHost()), 0);
    // Accepts each event and drops it, as these tests look at drawing and state alone.
    wexSetEventListener([](WexResponseCallback, WexEventRecord*) -> std::int32_t { return 1; });
  }
  void TearDown() override {
    wexToolkit_stop();
    gFontHeight = 12;
  }
  static void setText(WexHandle h, const std::u16string& text, bool ticker) {
    auto count = static_cast<std::int32_t>(text.size());
    // One helper serves both widgets; a failed ASSERT ends the helper, not the test.
    ASSERT_EQ(ticker ? wexTicker_setText(h, text.data(), count) : wexTitle_setText(h, text.data(), count), 0);
  }
};

TEST_F(WexTitleTickerTest, TitleSizesFollowItsText) {
  WexHandle title = wexTitle_create(5);
  EXPECT_EQ(wexComponent_getType(title), kWexTitleType);
  EXPECT_EQ(wexComponent_getState(title), kWexDisabled);
  EXPECT_EQ(wexComponent_getTruncateMode(title), 1);
  EXPECT_EQ(wexTitle_getText(title), kWexInvalidHandle);
  // Without text just the side insets remain, 1 + 1; "Menu" below adds 4 * 6 and gives 26.
  EXPECT_EQ(wexComponent_getPreferredWidth(title), 2);
  EXPECT_EQ(wexComponent_getPreferredHeight(title), 15) << "font height + insets 1 and 2";
  setText(title, u"Menu", false);
  EXPECT_NE(wexTitle_getText(title), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getPreferredWidth(title), 26);
  EXPECT_EQ(wexComponent_getMinimumWidth(title), 26);
  EXPECT_EQ(wexComponent_getMinimumHeight(title), 15);
  wexTitle_delete(title);
}

TEST_F(WexTitleTickerTest, TitlePaintsUnderlineBackgroundAndCentredText) {
  WexHandle title = wexTitle_create(0);
  setText(title, u"Menu", false);
  wexComponent_setSize(title, 100, 15);
  host().drawn.clear();
  wexComponent_paint(title, 9);
  // The underline takes row 14, so the fill is 14 high. The insets leave 98 by 12 for the text,
  // and the 24-pixel "Menu" is centred at 1 + (98 - 24) / 2 = 38.
  std::vector<std::string> expected = {"color FF000000", "line 0,14-99,14", "color FFFFFFFF", "fillRect 0,0,100,14",
                                       "clip 1,1,98,12", "color FF000000", "chars Menu 38,1"};
  EXPECT_EQ(host().drawn, expected);
  wexComponent_setSize(title, 100, 1);
  host().drawn.clear();
  wexComponent_paint(title, 9);
  expected = {"color FF000000", "line 0,0-99,0"};
  EXPECT_EQ(host().drawn, expected) << "a title of height 1 draws only its underline";
  // The style is set without a handle, and the title created earlier picks it up on its next
  // paint.
  wexTitle_setStyle(1, 3, 0);
  host().drawn.clear();
  wexComponent_paint(title, 9);
  expected = {"color FFFFFFFF", "line 0,0-99,0"};
  EXPECT_EQ(host().drawn, expected) << "underline in the background colour";
  wexTitle_delete(title);
}

TEST_F(WexTitleTickerTest, TickerScrollsHalfALineAStepAndReenters) {
  WexHandle ticker = wexTicker_create(0);
  setText(ticker, u"abcd", true);  // 24 pixels wide
  wexComponent_setSize(ticker, 50, 16);  // content width 46
  std::vector<std::int32_t> offsets;
  for (int i = 0; i < 6; ++i) {
    wexTicker_update(ticker);
    offsets.push_back(wexTicker_getOffset(ticker));
  }
  // A step is half the font height, 6. At -24 the text is wholly out on the left, so the next step
  // puts it at 46, the right end of the content.
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{-6, -12, -18, -24, 46, 40})) << "left, then in again from the right";
  wexTicker_setDirection(ticker, 1);
  wexTicker_setOffset(ticker, 40);
  offsets.clear();
  for (int i = 0; i < 3; ++i) {
    wexTicker_update(ticker);
    offsets.push_back(wexTicker_getOffset(ticker));
  }
  // The mirror case: 46 is out on the right, so the text comes back at -24, minus its own width.
  EXPECT_EQ(offsets, (std::vector<std::int32_t>{46, -24, -18})) << "right, then in again from the left";
  setText(ticker, u"xy", true);
  // Minus the width of the new text, 2 * 6, rather than that of the old one.
  EXPECT_EQ(wexTicker_getOffset(ticker), -12) << "a new text starts outside on the left when moving right";
  EXPECT_EQ(raisedBy([&] { wexTicker_setDirection(ticker, 2); }), kWexErrorBadArgument);
  wexTicker_delete(ticker);
}

TEST_F(WexTitleTickerTest, TickerWithAOnePixelFontStandsStill) {
  gFontHeight = 1;
  WexHandle ticker = wexTicker_create(0);
  setText(ticker, u"abcd", true);
  wexComponent_setSize(ticker, 50, 5);
  wexTicker_update(ticker);
  // Half of 1 is 0 in whole numbers, so an update moves nothing.
  EXPECT_EQ(wexTicker_getOffset(ticker), 0);
  wexTicker_delete(ticker);
}

TEST_F(WexTitleTickerTest, TickerPaintsFrameFillAndOffsetText) {
  WexHandle ticker = wexTicker_create(0);
  setText(ticker, u"abcd", true);
  wexComponent_setLocation(ticker, 10, 20);
  wexComponent_setSize(ticker, 50, 16);
  wexTicker_setOffset(ticker, 30);
  host().drawn.clear();
  wexComponent_paint(ticker, 9);
  // The frame is passed as 49 by 15 because its far edges are drawn too, covering 50 by 16. The
  // fill lies 1 pixel in and the clip 2, so the text starts at 12 + 30 = 42.
  std::vector<std::string> expected = {"color FF000000", "drawRect 10,20,49,15", "color FFFFFFFF", "fillRect 11,21,48,14",
                                       "clip 12,22,46,12", "color FF000000", "chars abcd 42,22"};
  EXPECT_EQ(host().drawn, expected);
  wexTicker_delete(ticker);
}

TEST_F(WexTitleTickerTest, StyleAndSlotChecks) {
  EXPECT_EQ(raisedBy([] { wexTitle_setStyle(2, 1, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexTicker_setStyle(1, 4, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexTicker_setStyle(1, 2, 0); }), 0);
  // The bounds differ by class: the title refuses slot 32, while the ticker takes 34 and refuses
  // 35.
  EXPECT_EQ(raisedBy([] { wexTitle_setSlot(32, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexTicker_setSlot(34, wexComponent_defaultHandler); }), 0);
  EXPECT_EQ(raisedBy([] { wexTicker_setSlot(35, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  // Slot 0 with no handler is refused as well.
  EXPECT_EQ(raisedBy([] { wexTicker_setSlot(0, nullptr); }), kWexErrorBadArgument);
}

}  // namespace
