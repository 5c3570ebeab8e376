// The emulator window driven as a user would: start-up and its modes, projects,
// keypad and PC keys, power on and off, the close guard and exit.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>

#include <fstream>
#include <sstream>

#include "app_test_support.h"
#include "child_window_def.h"
#include "console_view.h"
#include "file_functions.h"
#include "keypad_frame.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "startup_config.h"
#include "string_table.h"
#include "view_frames.h"
#include "win_vm_interface.h"

namespace {

// Binary mode keeps line ends untranslated, so two reads can be compared byte for byte. A file
// that cannot be opened gives an empty string, not an error, which is why a caller that compares
// two reads should first check that the first one holds something.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST_F(WindowTest, StartsWithoutProjectInTheDefinedStepOrder) {
  ASSERT_TRUE(Start({}));
  EXPECT_EQ(GetCurrentProject(), nullptr);
  EXPECT_EQ(app_->GetMainFrame()->windowTitle(), "QUOR Emulator");
  // The whole log is compared, so adding, dropping or moving a start-up step fails here. Other
  // tests index into the same log by position and have to change along with it.
  EXPECT_EQ(app_->StepLog(),
            (std::vector<std::string>{"sockets", "controls", "profile", "ini", "startup-config", "rich-edit", "templates",
                                      "main-frame", "command-line", "shell-command", "show", "screen-depth",
                                      "log-threshold", "vm-interface", "attach-main-frame", "vm-start", "jad-folder",
                                      "voice-reset", "options"}));
  EXPECT_NE(GetVMInterface(), nullptr);
  EXPECT_FALSE(app_->GetMainFrame()->Action(57603)->isEnabled());  // save needs a project
  // The test ends the emulator itself because the start-up configuration read below is the one
  // written on the way out; loading it before ExitInstance would not show that write.
  app_->GetMainFrame()->close();
  app_->ExitInstance();
  exited_ = true;
  // Start mode 0 without a project writes an empty last project.
  auto config = LoadStartupConfig();
  EXPECT_EQ(config->GetLastProject(), "");
}

TEST_F(WindowTest, ProjectOnTheCommandLineOpensWithItsWindows) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  ASSERT_NE(GetCurrentProject(), nullptr);
  EXPECT_EQ(app_->GetMainFrame()->windowTitle(), "QUOR Emulator - demo");
  for (QWidget* window : std::initializer_list<QWidget*>{app_->GetMainLcdFrame(), app_->GetKeyPadFrame(),
                                                         app_->GetConsoleFrame(), app_->GetEventFrame()}) {
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
  }
  // The main LCD's client is the 240-wide screen inside the 20/22/20/8 bezel.
  EXPECT_EQ(app_->GetMainLcdFrame()->Client()->size(), QSize(280, kScreenHeight + 30));
  EXPECT_EQ(app_->GetKeyPadFrame()->Client()->size(), QSize(281, 190));
  // Counting from 0, position 15 holds "vm-start" in a run without a project. With a project the
  // handset's windows take that position, after the main frame is attached at 14.
  EXPECT_EQ(app_->StepLog()[15], "handset-windows");
}

// The default layout leaves the console whole: no other window of a new project lies over
// it (the event view takes the height of its form), and it lies inside the workspace.
TEST_F(WindowTest, TheDefaultLayoutKeepsTheConsoleWhole) {
  ASSERT_TRUE(Start({WriteProject("layout")}));
  QMdiArea* area = app_->GetMainFrame()->MdiArea();
  QWidget* console = app_->GetConsoleFrame();
  ASSERT_TRUE(console && console->isVisible());
  // The condition is never true, so this is a plain 300 ms pause with the event loop running, and
  // its result is ignored on purpose.
  GuiWait([] { return false; }, 300);  // the views size their frames once shown
  QRect shown = console->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), QSize(820, 700)).contains(shown)) << "the console at " << shown.x() << ","
                                                                     << shown.y() << " " << shown.width() << "x"
                                                                     << shown.height();
  for (QMdiSubWindow* window : area->subWindowList()) {
    // The console is in the workspace's own window list and would intersect itself. Hidden windows
    // keep a geometry but cover nothing, so they are skipped too.
    if (window == console || !window->isVisible()) continue;
    QRect other = window->geometry();
    EXPECT_FALSE(other.intersects(shown)) << window->windowTitle().toStdString() << " at " << other.x() << ","
                                          << other.y() << " " << other.width() << "x" << other.height()
                                          << " covers the console";
  }
}

