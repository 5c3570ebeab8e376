// The lcdui screens in the real emulator window (offscreen): a Form with every item
// kind, the command menu of a screen with more commands than soft keys, an implicit, a
// multiple and an exclusive List, a timed Alert with an indefinite gauge, and a form of
// items packed into rows. Keys and taps on the LCD move the focus, select and scroll;
// the item-state and command listeners hear what MIDP 2.0
// promises; the LCD shows titles, frames, marks, bars and focus where the toolkit's
// drawing rules put them (default font 20 pixels high).
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>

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

constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kBlue = 0x001F, kGrey = 0x4210, kLightGrey = 0x6318,
                        kRed = 0x7C00;
// Platform keys of the emulator's keypad.
constexpr int kUp = 38, kDown = 40, kLeft = 37, kRight = 39, kSelect = 13, kLeftSoft = 113, kRightSoft = 114;
constexpr int kNum1 = 97, kNum5 = 101;

class LcduiScreens : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  std::string WriteDescriptor(const char* midlet = "ScreensMidlet") {
    std::string path = Folder() + "/screens.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: ScreenTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_SCREENS_JAR) << "MIDlet-1: Screens, , " << midlet << "\n";
    return path;
  }
  // The LCD window's client point that shows LCD pixel (x, y), for its mouse events.
  QPoint LcdPoint(int x, int y) {
    CLCDFrame* lcd = app_->GetMainLcdFrame();
    QRect inner = lcd->GetInnerRect();
    MainDisplay display = GetCurrentProject()->m_handset.GetCurrentMainDisplay();
    return QPoint(inner.left() + static_cast<int>((x + 0.5) * inner.width() / display.m_width),
                  inner.top() + static_cast<int>((y + 0.5) * inner.height() / display.GetScreenHeight()));
  }
  void Press(int x, int y) { app_->GetMainLcdFrame()->OnLButtonDown(LcdPoint(x, y)); }
  void Drag(int x, int y) { app_->GetMainLcdFrame()->OnMouseMove(LcdPoint(x, y), true); }
  void Release(int x, int y) { app_->GetMainLcdFrame()->OnLButtonUp(LcdPoint(x, y)); }
  void Tap(int x, int y) {  // press and release at one LCD pixel
    Press(x, y);
    Release(x, y);
  }
  struct Probe {
    int x, y;
    std::uint16_t colour;
  };
  void ExpectPixels(std::initializer_list<Probe> probes, const char* where) {
    for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << where << " at " << p.x << "," << p.y;
  }
  // Every pixel of the LCD, row by row.
  std::vector<std::uint16_t> Screen() {
    MainDisplay display = GetCurrentProject()->m_handset.GetCurrentMainDisplay();
    std::vector<std::uint16_t> shown;
    for (int y = 0; y < display.GetScreenHeight(); ++y)
      for (int x = 0; x < display.m_width; ++x) shown.push_back(Pixel(x, y));
    return shown;
  }
};

