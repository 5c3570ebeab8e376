// A Canvas MIDlet in the real emulator window (offscreen): it paints primitives, text,
// a translated and a clipped fill and an RGB block, and the LCD frame shows each where
// the MIDP rules put it; keys from the keypad, pointer events from the LCD window and
// the soft keys reach the canvas and its commands; full screen, callSerially,
// vibration and backlight answer as MIDP 2.0 defines.
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/manager_display.h"
#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "emulator_app.h"
#include "keypad_frame.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr std::uint16_t kWhite = 0x7FFF, kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F, kBlack = 0;
constexpr std::uint16_t kMagenta = 0x7C1F, kCyan = 0x03FF, kBar = 0x3DEF;

class LcduiCanvas : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string WriteDescriptor(const char* midlet, const char* attributes = "") {
    std::string path = Folder() + "/lcdui.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: LcduiTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_LCDUI_JAR) << "MIDlet-1: Test, , " << midlet << "\n" << attributes;
    return path;
  }
  // A key as the keyboard gives it to the LCD window.
  void WindowKey(QEvent::Type type, Qt::Key key) {
    QKeyEvent event(type, key, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(app_->GetMainLcdFrame()->Client(), &event);
  }
  void TapWindowKey(Qt::Key key) {
    WindowKey(QEvent::KeyPress, key);
    WindowKey(QEvent::KeyRelease, key);
  }
  // Waits for a console line that comes after the console's first `from` characters; its end.
  int WaitForConsoleAfter(int from, const QString& text) {
    int at = -1;
    GuiWait([&] { return (at = Console().indexOf(text, from)) >= 0; }, 60000);
    return at < 0 ? -1 : at + static_cast<int>(text.size());
  }
  // The LCD window once it shows the frame's pixel at (x, y); saved when asked for.
  void Screenshot(const char* name, int x, int y) {
    QImage shown;
    std::uint16_t p = Pixel(x, y);
    QColor expected((p >> 10 & 31) * 255 / 31, (p >> 5 & 31) * 255 / 31, (p & 31) * 255 / 31);
    EXPECT_TRUE(GuiWait([&] {
      shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
      for (int row = 0; row < shown.height(); ++row)
        for (int column = 0; column < shown.width(); ++column) {
          QColor c = shown.pixelColor(column, row);
          if (std::abs(c.red() - expected.red()) < 9 && std::abs(c.green() - expected.green()) < 9 &&
              std::abs(c.blue() - expected.blue()) < 9 && c != QColor(255, 255, 255))
            return true;
        }
      return false;
    }, 10000)) << name;
    if (const char* dir = std::getenv("QUOR_LCD_SCREENSHOT_DIR")) shown.save(QString(dir) + "/" + name);
  }
};