// The settings sheets are greyed while the handset is on; the status bar says why while the
// settings menu is open.
TEST_F(WindowTest, GreyedSettingsSayWhyInTheStatusBar) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CMainFrame* frame = app_->GetMainFrame();
  QMenu* settings = nullptr;
  // The menu is found by its visible title, mnemonic included, so renaming it leaves the pointer
  // null and stops the test at the assertion below instead of crashing.
  for (QAction* action : frame->menuBar()->actions())
    if (action->text() == "設定(&S)") settings = action->menu();
  ASSERT_NE(settings, nullptr);
  // Emitting the signal by hand runs what is connected to the opening of the menu without a popup,
  // which would take over the input. The matching aboutToHide has to follow, since that is what
  // takes the message off the status bar.
  emit settings->aboutToShow();
  EXPECT_FALSE(frame->Action(48303)->isEnabled());
  EXPECT_EQ(frame->statusBar()->currentMessage().toStdString(), kSettingsLockedText);
  emit settings->aboutToHide();
  EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
  PressF6();
  ASSERT_TRUE(WaitPower(false));
  // A second opening after power-off shows that the lock is worked out afresh each time the menu
  // opens: the same command is now enabled and no reason is displayed.
  emit settings->aboutToShow();
  EXPECT_TRUE(frame->Action(48303)->isEnabled());
  EXPECT_TRUE(frame->statusBar()->currentMessage().isEmpty());
  emit settings->aboutToHide();
}

// Mode 0 opens the stored last project, also when the argument is no project file, as with
// notes.txt. Modes 1 and 3 open nothing by themselves, but a project path on the command line
// still opens in mode 1.
TEST_F(WindowTest, StartModesDecideWhenNoProjectFileIsNamed) {
  std::string path = WriteProject("demo");
  struct Case {
    int mode;
    std::vector<std::string> arguments;
    bool opened;
  } cases[] = {
      {0, {}, true}, {0, {"notes.txt"}, true}, {1, {}, false}, {3, {}, false}, {1, {path}, true},
  };
  for (const Case& c : cases) {
    // Written anew for each case and before Start, because start-up reads it and leaving the
    // emulator can store a different last project. The path is stored for modes 1 and 3 as well,
    // so that a project left closed is the mode's doing.
    WriteStartupConfig(c.mode, path);
    ASSERT_TRUE(Start(c.arguments));
    EXPECT_EQ(GetCurrentProject() != nullptr, c.opened) << c.mode;
    app_->GetMainFrame()->close();
    app_->ExitInstance();
    // The emulator object goes before the next round starts one, so that the project seen after
    // Start belongs to this case alone.
    app_.reset();
  }
}

TEST_F(WindowTest, DirectPowersOnOnceTheLoopRunsAndOnlyWithAProject) {
  std::string path = WriteProject("demo");
  WriteStartupConfig(1, "");
  // Three starts, one condition changed at a time: the option without a project, the option in the
  // wrong case with a project, and finally both right. Only the last may power on.
  ASSERT_TRUE(Start({"-direct"}));
  // Gives work queued during start-up its chance to run. Without it the handset would be off
  // simply because the loop had not turned yet, and the check would prove nothing.
  QCoreApplication::processEvents();
  EXPECT_FALSE(GetVMInterface()->IsPowerOn());
  app_->GetMainFrame()->close();
  app_->ExitInstance();
  app_.reset();

  // The option is matched with its case, so "-Direct" does not count although a project is open.
  ASSERT_TRUE(Start({path, "-Direct"}));
  QCoreApplication::processEvents();
  EXPECT_FALSE(GetVMInterface()->IsPowerOn());
  app_->GetMainFrame()->close();
  app_->ExitInstance();
  app_.reset();

  ASSERT_TRUE(Start({path, "-direct"}));
  EXPECT_TRUE(WaitPower(true));
}

