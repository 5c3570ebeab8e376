// A suite of test MIDlets in the real emulator window (offscreen) with the real platform
// main and manager, driven as a user drives it: clicks on the keypad window choose a
// MIDlet in the selector and reach it as keys; the Application menu's Suspend, Resume and
// Stop carry the MIDlet through its life cycle, with its properties from the descriptor
// and the manifest; a second run from the manager's menu starts from a clean static
// state; the power key asks "Quit?"; F9 in the LCD window kills a MIDlet that never
// returns; the selector shows the suite as a list on the LCD. What the MIDlets print
// is read in the console view, their state in the status bar.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ams/appbase/ams_host_services.h"
#include "ams/appbase/platform_main.h"
#include "device/handset/device_feedback.h"
#include "device/handset/handset_state.h"
#include "device/handset/launcher.h"
#include "vmhost/host_notices.h"
#include "ams_gui_services.h"
#include "gui/dialogs/native_device_dialogs.h"
#include "gui/dialogs/settings_commands.h"
#include "app_test_support.h"
#include "console_view.h"
#include "keypad_frame.h"
#include "keypad_layout.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kMenuBackground555 = (0xCC >> 3) << 10 | (0xCC >> 3) << 5 | (0x66 >> 3);
constexpr std::uint16_t kWhite555 = 0x7FFF;
constexpr std::uint16_t kDialog555 = (0x80 >> 3) << 10 | (0x60 >> 3) << 5 | (0x80 >> 3);  // the manager's dialogs

// The menu commands of the Application menu.
constexpr unsigned kSuspend = 48400, kResume = 48401, kStop = 48402;
// The manager's menu row that launches an installed application.
constexpr int kLaunchRow = 4;

constexpr const char* kSuiteAttributes =
    "MIDlet-Name: Life\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
    "Greeting: hello from the descriptor\nBuilt-By: the descriptor wins\n";
constexpr const char* kTwoMidlets = "MIDlet-1: Life, , LifeMidlet\nMIDlet-2: Keys, /keys.png, KeyMidlet\n";
constexpr const char* kSelector = "Select a MIDlet:\n  1. Life\n  2. Keys\n";
// LifeMidlet's first start: its static count and the properties it reads (Made-With is
// only in the manifest, Built-By in both, where the descriptor wins).
constexpr const char* kLifeStarted =
    "startApp 1\nGreeting=hello from the descriptor\nBuilt-By=the descriptor wins\nMade-With=ecj\nMissing=null\n";

class SuiteRunTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    InstallAmsGuiServices();  // as the program does
    InstallEmulatorDialogs();
    CopyDefaultApplication();
    for (const auto& table : fs::directory_iterator(QUOR_PERMISSION_TABLES))  // beside the program
      fs::copy(table.path(), Folder() + "/" + table.path().filename().string());
  }
  void TearDown() override {
    // The power key leaves the menu for standby, where the next one powers off in order.
    if (app_ && GetVMInterface() && GetVMInterface()->IsPowerOn() && MenuShown(0)) {
      Click(19);
      GuiWait([] { return LcdPixel(0, 0) == kWhite555; }, 20000);
    }
    WindowTest::TearDown();
    NAppSetAmsHostServices(nullptr);
    quor::SetNAppHostServices(nullptr);
    CWinVMInterface::SetSuiteNameProvider({});
  }
  // The suite's descriptor with the archive beside it, as a developer keeps them.
  std::string Suite(const std::string& midlets) {
    fs::create_directories(Folder() + "/suite");
    fs::copy(QUOR_SUITE_JAR, Folder() + "/suite/suite.jar", fs::copy_options::overwrite_existing);
    std::string path = Folder() + "/suite/suite.jad";
    std::ofstream(path) << midlets << kSuiteAttributes
                        << suite_fixture::InstallAttributes(Folder() + "/suite/suite.jar", "suite.jar");
    return path;
  }
  std::string ConsoleText() { return Console().toStdString(); }
  // A click on the keypad window's picture of the key.
  void Click(int code) {
    for (const KeypadKey& key : kKeypadLayout)
      if (key.code == code) {
        QPoint centre((key.left + key.right) / 2, (key.top + key.bottom) / 2);
        QTest::mouseClick(app_->GetKeyPadFrame()->Client(), Qt::LeftButton, {}, centre);
        return;
      }
    ADD_FAILURE() << "no key " << code << " on the keypad";
  }
  // The Application menu's command, chosen once the menu offers it.
  bool Choose(unsigned command) {
    QAction* action = app_->GetMainFrame()->Action(command);
    if (!action || !GuiWait([&] {
          app_->GetMainFrame()->UpdateCommandUI();  // as opening the menu does
          return action->isEnabled();
        }, 20000))
      return false;
    action->trigger();
    return true;
  }
  // The handset's application state as the status bar shows it.
  bool WaitForPane(const char* state) {
    return GuiWait([&] { return app_->GetMainFrame()->StatusPaneText(1).contains(state); }, 20000);
  }
  // The LCD's pixel; 0xFFFF (no RGB555 colour) while the handset has no screen.
  static std::uint16_t LcdPixel(int x, int y) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    if (!frame) return 0xFFFF;
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return pixels[y * frame->rowLength + x];
  }
  // The manager's menu is on the LCD (its background in the corner).
  bool MenuShown(int timeout = 30000) {
    return GuiWait([] { return LcdPixel(0, 0) == kMenuBackground555; }, timeout);
  }
  // The manager's Launch, then the one installed application.
  void LaunchFromTheMenu() {
    for (int i = 0; i < kLaunchRow; ++i) Click(40);
    Click(13);
    Click(13);
  }
  // The whole LCD picture; empty while the handset has no screen.
  static std::vector<std::uint16_t> LcdPicture() {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    if (!frame) return {};
    auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
    return std::vector<std::uint16_t>(pixels, pixels + std::size_t(frame->rowLength) * frame->height);
  }
  // The LCD once it has stopped changing for half a second.
  static std::vector<std::uint16_t> SteadyLcdPicture() {
    std::vector<std::uint16_t> last = LcdPicture();
    auto changed = std::chrono::steady_clock::now();
    bool steady = GuiWait([&] {
      std::vector<std::uint16_t> now = LcdPicture();
      if (now != last) {
        last = std::move(now);
        changed = std::chrono::steady_clock::now();
      }
      return std::chrono::steady_clock::now() - changed >= std::chrono::milliseconds(500);
    }, 20000);
    EXPECT_TRUE(steady) << "the LCD never settled";
    return last;
  }
  static bool WaitForLcd(const std::vector<std::uint16_t>& picture) {
    return GuiWait([&] { return LcdPicture() == picture; }, 20000);
  }
  // The same picture but for the phase of a dotted frame: every pixel that differs lies
  // on the outline of the box around the differences (the focus frame's dots continue
  // where another screen's drawing left them).
  static bool SameButForDottedFrame(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    if (a.size() != b.size() || a.empty()) return false;
    const std::size_t row = GetVMInterface()->GetScreenFrame(0)->rowLength;
    std::size_t x0 = row, y0 = a.size(), x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        x0 = std::min(x0, i % row), x1 = std::max(x1, i % row);
        y0 = std::min(y0, i / row), y1 = std::max(y1, i / row);
      }
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && i % row != x0 && i % row != x1 && i / row != y0 && i / row != y1) return false;
    return true;
  }
  static bool WaitForLcdOtherThan(const std::vector<std::uint16_t>& picture) {
    return GuiWait([&] { return LcdPicture() != picture; }, 20000);
  }
  // The suite's list as ListMidlet (started with digitKey) shows it in a List of its own:
  // the picture the selector's screen is compared with. The run ends back in the menu.
  std::vector<std::uint16_t> ReferenceList(int digitKey, const std::string& selector, const std::string& name) {
    EXPECT_TRUE(WaitForConsole(QString::fromStdString(selector))) << ConsoleText();
    // The selector's focus is moved first, so that the picture taken is ListMidlet's
    // (its focus on the first row), not what the selector still shows.
    Click(40);
    const std::vector<std::uint16_t> selectorMoved = SteadyLcdPicture();
    Click(digitKey);
    EXPECT_TRUE(WaitForConsole(QString::fromStdString(selector + "Starting " + name + "\nlist shown\n"))) << ConsoleText();
    EXPECT_TRUE(WaitForLcdOtherThan(selectorMoved));
    std::vector<std::uint16_t> picture = SteadyLcdPicture();
    EXPECT_TRUE(Choose(kStop));
    EXPECT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
    EXPECT_TRUE(MenuShown());
    app_->GetConsoleView()->Clear();
    return picture;
  }
};

