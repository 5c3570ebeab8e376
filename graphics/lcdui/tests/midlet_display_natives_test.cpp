// The VM host's display helpers: the screen clearing of a MIDlet start lands white on
// the LCD with one repaint, the video property record, and the instance test over class
// names that a missing class does not disturb.
#include <gtest/gtest.h>

#include "graphics/lcdui/midlet_display_natives.h"
#include "vmhost/vm_life_cycle.h"
#include "graphics/screen/napp_display.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "vm/execution/class_lookup.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

TEST(DisplayNatives, ClearingTheScreenPaintsTheApplicationAreaWhite) {
  gfxtest::FakeLcd lcd;
  NAppDisplayStart();
  omVmState().videoPropertyFetched = 0;
  lcd.setPixel(5, 5, 0x1234);
  lcd.setPixel(239, 289, 0x1234);
  EXPECT_EQ(runInExitFrame([] { omMidlet_clearScreen(); }), 0);
  EXPECT_EQ(omVmState().videoPropertyFetched, 1);
  EXPECT_EQ(lcd.repaints, 1);
  EXPECT_EQ(lcd.pixel(0, 0), 0x7FFF);
  EXPECT_EQ(lcd.pixel(5, 5), 0x7FFF);
  EXPECT_EQ(lcd.pixel(239, 289), 0x7FFF);
  const RkDisplayInfo* info = omVideo_getProperty();
  EXPECT_NE(info->screen, 0u);
  EXPECT_EQ(info->softkeyCount, 2);
  NAppDisplayStop();
  RkDisplayInit();
}

TEST(DisplayNatives, InstanceOfAnyClassOfAList) {
  test::startVmWithOneThread();
  JavaObject* npe = allocInstance(getClass("java/lang/NullPointerException"));
  struct Case {
    const char* what;
    std::vector<const char*> names;
    std::int32_t result;
  } cases[] = {
      {"its own class", {"java/lang/NullPointerException"}, 1},
      {"a superclass", {"no/such/Class", "java/lang/RuntimeException"}, 1},
      {"java/lang/Object does not count", {"java/lang/Object"}, 0},
      {"unrelated", {"java/lang/Error", "java/lang/String"}, 0},
      {"empty list", {}, 0},
  };
  for (Case& c : cases) {
    c.names.push_back(nullptr);
    EXPECT_EQ(isInstanceOfAny(npe, c.names.data()), c.result) << c.what;
  }
  EXPECT_EQ(isInstanceOfAny(nullptr, cases[0].names.data()), 0);
  EXPECT_TRUE(omMidlet_needNullDisplayable(npe)) << "not an Alert";
}

}  // namespace
}  // namespace quor