TEST_F(WindowTest, ShutdownClosesTheWindowWhenTheHandsetPowersOff) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct", "-shutdown"}));
  ASSERT_TRUE(WaitPower(true));
  // The handset is on, so this F6 is the power-off. By the time WaitPower has seen it the window
  // must be gone too, with no further wait.
  PressF6();
  ASSERT_TRUE(WaitPower(false));
  EXPECT_FALSE(app_->GetMainFrame()->isVisible());
  EXPECT_EQ(app_->ExitInstance(), 0);
  exited_ = true;
  EXPECT_TRUE(boxes_.empty());  // -shutdown asks nothing
}

TEST_F(WindowTest, F6PowersOnAndOffWithBroadcasts) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  NotifyRecorder recorder;
  CNotifyReceiver receiver;
  receiver.SetWindow(&recorder);
  // Attached before the first F6, so that the power-on code is caught as well. The list compared
  // at the end is exact: one code for on, one for off, in that order.
  GetVMInterface()->AttachWindow(&receiver);
  PressF6();
  ASSERT_TRUE(WaitPower(true));
  // The recording platform draws colour bars into the frame the handset draws into.
  ASSERT_NE(GetVMInterface()->GetScreenFrame(0), nullptr);
  // The condition reads through the frame pointer without a check, so it relies on the assertion
  // above that a frame exists. 0x7FFF is white in RGB555, all fifteen colour bits set.
  ASSERT_TRUE(GuiWait([] {
    auto* pixels = reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(GetVMInterface()->GetScreenFrame(0)->pixels));
    return pixels[0] == 0x7FFF;
  }, 5000));
  // The window shows the frame once the handset hands it over, which may come a moment later.
  auto whiteBarShown = [&] {
    // Client coordinates include the bezel of 20 on the left and 22 at the top, so (25, 30) is the
    // screen pixel (5, 8), inside the first bar.
    return app_->GetMainLcdFrame()->Client()->grab().toImage().pixelColor(25, 30) == QColor(255, 255, 255);
  };
  EXPECT_TRUE(GuiWait(whiteBarShown, 5000));  // inside the screen: the white bar
  PressF6();
  ASSERT_TRUE(WaitPower(false));
  EXPECT_EQ(recorder.codes, (std::vector<WPARAM>{kVmNotifyPowerOn, kVmNotifyPowerOff}));
  EXPECT_EQ(GetVMInterface()->GetScreenFrame(0), nullptr);
}

TEST_F(WindowTest, KeypadClicksAndPcKeysReachTheHandset) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  ClearRecorded();
  CKeyPadFrame* keypad = app_->GetKeyPadFrame();
  // One click on the picture of the keypad gives both records, the press (1) and the release (0)
  // of key 13.
  QTest::mouseClick(keypad->Client(), Qt::LeftButton, {}, QPoint(130, 60));
  EXPECT_EQ(RecordedKeys(), (std::vector<std::pair<int, int>>{{13, 1}, {13, 0}}));

  // Drag from 1 to 2: the release of 2 is dropped because 2 is not down; 1 stays down.
  ClearRecorded();
  // The handlers are called directly, with the button state passed in, so the path does not depend
  // on the real mouse. Four calls leave three records: 97 is pressed and never released, and 98 is
  // pressed and released once although two moves arrive a pixel apart.
  keypad->OnLButtonDown(QPoint(60, 110));
  keypad->OnMouseMove(QPoint(120, 110), true);
  keypad->OnMouseMove(QPoint(121, 110), true);
  keypad->OnLButtonUp(QPoint(121, 110));
  EXPECT_EQ(RecordedKeys(), (std::vector<std::pair<int, int>>{{97, 1}, {98, 1}, {98, 0}}));

  ClearRecorded();
  QWidget* lcd = app_->GetMainLcdFrame()->Client();
  // The modifier marks the 5 of the numeric pad. Digits arrive as 96 plus the digit, so 1, 2 and 5
  // are 97, 98 and 101. Three clicks make only four records because C belongs to no handset key
  // and leaves none.
  QTest::keyClick(lcd, Qt::Key_5, Qt::KeypadModifier);
  QTest::keyClick(lcd, Qt::Key_C);
  QTest::keyClick(lcd, Qt::Key_Return);  // the keypad's select hook
  auto keys = RecordedKeys();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].first, 101);
  // Keys from the PC keyboard carry more bits in their state than a click on the keypad does, so
  // only the low ones are compared: bit 0 is set while the key is down, and bit 1 must be clear
  // here.
  EXPECT_EQ(keys[0].second & 3, 1);
  EXPECT_EQ(keys[1].first, 101);
  EXPECT_EQ(keys[1].second & 1, 0);
  EXPECT_EQ(keys[2], std::make_pair(13, 1));
  EXPECT_EQ(keys[3], std::make_pair(13, 0));
}