TEST_F(SuiteRunTest, TheChosenMidletIsHeldResumedAndStoppedFromTheWindowAndTheNextRunStartsClean) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", Suite(kTwoMidlets)}));
  ASSERT_TRUE(WaitForConsole(kSelector)) << ConsoleText();
  Click(97);  // "1" chooses Life
  ASSERT_TRUE(WaitForConsole(kLifeStarted)) << ConsoleText();
  // The status bar names the running suite and its state.
  ASSERT_TRUE(WaitForPane("Life : <RUN>")) << app_->GetMainFrame()->StatusPaneText(1).toStdString();

  // A MIDlet the selector started is in the foreground: Suspend holds it without pausing
  // it, Resume is not offered for a hold, and the select key lets it go on.
  ASSERT_TRUE(Choose(kSuspend));
  ASSERT_TRUE(WaitForPane("Life : <SUSPEND_TEMPORARY>")) << app_->GetMainFrame()->StatusPaneText(1).toStdString();
  EXPECT_FALSE(app_->GetMainFrame()->Action(kResume)->isEnabled());
  Click(13);
  ASSERT_TRUE(WaitForPane("Life : <RUN>"));
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());
  EXPECT_EQ(ConsoleText(), std::string(kSelector) + "Starting Life\n" + kLifeStarted + "destroyApp true\n");

  // Launched again from the manager's menu: a fresh VM, whose static count starts at 1.
  app_->GetConsoleView()->Clear();
  LaunchFromTheMenu();
  ASSERT_TRUE(WaitForConsole(kSelector)) << ConsoleText();
  Click(97);
  ASSERT_TRUE(WaitForConsole(kLifeStarted)) << ConsoleText();
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  EXPECT_EQ(ConsoleText(), std::string(kSelector) + "Starting Life\n" + kLifeStarted + "destroyApp true\n");
  ASSERT_TRUE(MenuShown());
}

TEST_F(SuiteRunTest, KeypadClicksReachTheMidletTheSelectorChose) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", Suite(kTwoMidlets)}));
  ASSERT_TRUE(WaitForConsole(kSelector)) << ConsoleText();
  // Each click is {key, what the MIDlet prints}: pressed (0), clicked (1), released (3),
  // with the key's code and character.
  struct Press {
    int code;
    const char* printed;
  } presses[] = {
      {98, "KeyMidlet started\nkey 1 2 2\nkey 3 2 2\n"},  // "2" chooses Keys; its release already reaches it
      {101, "key 0 5 5\nkey 1 5 5\nkey 3 5 5\n"},
      {40, "key 0 19 -\nkey 1 19 -\nkey 3 19 -\n"},  // the down arrow
  };
  std::string expected = std::string(kSelector) + "Starting Keys\n";
  for (const Press& press : presses) {
    Click(press.code);
    expected += press.printed;
    ASSERT_TRUE(WaitForConsole(QString::fromStdString(expected))) << press.code << ": " << ConsoleText();
  }
  // A key typed on the PC keyboard in the LCD window reaches it the same way.
  QTest::keyClick(app_->GetMainLcdFrame()->Client(), Qt::Key_3, Qt::KeypadModifier);
  expected += "key 0 3 3\nkey 1 3 3\nkey 3 3 3\n";
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(expected))) << ConsoleText();
  ASSERT_TRUE(Choose(kStop));
  expected += "destroyApp true\n";
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(expected))) << ConsoleText();
  ASSERT_TRUE(MenuShown());
  EXPECT_EQ(ConsoleText(), expected);
}

