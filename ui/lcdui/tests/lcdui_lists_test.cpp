// List screens in the real emulator window (offscreen), drawn by the toolkit's list
// boxes: a long exclusive list shows the down scroll arrow, scrolls with the down key
// until its last row sits on the bottom of the box's content with the up arrow alone,
// and select chooses that row; an implicit list draws an element's image before its
// text. The pixels are those the list box and list item drawing rules give for the
// box below a 23-pixel title (default font 20 pixels high).
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kGrey = 0x4210, kRed = 0x7C00;
constexpr int kDown = 40, kSelect = 13, kLeftSoft = 113;
constexpr int kTop = 23;  // the title's height

class LcduiLists : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string WriteDescriptor() {
    std::string path = Folder() + "/lists.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ListTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_LISTS_JAR) << "MIDlet-1: Lists, , ListsMidlet\n";
    return path;
  }
  const LcdFrameDescriptor* Frame() { return GetVMInterface()->GetScreenFrame(0); }
  std::vector<std::uint16_t> Picture(int width, int height) {
    std::vector<std::uint16_t> picture;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.push_back(Pixel(x, y));
    return picture;
  }
  // A key that changes the picture: waits until the change is shown.
  bool KeyShown(int platformKey, int width, int height) {
    std::vector<std::uint16_t> before = Picture(width, height);
    Key(platformKey);
    return GuiWait([&] { return Picture(width, height) != before; }, 20000);
  }
  // The 5 by 3 arrow at (x, y): rows of 5, 3 and 1 pixels (down) or 1, 3 and 5 (up).
  void ExpectArrow(int x, int y, bool down, bool drawn, const char* what) {
    static const char* kDownRows[3] = {"11111", "01110", "00100"};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 5; ++c) {
        bool ink = drawn && kDownRows[down ? r : 2 - r][c] == '1';
        EXPECT_EQ(Pixel(x + c, y + r), ink ? kBlack : kWhite) << what << " at " << x + c << "," << y + r;
      }
  }
};

TEST_F(LcduiLists, LongListScrollsWithArrowsAndImagesComeBeforeText) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor()}));
  ASSERT_TRUE(WaitForConsole("long list 20 selected 0\n")) << Console().toStdString();

  // The active box: black outer frame from the title down, grey inner frame; its bottom
  // row is the last black one in column 0.
  ASSERT_TRUE(WaitPixel(1, kTop + 1, kGrey));
  int bottom = kTop;
  while (bottom + 1 < Frame()->height && Pixel(0, bottom + 1) == kBlack) ++bottom;
  ASSERT_GT(bottom, kTop + 100);
  // The screen's width: the inner frame's right column is the rightmost grey one (the
  // LCD may keep a column for the scroll bar beyond the screen).
  const int W = [&] {
    int x = Frame()->width - 1;
    while (x > 0 && Pixel(x, kTop + 50) != kGrey) --x;
    return x + 2;
  }();
  ASSERT_GE(W, 200);
  const int contentBottom = bottom - 6;  // insets 3 at the top, 7 at the bottom
  EXPECT_EQ(Pixel(W - 1, bottom), kBlack);
  EXPECT_EQ(Pixel(1, bottom - 1), kGrey);
  // First row at (3, 26): the chosen radio mark's dot at (7..9, 30..32), the dotted
  // focus frame round the content from x 14 to the last pixel inside the insets.
  EXPECT_EQ(Pixel(8, 31), kBlack);
  EXPECT_EQ(Pixel(8, 51), kWhite) << "the second row is not chosen";
  EXPECT_GT(Ink(W - 4, kTop + 3, W - 3, kTop + 23, kBlack), 5);
  ExpectArrow(4, contentBottom + 1, true, true, "more below");
  ExpectArrow(10, contentBottom + 1, false, false, "nothing above");
  Screenshot("lcdui_long_list.png");

  for (int i = 0; i < 19; ++i) ASSERT_TRUE(KeyShown(kDown, W, bottom + 1)) << "down " << i;
  // The last row's bottom on the content's bottom: its focus frame there, the up arrow
  // alone below it.
  Screenshot("lcdui_long_list_end.png");
  EXPECT_GT(Ink(W - 4, contentBottom - 20, W - 3, contentBottom, kBlack), 5);
  EXPECT_EQ(Pixel(W - 4, contentBottom - 21), kWhite);
  ExpectArrow(4, contentBottom + 1, true, false, "nothing below");
  ExpectArrow(10, contentBottom + 1, false, true, "more above");
  EXPECT_EQ(Pixel(8, contentBottom - 20 + 5), kWhite) << "not chosen yet";
  Key(kSelect);
  ASSERT_TRUE(WaitPixel(8, contentBottom - 20 + 5, kBlack)) << "the last row chosen";
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("long selected 19\n")) << Console().toStdString();

  // The implicit list: the first row's 10 by 10 red image at its content's left (3, 26),
  // one free column, then the text; no marks.
  ASSERT_TRUE(WaitForConsole("pictures set\n"));
  ASSERT_TRUE(WaitPixel(5, 28, kRed));
  EXPECT_EQ(Pixel(12, 35), kRed);
  EXPECT_EQ(Pixel(12, 36), kWhite);
  EXPECT_EQ(Pixel(13, 30), kWhite) << "the column after the image";
  EXPECT_GT(Ink(14, 26, 50, 46, kBlack), 20) << "\"Sun\" after the image";
  EXPECT_GT(Ink(3, 46, 40, 66, kBlack), 20) << "\"Moon\" at the content's left";
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("pictures selected 0\n")) << Console().toStdString();
  PowerOff();
}

}  // namespace