TEST_F(WindowTest, SavedProjectIsWhatTheSettingsLibraryWrites) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  app_->GetKeyPadFrame()->move(123, 45);
  // Saving has to pick up the window position of this moment, since the keypad was moved after the
  // project was loaded; 123 and 45 are looked for in the reread file below.
  app_->GetMainFrame()->OnCommand(57603);
  std::string saved = ReadBytes(path);
  ASSERT_FALSE(saved.empty());
  // The settings library overwrites the same file from the project in memory. Equal bytes before
  // and after mean that the command adds nothing of its own to the format.
  ASSERT_TRUE(SaveProjectFile(*GetCurrentProject()));
  EXPECT_EQ(ReadBytes(path), saved);
  auto reread = LoadProjectFile(path);
  ASSERT_NE(reread, nullptr);
  EXPECT_EQ(reread->GetWindowDef(kWindowKeypad).GetX(), 123);
  EXPECT_EQ(reread->GetWindowDef(kWindowKeypad).GetY(), 45);
  EXPECT_EQ(app_->RecentFiles().Entries().front(), path);
}

TEST_F(WindowTest, OpenCommandReplacesTheProjectAndABrokenFileLeavesNone) {
  std::string first = WriteProject("demo");
  std::string second = WriteProject("other");
  ASSERT_TRUE(Start({first}));
  // The file dialog is answered with this path, so it must be set before the open command runs.
  chosenFile_ = second;
  app_->GetMainFrame()->OnCommand(57601);
  ASSERT_NE(GetCurrentProject(), nullptr);
  EXPECT_EQ(GetCurrentProject()->GetProjectName(), "other");
  EXPECT_EQ(app_->GetMainFrame()->windowTitle(), "QUOR Emulator - other");

  std::ofstream(Folder() + "/broken.cjp", std::ios::binary) << "not a project";
  // The project that was open is closed even though the new file fails to load: the call returns
  // null, a message box appears and no project is current afterwards.
  EXPECT_EQ(app_->OpenDocumentFile(Folder() + "/broken.cjp"), nullptr);
  EXPECT_EQ(GetCurrentProject(), nullptr);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(ReadBytes(Folder() + "/broken.cjp"), "not a project");  // nothing lost
}

TEST_F(WindowTest, BareProjectNameOpensInItsProjectsFolder) {
  WriteProject("demo");
  ASSERT_TRUE(Start({}));
  // The file lies in projects/demo/demo.cjp under the scratch folder, so a name without a folder
  // has to be expanded to the folder of the same name.
  EXPECT_NE(app_->OpenDocumentFile("demo.cjp"), nullptr);
  EXPECT_EQ(GetCurrentProject()->GetProjectName(), "demo");
  EXPECT_EQ(app_->OpenDocumentFile("demo.CJP"), nullptr);  // the extension is compared exactly
}