TEST_F(LcduiCanvas, PaintsByTheRulesAndTakesKeysPointerAndCommands) {
  std::string project = WriteProject("demo");
  auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("CanvasMidlet")}));
  // A figure for the record, not a limit: from the launch to the canvas's first pixels.
  ASSERT_TRUE(GuiWait([&] { return Pixel(10, 10) == kRed; }, 60000)) << Console().toStdString();
  std::printf("Canvas MIDlet, launch to first paint: %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - launched)
                                         .count()));
  // The canvas height is the manager's display height for the normal layout.
  ASSERT_TRUE(WaitForConsole("painted 240x")) << Console().toStdString();
  int normalHeight = Console().mid(Console().indexOf("painted 240x") + 12).section('\n', 0, 0).toInt();
  EXPECT_LE(normalHeight, 320);
  EXPECT_TRUE(Console().contains("showNotify\n"));
  EXPECT_TRUE(Console().contains("gray 255\n"));
  EXPECT_TRUE(Console().contains("LEFT|VCENTER: java.lang.IllegalArgumentException\n"));
  EXPECT_TRUE(Console().contains("setColor(0,-1,0): java.lang.IllegalArgumentException\n"));
  EXPECT_TRUE(Console().contains("copyArea on a canvas: java.lang.IllegalStateException\n"));
  EXPECT_TRUE(Console().contains("font height 20 ")) << Console().toStdString();

  // The soft-key bar is painted after the canvas; wait for it, then read the frame.
  ASSERT_TRUE(GuiWait([&] { return Pixel(10, 10) == kRed; }, 20000));
  // A layout with a soft-key bar below the canvas: the bar comes after the canvas.
  bool bar = normalHeight < 320;
  if (bar) {
    ASSERT_TRUE(GuiWait([&] { return Pixel(3, 300) == kBar; }, 20000));
  }
  struct Probe {
    int x, y;
    std::uint16_t colour;
  } probes[] = {
      {10, 10, kRed},     {49, 29, kRed},     {50, 10, kWhite},  {10, 30, kWhite},   // fillRect(10,10,40,20)
      {60, 10, kBlue},    {80, 20, kBlue},    {81, 20, kWhite},  {70, 15, kWhite},   // drawRect is w+1 x h+1
      {10, 40, kBlue},    {49, 40, kBlue},    {50, 40, kWhite},                      // drawLine end points
      {101, 11, kGreen},  {100, 10, kGreen},  {119, 29, kWhite},                     // the triangle's corner
      {100, 100, kMagenta}, {109, 109, kMagenta}, {110, 110, kWhite}, {99, 100, kWhite},  // translate(100,100)
      {150, 10, kCyan},   {159, 19, kCyan},   {149, 10, kWhite}, {160, 19, kWhite},  {150, 20, kWhite},  // setClip
      {200, 10, kRed},    {201, 10, kGreen},  {200, 11, kBlue},  {201, 11, kBlack},  {202, 10, kWhite},  // drawRGB
      {30, 170, kBlack},  {10, 150, kWhite},  {50, 190, kWhite},                     // the full circle
      {5, 289, kWhite},                                                              // the canvas' last row
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_GT(Ink(10, 50, 80, 70, kBlack), 40);    // "Hi かな" below and right of (10, 50)
  EXPECT_EQ(Ink(0, 45, 240, 50, kBlack), 0);
  EXPECT_GT(Ink(215, 50, 230, 70, kBlack), 10);  // "R" ends at x 230
  EXPECT_EQ(Ink(230, 50, 240, 70, kBlack), 0);
  if (bar) {
    EXPECT_EQ(Pixel(3, 300), kBar);
    EXPECT_GT(Ink(9, 292, 40, 318, kBlack), 20);    // the "Exit" label on the left soft key
    EXPECT_GT(Ink(169, 292, 220, 318, kBlack), 20); // the "Full" label on the right soft key
  }
  Screenshot("lcdui_canvas.png", 10, 10);

  Key(101);  // NUM5
  ASSERT_TRUE(WaitForConsole("keyReleased 53\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("keyPressed 53 action 0 name NUM5\n"));
  Key(37);  // LEFT
  ASSERT_TRUE(WaitForConsole("keyReleased -2\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("keyPressed -2 action 2 name LEFT\n"));
  Key(13);  // SELECT
  ASSERT_TRUE(WaitForConsole("keyPressed -20 action 8 name SELECT\n")) << Console().toStdString();

  GetVMInterface()->OnPointerPressed(1, 50, 60);
  GetVMInterface()->OnPointerDragged(1, 55, 66);
  GetVMInterface()->OnPointerReleased(1, 55, 66);
  ASSERT_TRUE(WaitForConsole("pointerReleased 55,66\n")) << Console().toStdString();
  // A drag reaches its last point once; a click where the pointer went down is no drag.
  EXPECT_TRUE(Console().contains("pointerPressed 50,60\npointerDragged 55,66\npointerReleased 55,66\n"))
      << Console().toStdString();
  GetVMInterface()->OnPointerPressed(1, 70, 80);
  GetVMInterface()->OnPointerReleased(1, 70, 80);
  ASSERT_TRUE(WaitForConsole("pointerReleased 70,80\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("pointerPressed 70,80\npointerReleased 70,80\n")) << Console().toStdString();

  Key(114);  // the right soft key: the screen command
  ASSERT_TRUE(WaitForConsole("serial after full screen 240x320\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("command Full\nvibrate true backlight true\n")) << Console().toStdString();
  EXPECT_EQ(Console().contains("sizeChanged 240x320\n"), normalHeight != 320) << Console().toStdString();
  ASSERT_TRUE(WaitForConsole("repainted 240x320\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Pixel(3, 300) == kWhite; }, 20000));  // the canvas reaches the bottom
  Screenshot("lcdui_canvas_full.png", 100, 100);

  Key(113);  // the left soft key: Exit
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  PowerOff();
}

// A test may end with its MIDlet still running: the next run in this process still powers
// on, paints and powers off. The window shows the whole screen the handset lays out,
// the soft-key bar below the canvas included.
TEST_F(LcduiCanvas, ARunLeftOnDoesNotHoldUpTheNextAndTheWindowShowsTheBar) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("CanvasMidlet")}));
    ASSERT_TRUE(WaitForConsole("painted 240x320\n")) << Console().toStdString();
    ASSERT_TRUE(GuiWait([&] { return Pixel(3, kApplicationHeight + 5) == kBar; }, 20000));
    QRect inner = app_->GetMainLcdFrame()->GetInnerRect();
    EXPECT_EQ(inner.height(), kScreenHeight) << "the window's screen rows";
    QImage shown;
    EXPECT_TRUE(GuiWait([&] {
      shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
      QColor bar = shown.pixelColor(inner.left() + 3, inner.top() + kApplicationHeight + 5);
      return std::abs(bar.red() - 123) < 9 && bar.red() == bar.green() && bar.green() == bar.blue();
    }, 10000)) << "the bar's grey in the window";
    if (run == 0) {
      // The end of a test that leaves the canvas running, and the start of the next.
      WindowTest::TearDown();
      SetUp();
    }
  }
  Key(113);  // Exit
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  PowerOff();
}

// A keypad key held down with the mouse repeats: one press, repeats and one release. (A PC
// key held through the X server is the test held_key_x11_test.)
TEST_F(LcduiCanvas, KeypadKeyHeldWithTheMouseRepeats) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("CanvasMidlet")}));
  ASSERT_TRUE(WaitForConsole("painted 240x")) << Console().toStdString();

  // The keypad's left arrow held down with the mouse for longer than the repeat delay.
  CKeyPadFrame* keypad = app_->GetKeyPadFrame();
  ASSERT_NE(keypad, nullptr);
  keypad->OnLButtonDown(QPoint(80, 60));
  EXPECT_TRUE(keypad->IsRepeating());
  ASSERT_TRUE(GuiWait([&] { return Console().count("keyRepeated -2\n") >= 2; }, 20000))
      << Console().toStdString();
  keypad->OnLButtonUp(QPoint(80, 60));
  EXPECT_FALSE(keypad->IsRepeating());
  ASSERT_TRUE(GuiWait([&] { return Console().count("keyReleased -2\n") == 1; }, 20000)) << Console().toStdString();
  EXPECT_EQ(Console().count("keyPressed -2 "), 1) << Console().toStdString();
  Key(113);  // Exit
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  PowerOff();
}

// A canvas set to full screen in its constructor measures the full screen there; one that
// measured itself first hears sizeChanged when it is shown larger. The handset gives the
// application 260 rows with the soft keys and 290 in full screen.
TEST_F(LcduiCanvas, FullScreenInTheConstructorGivesTheFullSizeBeforeTheCanvasIsShown) {
  struct ShorterScreen : NAppAmsHostServices {
    bool projectLayouts(NAppScreenLayouts* layouts) override {
      layouts->normalHeight = 290;
      layouts->applicationHeight = 260;
      layouts->fullHeight = 290;
      return true;
    }
    // The stand-in again, and the display sizes that it leaves in place.
    ~ShorterScreen() override {
      NAppSetAmsHostServices(nullptr);
      NAppScreenLayouts standIn;
      NAppDisplaySetLayouts(standIn.normalWidth, standIn.normalHeight, standIn.rotatedWidth, standIn.rotatedHeight,
                            standIn.rotated);
      NAppDisplaySetApplicationHeights(standIn.applicationHeight, standIn.fullHeight);
    }
  } shorterScreen;
  NAppSetAmsHostServices(&shorterScreen);
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("FullScreenMidlet")}));
  ASSERT_TRUE(WaitForConsole("first shown 240x")) << Console().toStdString();
  QString text = Console();
  EXPECT_TRUE(text.contains("first in its constructor 240x290\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("first shown 240x290\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("first sizeChanged")) << text.toStdString();
  EXPECT_TRUE(text.contains("second in its constructor 240x260\n")) << text.toStdString();
  Key(97);  // NUM1: the second canvas
  ASSERT_TRUE(WaitForConsole("second shown ")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("second sizeChanged 240x290\nsecond shown 240x290\n")) << Console().toStdString();
  Key(113);  // Exit
  ASSERT_TRUE(WaitForConsole("exit\n")) << Console().toStdString();
  PowerOff();
}

