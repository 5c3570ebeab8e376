// The permission question over an application that keeps painting, in the real emulator
// window (offscreen): an untrusted suite shows a full-screen canvas that repaints itself
// red in a tight loop, or a form whose red picture a thread keeps replacing, and opens a
// socket from its UI thread or from a thread of its own. From the moment the question is
// up until it is answered, every picture the window shows is the question: no red
// anywhere, its title over the underline, the soft-key bar with the "OK" label; and no
// red even reaches the LCD buffer. The answer key reaches the question (not the form's
// own command on that key), the open goes through, and the application's frame comes
// back as it was before the question.
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ams/appbase/app_manager.h"
#include "ams/appbase/platform_main.h"
#include "ams/security/tests/permission_test_support.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "ui/natives/security_natives.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;
using permission_test::CountingPeer;

constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kRed = 0x7C00, kBar = 0x3DEF;
constexpr int kSelect = 13, kLeftSoft = 113;
// A 240 x 320 application area with the 30-row bar below it, all of it in the window;
// the question's title has its underline on row 22; the left label box spans x 7..72.
constexpr int kWidth = 240, kAreaHeight = 320, kBarHeight = 30, kShownHeight = kAreaHeight + kBarHeight;
constexpr int kUnderline = 22, kLabelLeft = 7, kLabelRight = 73;

struct Case {
  const char* screen;
  const char* askFrom;
  int answerKey;
};

class QuestionOverPaint : public WindowTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      fs::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  std::string WriteTallProject() {
    std::string path = WriteProject("demo");
    std::unique_ptr<CProjectData> project = LoadProjectFile(path);
    EXPECT_TRUE(project);
    if (!project) return path;
    project->m_handset.m_mainDisplay.m_height = kAreaHeight;
    project->m_handset.m_mainDisplay.m_fullScreenHeight = kShownHeight;
    EXPECT_TRUE(SaveProjectFile(*project));
    return path;
  }
  std::string WriteDescriptor(int port) {
    std::string path = Folder() + "/busy.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: BusySuite\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_BUSY_JAR) << "MIDlet-1: Busy, , BusyMidlet\n"
        << "Peer-Port: " << port << "\nScreen: " << GetParam().screen << "\nAsk-From: " << GetParam().askFrom
        << "\nAsk-Delay: 1500\n";
    return path;
  }

  QImage Grab() { return app_->GetMainLcdFrame()->Client()->grab().toImage(); }
  // The colour the window shows for LCD pixel (x, y).
  QColor Shown(const QImage& shown, int x, int y) {
    QRect inner = app_->GetMainLcdFrame()->GetInnerRect();
    return shown.pixelColor(inner.left() + static_cast<int>((x + 0.5) * inner.width() / kWidth),
                            inner.top() + static_cast<int>((y + 0.5) * inner.height() / kShownHeight));
  }
  static bool Near(QColor c, std::uint16_t rgb555) {
    auto channel = [](int five) { return (five << 3) | (five >> 2); };
    return std::abs(c.red() - channel(rgb555 >> 10 & 31)) < 9 && std::abs(c.green() - channel(rgb555 >> 5 & 31)) < 9 &&
           std::abs(c.blue() - channel(rgb555 & 31)) < 9;
  }
  int ShownCount(const QImage& shown, int x1, int y1, int x2, int y2, std::uint16_t colour, int step = 1) {
    int n = 0;
    for (int y = y1; y < y2; y += step)
      for (int x = x1; x < x2; x += step) n += Near(Shown(shown, x, y), colour);
    return n;
  }
  // What is wrong with a picture that should be the whole question; empty when nothing.
  std::string NotTheQuestion(const QImage& shown) {
    if (int red = ShownCount(shown, 0, 0, kWidth, kShownHeight, kRed, 2)) return std::to_string(red) + " red samples";
    if (!Near(Shown(shown, 0, kUnderline), kBlack) || !Near(Shown(shown, 200, kUnderline), kBlack) ||
        !Near(Shown(shown, 1, kUnderline + 1), kWhite))
      return "no title underline";
    if (!Near(Shown(shown, 3, kAreaHeight + 5), kBar)) return "no soft-key bar";
    if (ShownCount(shown, kLabelLeft + 1, kAreaHeight + 3, kLabelRight - 1, kShownHeight - 3, kBlack) < 10)
      return "no label on the left soft key";
    return std::string();
  }
  // The LCD pixels two pictures show in different colours.
  int ChangedPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < kShownHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        QColor p = Shown(a, x, y), q = Shown(b, x, y);
        n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24;
      }
    return n;
  }
  int RedSamples(const QImage& shown) { return ShownCount(shown, 0, 0, kWidth, kShownHeight, kRed, 4); }
  bool QuestionShown() { return UserConfirmQuestionsShown() > questions_ && NotTheQuestion(Grab()).empty(); }

  int questions_ = UserConfirmQuestionsShown();
};

TEST_P(QuestionOverPaint, TheQuestionOwnsTheScreenUntilItIsAnswered) {
  CountingPeer peer;
  ASSERT_NE(peer.port(), 0);
  ASSERT_TRUE(Start({WriteTallProject(), "-direct", WriteDescriptor(peer.port())}));
  ASSERT_TRUE(WaitForConsole("busy\n")) << Console().toStdString();
  std::string name = std::string("question_over_") + GetParam().screen + "_from_" + GetParam().askFrom;
  // The application's own frame before it asks.
  QImage before;
  ASSERT_TRUE(GuiWait([&] { return RedSamples(before = Grab()) > 500; }, 20000));
  ASSERT_EQ(UserConfirmQuestionsShown(), questions_) << "asked too soon to see the frame first";
  Screenshot((name + "_before.png").c_str());
  bool asked = GuiWait([&] { return QuestionShown(); }, 60000);
  Screenshot((name + ".png").c_str());
  ASSERT_TRUE(asked) << NotTheQuestion(Grab()) << "\n" << Console().toStdString();

  // Two seconds of the application painting behind it.
  int wrong = 0;
  for (int shot = 0; shot < 20; ++shot) {
    GuiWait([] { return false; }, 100);
    QImage shown = Grab();
    std::string what = NotTheQuestion(shown);
    if (!what.empty()) {
      ++wrong;
      ADD_FAILURE() << "shot " << shot << ": " << what;
      if (const char* dir = std::getenv("QUOR_LCD_SCREENSHOT_DIR"))
        shown.save(QString::fromStdString(std::string(dir) + "/" + name + "_shot_" + std::to_string(shot) + ".png"));
    }
    EXPECT_EQ(Ink(0, 0, kWidth, kShownHeight, kRed), 0) << "red in the LCD buffer at shot " << shot;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(peer.accepted(), 0);

  Key(GetParam().answerKey);
  ASSERT_TRUE(WaitForConsole("opened\n")) << Console().toStdString();
  EXPECT_TRUE(GuiWait([&] { return peer.accepted() == 1; }, 20000));
  // The application's own frame again, soft keys included, as it was.
  int changed = 0;
  EXPECT_TRUE(GuiWait([&] { return (changed = ChangedPixels(before, Grab())) == 0; }, 20000))
      << changed << " pixels differ from the frame before the question";
  Screenshot((name + "_after.png").c_str());
  EXPECT_EQ(UserConfirmQuestionsShown(), questions_ + 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, QuestionOverPaint,
                         ::testing::Values(Case{"canvas", "worker", kSelect}, Case{"canvas", "event", kLeftSoft},
                                           Case{"form", "worker", kLeftSoft}, Case{"form", "event", kSelect}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.screen) + "_" + info.param.askFrom;
                         });

}  // namespace