TEST_F(WindowTest, NewProjectWhileOneIsOpenStartsAnotherProcess) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  int started = 0;
  // Replaces the real process start: the comma expression counts the call and then reports success
  // to the caller.
  CEmulatorApp::Hooks().startNewProcess = [&] { return ++started, true; };
  CEmulatorApp::SetNewProjectWizard([](CProjectData& project) {
    project.SetProjectName("fresh");
    return 12325;
  });
  app_->GetMainFrame()->OnCommand(57600);
  // The wizard and the hook are static and outlive this emulator, and the hook refers to the local
  // counter. Both are cleared before the assertions, so that a later test cannot call into a
  // finished one.
  CEmulatorApp::SetNewProjectWizard({});
  CEmulatorApp::Hooks().startNewProcess = {};
  EXPECT_EQ(started, 1);
  EXPECT_EQ(GetCurrentProject()->GetProjectName(), "demo");
  // The new project reaches the other process through the start-up configuration: it is stored as
  // the last project, by a relative path with backslashes, while this window keeps "demo".
  EXPECT_EQ(LoadStartupConfig()->GetLastProject(), ".\\projects\\fresh\\fresh.cjp");
}

TEST_F(WindowTest, StatusPaneFollowsTheApplicationState) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  CMainFrame* frame = app_->GetMainFrame();
  // The messages are handed straight to the frame, so no application has to run. The last argument
  // carries a pointer to the application's name; null shows as UNKNOWN, and a stop empties the
  // pane.
  frame->HandleMessage(WM_VM_NOTIFY, kVmNotifyAppRunning, reinterpret_cast<LPARAM>("Game"));
  EXPECT_EQ(frame->StatusPaneText(1), "Game : <RUN>");
  frame->HandleMessage(WM_VM_NOTIFY, kVmNotifyAppSuspended, 0);
  EXPECT_EQ(frame->StatusPaneText(1), "UNKNOWN : <SUSPEND>");
  frame->HandleMessage(WM_VM_NOTIFY, kVmNotifyAppStopped, reinterpret_cast<LPARAM>(""));
  EXPECT_EQ(frame->StatusPaneText(1), "");
  frame->HandleMessage(WM_VM_NOTIFY, kVmNotifyShortcut, 'F');
  EXPECT_FALSE(GetVMInterface()->IsPowerOn());
}

TEST_F(WindowTest, HandsetOnDisablesProjectCommandsAndGuardsTheClose) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CMainFrame* frame = app_->GetMainFrame();
  // The enabled states are those of the last update, so they are refreshed after power-on before
  // being read.
  frame->UpdateCommandUI();
  for (unsigned id : {57600u, 57601u, 57602u, 57603u, 57604u, 57665u, 48301u, 48302u, 48303u})
    EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
  EXPECT_TRUE(frame->Action(48300)->isEnabled());
  EXPECT_TRUE(frame->Action(48211)->isEnabled());

  answer_ = IDNO;
  EXPECT_FALSE(frame->close());
  ASSERT_EQ(boxes_.size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this tests that the text
  // begins with the warning, whatever follows it.
  EXPECT_EQ(boxes_[0].text.rfind("VMが動作中です\n", 0), 0u);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(app_->IsClosing());
}

TEST_F(WindowTest, ExitWithTheHandsetOnStoresNothing) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  std::string before = ReadBytes(path);
  // ExitInstance is called with the handset still on. It returns 0 and shows a message, but writes
  // neither the start-up configuration, which this test never created, nor the project file.
  EXPECT_EQ(app_->ExitInstance(), 0);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, LoadString(32200));
  EXPECT_FALSE(FileExists(GetStartupConfigPath()));
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(WindowTest, WrongScreenDepthEndsStartUp) {
  CEmulatorApp::Hooks().forcedScreenDepth = 8;
  bool started = Start({});
  // The hook is static, so it is reset before the first check, which keeps a failing assertion
  // from leaving the forced depth to the tests that follow.
  CEmulatorApp::Hooks().forcedScreenDepth = 0;
  EXPECT_FALSE(started);
  ASSERT_FALSE(boxes_.empty());
  EXPECT_EQ(boxes_.back().text, "Video setting failure");
  exited_ = true;
}