TEST_F(LcduiScreens, FormListsMenuAndAlertFollowKeysAndListeners) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor()}));
  ASSERT_TRUE(WaitForConsole("form set\n")) << Console().toStdString();
  ASSERT_TRUE(Console().contains("font height 20\n")) << Console().toStdString();
  // The form's width is the screen's less a margin of 2 on each side; the screen may
  // be narrower than the LCD when the layout keeps a column for the scroll bar.
  int at = Console().indexOf("screen ");
  ASSERT_GE(at, 0);
  const int W = Console().mid(at + 7).section('x', 0, 0).toInt() + 4;
  ASSERT_GE(W, 200);
  ASSERT_LE(W, 240);
  for (const char* line : {"Spacer.setLabel: java.lang.IllegalStateException\n",
                           "append twice: java.lang.IllegalStateException\n",
                           "IMPLICIT group: java.lang.IllegalArgumentException\n",
                           "interactive indefinite: java.lang.IllegalArgumentException\n",
                           "text over max: java.lang.IllegalArgumentException\n",
                           "alert timeout 0: java.lang.IllegalArgumentException\n", "exclusive after delete 0\n",
                           "multiple -1 true\n", "gauge cut 100\n"})
    EXPECT_TRUE(Console().contains(line)) << line;

  // Title "Form": 23 pixels with the underline on its last row. The exclusive group
  // below it (x 2, y 25, 200 by 50) has the focus: black outer, grey inner frame; its
  // first radio mark (at 6, 29) is selected, the second (6, 49) is not.
  ASSERT_TRUE(WaitPixel(2, 25, kBlack));
  ASSERT_TRUE(WaitForConsole("box shown\n"));
  ExpectPixels({{0, 22, kBlack}, {W - 1, 22, kBlack}, {120, 23, kWhite}, {W - 1, 21, kWhite},
                {2, 25, kBlack}, {201, 74, kBlack}, {3, 26, kGrey}, {200, 73, kGrey}, {1, 25, kWhite},
                {202, 50, kWhite}, {201, 50, kBlack}, {200, 50, kGrey}, {199, 50, kWhite},
                {9, 29, kGrey}, {10, 33, kBlack}, {6, 29, kWhite}, {10, 53, kWhite}, {9, 49, kGrey},
                // the gauge (2, 77, 74 by 16) without focus: inner frame, 35 of 70 pixels of bar
                {2, 77, kWhite}, {3, 78, kBlack}, {74, 91, kBlack}, {4, 79, kBlack}, {38, 85, kBlack},
                {39, 85, kWhite}},
               "form");
  Screenshot("lcdui_form.png");

  Key(kDown);  // inside the group: the second element
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("state sizes 1\n")) << Console().toStdString();
  ASSERT_TRUE(WaitPixel(10, 53, kBlack));
  EXPECT_EQ(Pixel(10, 33), kWhite);
  Key(kSelect);  // the chosen element again: no change, no notice
  Key(kDown);    // out of the group to the gauge
  ASSERT_TRUE(WaitPixel(2, 77, kBlack)) << "the focused gauge's outer frame";
  Key(kRight);
  ASSERT_TRUE(WaitForConsole("state level 6\n")) << Console().toStdString();
  EXPECT_EQ(Console().count("state sizes"), 1);
  ASSERT_TRUE(WaitPixel(45, 85, kBlack));
  ExpectPixels({{46, 85, kWhite}, {2, 25, kWhite}, {3, 26, kBlack}}, "gauge focused");

  // The string, the button and the box share the row below the gauge (y 95), each as
  // wide as its label or content, 2 apart, at the row's bottom: the row is 40 high (a
  // label line and a text line), so the box's content (40 by 20) starts at y 115. The
  // button is its text with the toolkit button's insets, 2 on the left and 3 on the right.
  at = Console().indexOf("widths ");
  ASSERT_GE(at, 0);
  QStringList widths = Console().mid(at + 7).section(" end", 0, 0).split(' ');
  ASSERT_EQ(widths.size(), 5);
  const int wName = widths[0].toInt(), wQuor = widths[1].toInt(), wPress = widths[2].toInt(),
            wBox = widths[3].toInt(), wW = widths[4].toInt();
  const int boxX = 2 + std::max({wName, wQuor, wW}) + 2 + (wPress + 5) + 2;
  ASSERT_LE(boxX + std::max({40, wBox, wW}), W);

  Key(kDown);  // past the plain string to the button
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("item command Press on Press\n")) << Console().toStdString();
  Key(kDown);  // the custom item
  ASSERT_TRUE(WaitForConsole("box traverse 6\n")) << Console().toStdString();
  Key(kNum5);
  ASSERT_TRUE(WaitForConsole("box key 53\n")) << Console().toStdString();
  // Every direction key asks the item again: up is refused, so the focus goes back to the
  // button; down comes back to the box.
  Key(kUp);
  ASSERT_TRUE(WaitForConsole("box traverse 1\nbox traverseOut\n")) << Console().toStdString();
  Key(kDown);
  ASSERT_TRUE(GuiWait([&] { return Console().count("box traverse 6\n") == 2; }, 20000)) << Console().toStdString();
  ExpectPixels({{boxX, 115, kBlue}, {boxX + 39, 134, kBlue}, {boxX + 40, 125, kWhite}, {boxX - 1, 125, kWhite},
                {boxX, 114, kWhite}, {boxX, 135, kWhite}},
               "custom item");

  // Four commands, two keys: Exit stays on the left, the right key opens the toolkit's
  // command menu over the whole screen: "Menu" centred on top, underlined at the font's
  // height, then the numbered commands from the top inset (font height + 2) and 12 in.
  Key(kRightSoft);
  ASSERT_TRUE(WaitPixel(W / 2, 20, kBlack)) << "the title's underline";
  Screenshot("lcdui_menu.png");
  ExpectPixels({{0, 20, kWhite}, {W - 1, 20, kWhite}, {0, 22, kWhite}, {boxX, 115, kWhite}}, "menu");
  EXPECT_GT(Ink(W / 2 - 30, 0, W / 2 + 30, 20, kBlack), 20) << "the title";
  EXPECT_GT(Ink(12, 22, 40, 42, kBlack), 10) << "\"1.\" before the first command";
  EXPECT_EQ(Ink(0, 22, 12, 300, kBlack), 0) << "nothing in the left inset";
  Key(kNum1);  // the first command of the menu
  ASSERT_TRUE(WaitForConsole("command List\n")) << Console().toStdString();

  // The implicit list: title, the ticker's frame (23..46), then the active list box
  // over the rest of the screen (black outer, grey inner frame, insets 3, 3, 3, 7) with
  // rows from 50; the focused row has a dotted frame round its content, whose right
  // edge is the last pixel inside the box's insets.
  const int edge = W - 4;
  ASSERT_TRUE(WaitPixel(W - 1, 46, kBlack));
  ASSERT_TRUE(GuiWait([&] { return Ink(edge, 50, edge + 1, 70, kBlack) > 5; }, 20000));
  ExpectPixels({{0, 23, kBlack}, {0, 46, kBlack}, {W - 1, 23, kBlack}, {1, 24, kWhite}}, "ticker frame");
  ExpectPixels({{0, 47, kBlack}, {W - 1, 60, kBlack}, {1, 48, kGrey}, {W - 2, 60, kGrey}, {2, 60, kWhite},
                {W - 3, 60, kWhite}},
               "list box frames");
  EXPECT_EQ(Ink(edge, 70, edge + 1, 90, kBlack), 0);
  Screenshot("lcdui_list.png");
  Key(kDown);
  ASSERT_TRUE(GuiWait([&] { return Ink(edge, 70, edge + 1, 90, kBlack) > 5; }, 20000));
  EXPECT_EQ(Ink(edge, 50, edge + 1, 70, kBlack), 0);
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("command SELECT\nimplicit selected 1\n")) << Console().toStdString();

  // The multiple list: the list box below the title, its rows from (3, 26), check
  // marks one pixel inside them at (4, 27) and (4, 47); select checks the first.
  ASSERT_TRUE(WaitPixel(5, 28, kWhite));
  ExpectPixels({{0, 23, kBlack}, {1, 24, kGrey}, {4, 27, kBlack}, {6, 31, kWhite}, {4, 47, kBlack}, {3, 26, kWhite}},
               "check boxes");
  Screenshot("lcdui_multiple.png");
  Key(kSelect);
  ASSERT_TRUE(WaitPixel(6, 31, kBlack)) << "the check";
  Key(kLeftSoft);  // Done
  ASSERT_TRUE(WaitForConsole("multiple true false\n")) << Console().toStdString();

  Key(kSelect);  // the exclusive list: the selected first element stays
  Key(kDown);
  Key(kSelect);
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("exclusive 1\n")) << Console().toStdString();
  ASSERT_TRUE(WaitForConsole("alert timeout 1500 default 2000\n")) << Console().toStdString();

  // The toolkit's alert: the title (23 high), "Saved" from the left edge below it, the
  // indefinite gauge (74 wide) at the left edge below the text's line; when its time is
  // up, the form comes back.
  const int gaugeY = 23 + 20;
  ASSERT_TRUE(WaitPixel(1, gaugeY + 1, kBlack)) << "the indicator's inner frame";
  Screenshot("lcdui_alert.png");
  EXPECT_EQ(Pixel(0, gaugeY), kWhite) << "no outer frame without focus";
  EXPECT_EQ(Pixel(73, gaugeY + 1), kWhite) << "74 wide";
  EXPECT_EQ(Pixel(72, gaugeY + 1), kBlack);
  EXPECT_GT(Ink(0, 23, 80, gaugeY, kBlack), 20) << "the message";
  EXPECT_EQ(Ink(120, 23, W, gaugeY, kBlack), 0) << "from the left, not centred";
  ASSERT_TRUE(GuiWait([&] { return Console().count("box shown\n") == 2; }, 20000)) << Console().toStdString();
  ASSERT_TRUE(WaitPixel(boxX, 115, kBlue));
  EXPECT_EQ(Pixel(10, 53), kBlack) << "the form kept its selection";
  (void)kRed;

  // A tap on the group's first element moves the focus back to the group and selects it.
  Tap(40, 33);
  ASSERT_TRUE(WaitForConsole("state sizes 0\n")) << Console().toStdString();
  ASSERT_TRUE(WaitPixel(10, 33, kBlack));
  EXPECT_EQ(Pixel(10, 53), kWhite);
  EXPECT_EQ(Pixel(2, 25), kBlack) << "the group's focus frame";

  // The menu takes taps: a press on its third row ("Other", rows of 20 from y 22)
  // moves the dotted focus frame there, the release on it chooses it.
  Key(kRightSoft);
  ASSERT_TRUE(WaitPixel(W / 2, 20, kBlack)) << "the menu again";
  ASSERT_TRUE(GuiWait([&] { return Ink(12, 22, 13, 42, kBlack) > 5; }, 20000)) << "the focus on List";
  Press(60, 22 + 2 * 20 + 10);
  ASSERT_TRUE(GuiWait([&] { return Ink(12, 62, 13, 82, kBlack) > 5; }, 20000)) << "the focus on Other";
  // The two rows reach the LCD in separate paints: under load the old one may follow later.
  EXPECT_TRUE(GuiWait([&] { return Ink(12, 22, 13, 42, kBlack) == 0; }, 20000)) << "the focus left List";
  EXPECT_FALSE(Console().contains("command Other\n"));
  Release(60, 22 + 2 * 20 + 10);
  ASSERT_TRUE(WaitForConsole("command Other\n")) << Console().toStdString();
  ASSERT_TRUE(WaitPixel(boxX, 115, kBlue)) << "the form again";

  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  PowerOff();
}

