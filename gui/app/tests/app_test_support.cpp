/*
 * Runs the emulator's GUI inside a test process against either its usual platform or a small
 * recording one. The recording platform logs key and pointer events under one mutex, paints a
 * known picture, and ends when a power-key release arrives. The fixture points settings and
 * projects at a per-test folder, answers dialogs itself, and starts the application on request.
 * Tests then inject input and poll the console text or screen pixels with time limits, since the
 * handset runs on its own threads. Tear-down turns the handset off before destroying the
 * application, so that nothing carries over.
 */
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <condition_variable>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "console_view.h"
#include "file_functions.h"
#include "held_key_filter.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "project_paths.h"
#include "startup_config.h"
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

// Guards g_stop, g_keys and g_pointer, which the platform's handlers write and the test reads.
std::mutex g_recordMutex;
std::condition_variable g_stopChanged;
bool g_stop = false;
std::vector<std::pair<int, int>> g_keys;
std::vector<std::pair<int, int>> g_pointer;

std::int32_t RecordKey(std::int32_t code, std::int32_t flags) {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  g_keys.emplace_back(code, flags);
  // The release, not the press, ends the run, so both halves of the power key are in the log
  // before RecordingPlatformMain() wakes.
  if (code == 19 && !(flags & kPlatformKeyPressed)) {
    g_stop = true;
    g_stopChanged.notify_all();
  }
  return 0;
}

std::int32_t RecordPointer(std::int32_t message, std::int32_t parameter) {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  g_pointer.emplace_back(message, parameter);
  return 0;
}

// Each bar is 30 pixels wide and the eight colours repeat: x = 65 gives 65 / 30 = 2, so 0x03FF,
// and x = 240 starts again at 0x7FFF. WaitPower() relies on the first pixel being 0x7FFF.
void DrawColourBars() {
  const LcdFrameDescriptor* frame = PsaiScreenGetFrame(0);
  if (!frame) return;
  auto* pixels = reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
  static const std::uint16_t kBars[] = {0x7FFF, 0x7FE0, 0x03FF, 0x03E0, 0x7C1F, 0x7C00, 0x001F, 0x0000};
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x) pixels[y * frame->rowLength + x] = kBars[(x / 30) % 8];
  PsaiGetGuiServices().repaintScreen(0);
}

}  // namespace

std::int32_t RecordingPlatformMain(std::int32_t, char**) {
  PsaiKeySetHandler(&RecordKey);
  PsaiPointerSetHandler(&RecordPointer);
  DrawColourBars();
  std::unique_lock<std::mutex> lock(g_recordMutex);
  // The predicate is tested before sleeping, so a release that arrived during the drawing is not
  // missed.
  g_stopChanged.wait(lock, [] { return g_stop; });
  // Reset while still holding the lock; otherwise the next power-on in this process would end at
  // once.
  g_stop = false;
  return 0;
}

std::vector<std::pair<int, int>> RecordedKeys() {
  // Must come before the lock: RecordKey() needs the same mutex to log the delayed release.
  GuiWait([] { return !HeldKeyReleasePending(); }, 2000);  // a key's release is held back briefly
  std::lock_guard<std::mutex> lock(g_recordMutex);
  return g_keys;
}

std::vector<std::pair<int, int>> RecordedPointerMessages() {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  return g_pointer;
}

void ClearRecorded() {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  g_keys.clear();
  g_pointer.clear();
}

void WindowTest::SetUpTestSuite() {
  // QApplication keeps referring to argc and argv for as long as it lives, so these must outlast
  // this function. The instance is reused by later suites in the process.
  static int argc = 1;
  static char name[] = "app_window_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  InitGuiThread();
}

void WindowTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  SetVirtualPlatformMain(&RecordingPlatformMain);
  SetProgramFolder(Folder());
  setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
  setenv("QUOR_PROJECT_ROOT", (Folder() + "/projects").c_str(), 1);
  unsetenv("QUOR_RES_ROOT");
  ReadRootEnvironment();
  // Both responders capture this fixture, which is why TearDown() removes them. They read answer_
  // and chosenFile_ at the time of the call, so a test may change its reply midway.
  SetMessageBoxResponder([this](const MessageBoxCall& call) {
    boxes_.push_back(call);
    return answer_;
  });
  SetFileDialogResponder([this](const FileDialogCall&, std::string* chosen) {
    // An empty chosenFile_ acts as a cancelled dialog and leaves the output untouched.
    if (chosenFile_.empty()) return false;
    *chosen = chosenFile_;
    return true;
  });
}

void WindowTest::TearDown() {
  if (app_) {
    if (powerOffAtTearDown_) EndTheHandsetRun();
    if (!exited_) {
      // Overrides whatever the test chose, so that a question raised by closing is answered with
      // No.
      answer_ = IDNO;
      if (app_->GetMainFrame()) app_->GetMainFrame()->close();
      app_->ExitInstance();
    }
    app_.reset();
    // The frame's close left the application quitting, which would end the next test's
    // modal dialogs at once; one pass of the main loop clears that.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
  }
  SetMessageBoxResponder({});
  SetFileDialogResponder({});
  SetProgramFolder("");
  SetVirtualPlatformMain(nullptr);
}