TEST_F(WindowTest, ConsoleShowsLogLinesAndClears) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  CConsoleView* console = app_->GetConsoleView();
  ASSERT_NE(console, nullptr);
  QCoreApplication::processEvents();  // the clear posted after opening the project
  // The console takes Shift_JIS bytes with a length in bytes: 82 B1 and 82 F1 are one character
  // each, and the newline makes the second length 3. The two calls join on one line, so no line
  // break is added between them.
  console->AppendText("\x82\xb1", 2);
  console->AppendText("\x82\xf1\n", 3);
  EXPECT_EQ(console->toPlainText(), QString::fromUtf8("こん\n"));
  app_->GetMainFrame()->OnCommand(48210);
  EXPECT_EQ(console->toPlainText(), "");
}

}  // namespace

namespace {

TEST_F(WindowTest, ConfirmedForcedQuitPowersOffThroughTheKeypadAndCloses) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CMainFrame* frame = app_->GetMainFrame();
  answer_ = IDYES;
  // After a yes the close is still refused, because the power-off runs beside the window and needs
  // the event loop. The window closes by itself later, which the wait below gives 15 seconds.
  EXPECT_FALSE(frame->close());  // not now: once the handset is off
  EXPECT_TRUE(app_->IsClosing());
  EXPECT_FALSE(frame->Action(48210)->isEnabled());
  EXPECT_FALSE(frame->close());  // a second request while the worker runs asks nothing
  EXPECT_EQ(boxes_.size(), 1u);
  ASSERT_TRUE(GuiWait([&] { return !frame->isVisible(); }, 15000));
  EXPECT_FALSE(GetVMInterface()->IsPowerOn());
  EXPECT_EQ(boxes_.size(), 1u);  // closing saves nothing and asks nothing more
  ASSERT_TRUE(WaitPower(false));
}

}  // namespace

namespace {

TEST_F(WindowTest, LcdPointerDragLeavingTheScreenReleasesOnceAtTheBorder) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  ClearRecorded();
  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  ASSERT_EQ(lcd->GetInnerRect(), QRect(20, 22, 240, kScreenHeight));  // unscaled: screen pixel = client - margin
  // Client (30, 40) less the margins 20 and 22 is screen (10, 18). The move to 300 would be screen
  // x 280, past the last column 239, so it is held at 239 and ends the drag there. The move to 310
  // and the button's release then add nothing.
  lcd->OnLButtonDown(QPoint(30, 40));
  lcd->OnMouseMove(QPoint(35, 40), true);
  lcd->OnMouseMove(QPoint(300, 40), true);  // out through the right edge
  lcd->OnMouseMove(QPoint(310, 40), true);
  lcd->OnLButtonUp(QPoint(310, 40));
  // Positions travel as one number with x in the upper and y in the lower 16 bits: (10, 18) is 10
  // * 65536 + 18 = 655378.
  auto packed = [](int x, int y) { return (x << 16) | y; };
  EXPECT_EQ(RecordedPointerMessages(), (std::vector<std::pair<int, int>>{
                          {256, packed(10, 18)}, {259, packed(15, 18)}, {257, packed(239, 18)}, {258, packed(239, 18)}}));
}

TEST_F(WindowTest, VibrationShakesTheMainLcdAndItEndsAtRest) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  QPoint rest = lcd->pos();
  GetVMInterface()->SetVibration(1);
  // The timer's handler is called by hand with no wait in between, so each step can be checked
  // exactly: one pixel to the right, then back.
  lcd->OnShakeTimer();
  EXPECT_EQ(lcd->pos(), rest + QPoint(1, 0));
  lcd->OnShakeTimer();
  EXPECT_EQ(lcd->pos(), rest);
  // An odd number of steps leaves the frame off its place when the vibration stops, so the next
  // call has something to undo. The call after that shows it then stays put.
  lcd->OnShakeTimer();
  GetVMInterface()->SetVibration(0);
  lcd->OnShakeTimer();
  EXPECT_EQ(lcd->pos(), rest);
  lcd->OnShakeTimer();
  EXPECT_EQ(lcd->pos(), rest);
}

