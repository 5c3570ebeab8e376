// Handset events raised from the event view reach a running application of the first
// class library through its platform event handler, in the real emulator (offscreen).
#include <QElapsedTimer>

#include <fstream>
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
#include "vm/platform/VirtualPlatformThread.h"
#include "vmhost/host_notices.h"
#include "win_vm_interface.h"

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
  // A descriptor of the first class library; `resident` is the MIDqlet-Resident value.
  std::string WriteDescriptor(const char* resident) {
    std::string path = Folder() + "/phone.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: PhoneEvents\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << "MIDlet-Jar-URL: " << QUOR_PHONE_EVENTS_JAR << "\nMIDlet-1: Phone, , PhoneEventMidlet\n"
        << "MIDqlet-API: NXCL\nMIDqlet-Resident: " << resident << "\n";
    return path;
  }
  void RunListening(const char* resident) {
    ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", WriteDescriptor(resident)}));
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

TEST_F(PhoneEventsTest, ANonResidentApplicationSeesTheCallButNoEndOfInterruption) {
  RunListening("N");
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 300 0\n")) << Console().toStdString();
  Press(kIncomingCall);
  ASSERT_TRUE(WaitForConsole("platform event 303 0\n")) << Console().toStdString();
  EXPECT_EQ(Count("platform event 321"), 0) << Console().toStdString();
  EndTheHandsetRun();
}

}  // namespace