TEST_F(SuiteRunTest, AMidletRunAlonePausesOnSuspendAndStartsAgainOnResume) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", Suite("MIDlet-1: Life, , LifeMidlet\n")}));
  ASSERT_TRUE(WaitForConsole(kLifeStarted)) << ConsoleText();
  struct Step {
    unsigned command;
    const char* printed;
    const char* pane;
  } steps[] = {
      {kSuspend, "pauseApp\n", "<SUSPEND>"},
      {kResume, "startApp 2\n", "<RUN>"},
      {kSuspend, "pauseApp\n", "<SUSPEND>"},
      {kResume, "startApp 3\n", "<RUN>"},
      {kStop, "destroyApp true\n", nullptr},
  };
  std::string expected = kLifeStarted;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    ASSERT_TRUE(Choose(step.command));
    expected += step.printed;
    ASSERT_TRUE(WaitForConsole(QString::fromStdString(expected))) << ConsoleText();
    if (step.pane) {
      ASSERT_TRUE(WaitForPane(step.pane)) << app_->GetMainFrame()->StatusPaneText(1).toStdString();
    }
  }
  ASSERT_TRUE(MenuShown());
  EXPECT_EQ(ConsoleText(), expected);
}

// A damaged push registry or alarm table in the project gives no registrations and no
// alarms, and the console says which file it was; the application runs all the same.
TEST_F(SuiteRunTest, ADamagedPushRegistryAndAlarmTableAreNamedInTheConsole) {
  const std::string project = WriteUntrustedInstallProject("demo");
  const std::string sapp = fs::path(project).parent_path().string() + "/sapp/";
  fs::create_directories(sapp);
  // An entry marker, then a text whose length runs past the end of the file.
  std::ofstream(sapp + "_pushdb", std::ios::binary) << std::string("\0\0\x09socket", 9);
  // An entry marker and half of an alarm's time.
  std::ofstream(sapp + "_alarmdb", std::ios::binary) << std::string("\0\0\x01\x02", 4);
  ASSERT_TRUE(Start({project, "-direct", Suite("MIDlet-1: Life, , LifeMidlet\n")}));
  ASSERT_TRUE(WaitForConsole(kLifeStarted)) << ConsoleText();
  EXPECT_TRUE(Console().contains("[PushRegistry] _pushdb is damaged: no registration read\n")) << ConsoleText();
  EXPECT_TRUE(Console().contains("[AlarmTable] _alarmdb is damaged: no alarm read\n")) << ConsoleText();
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
}

// The power key (F6) pauses a MIDlet that runs alone and asks "Quit?": No (the keypad's
// down arrow and SEL) leaves it paused, Resume starts it again; Yes ends it.
TEST_F(SuiteRunTest, ThePowerKeyPausesAndAsksAndOnlyYesEndsTheMidlet) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", Suite("MIDlet-1: Life, , LifeMidlet\n")}));
  ASSERT_TRUE(WaitForConsole(kLifeStarted)) << ConsoleText();
  ASSERT_TRUE(WaitForPane("Life : <RUN>"));
  PressF6();
  ASSERT_TRUE(WaitForConsole(std::string(kLifeStarted).append("pauseApp\n").c_str())) << ConsoleText();
  ASSERT_TRUE(GuiWait([] { return LcdPixel(0, 0) == kDialog555; }, 20000));
  Click(40);  // "N:Suspend"
  Click(13);
  ASSERT_TRUE(WaitForPane("Life : <SUSPEND>"));
  ASSERT_TRUE(Choose(kResume));
  ASSERT_TRUE(WaitForConsole("pauseApp\nstartApp 2\n")) << ConsoleText();
  ASSERT_TRUE(WaitForPane("Life : <RUN>"));
  PressF6();
  ASSERT_TRUE(WaitForConsole("startApp 2\npauseApp\n")) << ConsoleText();
  ASSERT_TRUE(GuiWait([] { return LcdPixel(0, 0) == kDialog555; }, 20000));
  Click(13);  // "Y:Quit"
  ASSERT_TRUE(MenuShown()) << ConsoleText();
  EXPECT_EQ(ConsoleText(), std::string(kLifeStarted) + "pauseApp\nstartApp 2\npauseApp\ndestroyApp true\n");
}

