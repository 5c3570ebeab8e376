// The soft-key bar in the real emulator window (offscreen) under a canvas that repaints
// as fast as it can and under screens of every kind. The window only ever shows the
// whole bar: grey, two white label boxes, two light grey mark boxes. The command
// menu's focus arrows go with the menu, and each screen shows the arrows its own state
// asks for: none on a canvas, a short form and a text box, the focus's on a list, down
// on a form longer than the screen. The bar's geometry is that of a 240-pixel-wide
// layout: thirds of 80, label boxes from x 7 and 167, mark boxes from 73 and 153.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <memory>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kBar = 0x3DEF, kMarkBox = 0x6B5A;
constexpr int kDown = 40, kSelect = 13, kRightSoft = 114;
constexpr int kBarHeight = 30;
// Up: the base of the up triangle in the left mark box; down: the base of the down
// triangle on the right mark box's top row.
constexpr int kUpX = 80, kUpRow = 14, kDownX = 160, kDownRow = 0;

class LcduiSoftKeyBar : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string WriteDescriptor() {
    std::string path = Folder() + "/softkeys.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: SoftKeyTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_SOFTKEYS_JAR) << "MIDlet-1: SoftKeys, , SoftKeysMidlet\n";
    return path;
  }
  // The bar lies right below the application area.
  int BarTop() { return GetCurrentProject()->m_handset.GetCurrentMainDisplay().m_height; }
  // The rows the window shows: the application area and the bar, or the full screen.
  int ShownHeight() {
    MainDisplay display = GetCurrentProject()->m_handset.GetCurrentMainDisplay();
    return std::max(display.m_fullScreenHeight, display.m_height + kBarHeight);
  }

  // The colour the window shows for LCD pixel (x, y) in a picture grabbed from it.
  static QColor Shown(const QImage& shown, const QRect& inner, int x, int y, int width, int height) {
    return shown.pixelColor(inner.left() + static_cast<int>((x + 0.5) * inner.width() / width),
                            inner.top() + static_cast<int>((y + 0.5) * inner.height() / height));
  }
  static bool Near(QColor c, std::uint16_t rgb555) {
    auto channel = [](int five) { return (five << 3) | (five >> 2); };
    return std::abs(c.red() - channel(rgb555 >> 10 & 31)) < 9 && std::abs(c.green() - channel(rgb555 >> 5 & 31)) < 9 &&
           std::abs(c.blue() - channel(rgb555 & 31)) < 9;
  }
  // The rows of a grabbed picture where the bar is not whole: the margin left of the
  // first box grey, the inside of both label boxes right of their labels white, both
  // mark boxes light grey at columns no arrow crosses.
  std::vector<int> TornRows(const QImage& shown) {
    MainDisplay display = GetCurrentProject()->m_handset.GetCurrentMainDisplay();
    QRect inner = app_->GetMainLcdFrame()->GetInnerRect();
    const struct {
      int x;
      std::uint16_t colour;
    } columns[] = {{3, kBar}, {70, kWhite}, {230, kWhite}, {74, kMarkBox}, {165, kMarkBox}};
    std::vector<int> torn;
    for (int y = BarTop() + 2; y < BarTop() + kBarHeight - 1; ++y)
      for (const auto& column : columns)
        if (!Near(Shown(shown, inner, column.x, y, display.m_width, ShownHeight()), column.colour)) {
          torn.push_back(y);
          break;
        }
    return torn;
  }
  bool Up() { return Pixel(kUpX, BarTop() + kUpRow) == kBlack; }
  bool Down() { return Pixel(kDownX, BarTop() + kDownRow) == kBlack; }
  // Waits for the bar to show exactly these arrows.
  bool WaitArrows(bool up, bool down) {
    if (GuiWait([&] { return Up() == up && Down() == down && Pixel(3, BarTop() + 5) == kBar; }, 20000)) return true;
    std::printf("bar from row %d: up %d, down %d, margin colour %04x\n", BarTop(), Up(), Down(),
                Pixel(3, BarTop() + 5));
    return false;
  }
  // The bar is whole and shows no arrow: both mark boxes entirely light grey.
  void ExpectNoArrows(const char* where) {
    int top = BarTop();
    EXPECT_EQ(Ink(73, top, 87, top + kBarHeight, kMarkBox), 14 * kBarHeight) << where;
    EXPECT_EQ(Ink(153, top, 167, top + kBarHeight, kMarkBox), 14 * kBarHeight) << where;
  }
  // Right key: the menu of Next, Stay, Other with the focus on Next, only the down
  // arrow; down: both arrows; select: Stay, and the screen comes back without them.
  void MenuRoundTrip(const char* screen, int index) {
    Key(kRightSoft);
    ASSERT_TRUE(WaitArrows(false, true)) << screen << ": the menu's first item";
    Key(kDown);
    ASSERT_TRUE(WaitArrows(true, true)) << screen << ": the menu's middle item";
    Screenshot((std::string("softkeys_menu_on_") + screen + ".png").c_str());
    Key(kSelect);
    QString heard = QString("command Stay on %1\n").arg(index);
    ASSERT_TRUE(WaitForConsole(heard)) << Console().toStdString();
  }
  // Right key, select: the menu's first command, Next.
  void Next(int index) {
    Key(kRightSoft);
    ASSERT_TRUE(WaitArrows(false, true));
    Key(kSelect);
    ASSERT_TRUE(WaitForConsole(QString("command Next on %1\n").arg(index))) << Console().toStdString();
  }
};