// A test may end with the handset in any state, an application running or stuck among
// them. F9 ends an application, and the power key then goes from the manager's menu to
// standby and from standby off; so that no platform thread is left to the next test of
// this process, that is tried until the handset is off.
void WindowTest::EndTheHandsetRun() {
  auto on = [] {
    CWinVMInterface* vm = GetVMInterface();
    // Power being off is not enough: a platform thread may still be finishing.
    return (vm && vm->IsPowerOn()) || CWinVMInterface::LivePlatformThreads() != 0;
  };
  for (int attempt = 0; attempt < 5 && on(); ++attempt) {
    if (CMainLCDFrame* lcd = app_->GetMainLcdFrame()) QTest::keyClick(lcd->Client(), Qt::Key_F9);
    // The condition is never true, so this is a fixed pause of 500 ms for F9 to take effect before
    // power is checked again.
    GuiWait([] { return false; }, 500);
    if (CWinVMInterface* vm = GetVMInterface(); vm && vm->IsPowerOn()) Key(19);
    GuiWait([&] { return !on(); }, 5000);
  }
  if (on()) ADD_FAILURE() << "the handset stayed on at the end of the test";
}

std::string WindowTest::WriteProject(const std::string& name, std::initializer_list<OptionPack::Flag> packs) {
  CProjectData project(name);
  for (OptionPack::Flag pack : packs) project.m_handset.m_optionPack.m_flags[pack] = 1;
  project.m_handset.m_mainDisplay.m_height = kApplicationHeight;
  // The full-screen height adds the soft-key bar to the application area set just above.
  project.m_handset.m_mainDisplay.m_fullScreenHeight = kApplicationHeight + kSoftKeyBarHeight;
  for (int i = 0; i < kChildWindowCount; ++i) {
    const CChildWindowDef& def = project.GetWindowDef(i);
    project.GetWindowDef(i).SetPlacement(def.GetX(), def.GetY(), def.GetWidth(), def.GetHeight(), true);
  }
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // the path is returned even if saving failed.
  EXPECT_TRUE(SaveProjectFile(project));
  return ResolveProjectPath(project.GetProjectFilePath());
}

std::string WindowTest::WriteUntrustedInstallProject(const std::string& name,
                                                     std::initializer_list<OptionPack::Flag> packs) {
  return WriteInstallDomainProject(name, 1, packs);
}

// Writes an ordinary project first, then loads it back, changes the one option and saves it again.
// If loading fails, the test is marked failed and the path of the unmodified project is returned.
std::string WindowTest::WriteInstallDomainProject(const std::string& name, int choice,
                                                  std::initializer_list<OptionPack::Flag> packs) {
  std::string path = WriteProject(name, packs);
  std::unique_ptr<CProjectData> project = LoadProjectFile(path);
  EXPECT_TRUE(project);
  if (!project) return path;
  project->m_option.m_installDomainChoice = choice;
  EXPECT_TRUE(SaveProjectFile(*project));
  return path;
}

void WindowTest::WriteStartupConfig(int startMode, const std::string& lastProject) {
  CCJCLConfig config;
  config.SetStartMode(startMode);
  config.SetLastProject(lastProject.c_str());
  // A failure here leaves only this helper; the calling test carries on unless it checks for fatal
  // failures.
  ASSERT_TRUE(SaveStartupConfig(config));
}

QString WindowTest::Console() { return app_->GetConsoleView()->toPlainText(); }

// Searches the whole console text, so output from earlier in the test also matches.
bool WindowTest::WaitForConsole(const QString& text) {
  return GuiWait([&] { return Console().contains(text); }, 60000);
}

// Returns false if the command has no action or stays disabled for 20 seconds. The state is
// refreshed on every poll because the handset may enable the command later.
bool WindowTest::ChooseCommand(unsigned command) {
  QAction* action = app_->GetMainFrame()->Action(command);
  if (!action || !GuiWait([&] {
        app_->GetMainFrame()->UpdateCommandUI();  // as opening the menu does
        return action->isEnabled();
      }, 20000))
    return false;
  action->trigger();
  return true;
}

// Goes straight to the virtual machine, without the Qt event path that SendKey() takes. A virtual
// machine must exist.
void WindowTest::Key(int platformKey) {
  GetVMInterface()->KeyEvent(platformKey, kPlatformKeyPressed);
  GetVMInterface()->KeyEvent(platformKey, 0);
}

std::uint16_t WindowTest::Pixel(int x, int y) {
  const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
  auto* pixels = reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
  // Rows are rowLength pixels apart, which need not equal the visible width.
  return pixels[y * frame->rowLength + x];
}