// The rotate key (the event view's rotation command) turns the screen: the canvas hears its
// new size, is painted at it, and a second turn brings the first layout back.
TEST_F(LcduiCanvas, TheRotateKeyGivesTheCanvasTheOtherLayoutAndBack) {
  // The handset turns the screen only for applications that declare it.
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("CanvasMidlet", "MIDqlet-Rotate: Y\n")}));
  ASSERT_TRUE(WaitForConsole("painted 240x")) << Console().toStdString();
  NAppDisplaySetWantedLayout(1);  // as the event view's rotation command does
  GetVMInterface()->KeyEvent(67, kPlatformKeyPressed);
  GetVMInterface()->KeyEvent(67, 0);
  ASSERT_TRUE(WaitForConsole("sizeChanged 320x")) << Console().toStdString();
  ASSERT_TRUE(WaitForConsole("repainted 320x")) << Console().toStdString();
  NAppDisplaySetWantedLayout(0);
  GetVMInterface()->KeyEvent(67, kPlatformKeyPressed);
  GetVMInterface()->KeyEvent(67, 0);
  ASSERT_TRUE(WaitForConsole("sizeChanged 240x")) << Console().toStdString();
  Key(113);  // Exit
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  PowerOff();
}

// The key states a GameCanvas polls follow the keys as they are pressed on the window: a
// key held down counts until it is released, even when the release comes while another
// screen is shown; nothing counts while the canvas is not shown, nor what was pressed then;
// a press and release between two polls counts once.
TEST_F(LcduiCanvas, GameKeyStatesFollowTheKeypadWhateverScreenSawTheRelease) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("GameKeysMidlet")}));
  int at = WaitForConsoleAfter(0, "shown states 0\n");
  ASSERT_GE(at, 0) << Console().toStdString();
  WindowKey(QEvent::KeyPress, Qt::Key_Left);
  at = WaitForConsoleAfter(at, "shown states 4\n");
  ASSERT_GE(at, 0) << Console().toStdString();
  TapWindowKey(Qt::Key_1);  // NUM1: the form in front, LEFT still down
  at = WaitForConsoleAfter(at, "hidden states 0\n");
  ASSERT_GE(at, 0) << Console().toStdString();
  WindowKey(QEvent::KeyRelease, Qt::Key_Left);  // released while the form is shown
  TapWindowKey(Qt::Key_9);                      // GAME_B, pressed for the form
  TapWindowKey(Qt::Key_F2);                     // the left soft key: Back
  at = WaitForConsoleAfter(at, "shown states ");
  ASSERT_GE(at, 0) << Console().toStdString();
  EXPECT_EQ(Console().mid(at).section('\n', 0, 0), "0") << Console().toStdString();
  TapWindowKey(Qt::Key_7);  // GAME_A pressed and released between two polls
  int game = WaitForConsoleAfter(at, "shown states 512\n");
  ASSERT_GE(game, 0) << Console().toStdString();
  ASSERT_GE(WaitForConsoleAfter(game, "shown states 0\n"), 0) << Console().toStdString();
  TapWindowKey(Qt::Key_Return);  // FIRE ends the MIDlet
  ASSERT_TRUE(WaitForConsole("shown states 256\nfire\n")) << Console().toStdString();
  QString after = Console().mid(at);
  EXPECT_FALSE(after.contains("states 4\n")) << Console().toStdString();
  EXPECT_FALSE(after.contains("1024")) << Console().toStdString();
  PowerOff();
}

