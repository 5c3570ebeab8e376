// The soft-key bar on a fake LCD: the bar, label boxes, marks and touch areas of the
// normal layout, the full-screen mark, and the platform errors of bad labels.
#include "graphics/screen/rk_softkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"
#include "graphics/screen/napp_display_standin.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "vm/support/vm_fatal.h"

namespace {

using gfxtest::FakeLcd;

constexpr std::uint16_t kBar = 0x3DEF, kWhite = 0x7FFF, kBlack = 0, kGrey = 0x6B5A, kBlue = 0x001F;
const char16_t kLabel[] = u"OK";

class Softkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    NAppDisplayStart();  // 240 × 320: the bar from row 290, thirds of 80
    RkSoftLabelsReset();
  }
  void TearDown() override {
    RkSoftLabelsReset();
    RkSoftkeySetScrollState(0);
    RkSoftkeySetFocusState(0);
    NAppDisplayStop();
    RkDisplayInit();
  }
  FakeLcd lcd_;
};

bool sameArea(NAppTouchArea a, NAppTouchArea b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

TEST_F(Softkeys, TheNormalBarShowsLabelBoxesMarksAndTouchAreas) {
  for (std::int32_t key : {1, 2, 3}) EXPECT_EQ(RkSoftLabelSet(kLabel, 2, key), 1);
  EXPECT_EQ(RkSoftLabelMask(), 7);
  RkSoftkeySetScrollState(1);
  RkSoftkeySetFocusState(2);
  RkSoftkeyPaint();
  EXPECT_EQ(lcd_.repaints, 1);

  struct Probe {
    int x, y;
    std::uint16_t colour;
  } probes[] = {
      {3, 300, kBar},     {238, 319, kBar},  {5, 289, 0},        // the bar, nothing above it
      {50, 305, kWhite},  {20, 290, kBlack}, {7, 305, kBlack},   // key 1: white box, black outline
      {72, 305, kWhite},  {140, 305, kWhite}, {220, 305, kWhite}, // right edge of key 1, keys 3 and 2 behind
      {60, 312, kWhite},                                           // their labels
      {167, 305, kBlack}, {87, 305, kBlack},
      {76, 310, kGrey},   {160, 300, kGrey},                       // the mark boxes
      {80, 290, kBlack},  {73, 304, kBlack}, {86, 304, kBlack},   // up mark: apex, base cut to its box
      {160, 290, kBlack}, {160, 304, kBlack}, {153, 290, kBlack}, // down mark: base on top, apex below
  };
  for (const Probe& p : probes) EXPECT_EQ(lcd_.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  // Each label is drawn in black from two pixels inside its box.
  for (int boxX : {7, 167, 87}) {
    int inked = 0;
    for (int y = 292; y < 318; ++y)
      for (int x = boxX + 2; x < boxX + 40; ++x) inked += lcd_.pixel(x, y) == kBlack;
    EXPECT_GT(inked, 20) << boxX;
  }

  const struct {
    std::int32_t area;
    NAppTouchArea rect;
  } areas[] = {{0, {7, 290, 66, 30}}, {1, {167, 290, 66, 30}}, {2, {87, 290, 66, 30}},
               {16, {73, 290, 14, 30}}, {17, {153, 290, 14, 30}}};
  for (const auto& a : areas) EXPECT_TRUE(sameArea(NAppDisplayStandInTouchArea(a.area), a.rect)) << a.area;

  // The screen graphics keeps its whole-frame clip afterwards.
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  EXPECT_EQ(screen->context.clipX2, 1199);
  EXPECT_EQ(screen->context.clipY2, 1199);

  RkSoftLabelsReset();
  EXPECT_EQ(RkSoftLabelMask(), 0);
  for (std::int32_t area : {0, 1, 2, 16, 17}) EXPECT_TRUE(sameArea(NAppDisplayStandInTouchArea(area), {0, 0, 0, 0}));
}

TEST_F(Softkeys, FullScreenShowsOneBlueMarkForASingleLabel) {
  RkDisplaySetLayout(1);
  RkSoftLabelSet(kLabel, 2, 2);
  RkSoftkeyPaint();
  // The mark's base starts at 167 + (80 - 14) / 2 = 200, three rows below the bar top.
  EXPECT_EQ(lcd_.pixel(200, 293), kBlue);
  EXPECT_EQ(lcd_.pixel(214, 293), kBlue);
  EXPECT_EQ(lcd_.pixel(207, 307), kBlue);
  EXPECT_EQ(lcd_.pixel(207, 292), 0);
  EXPECT_EQ(lcd_.pixel(3, 300), 0);  // no bar in full screen

  for (int y = 285; y < 321; ++y)
    for (int x = 0; x < 240; ++x) lcd_.setPixel(x, y, 0);
  RkSoftLabelsReset();
  RkSoftLabelSet(kLabel, 2, 1);
  RkSoftLabelSet(kLabel, 2, 3);
  RkSoftkeyPaint();
  for (int y = 285; y < 321; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(lcd_.pixel(x, y), 0) << x << "," << y;
}

// A canvas asks for the bar after every frame: it is drawn and handed over again only
// when its labels, marks or layout changed or something drew over it.
TEST_F(Softkeys, TheBarIsDrawnAgainOnlyWhenItChangedOrWasDrawnOver) {
  RkSoftLabelSet(kLabel, 2, 1);
  RkSoftkeyPaint();
  ASSERT_EQ(lcd_.repaints, 1);
  RkSoftkeyPaint();
  RkSoftkeySetFocusState(0);
  RkSoftkeyPaint();
  EXPECT_EQ(lcd_.repaints, 1) << "nothing changed";

  const struct {
    const char* change;
    void (*apply)(FakeLcd&);
    int x, y;
    std::uint16_t colour;
  } cases[] = {
      {"focus down", [](FakeLcd&) { RkSoftkeySetFocusState(2); }, 160, 290, kBlack},
      {"focus gone", [](FakeLcd&) { RkSoftkeySetFocusState(0); }, 160, 290, kGrey},
      {"scroll up", [](FakeLcd&) { RkSoftkeySetScrollState(1); }, 80, 304, kBlack},
      {"labels again", [](FakeLcd&) { RkSoftLabelsReset(); RkSoftLabelSet(kLabel, 2, 2); }, 50, 305, kBar},
      {"drawn over", [](FakeLcd& lcd) { lcd.setPixel(3, 300, kBlue); }, 3, 300, kBar},
      {"full screen", [](FakeLcd&) { RkDisplaySetLayout(1); }, 200, 293, kBlue},
  };
  int repaints = lcd_.repaints;
  for (const auto& c : cases) {
    c.apply(lcd_);
    RkSoftkeyPaint();
    EXPECT_EQ(lcd_.repaints, ++repaints) << c.change;
    EXPECT_EQ(lcd_.pixel(c.x, c.y), c.colour) << c.change;
    RkSoftkeyPaint();
    EXPECT_EQ(lcd_.repaints, repaints) << c.change << ", then nothing";
  }
}

TEST_F(Softkeys, BadLabelsEndTheVmWithPlatformError3) {
  static std::vector<std::string> alerts;
  alerts.clear();
  quor::setVmAlertSink([](const char* line) { alerts.emplace_back(line); });
  EXPECT_EQ(quor::runInExitFrame([] { RkSoftLabelSet(kLabel, 2, 4); }), 3);
  EXPECT_EQ(quor::runInExitFrame([] { RkSoftLabelSet(kLabel, 0, 1); }), 3);
  EXPECT_EQ(quor::runInExitFrame([] { RkSoftLabelSet(nullptr, 2, 1); }), 3);
  quor::setVmAlertSink(nullptr);
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[0], "ALERT: Platform API error: 3\n");
  EXPECT_EQ(RkSoftLabelMask(), 0);
}

}  // namespace
