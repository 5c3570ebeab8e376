// The emulator window with the real handset: -direct powers on, the application manager
// installs and runs the bundled default application in the VM, its output arrives in
// the console view, the manager's menu shows on the LCD afterwards, and the power key
// leaves the menu for standby and then turns everything off.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

// The menu's background 0xCCCC66 in the LCD's RGB555.
constexpr std::uint16_t kMenuBackground555 = (0xCC >> 3) << 10 | (0xCC >> 3) << 5 | (0x66 >> 3);
constexpr std::uint16_t kWhite555 = 0x7FFF;
constexpr std::uint16_t kStandbyText555 = (0x99 >> 3) << 5;  // "standing by" in 0x009900

constexpr const char* kHelloOutput =
    "Hello from the handset!\n"
    "Squares: 1 4 9 16 25\n"
    "Slept 50 ms.\n"
    "Goodbye.\n";

class VmRunTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    CopyDefaultApplication();
  }
  QString ConsoleText() { return app_->GetConsoleView()->toPlainText(); }
  bool WaitForConsole(const QString& text) {
    return GuiWait([&] { return ConsoleText().contains(text); }, 60000);
  }
  // The pixel of the LCD frame; 0xFFFF (no RGB555 colour) while the handset has none.
  std::uint16_t LcdPixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    if (!frame) return 0xFFFF;
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
  }
};

TEST_F(VmRunTest, DirectRunsTheDefaultApplicationIntoTheConsoleAndThePowerKeyEndsIt) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_NE(app_->GetConsoleView(), nullptr);
  ASSERT_TRUE(ExitDefaultApplication()) << ConsoleText().toStdString();
  EXPECT_EQ(ConsoleText().toStdString(), kHelloOutput);
  ASSERT_TRUE(GetVMInterface()->IsPowerOn());  // the application has ended, the handset stays on

  // The manager's menu reached the LCD window: its background around the rows.
  ASSERT_TRUE(GuiWait([&] { return LcdPixel(0, 0) == kMenuBackground555; }, 5000));
  QImage shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
  QColor background = shown.pixelColor(25, 24);  // inside the screen's left margin
  EXPECT_NEAR(background.red(), 0xCC, 8);  // five bits a channel on the LCD
  EXPECT_NEAR(background.blue(), 0x66, 8);

  PressF6();  // the power key at the menu: back to standby (white)
  ASSERT_TRUE(GuiWait([&] { return LcdPixel(0, 0) == kWhite555; }, 10000));
  ASSERT_TRUE(GetVMInterface()->IsPowerOn());
  PressF6();  // in standby it powers off
  ASSERT_TRUE(WaitPower(false));
  EXPECT_EQ(VirtualPlatformThread::Current(), nullptr);  // its object is deleted
  EXPECT_EQ(GetVMInterface()->GetScreenFrame(0), nullptr);

  // On again: a fresh VM runs the application once more.
  app_->GetConsoleView()->Clear();
  PressF6();
  ASSERT_TRUE(ExitDefaultApplication()) << ConsoleText().toStdString();
  EXPECT_EQ(ConsoleText().toStdString(), kHelloOutput);
  ASSERT_TRUE(GuiWait([&] { return LcdPixel(0, 0) == kMenuBackground555; }, 5000));
  PressF6();  // the menu, then standby, then off
  ASSERT_TRUE(GuiWait([&] { return LcdPixel(0, 0) == kWhite555; }, 10000));
  PressF6();
  ASSERT_TRUE(WaitPower(false));
}

TEST_F(VmRunTest, OptionFileArgumentsRunTheApplicationAndCloseTheWindowAfterPowerOff) {
  std::string path = WriteProject("demo");
  std::ofstream(Folder() + "/vmsetting.txt")
      << "option: -direct\nparam:\nenable: 1\noption: -shutdown\nparam:\nenable: 1\n";
  ASSERT_TRUE(Start({path}));  // the options, not the command line, ask for the run
  PressF6();
  ASSERT_TRUE(ExitDefaultApplication()) << ConsoleText().toStdString();
  CMainFrame* frame = app_->GetMainFrame();
  // With the platform's -shutdown the run's end powers the handset off by itself.
  ASSERT_TRUE(WaitPower(false));
  EXPECT_TRUE(GuiWait([&] { return !frame->isVisible(); }, 10000));
  EXPECT_TRUE(app_->IsShutdown());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(VmRunTest, WithoutDirectTheHandsetStandsByAndRunsNothing) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  PressF6();
  ASSERT_TRUE(GuiWait([&] { return GetVMInterface()->IsPowerOn() && GetVMInterface()->GetScreenFrame(0) &&
                                    LcdPixel(0, 0) == kWhite555; }, 10000));
  // The standby loop runs (its keys are taken) once "standing by" moves on the white screen.
  ASSERT_TRUE(GuiWait([&] {
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 240; ++x)
        if (LcdPixel(x, y) == kStandbyText555) return true;
    return false;
  }, 10000));
  EXPECT_EQ(ConsoleText(), "");
  PressF6();
  ASSERT_TRUE(WaitPower(false));
  EXPECT_EQ(ConsoleText(), "");
}

}  // namespace