// Unlabelled blocks of fixed sizes packed into rows: where each lands follows from the
// row rules alone (margin 2, 2 between items and rows, the title 23 high). Keys move
// the focus in reading order and scroll to an item far below; the pointer focuses the
// item under it, gives a custom item its presses, drags and release in its own
// coordinates and runs a button's default command.
TEST_F(LcduiScreens, FormPacksItemsIntoRowsAndFollowsThePointer) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("FormLayoutMidlet")}));
  ASSERT_TRUE(WaitForConsole("k size 40x16\n")) << Console().toStdString();
  int at = Console().indexOf("layout ");
  ASSERT_GE(at, 0);
  QString sizes = Console().mid(at + 7).section('\n', 0, 0);  // "WxH go wxh"
  const int W = sizes.section('x', 0, 0).toInt();
  const int H = sizes.section(' ', 0, 0).section('x', 1, 1).toInt();
  const int goW = sizes.section(' ', 2, 2).section('x', 0, 0).toInt();
  const int goH = sizes.section(' ', 2, 2).section('x', 1, 1).toInt();
  ASSERT_GE(W, 196);
  ASSERT_LE(W, 236);
  ASSERT_GT(goH, 10);
  ASSERT_LE(150 + 2 + goW, W) << "the button fits beside J";
  const int row6 = 102;

  struct Block {
    const char* name;
    std::uint16_t colour;
    int x, y, w, h;  // in the form's item area
  };
  const Block blocks[] = {
      {"A bottom of a 30 high row", 0x7C00, 0, 12, 60, 20},
      {"B top", 0x03E0, 62, 2, 60, 30},
      {"C centred", 0x001F, 124, 12, 60, 10},
      {"D expanded to the row's width and height", 0x7C1F, 0, 34, W - 42, 24},
      {"E after D", 0x03FF, W - 40, 34, 40, 24},
      {"F right-aligned row", 0x7FE0, W - 152, 60, 50, 10},
      {"G shrunk, grown back to 100", kGrey, W - 100, 60, 100, 10},
      {"K centred, locked 40 by 16", 0x4000, (W - 40) / 2, 72, 40, 16},
      {"I", 0x0200, 0, 90, 150, 10},
      {"J on a row of its own, at the bottom beside the button", 0x0010, 0, row6 + goH - 10, 150, 10},
  };
  auto lcdX = [](int x) { return 2 + x; };
  auto lcdY = [](int y) { return 23 + y; };
  ASSERT_TRUE(WaitPixel(lcdX(0), lcdY(12), 0x7C00));
  for (const Block& b : blocks) {
    int x1 = lcdX(b.x), y1 = lcdY(b.y), x2 = x1 + b.w - 1, y2 = y1 + b.h - 1;
    ExpectPixels({{x1, y1, b.colour}, {x2, y2, b.colour}, {x2, y1, b.colour}, {x1, y2, b.colour}}, b.name);
    for (Probe p : {Probe{x1 - 1, y1, b.colour}, Probe{x2 + 1, y2, b.colour}, Probe{x1, y1 - 1, b.colour},
                    Probe{x2, y2 + 1, b.colour}})
      EXPECT_NE(Pixel(p.x, p.y), p.colour) << b.name << " ends at " << p.x << "," << p.y;
  }
  // The toolkit button beside J, raised: light grey top and left edges, black bottom
  // and right edges, the grey shadow inside them, its face white.
  const int goX = lcdX(152), goY = lcdY(row6);
  ExpectPixels({{goX, goY, kLightGrey}, {goX, goY + goH - 2, kLightGrey}, {goX + goW - 2, goY, kLightGrey},
                {goX + goW - 1, goY, kBlack}, {goX, goY + goH - 1, kBlack}, {goX + goW - 1, goY + goH - 1, kBlack},
                {goX + 1, goY + goH - 2, kGrey}, {goX + goW - 2, goY + 1, kGrey}, {goX + 1, goY + 1, kWhite}},
               "the button");
  Screenshot("lcdui_form_rows.png");

  // Reading order: A has the focus, then B and C on its row, then D below.
  ASSERT_TRUE(WaitForConsole("traverse A\n"));
  Key(kDown);
  Key(kDown);
  Key(kDown);
  // Each down key asks the focused item first; it refuses and the next one gets the focus.
  ASSERT_TRUE(WaitForConsole("traverse A\ntraverse B\ntraverse B\ntraverse C\ntraverse C\ntraverse D\n"))
      << Console().toStdString();

  // A press on B focuses it; its drags and its release, even over C, come in B's
  // coordinates (the platform moves the pointer to the release point first).
  Press(lcdX(62 + 5), lcdY(2 + 6));
  Drag(lcdX(62 + 15), lcdY(2 + 10));
  Release(lcdX(124 + 3), lcdY(12 + 2));
  ASSERT_TRUE(WaitForConsole("traverse B\nB pressed 5,6\nB dragged 15,10\nB dragged 65,12\nB released 65,12\n"))
      << Console().toStdString();

  // A tap on the button runs its default command; left moves back to J on its row.
  Tap(lcdX(152 + goW / 2), lcdY(row6 + goH / 2));
  ASSERT_TRUE(WaitForConsole("item command Press\n")) << Console().toStdString();
  EXPECT_FALSE(Console().contains("traverse J")) << "the button took the focus";
  Key(kLeft);
  ASSERT_TRUE(WaitForConsole("traverse J\n")) << Console().toStdString();

  // Down past the button: a line at a time through the tall spacer, until Z is
  // focused at the bottom of the screen.
  for (int i = 0; i < 40 && !Console().contains("traverse Z\n"); ++i) {
    Key(kDown);
    GuiWait([&] { return Console().contains("traverse Z\n"); }, 300);
  }
  ASSERT_TRUE(WaitForConsole("traverse Z\n")) << Console().toStdString();
  ASSERT_TRUE(WaitPixel(2, 23 + H - 1, 0x0210)) << "Z's last row on the screen's last body row";
  ExpectPixels({{2, 23 + H - 20, 0x0210}, {41, 23 + H - 1, 0x0210}, {2, 23 + H - 21, kWhite}}, "Z in view");

  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();

  // Exit shows an implicit list (the list box below the title, rows of 20 from y 26):
  // a tap on the second row focuses it (its dotted frame reaches the box's right inset)
  // and selects it.
  const int edge = W;  // the screen is W + 4 wide
  ASSERT_TRUE(GuiWait([&] { return Ink(edge, 26, edge + 1, 46, kBlack) > 5; }, 20000)) << "Tea focused";
  Tap(40, 26 + 20 + 10);
  ASSERT_TRUE(WaitForConsole("drinks SELECT 1\n")) << Console().toStdString();
  PowerOff();
}