TEST_F(LcduiSoftKeyBar, ShowsTheWholeBarAndEachScreensOwnArrows) {
  std::string project = WriteProject("demo");  // a 240 x 320 area, the bar below it
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor()}));
  ASSERT_TRUE(WaitForConsole("spinning\n")) << Console().toStdString();
  ASSERT_EQ(GetCurrentProject()->m_handset.GetCurrentMainDisplay().m_width, 240);
  ASSERT_TRUE(Console().contains("canvas 240x320 spinning\n")) << Console().toStdString();

  // The canvas flushes frame after frame; every picture the window shows has the bar whole.
  ASSERT_TRUE(WaitArrows(false, false));
  int tornShots = 0;
  for (int shot = 0; shot < 30; ++shot) {
    QImage shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
    std::vector<int> torn = TornRows(shown);
    if (!torn.empty()) {
      ++tornShots;
      if (const char* dir = std::getenv("QUOR_LCD_SCREENSHOT_DIR"))
        shown.save(QString(dir) + QString("/softkeys_torn_%1.png").arg(shot));
      ADD_FAILURE() << "shot " << shot << ": the bar is not whole from row " << torn.front();
    }
    GuiWait([] { return false; }, 20);
  }
  EXPECT_EQ(tornShots, 0);
  Screenshot("softkeys_canvas.png");
  ExpectNoArrows("canvas");

  MenuRoundTrip("canvas", 0);
  ASSERT_TRUE(WaitArrows(false, false));
  ExpectNoArrows("canvas after the menu");

  Next(0);  // a short form: nothing above or below
  ASSERT_TRUE(WaitArrows(false, false));
  MenuRoundTrip("form", 1);
  ASSERT_TRUE(WaitArrows(false, false));
  ExpectNoArrows("form after the menu");

  Next(1);  // a list: the focus on its first element, so only down
  ASSERT_TRUE(WaitArrows(false, true)) << "the list's own arrows";
  MenuRoundTrip("list", 2);
  ASSERT_TRUE(WaitArrows(false, true)) << "the list's own arrows after the menu";
  Key(kDown);  // the focus on the middle element: both
  ASSERT_TRUE(WaitArrows(true, true));

  Next(2);  // a form longer than the screen, at its top: only down
  ASSERT_TRUE(WaitArrows(false, true)) << "the long form";
  Screenshot("softkeys_long_form.png");

  Next(3);  // a text box with a short text: none
  ASSERT_TRUE(WaitArrows(false, false)) << "the text box";
  ExpectNoArrows("text box");
  Screenshot("softkeys_text_box.png");
}

}  // namespace