TEST_F(SuiteRunTest, F9InTheLcdWindowKillsAMidletThatNeverReturnsAndItRunsAgain) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct", Suite("MIDlet-1: Busy, , BusyMidlet\n")}));
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(WaitForConsole("busy\n")) << ConsoleText();
    ASSERT_TRUE(WaitForPane("<RUN>"));
    QTest::keyClick(app_->GetMainLcdFrame()->Client(), Qt::Key_F9);
    ASSERT_TRUE(MenuShown()) << ConsoleText();
    EXPECT_EQ(ConsoleText(), "busy\n");  // the Java side never ran again
    app_->GetConsoleView()->Clear();
    if (run == 0) {
      LaunchFromTheMenu();
    }
  }
}

// The selector lists the suite on the LCD as an lcdui List of the suite's name and its
// MIDlets' names (an icon the archive lacks leaves its row plain); down and select start
// the second entry, a number key its entry directly, and the list is gone from the LCD.
TEST_F(SuiteRunTest, TheSelectorListsTheSuiteOnTheLcdAndStartsTheChosenMidlet) {
  const std::string selector = "Select a MIDlet:\n  1. Life\n  2. Keys\n  3. List\n";
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct",
                     Suite("MIDlet-1: Life, , LifeMidlet\nMIDlet-2: Keys, /keys.png, KeyMidlet\n"
                           "MIDlet-3: List, , ListMidlet\nList-Entries: Life,Keys,List\n")}));
  const std::vector<std::uint16_t> list = ReferenceList(99, selector, "List");
  ASSERT_FALSE(list.empty());

  LaunchFromTheMenu();
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector))) << ConsoleText();
  ASSERT_TRUE(WaitForLcd(list)) << "the selector's screen is not the suite's list";
  Click(40);  // down: the focus moves to Keys
  ASSERT_TRUE(WaitForLcdOtherThan(list));
  const std::vector<std::uint16_t> onKeys = SteadyLcdPicture();
  Click(13);
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector + "Starting Keys\nKeyMidlet started\n"))) << ConsoleText();
  ASSERT_TRUE(WaitForLcdOtherThan(onKeys)) << "the list stayed on the LCD behind Keys";
  EXPECT_NE(SteadyLcdPicture(), list);
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());

  app_->GetConsoleView()->Clear();
  LaunchFromTheMenu();
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector))) << ConsoleText();
  ASSERT_TRUE(WaitForLcd(list));
  Click(97);  // "1" starts Life
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector + "Starting Life\n" + kLifeStarted))) << ConsoleText();
  ASSERT_TRUE(WaitForLcdOtherThan(list)) << "the list stayed on the LCD behind Life";
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());
}

// A MIDlet whose class the archive lacks: an alert says so, then the list is back and
// still starts the others.
TEST_F(SuiteRunTest, AMidletThatCannotBeCreatedIsReportedAndTheListComesBack) {
  const std::string selector = "Select a MIDlet:\n  1. Ghost\n  2. List\n";
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo"), "-direct",
                     Suite("MIDlet-1: Ghost, , NoSuchMidlet\nMIDlet-2: List, , ListMidlet\nList-Entries: Ghost,List\n")}));
  const std::vector<std::uint16_t> list = ReferenceList(98, selector, "List");
  ASSERT_FALSE(list.empty());

  LaunchFromTheMenu();
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector))) << ConsoleText();
  ASSERT_TRUE(WaitForLcd(list));
  Click(97);
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(selector + "Starting Ghost\nCannot start NoSuchMidlet"))) << ConsoleText();
  ASSERT_TRUE(GuiWait([&] { return !SameButForDottedFrame(LcdPicture(), list); }, 20000)) << "no alert";
  ASSERT_TRUE(GuiWait([&] { return SameButForDottedFrame(LcdPicture(), list); }, 20000)) << "the list did not come back";
  Click(98);
  ASSERT_TRUE(WaitForConsole("Starting List\nlist shown\n")) << ConsoleText();
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());
}