// A GameCanvas on a turned screen: its buffer takes the new size and keeps what it showed
// (the rest white), the Graphics it handed out before draws on the new buffer with its
// colour and translation, and the flush reaches the LCD of the new layout.
TEST_F(LcduiCanvas, AGameCanvasBufferFollowsTheTurnedScreen) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("TurningGameMidlet", "MIDqlet-Rotate: Y\n")}));
  ASSERT_TRUE(WaitForConsole("drawn 240x")) << Console().toStdString();
  int oldHeight = Console().mid(Console().indexOf("drawn 240x") + 10).section('\n', 0, 0).toInt();
  ASSERT_TRUE(WaitPixel(50, 50, kRed)) << Console().toStdString();
  NAppDisplaySetWantedLayout(1);  // as the event view's rotation command does
  app_->SetScreenRotation(true);
  GetVMInterface()->KeyEvent(67, kPlatformKeyPressed);
  GetVMInterface()->KeyEvent(67, 0);
  ASSERT_TRUE(WaitForConsole("turned 320x")) << Console().toStdString();
  int newHeight = Console().mid(Console().indexOf("turned 320x") + 11).section('\n', 0, 0).toInt();
  ASSERT_GE(newHeight, 190);
  ASSERT_TRUE(WaitForConsole("kept\n")) << Console().toStdString();
  // The old picture, 240 wide and as high as both buffers, at the top left; white beside it.
  std::vector<std::uint16_t> expected(320 * newHeight, kWhite);
  auto paint = [&](int x1, int y1, int x2, int y2, std::uint16_t colour) {
    for (int y = y1; y < std::min(y2, newHeight); ++y)
      for (int x = x1; x < std::min(x2, 320); ++x) expected[y * 320 + x] = colour;
  };
  paint(0, 0, 100, 100, kRed);
  paint(200, 0, 240, oldHeight, kBlue);
  auto differences = [&] {
    int n = 0;
    for (int y = 0; y < newHeight; ++y)
      for (int x = 0; x < 320; ++x) n += Pixel(x, y) != expected[y * 320 + x];
    return n;
  };
  EXPECT_TRUE(GuiWait([&] { return differences() == 0; }, 20000)) << differences() << " pixels differ";
  WindowTest::Screenshot("gamecanvas_turned_kept.png");
  TapWindowKey(Qt::Key_Return);
  ASSERT_TRUE(WaitForConsole("drawn after the turn\n")) << Console().toStdString();
  paint(250, 155, 310, 185, kGreen);  // fillRect(240, 150, 60, 30) translated by (10, 5)
  EXPECT_TRUE(GuiWait([&] { return differences() == 0; }, 20000)) << differences() << " pixels differ";
  WindowTest::Screenshot("gamecanvas_turned_drawn.png");
  NAppDisplaySetWantedLayout(0);
  app_->SetScreenRotation(false);
  GetVMInterface()->KeyEvent(67, kPlatformKeyPressed);
  GetVMInterface()->KeyEvent(67, 0);
  ASSERT_TRUE(WaitForConsole("turned back 240x" + QString::number(oldHeight) + "\n")) << Console().toStdString();
  TapWindowKey(Qt::Key_Return);
  ASSERT_TRUE(WaitForConsole("end\n")) << Console().toStdString();
  PowerOff();
}

