// Handset events raised from the event view reach a running application of either class
// library through its platform events, in the real emulator (offscreen).
#include <QElapsedTimer>
#include <QImage>

#include <fstream>
#include <set>
#include <string>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "ams_gui_services.h"
#include "gui/dialogs/settings_commands.h"
#include "gui/dialogs/event_view.h"
#include "device/handset/telephony.h"
#include "gui/dialogs/handset_event_services.h"
#include "gui/dialogs/push_history_views.h"
#include "gui/app/view_frames.h"
#include "lcd_frame.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vmhost/host_notices.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

constexpr int kIncomingCall = 62100;  // the event view's voice-call button

class PhoneEventsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    // The program's services and dialogs: the unsigned suite's install asks for its
    // domain, which the project's install-domain choice answers.
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
    // The event view in its window, its letters going to the handset as in the program.
    InstallEmulatorViews();
    GetEventViewServices().triggerEvent = [](char code) { quor::PhoneDeviceTriggerEvent(code); };
  }
  void TearDown() override {
    WindowTest::TearDown();
    ResetEventViewServices();
    NAppSetAmsHostServices(nullptr);
    quor::SetNAppHostServices(nullptr);
    CWinVMInterface::SetSuiteNameProvider({});
  }
  // A descriptor of the first class library, or of the second (no MIDqlet-API naming the
  // first) with its MIDlet class; `resident` is the MIDqlet-Resident value.
  std::string WriteDescriptor(const char* resident, bool firstLibrary) {
    std::string path = Folder() + "/phone.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: PhoneEvents\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_PHONE_EVENTS_JAR) << "MIDqlet-Resident: " << resident << "\n"
        << (firstLibrary ? "MIDlet-1: Phone, , PhoneEventMidlet\nMIDqlet-API: NXCL\n"
                         : "MIDlet-1: Phone, , CvclPhoneEventMidlet\n");
    return path;
  }
  void RunListening(const char* resident, bool firstLibrary = true) {
    ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo", {OptionPack::kCvclCore}), "-direct",
                       WriteDescriptor(resident, firstLibrary)}));
    ASSERT_TRUE(WaitForConsole("listening\n")) << Console().toStdString();
  }
  void Press(int button) {
    auto* view = dynamic_cast<CEventView*>(app_->GetEventFrame()->findChild<QWidget*>("CEventView"));
    ASSERT_NE(view, nullptr);
    view->OnCommand(button);
  }
  int Count(const QString& text) { return Console().count(text); }
};

TEST_F(PhoneEventsTest, IncomingCallReachesTheResidentApplicationAndItsInterruptionEnds) {
  RunListening("Y");
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 300 0\n")) << Console().toStdString();
  QElapsedTimer ringing;
  ringing.start();
  // Nobody answers: the interruption ends by itself after ten seconds.
  ASSERT_TRUE(WaitForConsole("platform event 321 0\n")) << Console().toStdString();
  EXPECT_GE(ringing.elapsed(), 9000);
  EXPECT_LE(ringing.elapsed(), 20000);
  EXPECT_EQ(Count("platform event 300"), 1);
  EXPECT_EQ(Count("platform event 321"), 1);

  // Hanging up: the call ends (303), a call already over ends no interruption again.
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 303 0\n")) << Console().toStdString();
  EXPECT_EQ(Count("platform event 321"), 1) << Console().toStdString();
  EndTheHandsetRun();
}

// Event 390 from the keyboard's B key, eight times, each interruption ended before the
// next: the handler reads isInterrupted() true every time.
TEST_F(PhoneEventsTest, TheApplicationIsInterruptedWhenItsHandlerSeesTheEvent) {
  quor::PhoneDeviceSetCallTimeoutForTest(300);
  RunListening("Y");
  constexpr int kPresses = 8;
  for (int i = 1; i <= kPresses; ++i) {
    SendKey(QEvent::KeyPress, Qt::Key_B);
    SendKey(QEvent::KeyRelease, Qt::Key_B);
    ASSERT_TRUE(GuiWait([&] { return Count("platform event 390 0\n") == i; }, 20000)) << Console().toStdString();
    ASSERT_TRUE(GuiWait([&] { return Count("platform event 321 0\n") == i; }, 20000)) << Console().toStdString();
  }
  EXPECT_EQ(Count("platform event 390 0\ninterrupted true\n"), kPresses) << Console().toStdString();
  EXPECT_EQ(Count("platform event 321 0\ninterrupted false\n"), kPresses) << Console().toStdString();
  quor::PhoneDeviceSetCallTimeoutForTest(9999);
  EndTheHandsetRun();
}

TEST_F(PhoneEventsTest, ANonResidentApplicationSeesTheCallButNoEndOfInterruption) {
  RunListening("N");
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 300 0\n")) << Console().toStdString();
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 303 0\n")) << Console().toStdString();
  EXPECT_EQ(Count("platform event 321"), 0) << Console().toStdString();
  EndTheHandsetRun();
}

// The second class library's resident application: the call, its end of interruption
// after the handset's two seconds, the hang-up; then the vibrator shakes the frame and a
// backlight flash dims and lights the LCD in turn.
TEST_F(PhoneEventsTest, TheSecondLibrarysResidentApplicationSeesTheCallAndDrivesTheDevices) {
  RunListening("Y", false);
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 300 0\n")) << Console().toStdString();
  QElapsedTimer ringing;
  ringing.start();
  ASSERT_TRUE(WaitForConsole("platform event 321 0\n")) << Console().toStdString();
  EXPECT_GE(ringing.elapsed(), 1500);
  EXPECT_LE(ringing.elapsed(), 10000);
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 303 0\n")) << Console().toStdString();
  EXPECT_EQ(Count("platform event 300"), 1);
  EXPECT_EQ(Count("platform event 321"), 1) << Console().toStdString();

  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  Key(103);  // '7'
  ASSERT_TRUE(WaitForConsole("vibrate true\n")) << Console().toStdString();
  std::set<int> positions;
  bool vibrating = false;
  GuiWait([&] {
    positions.insert(lcd->pos().x());
    vibrating = vibrating || GetVMInterface()->IsVibrating();
    return false;
  }, 700);
  EXPECT_TRUE(vibrating);
  EXPECT_GE(positions.size(), 2u) << "the frame did not shake";
  EXPECT_TRUE(GuiWait([] { return !GetVMInterface()->IsVibrating(); }, 3000)) << "the vibration did not end";

  // The canvas is white; a dimmed channel is the 5-bit white halved (15 of 31).
  Key(105);  // '9'
  ASSERT_TRUE(WaitForConsole("flash true\n")) << Console().toStdString();
  QWidget* screen = lcd->Client();
  const QPoint centre(screen->width() / 2, screen->height() / 2);
  bool lit = false, dimmed = false;
  GuiWait([&] {
    QImage picture = screen->grab().toImage();
    int red = qRed(picture.pixel(centre));
    lit = lit || red == 255;
    if (red >= 115 && red <= 131 && !dimmed) {
      dimmed = true;
      Screenshot("cvcl_backlight_dimmed.png");
    }
    return lit && dimmed;
  }, 1500);
  EXPECT_TRUE(lit && dimmed) << "lit " << lit << " dimmed " << dimmed;
  EXPECT_TRUE(GuiWait([&] { return qRed(screen->grab().toImage().pixel(centre)) == 255; }, 4000))
      << "the flash ends with the backlight on";
  EndTheHandsetRun();
}

}  // namespace