// The handset device layer seen from a MIDlet in the window: every device system
// property answers its value for the project, a vibration shakes the LCD frame, a
// backlight flash dims and lights the LCD in turn, and a platform request shows its
// dialog, after which the application goes on. Screenshots of the dimmed LCD and of the
// request dialog are written to $QUOR_TEST_SCREENSHOTS when it is set.
TEST_F(SuiteRunTest, TheDeviceLayerAnswersPropertiesVibratesFlashesAndShowsPlatformRequests) {
  std::string projectPath = WriteUntrustedInstallProject("device");
  {
    std::unique_ptr<CProjectData> project = LoadProjectFile(projectPath);
    ASSERT_TRUE(project);
    project->m_status.m_handset.m_mannerMode = 1;
    project->m_java.m_device.m_volume = 3;
    project->m_java.m_device.m_launchKind = 7;
    project->m_java.m_network.m_connected = 0;
    project->m_handset.m_subDisplay.m_supported = 1;
    project->m_handset.m_optionPack.m_flags[OptionPack::kBarcode] = 1;
    project->m_handset.m_ext.m_janCode = 1;
    project->m_handset.m_ext.m_qrCode = 0;
    project->m_handset.m_ext.m_tvReservationSupport = 4;
    project->m_handset.m_ext.m_publishBluetooth = 0;
    project->m_java.m_irda.m_irSimpleModes = 1;
    project->m_handset.m_systemProperty.m_platform = "KV-DEVICE";
    project->m_handset.m_systemProperty.m_locale = "en-GB";
    ASSERT_TRUE(SaveProjectFile(*project));
  }
  const char* screenshots = std::getenv("QUOR_TEST_SCREENSHOTS");
  std::string requested, called;
  CDialog::SetShownHook([&](CDialog& dialog) {
    if (auto* call = dynamic_cast<CVoiceCallDlg*>(&dialog)) {
      called = call->m_number;
      if (screenshots) dialog.grab().save(QString(screenshots) + "/voice_call.png");
      call->m_choice = 2;  // the third outcome the dialog offers: failure -301
      call->UpdateData(false);
      dialog.PressOk();
      return;
    }
    auto* request = dynamic_cast<CUrlRequestDlg*>(&dialog);
    if (!request) return;
    requested = request->m_url;
    if (screenshots) dialog.grab().save(QString(screenshots) + "/platform_request.png");
    dialog.PressOk();
  });
  // The last window of an earlier emulator in this process left the application quitting,
  // which ends every modal dialog at once; one pass of the main loop clears that.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
  ASSERT_TRUE(Start({projectPath, "-direct", Suite("MIDlet-1: Device, , DeviceMidlet\n")}));
  // The values by the rules of each property for the settings above (the others as a new
  // project has them).
  const std::string properties =
      "nxcl.system.mannermode=true\ncvcl.system.silentmode=1\nnxcl.system.offlinemode=true\n"
      "nxcl.system.javasetting.volume=3\ncvcl.system.javasetting.volume=3\nnxcl.system.javasetting.vibration=1\n"
      "cvcl.system.javasetting.vibration=1\nnxcl.system.wakeupmode=7\ncvcl.system.wakeupmode=7\n"
      "quor.system.push_history=false\nquor.system.resumemode=0\nquor.network.configuration=0\n"
      "quor.supports.transmissionrate=true\nnxcl.supports.subdisplay=true\nnxcl.supports.subdisplay.dualdraw=false\n"
      "nxcl.supports.external_storage=true\nnxcl.supports.barcode=1\nnxcl.supports.irda=false\n"
      "quor.supports.irsimple=1\nquor.supports.maxobexsize=524288\nnxcl.supports.remote_control=false\n"
      "nxcl.supports.voice_recognition=false\nnxcl.system.display.colordepth=555\nnxcl.supports.msensor=false\n"
      "nxcl.supports.tv=false\nnxcl.supports.tv_reserve=4\nnxcl.supports.karaoke=false\n"
      "nxcl.system.btvisibilitysetting=false\nnxcl.system.btjavasetting=true\nnxcl.system.btswitchsetting=true\n"
      "microedition.platform=KV-DEVICE\nmicroedition.locale=en-GB\n";
  ASSERT_TRUE(WaitForConsole(QString::fromStdString(properties))) << ConsoleText();

  // The frame moves back and forth while the vibrator runs, and rests where it was after.
  ASSERT_TRUE(WaitForConsole("vibrate true\n")) << ConsoleText();
  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  std::set<int> positions;
  bool vibrating = false;
  GuiWait([&] {
    positions.insert(lcd->pos().x());
    vibrating = vibrating || GetVMInterface()->IsVibrating();
    return false;
  }, 1000);
  EXPECT_TRUE(vibrating);
  EXPECT_GE(positions.size(), 2u) << "the frame did not shake";
  EXPECT_TRUE(GuiWait([] { return !GetVMInterface()->IsVibrating(); }, 3000)) << "the vibration did not end";
  GuiWait([] { return false; }, 300);
  const int rest = lcd->pos().x();
  EXPECT_TRUE(positions.count(rest)) << "the frame rests where it shook from";

  // A flash: the LCD (white) is shown dimmed and lit in turn; a dimmed channel is the
  // 5-bit white halved (15 of 31), about 123 of 255.
  ASSERT_TRUE(WaitForConsole("flash true\n")) << ConsoleText();
  QWidget* screen = lcd->Client();
  const QPoint centre(screen->width() / 2, screen->height() / 2);
  bool lit = false, dimmed = false;
  GuiWait([&] {
    QImage picture = screen->grab().toImage();
    int red = qRed(picture.pixel(centre));
    if (red == 255) lit = true;
    if (red >= 115 && red <= 131 && !dimmed) {
      dimmed = true;
      if (screenshots) picture.save(QString(screenshots) + "/backlight_dimmed.png");
    }
    return lit && dimmed;
  }, 2500);
  EXPECT_TRUE(lit && dimmed) << "lit " << lit << " dimmed " << dimmed;
  EXPECT_TRUE(GuiWait([&] { return qRed(screen->grab().toImage().pixel(centre)) == 255; }, 4000))
      << "the flash ends with the backlight on";

  // The request is shown as it was made, and the application goes on after the answer:
  // false, since it need not exit for the request to run. Schemes the handset cannot handle
  // (its schemes are compared case by case) are refused without a dialog.
  ASSERT_TRUE(WaitForConsole("request false\n"
                             "request failed javax.microedition.io.ConnectionNotFoundException: no handler for "
                             "ftp://example.jp/index.html\n"
                             "request failed javax.microedition.io.ConnectionNotFoundException: no handler for "
                             "HTTP://example.jp/index.html\nafter request\n"))
      << ConsoleText();
  EXPECT_EQ(requested, "http://example.jp/index.html");

  // A call launched by the handset (off the GUI thread, as the VM thread launches) shows
  // the call dialog with the number and answers the outcome chosen there.
  std::atomic<std::int32_t> launched{1};
  std::thread launcher([&] {
    const std::u16string number = u"0312345678";
    launched = quor::RkNxclLaunchNativeApp(3, reinterpret_cast<const std::uint16_t*>(number.data()),
                                           static_cast<std::int32_t>(number.size()), nullptr, 0);
  });
  EXPECT_TRUE(GuiWait([&] { return launched.load() != 1; }, 10000));
  launcher.join();
  EXPECT_EQ(called, "0312345678");
  EXPECT_EQ(launched.load(), -301);
  CDialog::SetShownHook({});
  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());
}

}  // namespace

