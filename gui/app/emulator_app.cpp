/*
 * Runs the program from start-up to exit. InitInstance works through a fixed order of steps,
 * noting each in the step log, and ExitInstance saves the settings and takes the VM interface down
 * once the handset is off. The constructor sets one global pointer, through which the log sink and
 * other code find the application. Log text needs both a console view and a VM interface to be
 * shown; until both exist, error lines wait in a bounded buffer that ShowEarlyErrors empties.
 */
#include "emulator_app.h"
#include "ime_window_view.h"

#include <QApplication>
#include <QMdiArea>

#include <mutex>
#include <string>
#include <string_view>

#include "console_view.h"
#include "emulator_mode_settings.h"
#include "file_functions.h"
#include "vm/platform/log/emu_log.h"
#include "gui_services.h"
#include "gui_thread.h"
#include "held_key_filter.h"
#include "keypad_frame.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "native_ui_request.h"
#include "project_data.h"
#include "project_paths.h"
#include "settings_messages.h"
#include "startup_config.h"
#include "string_table.h"
#include "ui_responders.h"
#include "view_frames.h"
#include "win_vm_interface.h"

namespace {

CEmulatorApp* g_app = nullptr;

// The ERROR and FATAL lines logged while no console shows lines, up to kEarlyErrorBytes.
constexpr std::size_t kEarlyErrorBytes = 64 * 1024;
// Held for each access to earlyErrors: by the sink when it appends and by ShowEarlyErrors when it
// takes the text.
std::mutex earlyErrorsMutex;
std::string earlyErrors;

void ConsoleLogSink(void*, const char* text, std::size_t length) {
  CConsoleView* view = g_app ? g_app->GetConsoleView() : nullptr;
  if (view && GetVMInterface()) {
    view->AppendText(text, length);
    return;
  }
  std::string_view line(text, length);
  // A search limited to position 0 can match only at the start, so this tests the prefix without
  // scanning the line.
  if (line.rfind("[ERROR", 0) != 0 && line.rfind("[FATAL", 0) != 0) return;
  std::lock_guard<std::mutex> hold(earlyErrorsMutex);
  // A line that does not fit is dropped whole: with 65,500 of the 65,536 bytes used, a 50-byte
  // line is lost but a later 30-byte one is still kept.
  if (earlyErrors.size() + length <= kEarlyErrorBytes) earlyErrors.append(text, length);
}

// The first argument that is not an option names a file.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args) {
  CCommandLineInfo info;
  // Starts at 1 to skip the program name. For "prog -direct a b" the option is passed over, "a"
  // becomes the file to open and "b" is ignored.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].empty() || args[i][0] == '-') continue;  // '/' begins a path here, not an option
    info.m_nShellCommand = CCommandLineInfo::FileOpen;
    info.m_strFileName = args[i];
    break;
  }
  return info;
}

}  // namespace

CEmulatorApp* GetEmulatorApp() { return g_app; }

CEmulatorApp::TestHooks& CEmulatorApp::Hooks() {
  static TestHooks hooks;
  return hooks;
}

CEmulatorApp::CEmulatorApp() { g_app = this; }

CEmulatorApp::~CEmulatorApp() {
  // Going while the handset is on (the window's close asks first, so only a forced end
  // does this): the platform thread ends before the windows free the LCD frames it draws
  // into.
  if (CWinVMInterface* vm = GetVMInterface(); vm && vm->IsPowerOn()) vm->DeleteVmObject(0);
  EmuLogSetSink(nullptr, nullptr);
  // Null when InitInstance returned before registering the services; then there is nothing to
  // withdraw.
  if (guiServices_) PsaiSetGuiServices(nullptr);
  SetCurrentProject(nullptr);
  SetSettingsMessageSink(SettingsMessageSink());
  delete mainFrame_;
  // Cleared only when it still points here, so that another application object that has taken the
  // pointer over keeps it.
  if (g_app == this) g_app = nullptr;
}