// The edits of a TextBox and of a TextField: the same calls give the same text and the
// same exceptions on both, and an edit of a shown box or field repaints the screen to
// exactly what a box or field made with the edited text shows.
TEST_F(LcduiScreens, TextBoxAndTextFieldEditAlikeAndRepaintWhenEdited) {
  std::string project = WriteProject("demo");
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor("TextEditsMidlet")}));
  ASSERT_TRUE(WaitForConsole("step 0\n")) << Console().toStdString();
  const char* results[] = {
      "insert XY at 1: [aXYbc] size 5 max 20\n", "insert 12 at 99: [aXYbc12] size 7 max 20\n",
      "delete 0 2: [Ybc12] size 5 max 20\n", "delete 3 5: java.lang.StringIndexOutOfBoundsException\n",
      "setChars ell: [ell] size 3 max 20\n", "setChars 2 5: java.lang.ArrayIndexOutOfBoundsException\n",
      "setMaxSize 2: 2 [el] size 2 max 2\n", "setMaxSize 0: java.lang.IllegalArgumentException\n",
      "insert over max: java.lang.IllegalArgumentException\n", "NUMERIC: [] size 0 max 2\n",
      "setString -1: [-1] size 2 max 2\n", "setString 1a: java.lang.IllegalArgumentException\n",
      "kind 7: java.lang.IllegalArgumentException\n", "getChars into 1: java.lang.ArrayIndexOutOfBoundsException\n",
      "setChars null: [] size 0 max 2\n"};
  for (const char* who : {"box ", "field "})
    for (const char* result : results)
      EXPECT_TRUE(Console().contains(QString(who) + result)) << who << result << Console().toStdString();

  // A finished paint: the screen holds some black and stays the same for a quarter second.
  auto settled = [&] {
    std::vector<std::uint16_t> last;
    auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(GuiWait(
        [&] {
          std::vector<std::uint16_t> now = Screen();
          if (now != last) since = std::chrono::steady_clock::now();
          last = std::move(now);
          return std::chrono::steady_clock::now() - since > std::chrono::milliseconds(250) &&
                 std::count(last.begin(), last.end(), kBlack) > 100;
        },
        20000));
    return last;
  };
  for (int made : {0, 3}) {  // the box steps, then the form steps
    if (made == 3) {
      Key(kRightSoft);
      ASSERT_TRUE(WaitForConsole("step 3\n"));
    }
    std::vector<std::uint16_t> fresh = settled();
    Key(kRightSoft);
    ASSERT_TRUE(WaitForConsole(QString("step %1\n").arg(made + 1)));
    ASSERT_TRUE(GuiWait([&] { return Screen() != fresh; }, 20000)) << "\"abc\" differs from \"XYbc\"";
    Key(kRightSoft);
    ASSERT_TRUE(WaitForConsole(QString("step %1\n").arg(made + 2)));
    EXPECT_TRUE(GuiWait([&] { return Screen() == fresh; }, 20000)) << "edited at step " << made + 2;
  }
  Key(kRightSoft);  // the application ends: the manager's menu (not white) comes back
  ASSERT_TRUE(WaitForConsole("step 6\n"));
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) != kWhite; }, 20000));
  PowerOff();
}