TEST_F(LcduiCanvas, AGameCanvasAnimatesPollsKeyStatesAndFlushesImages) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("GameMidlet")}));
  ASSERT_TRUE(WaitForConsole(" ms\n")) << Console().toStdString();
  QString text = Console();
  int at = text.indexOf("1000 frames in ");
  std::printf("GameCanvas, full screen, one flush per frame: %s\n", text.mid(at, text.indexOf('\n', at) - at).toStdString().c_str());
  // A red box moves along row 100 on white.
  ASSERT_TRUE(GuiWait([&] { return Ink(0, 100, 240, 101, kRed) == 20; }, 20000));
  EXPECT_EQ(Ink(0, 99, 240, 100, kRed), 0);

  Key(101);  // NUM5: no game action, so keyPressed still hears it
  ASSERT_TRUE(WaitForConsole("keyPressed 53\n")) << Console().toStdString();
  Key(37);  // LEFT: a game key, suppressed from keyPressed, seen in the key states
  ASSERT_TRUE(WaitForConsole("final 240x320\n")) << Console().toStdString();
  EXPECT_TRUE(Console().contains("states 4\n")) << Console().toStdString();
  EXPECT_FALSE(Console().contains("keyPressed -2")) << Console().toStdString();

  ASSERT_TRUE(GuiWait([&] { return Pixel(50, 50) == kBlue; }, 20000));
  struct Probe {
    int x, y;
    std::uint16_t colour;
  } probes[] = {
      {50, 50, kBlue},    {79, 79, kBlue},    {80, 80, kWhite},  {49, 50, kWhite},   // fillRect(50,50,30,30)
      {110, 190, kGreen}, {119, 199, kGreen}, {120, 200, kWhite}, {109, 190, kWhite}, // BOTTOM|RIGHT at (120,200)
      {150, 150, kRed},   {159, 159, kRed},   {150, 160, kBlue}, {159, 169, kBlue},  // 20x10 turned 90 degrees
      {160, 150, kWhite}, {150, 170, kWhite}, {3, 300, kWhite},                       // full screen: no bar
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  Screenshot("lcdui_gamecanvas.png", 50, 50);
  Key(13);  // SELECT is FIRE: the MIDlet ends
  ASSERT_TRUE(WaitForConsole("fire\n")) << Console().toStdString();
  PowerOff();
}

}  // namespace