TEST_F(WindowTest, TheShakeTimerRunsOnlyWhileTheVibratorDoes) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  QPoint rest = lcd->pos();
  EXPECT_FALSE(lcd->IsShakeTimerRunning()) << "a window at rest has no timer to wake it";
  GetVMInterface()->SetVibration(1);
  // Here the real timer is under test, so both starting and stopping are waited for instead of
  // being expected at once.
  EXPECT_TRUE(GuiWait([&] { return lcd->IsShakeTimerRunning(); }, 5000));
  EXPECT_TRUE(GuiWait([&] { return lcd->pos() != rest; }, 5000)) << "the timer shakes the frame";
  GetVMInterface()->SetVibration(0);
  EXPECT_TRUE(GuiWait([&] { return !lcd->IsShakeTimerRunning(); }, 5000));
  // Checked only after the timer has stopped: no later tick could bring the frame back if it ended
  // one pixel off.
  EXPECT_EQ(lcd->pos(), rest);
}

}  // namespace

namespace {

TEST_F(WindowTest, ClosingAnUnchangedProjectAsksNothingAndHidesTheWindows) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  CMainFrame* frame = app_->GetMainFrame();
  // Push and history exclude each other in the view menu.
  app_->GetPushFrame()->hide();
  app_->GetHistoryFrame()->show();
  frame->UpdateCommandUI();
  EXPECT_FALSE(frame->Action(48206)->isEnabled());
  EXPECT_TRUE(frame->Action(48207)->isChecked());
  // The windows hidden and shown above do not count as a change to the project, so closing it
  // raises no question.
  frame->OnCommand(57602);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(GetCurrentProject(), nullptr);
  EXPECT_FALSE(app_->GetMainLcdFrame()->isVisible());
  EXPECT_FALSE(app_->GetKeyPadFrame()->isVisible());
  EXPECT_FALSE(app_->GetConsoleFrame()->isVisible());
  EXPECT_EQ(frame->windowTitle(), "QUOR Emulator");
}

TEST_F(WindowTest, ClosingAChangedProjectOffersToSave) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  GetCurrentProject()->SetModified(true);
  // Cancel must stop the close altogether, so the project is still current afterwards. The answer
  // is set before the command because the box is answered while the command runs.
  answer_ = IDCANCEL;
  app_->GetMainFrame()->OnCommand(57602);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, LoadString(32222));
  EXPECT_EQ(boxes_[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_NE(GetCurrentProject(), nullptr);  // cancelled
}

}  // namespace

namespace {

// F6 is the power accelerator; its release reaches whichever child window has the focus,
// and every one of them passes keys on to the keypad.
TEST_F(WindowTest, F6ClicksThePowerKeyOnceWhereverTheFocusIs) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  std::pair<const char*, QWidget*> focused[] = {{"main LCD", app_->GetMainLcdFrame()->Client()},
                                                {"keypad", app_->GetKeyPadFrame()->Client()},
                                                {"console", app_->GetConsoleView()}};
  // Each round begins and ends with the handset off, so the first F6 of the next one is a power-on
  // again.
  for (auto [name, widget] : focused) {
    SCOPED_TRACE(name);
    // Qt reports a focus widget only for the active window, so the main window is activated before
    // the child gets the focus.
    app_->GetMainFrame()->activateWindow();
    widget->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), widget);
    SendKey(QEvent::KeyPress, Qt::Key_F6);
    ASSERT_TRUE(WaitPower(true));
    // Cleared once the power is on, so that what follows shows whether the repeats or the release
    // of the same F6 reach the handset as a second click.
    ClearRecorded();
    for (int i = 0; i < 3; ++i) SendKey(QEvent::KeyPress, Qt::Key_F6, true);  // held: the keyboard repeats
    SendKey(QEvent::KeyRelease, Qt::Key_F6);
    EXPECT_TRUE(RecordedKeys().empty());
    EXPECT_TRUE(GetVMInterface()->IsPowerOn());

    SendKey(QEvent::KeyPress, Qt::Key_F6);
    // Press and release of key 19 are both recorded on the press of F6 alone. The handset turns
    // off on that release, so the later release of F6 has nothing left to do and must not switch
    // it on again.
    EXPECT_EQ(RecordedKeys(), (std::vector<std::pair<int, int>>{{19, 1}, {19, 0}}));
    ASSERT_TRUE(WaitPower(false));
    for (int i = 0; i < 3; ++i) SendKey(QEvent::KeyPress, Qt::Key_F6, true);
    SendKey(QEvent::KeyRelease, Qt::Key_F6);
    EXPECT_FALSE(GetVMInterface()->IsPowerOn()) << "the release powered the handset on again";
  }
}

