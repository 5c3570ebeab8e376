// The gauge: its bar rule, sizes, value and mode rules with their messages, the
// indefinite stepping, the active-state keys and the events they post, the painted
// frames and bar per state and direction, and the style and handler checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_gauge.h"

using namespace wextest;

namespace {

// A function-local static keeps one log for every test here, so SetUp has to clear it; the
// listener appends to it and the tests read it.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// Wraps the fresh host's table so that each colour change joins the drawing calls in host().drawn,
// which lets the paint test check which colour each shape gets. The copy is static because the
// toolkit receives a pointer to it that must outlive this call, and it is refilled on each call.
const WexPlatformOps* colourHost() {
  static WexPlatformOps ops;
  ops = *freshHost();
  ops.setColor = [](std::int32_t, std::uint32_t rgb) {
    // The replacement still stores the current colour in the host record, besides logging the
    // change.
    host().color = rgb;
    char text[24];
    std::snprintf(text, sizeof text, "color %08X", rgb);
    host().drawn.push_back(text);
  };
  return &ops;
}

class WexGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wexGauge_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, colourHost()), 0);
    events().clear();
    // Repaint requests are dropped so that the expected lists hold only key hand-over and value
    // events. An entry reads id(p1,p2), with the id in decimal: 0x10009 appears as 65545.
    wexSetEventListener([](WexResponseCallback, WexEventRecord* e) -> std::int32_t {
      if (e->id != kWexEventRepaint)
        events().push_back(std::to_string(e->id) + "(" + std::to_string(e->p1) + "," + std::to_string(e->p2) + ")");
      return 1;
    });
    gauge_ = wexGauge_create(2);
    ASSERT_NE(gauge_, kWexInvalidHandle);
  }
  void TearDown() override {
    // The gauge goes before the toolkit stops, the reverse of the order in SetUp.
    wexGauge_destroy(gauge_);
    wexToolkit_stop();
  }
  // Sends the record through the component's key processing rather than straight to a gauge
  // handler, so the gauge's state decides what the key does. The result is 1 for a consumed key
  // and 0 otherwise.
  std::int32_t key(std::int32_t kind, std::int32_t code) {
    WexKeyRecord k{gauge_, kind, code, 0};
    return wexComponent_processKey(&k);
  }
  WexHandle gauge_ = kWexInvalidHandle;
};