namespace {

// The handset's events in a handset application, with the program's wiring: a battery
// change in the status sheet is what the application reads next; a memory card taken out
// while the application is suspended reaches it after the resume, once; the vibrator
// stops with the suspension and runs again after it.
TEST_F(SuiteRunTest, HandsetEventsReachTheApplicationAndThoseOfASuspensionComeAfterIt) {
  ASSERT_TRUE(Start({WriteUntrustedInstallProject("demo", {OptionPack::kUnit1, OptionPack::kUnit1Unit2}), "-direct",
                     Suite("MIDlet-1: Events, , EventsMidlet\nMIDqlet-API: NXCL\n")}));
  ASSERT_TRUE(WaitForConsole("listening\n")) << ConsoleText();
  ASSERT_TRUE(WaitForPane("<RUN>"));

  // The status sheet's OK hands its battery and signal values to the handset.
  GetSettingsDeviceServices().setBatteryAndSignal(37, 64);
  Click(101);
  ASSERT_TRUE(WaitForConsole("battery 37 field 64\n")) << ConsoleText();
  // Values outside 0..100 are refused and the application keeps reading the last ones.
  GetSettingsDeviceServices().setBatteryAndSignal(101, -1);
  Click(101);
  ASSERT_TRUE(WaitForConsole("battery 37 field 64\nbattery 37 field 64\n")) << ConsoleText();

  Click(103);
  ASSERT_TRUE(WaitForConsole("vibrate true\n")) << ConsoleText();
  ASSERT_TRUE(GuiWait([] { return GetVMInterface()->IsVibrating(); }, 5000));
  ASSERT_TRUE(Choose(kSuspend));
  ASSERT_TRUE(WaitForConsole("pauseApp\n")) << ConsoleText();
  ASSERT_TRUE(WaitForPane("<SUSPEND>"));
  EXPECT_TRUE(GuiWait([] { return !GetVMInterface()->IsVibrating(); }, 5000)) << "the suspension let it vibrate";

  // The memory card comes out while the application is suspended: nothing reaches it yet.
  ASSERT_GT(quor::DevMemoryCardGetState(), 0);
  quor::DevMemoryCardSetState(0);
  GuiWait([] { return false; }, 1000);
  EXPECT_FALSE(Console().contains("platform event 370")) << ConsoleText();

  ASSERT_TRUE(Choose(kResume));
  ASSERT_TRUE(WaitForPane("<RUN>"));
  ASSERT_TRUE(WaitForConsole("platform event 370 1\n")) << ConsoleText();
  EXPECT_TRUE(GuiWait([] { return GetVMInterface()->IsVibrating(); }, 5000)) << "the vibration did not come back";
  Click(104);
  ASSERT_TRUE(WaitForConsole("still true\n")) << ConsoleText();
  EXPECT_TRUE(GuiWait([] { return !GetVMInterface()->IsVibrating(); }, 5000));
  GuiWait([] { return false; }, 500);
  EXPECT_EQ(Console().count("platform event 370"), 1) << ConsoleText();

  // An error alert's sound is the handset's hand (stop) sound.
  static std::atomic<int> played{-1};
  quor::DevSetBeepPlayer([](std::int32_t type) {
    played = type;
    return true;
  });
  Click(105);
  ASSERT_TRUE(WaitForConsole("sound true\n")) << ConsoleText();
  EXPECT_EQ(played.load(), 2);

  // The browser and a call launched by the application show their dialogs while the
  // application waits, and it goes on with the answer: the call's failure chosen in the
  // dialog reaches it as an IOException.
  std::string shownUrl, calledNumber;
  CDialog::SetShownHook([&](CDialog& dialog) {
    if (auto* call = dynamic_cast<CVoiceCallDlg*>(&dialog)) {
      calledNumber = call->m_number;
      call->m_choice = 2;  // failure -301
      call->UpdateData(false);
      dialog.PressOk();
    } else if (auto* browser = dynamic_cast<CUrlRequestDlg*>(&dialog)) {
      shownUrl = browser->m_url;
      EXPECT_FALSE(Console().contains("browser closed")) << "the application went on before the answer";
      dialog.PressOk();
    }
  });
  Click(97);
  ASSERT_TRUE(WaitForConsole("browser closed http://example.jp/top.html\n")) << ConsoleText();
  EXPECT_EQ(shownUrl, "http://example.jp/top.html");
  Click(98);
  ASSERT_TRUE(WaitForConsole("launch failed call failed: -301\n")) << ConsoleText();
  EXPECT_EQ(calledNumber, "0398765432");
  CDialog::SetShownHook({});

  ASSERT_TRUE(Choose(kStop));
  ASSERT_TRUE(WaitForConsole("destroyApp true\n")) << ConsoleText();
  ASSERT_TRUE(MenuShown());
}

}  // namespace
