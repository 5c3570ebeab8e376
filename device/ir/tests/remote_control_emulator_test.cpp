// The infrared remote control and the device-control position in the real emulator
// window (offscreen): the first library's send opens the remote-control dialog, whose
// answer the MIDlet gets; the second library's send prints its frames on the console and
// succeeds after its delay; the position request asks through its dialog and delivers the
// position with event 350 after the delay the dialog gives.
#include <QComboBox>
#include <QRegularExpression>

#include <fstream>
#include <string>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "ams/appbase/ams_host_services.h"
#include "ams_gui_services.h"
#include "vmhost/host_notices.h"
#include "gui/dialogs/dialog_framework.h"
#include "gui/dialogs/settings_commands.h"
#include "settings/project_data.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

// Key codes given to Key. The MIDlet answers the first with an NXCL send, the second with a CVCL
// send and the third with a position request.
constexpr int kDigit1 = 97, kDigit2 = 98, kDigit3 = 99;

// Starts the test MIDlet in the emulator window. The tests then press keys and follow the MIDlet
// through the lines it prints on the console.
class RemoteControlWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    // The program's services and dialogs: the device layer's requests reach the window.
    InstallAmsGuiServices();
    InstallEmulatorDialogs();
  }
  void TearDown() override {
    // The hook refers to locals of the test body, which are gone by now, so it is removed before
    // the window's own teardown runs.
    CDialog::SetShownHook({});
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
    quor::SetNAppHostServices(nullptr);
    CWinVMInterface::SetSuiteNameProvider({});
  }
  // `nxcl`: an application of the first class library, else of the second.
  void StartMidlet(bool nxcl) {
    std::string project = WriteUntrustedInstallProject("remote");
    std::unique_ptr<CProjectData> p = LoadProjectFile(project);
    ASSERT_TRUE(p);
    // Both options are on in either case; the library is chosen by the descriptor alone.
    p->m_handset.m_optionPack.m_flags[OptionPack::kRemoteControl] = 1;
    p->m_handset.m_optionPack.m_flags[OptionPack::kCvclRemoteControl] = 1;
    // The position test expects these values back unchanged and takes the delay, in milliseconds,
    // as its lower limit.
    p->m_status.m_location.m_latitude = 12345678;
    p->m_status.m_location.m_longitude = -23456789;
    p->m_status.m_location.m_reportDelay = 3000;
    // The emulator is started with the project's path, so the changes must be in the file first.
    ASSERT_TRUE(SaveProjectFile(*p));
    std::string jad = Folder() + "/remote.jad";
    std::ofstream out(jad);
    out << "MIDlet-Name: RemoteControlTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_REMOTE_CONTROL_JAR) << "MIDlet-1: RemoteControl, , RemoteControlMidlet\n"
        << (nxcl ? "MIDqlet-API: NXCL\n" : "");
    // Closing writes out the buffered text before the emulator reads the descriptor.
    out.close();
    ASSERT_TRUE(Start({project, "-direct", jad}));
    // Keys are pressed only once the MIDlet has reported that it is on the screen.
    ExpectConsole("shown\n");
  }
  // A timeout fails the test but returns only from this helper, so the caller goes on to its next
  // line.
  void ExpectConsole(const char* text) { ASSERT_TRUE(WaitForConsole(text)) << Console().toStdString(); }
};

TEST_F(RemoteControlWindow, TheFirstLibrarySendsThroughTheDialogAndGetsItsAnswer) {
  StartMidlet(true);
  QString title;
  QStringList lines;
  bool pressOk = true;
  // One hook serves both sends: it holds pressOk by reference, so changing the variable later
  // changes the button pressed.
  CDialog::SetShownHook([&](CDialog& dialog) {
    title = dialog.windowTitle();
    // The frame texts are read before a button is pressed, while the dialog is still open.
    if (auto* frames = dialog.findChild<QComboBox*>())
      for (int i = 0; i < frames->count(); ++i) lines << frames->itemText(i);
    if (pressOk) dialog.PressOk();
    else dialog.PressCancel();
  });
  Key(kDigit1);
  ExpectConsole("nxcl result 0\n");
  // The MIDlet's result line comes after the dialog's answer, so title and lines are filled by
  // now.
  EXPECT_EQ(title, QString("赤外線リモコン"));
  EXPECT_TRUE(lines.contains("送信データ 0")) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("データサイズ(送信ビット数):12")) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("リピート回数:14")) << lines.join('|').toStdString();
  // Cancelling the second dialog must reach the MIDlet as -1.
  pressOk = false;
  Key(kDigit1);
  ExpectConsole("nxcl result -1\n");
}

TEST_F(RemoteControlWindow, TheSecondLibraryPrintsTheFramesAndSucceedsAfterItsDelay) {
  StartMidlet(false);
  Key(kDigit2);
  ExpectConsole("[REMOCON] send end...\n");
  ExpectConsole("cvcl result 0 after ");
  QString console = Console();
  EXPECT_TRUE(console.contains("[REMOCON] send begin...\n## - NumOfData 2\n## ---- 1'th ----\n"
                               "## - Start bit high duration 1\n"))
      << console.toStdString();
  EXPECT_TRUE(console.contains("## - data                    0xab 0xcd \n")) << console.toStdString();
  EXPECT_TRUE(console.contains("## ---- 2'th ----\n")) << console.toStdString();
  QRegularExpressionMatch after = QRegularExpression("cvcl result 0 after (\\d+) ms").match(console);
  ASSERT_TRUE(after.hasMatch());
  // The limit lies 100 ms below the 5500 ms of the two pauses, so a small difference in the
  // MIDlet's own timing does not fail the test.
  EXPECT_GE(after.captured(1).toInt(), 5400);
}

TEST_F(RemoteControlWindow, ThePositionComesThroughItsDialogAfterTheDelay) {
  StartMidlet(true);
  QString title;
  CDialog::SetShownHook([&](CDialog& dialog) {
    title = dialog.windowTitle();
    // OK is pressed without any input, so the dialog delivers the position and delay saved in the
    // project.
    dialog.PressOk();
  });
  Key(kDigit3);
  ExpectConsole("position asked true\n");
  ExpectConsole("position event 0 after ");
  EXPECT_EQ(title, QString("位置(デバイス制御)"));
  QRegularExpressionMatch event =
      QRegularExpression("position event 0 after (\\d+) ms at 12345678 -23456789\n").match(Console());
  ASSERT_TRUE(event.hasMatch()) << Console().toStdString();
  // 3000 is the report delay that StartMidlet stored.
  EXPECT_GE(event.captured(1).toInt(), 3000);
}

}  // namespace