bool WindowTest::WaitPixel(int x, int y, std::uint16_t colour) {
  return GuiWait([&] { return Pixel(x, y) == colour; }, 20000);
}

// The right and bottom edges are excluded: Ink(0, 0, 10, 5, c) examines 50 pixels.
int WindowTest::Ink(int x1, int y1, int x2, int y2, std::uint16_t colour) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) n += Pixel(x, y) == colour;
  return n;
}

// The expected image is row by row without padding, so with a width of 240 pixel (3, 2) is entry
// 483. The count is taken afresh after waiting up to 20 seconds for a perfect match, so zero means
// equal.
int WindowTest::PixelsDifferingFrom(const std::vector<std::uint16_t>& expected, int width, int height) {
  auto differences = [&] {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += Pixel(x, y) != expected[static_cast<std::size_t>(y) * width + x];
    return n;
  };
  GuiWait([&] { return differences() == 0; }, 20000);
  return differences();
}

void WindowTest::Screenshot(const char* name) {
  // The grab happens even when no screenshot folder is set, so the client's painting is exercised
  // either way.
  QImage shown = app_->GetMainLcdFrame()->Client()->grab().toImage();
  if (const char* dir = std::getenv("QUOR_LCD_SCREENSHOT_DIR")) shown.save(QString(dir) + "/" + name);
}

void WindowTest::PowerOff() {
  constexpr std::uint16_t kStandbyWhite = 0x7FFF;
  // The manager ignores the end key while an application is ending (stopped, its thread
  // not yet over): a press that comes then is lost, and the next one leaves the menu.
  bool white = false;
  for (int press = 0; press < 2 && !white; ++press) {
    PressF6();
    white = GuiWait([&] { return Pixel(0, 0) == kStandbyWhite; }, 10000);
  }
  ASSERT_TRUE(white);
  // A white frame drawn on the way to standby satisfies the wait early, and a press that
  // comes before the manager is in standby only takes it there: press again until off.
  CWinVMInterface* vm = GetVMInterface();
  for (int press = 0; press < 3 && vm->IsPowerOn(); ++press) {
    PressF6();
    GuiWait([vm] { return !vm->IsPowerOn(); }, 5000);
  }
  // Also waits for the platform threads to end, which the loop above does not check.
  ASSERT_TRUE(WaitPower(false));
}

bool WindowTest::ExitDefaultApplication() {
  // Packs 8-bit red, green and blue into five bits each: 4 << 10 | 6 << 5 | 8 gives 0x10C8.
  constexpr std::uint16_t kHelloBackground = (0x20 >> 3) << 10 | (0x30 >> 3) << 5 | 0x40 >> 3;
  if (!WaitForConsole("Hello from the handset!") || !WaitPixel(2, 2, kHelloBackground)) return false;
  Key(113);  // the left soft key
  return WaitForConsole("Goodbye.");
}

void WindowTest::CopyDefaultApplication() {
  // The recursive copy creates only the last folder of its target, so the parent must exist first.
  std::filesystem::create_directories(Folder() + "/apps");
  std::filesystem::copy(QUOR_DEFAULT_APP_DIR, Folder() + "/apps/hello", std::filesystem::copy_options::recursive);
}

bool WindowTest::Start(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quor_emulator");
  // app_ stays set even if InitInstance() fails, so TearDown() still cleans up.
  app_ = std::make_unique<CEmulatorApp>();
  bool started = app_->InitInstance(arguments);
  if (started) {
    QApplication::setActiveWindow(app_->GetMainFrame());
    QCoreApplication::processEvents();
  }
  return started;
}

void WindowTest::SendKey(QEvent::Type type, Qt::Key key, bool autoRepeat) {
  QWidget* frame = app_->GetMainFrame();
  QApplication::setActiveWindow(frame);
  // Enters through Qt's window-system key handling rather than posting to a widget, so the frame
  // must already have a native window.
  qt_handleKeyEvent(frame->windowHandle(), type, key, Qt::NoModifier, QString(), autoRepeat);
  QCoreApplication::processEvents();
}

void WindowTest::PressF6() {
  SendKey(QEvent::KeyPress, Qt::Key_F6);
  SendKey(QEvent::KeyRelease, Qt::Key_F6);
}

// On means the recording platform has also installed its handlers, which it does
// before drawing its colour bars.
bool WindowTest::WaitPower(bool on) {
  return GuiWait([on] {
    CWinVMInterface* vm = GetVMInterface();
    // A missing virtual machine counts as not ready in both directions, so waiting for off does
    // not succeed without one.
    if (!vm || vm->IsPowerOn() != on) return false;
    if (!on) return CWinVMInterface::LivePlatformThreads() == 0;  // its power-off broadcast is done
    const LcdFrameDescriptor* frame = vm->GetScreenFrame(0);
    return frame && *reinterpret_cast<const std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels)) == 0x7FFF;
  }, 15000);
}