// A pop-up choice is the toolkit's pop-up list: the closed box below the title (23),
// the form's gap (2) and the label (20) shows the arrow's light grey edge; select opens
// the drop-down over the box's own place (so the arrow goes), which takes the keys and
// taps: down and select choose the second element, and the closed box comes back.
TEST_F(LcduiScreens, APopUpChoiceOpensTheToolkitsDropDownOverItsBox) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("PopUpMidlet")}));
  ASSERT_TRUE(WaitForConsole("popup shown\n")) << Console().toStdString();
  const int top = 23 + 2 + 20;
  auto arrow = [&] { return Ink(2, top, 238, top + 18, kLightGrey); };
  ASSERT_TRUE(GuiWait([&] { return arrow() > 10; }, 20000)) << "the closed box's arrow";
  EXPECT_EQ(Pixel(2, top), kBlack) << "the focused box's outer frame";
  EXPECT_EQ(Ink(0, top + 40, 240, top + 60, kBlack), 0) << "nothing below the box";
  Screenshot("lcdui_popup_closed.png");
  Key(kSelect);
  ASSERT_TRUE(GuiWait([&] { return arrow() == 0; }, 20000)) << "the drop-down over the box";
  EXPECT_GT(Ink(0, top + 40, 240, top + 60, kBlack), 20) << "its third element";
  Screenshot("lcdui_popup_open.png");
  Key(kDown);
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("state Pick 1 Two\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return arrow() > 10 && Ink(0, top + 40, 240, top + 60, kBlack) == 0; }, 20000))
      << "the closed box again";
  Screenshot("lcdui_popup_chosen.png");
  // Taps do as the keys do: one on the closed box opens it, one on the third element
  // (rows of 20 below the drop-down's top inset of 3) chooses it and closes it.
  Tap(40, top + 9);
  ASSERT_TRUE(GuiWait([&] { return arrow() == 0; }, 20000)) << "the drop-down opened by a tap";
  Screenshot("lcdui_popup_tap_open.png");
  Tap(40, top + 3 + 2 * 20 + 10);
  ASSERT_TRUE(WaitForConsole("state Pick 2 Three\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return arrow() > 10 && Ink(0, top + 40, 240, top + 60, kBlack) == 0; }, 20000))
      << "the closed box after the tap";
  Screenshot("lcdui_popup_tapped.png");
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  EXPECT_EQ(Console().count("state Pick"), 2);
  PowerOff();
}

// HYPERLINK and BUTTON items are toolkit buttons, one a row from the form's top (23 + 2,
// rows 2 apart): raised (light grey top and left edges, black bottom and right edges, a
// grey shadow inside those), pressed while the select key or the pointer holds them
// (the edges swap, the shadow goes to the top and left and the content moves a pixel
// down and right), their default command run when the press ends on them. The
// interactive gauge below takes left and right through the toolkit gauge, whose keys
// follow the toolkit's language direction: right-to-left, left raises the value.
TEST_F(LcduiScreens, ButtonItemsShowThePressAndTheGaugeTakesTheToolkitsKeys) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("ButtonsMidlet")}));
  ASSERT_TRUE(WaitForConsole("buttons shown\n")) << Console().toStdString();
  int at = Console().indexOf("sizes ");
  ASSERT_GE(at, 0);
  QStringList sizes = Console().mid(at + 6).section(" end", 0, 0).split(' ');
  ASSERT_EQ(sizes.size(), 3);
  auto width = [&](int i) { return sizes[i].section('x', 0, 0).toInt(); };
  auto height = [&](int i) { return sizes[i].section('x', 1, 1).toInt(); };
  EXPECT_EQ(height(0), 20 + 5) << "the text with the button's insets";
  EXPECT_EQ(sizes[1], "25x15") << "the 20 by 10 image with the button's insets";
  const int lx = 2, ly = 23 + 2, lw = width(0), lh = height(0);
  const int ix = 2, iy = ly + lh + 2, iw = 25, ih = 15;
  const int gx = 2, gy = iy + ih + 2;
  auto raised = [&](int x, int y, int w, int h) {
    return Pixel(x, y) == kLightGrey && Pixel(x + w - 1, y + h - 1) == kBlack && Pixel(x + 1, y + h - 2) == kGrey &&
           Pixel(x + w - 2, y + 1) == kGrey && Pixel(x + 1, y + 1) == kWhite;
  };
  auto pressed = [&](int x, int y, int w, int h) {
    return Pixel(x, y) == kBlack && Pixel(x + w - 1, y + h - 1) == kLightGrey && Pixel(x + 1, y + 1) == kGrey &&
           Pixel(x + w - 2, y + h - 2) == kWhite;
  };
  ASSERT_TRUE(GuiWait([&] { return raised(lx, ly, lw, lh) && raised(ix, iy, iw, ih); }, 20000))
      << "both raised buttons";
  EXPECT_EQ(Ink(lx + 2, ly + lh - 3, lx + lw - 3, ly + lh - 2, kBlack), 0) << "no underline under the link's text";
  EXPECT_EQ(Pixel(ix + 2, iy + 2), kRed);
  EXPECT_EQ(Pixel(ix + 21, iy + 11), kRed) << "the image inside the insets";
  Screenshot("lcdui_buttons.png");

  // The select key held on the focused link presses it; its release runs Go.
  GetVMInterface()->KeyEvent(kSelect, kPlatformKeyPressed);
  ASSERT_TRUE(GuiWait([&] { return pressed(lx, ly, lw, lh); }, 20000)) << "the link pressed";
  Screenshot("lcdui_buttons_link_pressed.png");
  EXPECT_FALSE(Console().contains("item command")) << "nothing runs while it is held";
  GetVMInterface()->KeyEvent(kSelect, 0);
  ASSERT_TRUE(WaitForConsole("item command Go on Link\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return raised(lx, ly, lw, lh); }, 20000)) << "the link let go";

  // The pointer pressed on the image button focuses and presses it; the release runs Shot.
  Press(ix + 12, iy + 7);
  ASSERT_TRUE(GuiWait([&] { return pressed(ix, iy, iw, ih); }, 20000)) << "the image button pressed";
  EXPECT_EQ(Pixel(ix + 2, iy + 2), kWhite);
  EXPECT_EQ(Pixel(ix + 22, iy + 12), kRed) << "the image a pixel down and right";
  Screenshot("lcdui_buttons_image_pressed.png");
  EXPECT_FALSE(Console().contains("item command Shot"));
  Release(ix + 12, iy + 7);
  ASSERT_TRUE(WaitForConsole("item command Shot on red\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return raised(ix, iy, iw, ih); }, 20000)) << "the image button let go";

  // Down to the gauge (5 of 10): right raises, left lowers; then, right-to-left, left raises
  // and the bar of 6 of 10 ends at the content's right edge (70 pixels inside the insets).
  Key(kDown);
  Key(kRight);
  ASSERT_TRUE(WaitForConsole("gauge 6\n")) << Console().toStdString();
  Key(kLeft);
  ASSERT_TRUE(WaitForConsole("gauge 6\ngauge 5\nrtl\n")) << Console().toStdString();
  Key(kLeft);
  ASSERT_TRUE(WaitForConsole("rtl\ngauge 6\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Pixel(gx + 2 + 69, gy + 8) == kBlack && Pixel(gx + 2 + 70 - 42, gy + 8) == kBlack; },
                      20000))
      << "the bar from the right";
  EXPECT_EQ(Pixel(gx + 2 + 70 - 43, gy + 8), kWhite) << "the bar is 42 wide";
  Screenshot("lcdui_buttons_gauge_rtl.png");
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("command Exit\n")) << Console().toStdString();
  EXPECT_EQ(Console().count("item command"), 2);
  EXPECT_EQ(Console().count("gauge "), 3);
  PowerOff();
}

// A ticker step paints the ticker's strip (below the 23-pixel title, a frame the font's
// height and 4 high) and nothing else: the form's items are not painted again. A new
// ticker's text starts at the left edge of the frame's inside and moves 10 pixels (half
// the font's height) a step, 150 ms apart, so that for its first two seconds it still
// covers the strip's left end.
TEST_F(LcduiScreens, ATickerStepRepaintsTheTickerAlone) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("TickerMidlet")}));
  ASSERT_TRUE(WaitForConsole("painted 1\n")) << Console().toStdString();
  const int W = 240, top = 23, bottom = 23 + 20 + 4;
  // Entering from the right would take over 3 s to get there.
  EXPECT_TRUE(GuiWait([&] { return Ink(2, top + 2, 12, bottom - 2, kBlack) > 5; }, 1000)) << "the text from the left edge";
  ExpectPixels({{0, top, kBlack}, {W - 1, bottom - 1, kBlack}, {1, top + 1, kWhite}, {0, bottom, kWhite}},
               "the ticker's frame");
  auto strip = [&] {
    std::vector<std::uint16_t> shown;
    for (int y = top + 2; y < bottom - 2; ++y)
      for (int x = 2; x < W - 2; ++x) shown.push_back(Pixel(x, y));
    return shown;
  };
  // Settled: the first paints are done when the count stays for half a second.
  int paints = Console().count("painted ");
  for (int i = 0; i < 40; ++i) {
    GuiWait([] { return false; }, 500);
    int now = Console().count("painted ");
    if (now == paints) break;
    paints = now;
  }
  std::vector<std::uint16_t> before = strip();
  ASSERT_TRUE(GuiWait([&] { return Ink(2, top + 2, W - 2, bottom - 2, kBlack) > 20 && strip() != before; }, 20000))
      << "the ticker moves";
  std::vector<std::uint16_t> moved = strip();
  ASSERT_TRUE(GuiWait([&] { return strip() != moved; }, 20000)) << "and moves on";
  Screenshot("lcdui_ticker.png");
  EXPECT_EQ(Console().count("painted "), paints) << Console().toStdString();
  EXPECT_EQ(Pixel(10, 58), kBlue) << "the item stays on the screen";
}

}  // namespace
