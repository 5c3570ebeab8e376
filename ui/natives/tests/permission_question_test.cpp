// The permission question in the real emulator window (offscreen): an untrusted suite
// started with -direct opens a socket to a peer of the test, and the handset asks
// first. The LCD shows the question: the title over its underline, the answer rows
// with their marks, the preselected "Allow and ask me next time" and the focus on the
// first row. The OK soft key allows this one open; the select key on "Allow for this
// session" lets the later opens of the function group through without a question;
// "Never" on the serial port's question refuses it, and the next open is refused without asking;
// the application's record keeps "Never" and not the session's grant.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ams/appbase/app_manager.h"
#include "ams/appbase/platform_main.h"
#include "ams/security/permission_store.h"
#include "ams/security/tests/permission_test_support.h"
#include <QImage>

#include "app_test_support.h"
#include "lcd_frame.h"
#include "console_view.h"
#include "main_frame.h"
#include "ui/natives/security_natives.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;
using permission_test::CountingPeer;
using permission_test::StoredPermissionState;

constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kBarGrey = 0x3DEF;
constexpr int kDown = 40, kSelect = 13, kLeftSoft = 113;
// The dialog's drawing rules with the project's 20-pixel font: the title is 23 rows
// with its underline on the last; the question starts 4 pixels (the margin) below it
// and 4 in; an answer row is 20 pixels a line of its wrapped text + 4 high, with a 9 by
// 9 mark 2 pixels in and (24 - 9) / 2 down, the selected one with a 5 by 5 centre, the
// focused row framed.
constexpr int kUnderline = 22, kMargin = 4, kLine = 20, kMarkTop = 7, kMarkSize = 9;

class PermissionQuestion : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      fs::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  std::string WriteDescriptor(int port) {
    std::string path = Folder() + "/permissions.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: PermSuite\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_PERMISSION_JAR) << "MIDlet-1: Permissions, , PermissionMidlet\n"
        << "Peer-Port: " << port << "\n";
    return path;
  }
  // The top row of the focused answer's frame: the first row below the question whose
  // first 100 pixels are black (no text makes such a run); -1 when there is none.
  int FocusTop() {
    for (int y = kUnderline + 1 + kMargin; y < 300; ++y) {
      bool run = true;
      for (int x = kMargin; x < kMargin + 100 && run; ++x) run = Pixel(x, y) == kBlack;
      if (run) return y;
    }
    return -1;
  }
  // The tops of the answer rows, from their marks: runs of 9 black pixels in the marks'
  // left column (the focus frame crosses it only with single rows).
  std::vector<int> RowTops() {
    std::vector<int> tops;
    const int x = kMargin + 2;
    for (int y = kUnderline + 1, run = 0; y < 320; ++y) {
      run = Pixel(x, y) == kBlack ? run + 1 : 0;
      if (run == kMarkSize && Pixel(x, y + 1) != kBlack) tops.push_back(y - kMarkSize + 1 - kMarkTop);
    }
    return tops;
  }
  // The title line's pixels: tells one question's title from another's.
  std::uint64_t TitleHash() {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < kUnderline; ++y)
      for (int x = 0; x < 240; ++x) h = (h ^ Pixel(x, y)) * 1099511628211ull;
    return h;
  }
  // Waits for question n of the run with a title other than the one given and for its
  // dialog on the LCD; the focused frame's top, or -1.
  int WaitForQuestion(int n, std::uint64_t notTitle = 0) {
    int top = -1;
    GuiWait([&] {
      if (UserConfirmQuestionsShown() < questions_ + n || TitleHash() == notTitle) return false;
      top = FocusTop();
      return top >= 0;
    }, 60000);
    return top;
  }
  int questions_ = UserConfirmQuestionsShown();
};

