// The emulator window with the real handset: -direct powers on, the platform main runs
// the bundled default application in the VM, its output arrives in the console view,
// the standby screen shows on the LCD, and the power key turns everything off.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "ams/platform_main/platform_main.h"
#include "ams/platform_main/standby_screen.h"
#include "app_test_support.h"
#include "console_view.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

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
    std::filesystem::create_directories(Folder() + "/apps");
    std::filesystem::copy(QUOR_DEFAULT_APP_DIR, Folder() + "/apps/hello", std::filesystem::copy_options::recursive);
  }
  QString ConsoleText() { return app_->GetConsoleView()->toPlainText(); }
  bool WaitForConsole(const QString& text) {
    return GuiWait([&] { return ConsoleText().contains(text); }, 60000);
  }
  std::uint16_t LcdPixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
  }
};

TEST_F(VmRunTest, DirectRunsTheDefaultApplicationIntoTheConsoleAndThePowerKeyEndsIt) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_NE(app_->GetConsoleView(), nullptr);
  ASSERT_TRUE(WaitForConsole("Goodbye.")) << ConsoleText().toStdString();
  EXPECT_EQ(ConsoleText().toStdString(), kHelloOutput);
  ASSERT_TRUE(GetVMInterface()->IsPowerOn());  // the application has ended, the handset stays on

  // The standby screen reached the LCD window: the title band at the top, white below.
  ASSERT_TRUE(GuiWait([&] { return LcdPixel(0, 0) == kStandbyTitleBand; }, 5000));
  EXPECT_EQ(LcdPixel(200, 200), kStandbyBackground);
  QImage shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
  QColor band = shown.pixelColor(25, 24);  // inside the screen: the title band
  EXPECT_EQ(band.red(), 0);
  EXPECT_EQ(band.green(), 0);
  EXPECT_GT(band.blue(), 150);
  EXPECT_EQ(shown.pixelColor(25, 300), QColor(255, 255, 255));

  PressF6();  // the power key, through the platform thread's key filter
  ASSERT_TRUE(WaitPower(false));
  EXPECT_EQ(VirtualPlatformThread::Current(), nullptr);  // its object is deleted
  EXPECT_EQ(GetVMInterface()->GetScreenFrame(0), nullptr);

  // On again: a fresh VM runs the application once more.
  app_->GetConsoleView()->Clear();
  PressF6();
  ASSERT_TRUE(WaitForConsole("Goodbye.")) << ConsoleText().toStdString();
  EXPECT_EQ(ConsoleText().toStdString(), kHelloOutput);
  PressF6();
  ASSERT_TRUE(WaitPower(false));
}

TEST_F(VmRunTest, OptionFileArgumentsRunTheApplicationAndCloseTheWindowAfterPowerOff) {
  std::string path = WriteProject("demo");
  std::ofstream(Folder() + "/vmsetting.txt")
      << "option: -direct\nparam:\nenable: 1\noption: -shutdown\nparam:\nenable: 1\n";
  ASSERT_TRUE(Start({path}));  // the options, not the command line, ask for the run
  PressF6();
  ASSERT_TRUE(WaitForConsole("Goodbye.")) << ConsoleText().toStdString();
  CMainFrame* frame = app_->GetMainFrame();
  EXPECT_TRUE(frame->isVisible());
  PressF6();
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
                                    LcdPixel(0, 0) == kStandbyTitleBand; }, 10000));
  EXPECT_EQ(ConsoleText(), "");
  PressF6();
  ASSERT_TRUE(WaitPower(false));
  EXPECT_EQ(ConsoleText(), "");
}

}  // namespace