TEST_F(WindowTest, ArrowKeysInTheConsoleGoToTheHandsetOnlyWhileTheKeypadIsShown) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path, "-direct"}));
  ASSERT_TRUE(WaitPower(true));
  CConsoleView* console = app_->GetConsoleView();
  console->setPlainText("first line\nsecond line\nthird line");
  auto caretAtStart = [&] {
    // textCursor returns a copy; moving it changes nothing in the view until it is set back.
    QTextCursor cursor = console->textCursor();
    cursor.movePosition(QTextCursor::Start);
    console->setTextCursor(cursor);
  };
  app_->GetMainFrame()->activateWindow();
  console->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), console);

  caretAtStart();
  ClearRecorded();
  SendKey(QEvent::KeyPress, Qt::Key_Down);
  SendKey(QEvent::KeyRelease, Qt::Key_Down);
  auto keys = RecordedKeys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].first, 40);
  EXPECT_EQ(keys[0].second & 1, 1);
  EXPECT_EQ(keys[1].first, 40);
  EXPECT_EQ(keys[1].second & 1, 0);
  EXPECT_EQ(console->textCursor().position(), 0) << "the caret moved as well";

  app_->GetKeyPadFrame()->hide();
  console->setFocus();
  caretAtStart();
  ClearRecorded();
  SendKey(QEvent::KeyPress, Qt::Key_Down);
  SendKey(QEvent::KeyRelease, Qt::Key_Down);
  EXPECT_TRUE(RecordedKeys().empty());
  EXPECT_EQ(console->textCursor().blockNumber(), 1);
}

// 表示 → メイン液晶サイズリセット
TEST_F(WindowTest, LcdSizeResetRestoresAMaximisedWindow) {
  std::string path = WriteProject("demo");
  ASSERT_TRUE(Start({path}));
  CMainLCDFrame* lcd = app_->GetMainLcdFrame();
  // What the title bar and border add to the client. It is measured before maximising, so that the
  // restored window can be compared with it.
  QSize normalExtra = lcd->size() - lcd->Client()->size();
  ASSERT_GT(normalExtra.height(), normalExtra.width()) << "a title bar above the client";
  lcd->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(lcd->isMaximized());
  app_->GetMainFrame()->OnCommand(48211);
  QCoreApplication::processEvents();
  EXPECT_FALSE(lcd->isMaximized());
  // 240 plus 20 on either side is 280; 350 plus 22 above and 8 below is 380.
  EXPECT_EQ(lcd->Client()->size(), QSize(240 + 40, kScreenHeight + 30)) << "the screen and the skin's margins";
  EXPECT_EQ(lcd->size() - lcd->Client()->size(), normalExtra) << "the title bar and frame are back";
  QMenuBar* menus = app_->GetMainFrame()->menuBar();
  // While a child window is maximised, Qt puts its buttons into the corner of the menu bar, so a
  // leftover there would mean the restore was incomplete.
  EXPECT_EQ(menus->cornerWidget(Qt::TopRightCorner), nullptr) << "the maximised window's buttons stay in the menu bar";
}

TEST_F(WindowTest, AboutBoxHasItsCaption) {
  ASSERT_TRUE(Start({}));
  app_->GetMainFrame()->OnCommand(57664);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "About QUOR Emulator");
  EXPECT_NE(boxes_[0].text.find("QUOR Emulator"), std::string::npos);
}

}  // namespace