TEST_F(PermissionQuestion, OpensAskAndTheAnswersLastAsTheirModeSays) {
  CountingPeer peer;
  ASSERT_NE(peer.port(), 0);
  std::string project = WriteProject("demo");
  const std::int32_t runs = NAppAmsFinishedRuns();
  ASSERT_TRUE(Start({project, "-direct", WriteDescriptor(peer.port())}));

  // The network question: nothing opened yet.
  int top = WaitForQuestion(1);
  ASSERT_GE(top, 0) << Console().toStdString();
  EXPECT_EQ(peer.accepted(), 0);
  EXPECT_EQ(Pixel(0, kUnderline), kBlack);
  EXPECT_EQ(Pixel(200, kUnderline), kBlack);
  EXPECT_EQ(Pixel(1, kUnderline + 1), kWhite);
  EXPECT_EQ(Pixel(1, kUnderline - 1), kWhite);
  int width = 0;
  while (Pixel(kMargin + width, top) == kBlack) ++width;
  ASSERT_GT(width, 100);
  struct Probe {
    int x, y;
    std::uint16_t colour;
    const char* what;
  };
  std::vector<int> rows = RowTops();
  ASSERT_EQ(rows.size(), 5u) << "session, once, no for the session, not now, never";
  EXPECT_EQ(rows[0], top) << "the focus frame on the first row";
  for (std::size_t i = 0; i + 1 < rows.size(); ++i)
    EXPECT_EQ((rows[i + 1] - rows[i] - 4) % kLine, 0) << "row " << i << " is whole lines + 4";
  const int row1 = rows[1], mark = kMargin + 2;
  const Probe probes[] = {
      {kMargin, row1 - 1, kBlack, "focus frame, bottom left"},
      {kMargin + width - 1, top + 12, kBlack, "focus frame, right edge"},
      {kMargin + 1, top + 12, kWhite, "inside the frame"},
      {mark, top + kMarkTop, kBlack, "first mark"},
      {mark + 8, top + kMarkTop + 8, kBlack, "first mark, far corner"},
      {mark + 4, top + kMarkTop + 4, kWhite, "first answer not selected"},
      {kMargin, row1 + 12, kWhite, "second row not framed"},
      {mark, row1 + kMarkTop, kBlack, "second mark"},
      {mark + 2, row1 + kMarkTop + 2, kBlack, "second answer selected"},
      {mark + 6, row1 + kMarkTop + 6, kBlack, "second answer selected, far corner"},
      {mark + 1, row1 + kMarkTop + 1, kWhite, "between mark and centre"},
      {mark + 4, rows[2] + kMarkTop + 4, kWhite, "third answer not selected"},
      {kMargin + 14, rows[4] + 2 + kLine, kWhite, "\"Never\" on one line"},
      // The soft-key bar below the application's 320 rows: grey, with the white label
      // box of the left key ("OK").
      {120, 335, kBarGrey, "soft-key bar"},
      {10, 340, kWhite, "label box of the left soft key"},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
  int ink = 0;
  for (int y = kUnderline + 1 + kMargin; y < top; ++y)
    for (int x = kMargin; x < 200; ++x) ink += Pixel(x, y) == kBlack;
  EXPECT_GT(ink, 50) << "the question's text above the answers";
  Screenshot("permission_question.png");

  // OK takes the preselected answer: this open only.
  Key(kLeftSoft);
  ASSERT_TRUE(WaitForConsole("once opened\n")) << Console().toStdString();
  EXPECT_TRUE(GuiWait([&] { return peer.accepted() == 1; }, 20000));

  // Asked again; select answers with the focused first answer, "Allow for this session".
  ASSERT_GE(WaitForQuestion(2), 0) << Console().toStdString();
  const std::uint64_t networkTitle = TitleHash();
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("session opened\nagain opened\ndatagram opened\n")) << Console().toStdString();

  // The serial port's question under its own title: each down moves the focus one row,
  // select answers with the focused "Never" (the fifth answer).
  top = WaitForQuestion(3, networkTitle);
  ASSERT_GE(top, 0) << Console().toStdString();
  rows = RowTops();
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 1; i <= 4; ++i) {
    Key(kDown);
    ASSERT_TRUE(GuiWait([&] { return FocusTop() == rows[i]; }, 20000)) << "down " << i;
  }
  EXPECT_EQ(Pixel(mark + 2, rows[1] + kMarkTop + 2), kBlack) << "the preselected answer is still marked";
  Screenshot("permission_never.png");
  Key(kSelect);
  ASSERT_TRUE(WaitForConsole("comm SecurityException\ncomm again SecurityException\ncheckPermission 0 1\n"))
      << Console().toStdString();
  EXPECT_EQ(UserConfirmQuestionsShown(), questions_ + 3)
      << "the session answer covers the group, and a refused permission is not asked again";
  // Counted once the peer's thread has accepted it, which may come after the MIDlet's print.
  EXPECT_TRUE(GuiWait([&] { return peer.accepted() == 3; }, 20000)) << peer.accepted();

  // What the application's record keeps once the run is over: "Never" (user, no), and
  // the session's grant gone while its mode stays (user, session).
  ASSERT_TRUE(GuiWait([&] { return NAppAmsFinishedRuns() > runs; }, 20000));
  ASSERT_EQ(quor::RkPermissionLoadDomain(0), 0);
  ASSERT_EQ(quor::RkPermissionSelectApplication("PermSuite", 9, "Quor", 4), 0);
  EXPECT_EQ(StoredPermissionState(u"javax.microedition.io.Connector.comm"), 0x208);
  EXPECT_EQ(StoredPermissionState(u"javax.microedition.io.Connector.socket"), 0x202);
  quor::RkPermissionRelease();
}

}  // namespace