TEST(WexGaugeBarTest, BarWidthRule) {
  // The quotient is rounded down and a non-zero value keeps one pixel: 99 of 100 on 50 gives 49.5,
  // so 49, while 1 of 1000 on 50 gives 0.05, raised to 1. With 50000000 on 200 the product is
  // 10000000000, far above the 32-bit limit.
  struct Case {
    std::int32_t value, maxValue, width, bar;
  } cases[] = {
      {1, 3, 30, 10},   {3, 3, 30, 30},   {2, 3, 2, 1},     {1, 1000, 50, 1},  // at least one pixel
      {0, 3, 30, 0},    {99, 100, 50, 49}, {100, 100, 50, 50},                   // w - 1 below the maximum
      {50000000, 100000000, 200, 100},                                           // beyond 32-bit products
      {1000000000, 2000000000, 100, 50},                                         // the coarse rule for huge maxima
      {5, 10, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wexGauge_barWidth(c.value, c.maxValue, c.width), c.bar) << c.value << "/" << c.maxValue << " on " << c.width;
}

TEST_F(WexGaugeTest, NewGaugeSizesAndType) {
  EXPECT_EQ(wexComponent_getType(gauge_), kWexGaugeType);
  EXPECT_EQ(wexComponent_getUserData(gauge_), 2);
  // With the initial maximum of 1 the width is 70 plus the insets of 2 on either side.
  EXPECT_EQ(wexComponent_getPreferredWidth(gauge_), 74);
  EXPECT_EQ(wexComponent_getPreferredHeight(gauge_), 16);
  EXPECT_EQ(wexComponent_getMinimumWidth(gauge_), 16);
  EXPECT_EQ(wexComponent_getMinimumHeight(gauge_), 16);
  EXPECT_EQ(wexComponent_getInsetLeft(gauge_), 2);
  EXPECT_EQ(wexGauge_getMaxValue(gauge_), 1);
  wexGauge_setMaxValue(gauge_, 150);
  // One pixel per unit plus the insets: 150 + 4. The next maximum, 1000, is held to the 240 of the
  // screen, giving 244.
  EXPECT_EQ(wexComponent_getPreferredWidth(gauge_), 154);
  wexGauge_setMaxValue(gauge_, 1000);
  EXPECT_EQ(wexComponent_getPreferredWidth(gauge_), 244) << "at most the screen width + insets";
}

TEST_F(WexGaugeTest, ValueAndMaximumRules) {
  wexGauge_setMaxValue(gauge_, 100);
  // A value above the maximum is cut without an error, while a negative one, checked below, raises
  // a bad argument.
  wexGauge_setValue(gauge_, 500);
  EXPECT_EQ(wexGauge_getValue(gauge_), 100);
  wexGauge_setMaxValue(gauge_, 40);
  EXPECT_EQ(wexGauge_getValue(gauge_), 40) << "cut to the new maximum";
  // The store variant must cut the value too, or it would stay at 40 above a maximum of 30.
  wexGauge_storeMaxValue(gauge_, 30);
  EXPECT_EQ(wexGauge_getValue(gauge_), 30);
  EXPECT_EQ(raisedBy([&] { wexGauge_setValue(gauge_, -1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexGauge_setMaxValue(gauge_, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexGauge_storeValue(gauge_, -5); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexGauge_setMode(gauge_, 2); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexGauge_increment(gauge_, 0); }), kWexErrorBadState) << "only indefinite gauges step";
}

TEST_F(WexGaugeTest, IndefiniteGaugeStepsRound) {
  // Changing the mode replaces the maximum of 1 with 10, so the stepping runs through the eleven
  // values 0 to 10.
  wexGauge_setMode(gauge_, 1);
  EXPECT_EQ(wexGauge_getMaxValue(gauge_), 10);
  wexGauge_setValue(gauge_, 9);
  wexGauge_increment(gauge_, 1);
  EXPECT_EQ(wexGauge_getValue(gauge_), 10);
  wexGauge_increment(gauge_, 1);
  EXPECT_EQ(wexGauge_getValue(gauge_), 0) << "from the maximum to 0";
  wexGauge_decrement(gauge_, 0);
  EXPECT_EQ(wexGauge_getValue(gauge_), 10) << "from 0 to the maximum";
  // Idle keeps the value at 10, where the decrement left it.
  wexGauge_idle(gauge_, 1);
  EXPECT_EQ(wexGauge_getValue(gauge_), 10);
  EXPECT_TRUE(events().empty()) << "owner steps post nothing";
}

TEST_F(WexGaugeTest, ActiveKeysChangeTheValueAndPost) {
  wexGauge_setMaxValue(gauge_, 3);
  wexGauge_setValue(gauge_, 2);
  // Activation comes after the value is set up. The setters add nothing to the log, so its first
  // entry is the one for taking the keys.
  wexComponent_setState(gauge_, kWexActive);
  EXPECT_EQ(key(3, 18), 1);
  EXPECT_EQ(wexGauge_getValue(gauge_), 3);
  // Kind 2 is a repeat. The value is already 3, so nothing changes and nothing is posted, yet the
  // key still counts as handled.
  EXPECT_EQ(key(2, 18), 1) << "at the maximum: consumed";
  EXPECT_EQ(key(3, 16), 1);
  EXPECT_EQ(key(0, 16), 0) << "a press is not a click";
  // Becoming active takes the keys (0x10006), then each change posts (new, old).
  std::vector<std::string> expected = {"65542(0,0)", "65545(3,2)", "65545(2,3)"};
  // Compared before the direction changes, because the later key presses post events of their own.
  EXPECT_EQ(events(), expected);
  // The direction is set without a gauge handle, so it is put back to 0 before the select key is
  // tried.
  wexSetLanguageDirection(1);
  EXPECT_EQ(key(3, 18), 1);
  EXPECT_EQ(wexGauge_getValue(gauge_), 1) << "right to left: 18 lowers";
  wexSetLanguageDirection(0);
  EXPECT_EQ(key(3, 20), 0);
  EXPECT_EQ(wexComponent_getState(gauge_), kWexFocused) << "select leaves the active state";
}

// The frames nest by one pixel each: the outer at 10,20, the inner at 11,21 and the content at
// 12,22 with 46 by 12. A drawRect width is one less than the pixels covered, so 49 spans the full
// 50.
TEST_F(WexGaugeTest, PaintsFramesBackgroundAndBarPerState) {
  wexGauge_setMaxValue(gauge_, 2);
  wexGauge_setValue(gauge_, 1);
  wexComponent_setLocation(gauge_, 10, 20);
  wexComponent_setSize(gauge_, 50, 16);
  wexComponent_setState(gauge_, kWexEnabled);
  host().drawn.clear();
  wexComponent_paint(gauge_, 9);
  // Value 1 of 2 fills half the content, 46 / 2 = 23 pixels from its left edge at 12. The clip is
  // set to the content for the bar and then put back to the whole screen.
  std::vector<std::string> expected = {"color FF000000", "drawRect 11,21,47,13", "color FFFFFFFF",
                                       "fillRect 12,22,46,12", "clip 12,22,46,12", "color FF000000",
                                       "fillRect 12,22,23,12", "clip 0,0,240,300"};
  EXPECT_EQ(host().drawn, expected) << "enabled: no outer frame";
  wexComponent_setState(gauge_, kWexFocused);
  // Right to left, the bar starts at 12 + 46 - 23 = 35, so it ends where the content ends, at 58.
  wexComponent_setDirection(gauge_, 2);
  host().drawn.clear();
  wexComponent_paint(gauge_, 9);
  expected = {"color FF000000",      "drawRect 10,20,49,15", "color FF000000",   "drawRect 11,21,47,13",
              "color FFFFFFFF",      "fillRect 12,22,46,12", "clip 12,22,46,12", "color FF000000",
              "fillRect 35,22,23,12", "clip 0,0,240,300"};
  EXPECT_EQ(host().drawn, expected) << "focused: outer frame; right to left: the bar ends on the right";
  // The style belongs to the class and takes no gauge handle; 0x400 picks the focused state and 3
  // the bar.
  wexGauge_setStyle(0x400 | 3, 1, 0xFFFF0000);
  wexComponent_setDirection(gauge_, 1);
  host().drawn.clear();
  wexComponent_paint(gauge_, 9);
  // A paint ends with the bar's colour, its fillRect and the restored clip, so the colour is third
  // from the end.
  EXPECT_EQ(host().drawn[host().drawn.size() - 3], "color FFFF0000") << "the focused bar's own colour";
  // At 2 by 2 the outer frame covers every pixel, and the paint stops before the inner frame,
  // background and bar.
  wexComponent_setSize(gauge_, 2, 2);
  host().drawn.clear();
  wexComponent_paint(gauge_, 9);
  expected = {"color FF000000", "drawRect 10,20,1,1"};
  EXPECT_EQ(host().drawn, expected) << "too small for more than the outer frame";
}

TEST_F(WexGaugeTest, StyleAndHandlerChecks) {
  // A property joins state bits from 0x100 up with a part number in the low bits. 0xD00 | 4 passes
  // and 0xF00 | 4 fails only because of the added 0x200. The bare 1 fails for having no state bit,
  // and the allowed modes depend on the part: 5 suits part 1, but 4 is too high for part 3.
  struct Case {
    std::int32_t property, mode, code;
  } cases[] = {
      {0x100 | 1, 5, 0}, {0x200 | 2, 1, 0}, {0xD00 | 4, 3, 0}, {0xF00 | 4, 3, kWexErrorBadArgument},
      {0x200 | 3, 1, kWexErrorBadArgument},  // the enabled bit is for frames only
      {0x100 | 5, 1, kWexErrorBadArgument}, {0x1000 | 1, 1, kWexErrorBadArgument},
      {0x100 | 1, 6, kWexErrorBadArgument}, {0x100 | 3, 4, kWexErrorBadArgument}, {1, 1, kWexErrorBadArgument},
  };
  // A code of 0 means that the call raised nothing.
  for (const Case& c : cases)
    EXPECT_EQ(raisedBy([&] { wexGauge_setStyle(c.property, c.mode, 0xFF000000); }), c.code) << std::hex << c.property;
  // Both an index outside the handler table and a null handler must be refused.
  EXPECT_EQ(raisedBy([] { wexGauge_setHandler(37, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexGauge_setHandler(0, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexGauge_setKeyHandler(nullptr); }), kWexErrorBadArgument);
}

}  // namespace