// Returns false at the first step that fails and cleans nothing up itself; the destructor removes
// the log sink and deletes the main frame if one was made.
bool CEmulatorApp::InitInstance(const std::vector<std::string>& args) {
  InitGuiThread();
  InstallHeldKeyFilter();
  InstallImeWindowView();
  SetSettingsMessageSink([](int, const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); });
  // Installed ahead of the ini and start-up configuration steps, so that the errors they log are
  // caught in the early buffer.
  EmuLogSetSink(&ConsoleLogSink, nullptr);

  Step("sockets");  // nothing to start on this host
  if (Hooks().failSocketStart) {
    AfxMessageBox(LoadString(104), MB_OK);
    return false;
  }
  Step("controls");
  Step("profile");
  recentFiles_.Load();
  Step("ini");
  ReadEmulatorIni();
  ReadRootEnvironment();
  Step("startup-config");
  config_ = LoadStartupConfig();
  Step("rich-edit");  // the console needs no extra library here
  if (Hooks().failRichEditLoad) {
    AfxMessageBox("Can not load RICHED32.DLL", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  Step("templates");
  GetDocTemplates();
  Step("main-frame");
  mainFrame_ = new CMainFrame;
  if (!mainFrame_->Create(*config_)) return false;

  Step("command-line");
  CCommandLineInfo commandLine = ParseCommandLine(args);
  // The stored configuration gets its say after the arguments are parsed and before the resulting
  // command is carried out.
  config_->ApplyToCommandLine(commandLine);
  Step("shell-command");
  if (commandLine.m_nShellCommand == CCommandLineInfo::FileOpen) OpenDocumentFile(commandLine.m_strFileName);
  else if (commandLine.m_nShellCommand == CCommandLineInfo::FileNew) OnNewProject();

  Step("show");
  if (config_->IsMaximized()) mainFrame_->showMaximized();
  else mainFrame_->show();
  Step("screen-depth");
  int depth = Hooks().forcedScreenDepth ? Hooks().forcedScreenDepth : mainFrame_->GetScreenBitsPerPixel();
  if (depth != 16 && depth != 24 && depth != 32) {
    AfxMessageBox("Video setting failure", MB_OK);
    return false;
  }
  Step("log-threshold");
  EmuLogSetThreshold(EMU_LOG_ERROR);
  Step("vm-interface");
  CWinVMInterface* vm = CWinVMInterface::Create();
  // Drops the program name; the test keeps an empty list from being advanced past its end.
  vm->SetEmulatorArguments(std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  SetVMInterface(vm);
  // A project opened by the command-line step can already have made the console view, but the
  // interface exists only from here on, so this is the first point at which the kept errors can be
  // shown.
  ShowEarlyErrors();
  guiServices_ = std::make_unique<CQtGuiServices>();
  PsaiSetGuiServices(guiServices_.get());
  Step("attach-main-frame");
  mainFrame_->Receiver().SetWindow(mainFrame_);
  vm->AttachWindow(&mainFrame_->Receiver());
  // The project was opened before there was a VM interface, so its handset windows are made here,
  // between attaching the main frame and starting the VM.
  if (project_) {
    Step("handset-windows");
    CreateHandsetWindows();
  }
  Step("vm-start");
  vm->Start();
  Step("jad-folder");
  RememberJadFolder(StoredTextToHost(config_->GetLastJadFolder()));
  Step("voice-reset");  // no recognition dialog or worker exists yet
  Step("options");
  ProcessOptions(args);
  mainFrame_->UpdateCommandUI();
  return true;
}

void CEmulatorApp::ShowEarlyErrors() {
  if (!consoleView_ || !GetVMInterface()) return;
  std::string text;
  {
    // The text is swapped out under the lock and appended after its release, so AppendText does
    // not run with the mutex held.
    std::lock_guard<std::mutex> hold(earlyErrorsMutex);
    text.swap(earlyErrors);
  }
  if (!text.empty()) consoleView_->AppendText(text.data(), text.size());
}

void CEmulatorApp::ProcessOptions(const std::vector<std::string>& args) {
  if (!project_ || args.size() < 2) return;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Posted rather than called, so the power-on request is handled from the event loop and not in
    // the middle of start-up.
    if (args[i] == "-direct") PostMessageAsync(mainFrame_, WM_VM_NOTIFY, kVmNotifyShortcut, kVmNotifyPowerOnRequest);
    if (args[i] == "-shutdown") {
      shutdown_ = true;
      GetVMInterface()->SetShutdownTarget(mainFrame_);
    }
  }
}

int CEmulatorApp::ExitInstance(int exitCode) {
  if (CWinVMInterface* vm = GetVMInterface()) {
    // While the handset is on, exit is refused: the user gets a message and nothing has been saved
    // or torn down yet.
    if (vm->IsPowerOn()) {
      AfxMessageBox(LoadString(32200), MB_OK);
      return 0;
    }
    if (config_) config_->SetLastJadFolder(HostTextToStored(GetRememberedJadFolder()));
    // A platform thread may still be finishing its power-off broadcast.
    GuiWait([] { return CWinVMInterface::LivePlatformThreads() == 0; }, 2000);
    vm->Exit();
    vm->DeleteVmObject(0);
    // The global pointer is cleared before the object is destroyed, so GetVMInterface does not
    // hand out a dead interface.
    SetVMInterface(nullptr);
    PsaiSetGuiServices(nullptr);
    CWinVMInterface::Destroy(vm);
  }
  SetVMInterface(nullptr);
  consoleView_ = nullptr;
  EmuLogSetSink(nullptr, nullptr);
  if (config_) {
    // Has to come before project_ is reset below, since the path is read from it; an empty path
    // records that no project was open.
    config_->SetLastProject(project_ ? project_->GetProjectFilePath().c_str() : "");
    SaveStartupConfig(*config_);
  }
  if (project_) {
    SaveWindowLayoutToProjectFile(*project_);
    // The shared pointer to the project goes first, so that it does not outlive the record it
    // points to.
    SetCurrentProject(nullptr);
    project_.reset();
  }
  return exitCode;
}

// Gives the keypad's own answer when it is visible; with no keypad or a hidden one the key is not
// offered to it and the result is false.
bool CEmulatorApp::KeypadHookKeyDown(const WinKey& key) {
  return keypad_ && keypad_->isVisible() && keypad_->OnHookKeyDown(key.virtualKey, key.flagWord);
}

bool CEmulatorApp::KeypadHookKeyUp(const WinKey& key) {
  return keypad_ && keypad_->isVisible() && keypad_->OnHookKeyUp(key.virtualKey, key.flagWord);
}
