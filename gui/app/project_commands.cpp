// The application object's project commands and the seven project windows.
#include <QMdiArea>
#include <QMdiSubWindow>

#include <spawn.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "console_view.h"
#include "emulator_app.h"
#include "file_functions.h"
#include "keypad_frame.h"
#include "lcd_frame.h"
#include "main_frame.h"
#include "project_data.h"
#include "project_paths.h"
#include "startup_config.h"
#include "string_table.h"
#include "ui_responders.h"
#include "view_frames.h"
#include "win_vm_interface.h"

// Runs numbered commands that create, open, save and close a project and place the windows that
// show it. OnCommand tries a registered handler first and its own switch second. Opening goes
// through SetProject, which owns the project, and then AfterProjectOpened, which places the
// windows and sizes the LCDs. The windows outlive a project: closing it only hides them, and the
// next one places them again. Handlers and dialogs are shared behind g_dialogMutex, held only
// while they are copied or replaced.
extern char** environ;

namespace {

constexpr int kWizardFinish = 12325;

std::mutex g_dialogMutex;
std::function<int(CProjectData&)> g_newProjectWizard;
std::function<int(CProjectData&)> g_saveAsDialog;
std::map<unsigned, std::function<void()>> g_commandHandlers;

// Returns a copy, so the handler runs after the lock is released and may itself register handlers
// without deadlocking on the non-recursive mutex. An empty function means that none is registered.
std::function<void()> CommandHandlerOf(unsigned id) {
  std::lock_guard<std::mutex> lock(g_dialogMutex);
  auto it = g_commandHandlers.find(id);
  return it == g_commandHandlers.end() ? std::function<void()>() : it->second;
}

// Copies the slot under the lock and runs the copy unlocked. With no dialog set the answer is
// IDCANCEL, so callers behave as if the user had backed out.
int RunDialog(const std::function<int(CProjectData&)>& slot, CProjectData& project) {
  std::function<int(CProjectData&)> dialog;
  {
    std::lock_guard<std::mutex> lock(g_dialogMutex);
    dialog = slot;
  }
  return dialog ? dialog(project) : IDCANCEL;
}

// Starts this same executable again, without arguments: /proc/self/exe names the running binary
// whatever the working directory is. True means only that the process was created, not that it got
// any further.
bool SpawnSelf() {
  char path[] = "/proc/self/exe";
  char* argv[] = {path, nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the child the leader of a new process group, so a Ctrl+C in the terminal that
  // stops this process does not reach it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  int result = posix_spawn(&pid, path, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return result == 0;
}

std::string ResolvedProjectFile(const CProjectData& project) { return ResolveProjectPath(project.GetProjectFilePath()); }

}  // namespace

void CEmulatorApp::SetNewProjectWizard(std::function<int(CProjectData&)> wizard) {
  std::lock_guard<std::mutex> lock(g_dialogMutex);
  g_newProjectWizard = std::move(wizard);
}

void CEmulatorApp::SetSaveAsDialog(std::function<int(CProjectData&)> dialog) {
  std::lock_guard<std::mutex> lock(g_dialogMutex);
  g_saveAsDialog = std::move(dialog);
}

// A handler replaces the built-in case for its id in OnCommand; storing an empty function brings
// the built-in case back.
void CEmulatorApp::SetCommandHandler(unsigned id, std::function<void()> handler) {
  std::lock_guard<std::mutex> lock(g_dialogMutex);
  g_commandHandlers[id] = std::move(handler);
}

// Takes ownership; null closes the project. The current-project pointer is switched before the
// assignment destroys the old object, so it does not point at freed memory in between.
void CEmulatorApp::SetProject(std::unique_ptr<CProjectData> project) {
  SetCurrentProject(project.get());
  project_ = std::move(project);
}

void CEmulatorApp::OnCommand(unsigned id) {
  if (std::function<void()> handler = CommandHandlerOf(id)) {
    handler();
    if (mainFrame_) mainFrame_->UpdateTitle();
    return;
  }
  switch (id) {
    case 57600: OnNewProject(); break;
    case 57601: OnOpenProject(); break;
    case 57602: OnCloseProject(); break;
    case 57603: OnSaveProject(); break;
    case 57604: OnSaveProjectAs(); break;
    case 57616: case 57617: case 57618: case 57619: OnOpenRecent(static_cast<int>(id - 57616)); break;
    case 57664: AfxMessageBox(std::string(ApplicationTitle()) + "\nJava ME handset emulator", MB_OK | MB_ICONINFORMATION, LoadString(57664)); break;
    case 48200: case 48201: case 48202: case 48203: case 48204: case 48206: case 48207:
      ToggleWindow(WindowOfCommand(id));
      break;
    case 48210:
      if (consoleView_) consoleView_->Clear();
      break;
    case 48211: ResetMainLcdSize(); break;
    case 48212: ResetSubLcdSize(); break;
    case 57634:
      if (consoleView_) consoleView_->copy();
      break;
    case 57642:
      if (consoleView_) consoleView_->selectAll();
      break;
    default: break;  // the settings sheets and device dialogs belong to their own components
  }
  if (mainFrame_) mainFrame_->UpdateTitle();
}

// The wizard fills in a local project, which is saved before anything is opened, so cancelling or
// a failed save leaves the open project and the recent list as they were.
void CEmulatorApp::OnNewProject() {
  if (!GetVMInterface()) return;
  CProjectData created(GetDefaultProjectName());
  if (RunDialog(g_newProjectWizard, created) != kWizardFinish) return;
  if (!SaveProjectFile(created)) return;
  recentFiles_.Add(ResolvedProjectFile(created));
  if (project_) {
    OpenProjectInNewProcess(created);
    return;
  }
  auto project = std::make_unique<CProjectData>();
  project->Assign(created);
  SetProject(std::move(project));
  if (!consoleFrame_) CreateConsoleDocument();
  AfterProjectOpened();
}

void CEmulatorApp::OnOpenProject() {
  if (AskSaveProject(true) == IDCANCEL) return;
  FileDialogCall call;
  call.open = true;
  call.filter = std::string(CProjectData::kMagic).append("(*.cjp)|*.cjp||");
  call.defaultExtension = "cjp";
  call.flags = 0x1000 | 0x4;  // file must exist, hide read-only
  call.initialPath = ResolveProjectPath(".\\projects");
  call.title = LoadString(32102);
  std::string chosen;
  if (RunFileDialog(call, &chosen)) OpenDocumentFile(chosen);
}

// Returns the document, or null when the file does not load. It asks nothing about unsaved
// changes, so OnOpenProject and OnOpenRecent call AskSaveProject first.
COmbrelDoc* CEmulatorApp::OpenDocumentFile(const std::string& given) {
  std::string path = given;
  // For "demo.cjp" the last four characters are cut off to name the folder, giving
  // ".\projects\demo\demo.cjp"; a name with a slash or backslash is used as given.
  if (path.find('\\') == std::string::npos && path.find('/') == std::string::npos && path.size() >= 4 &&
      path.compare(path.size() - 3, 3, "cjp") == 0) {
    // A bare project file name opens that file in its folder of the projects root.
    path = ResolveProjectPath(".\\projects\\" + path.substr(0, path.size() - 4) + "\\" + path);
  }
  // The old project goes before the new file is read, so after a failed load no project is open.
  if (project_) SetProject(nullptr);
  std::unique_ptr<CProjectData> loaded = LoadProjectFile(path);
  if (!loaded) {
    if (mainFrame_) mainFrame_->UpdateTitle();
    return nullptr;
  }
  SetProject(std::move(loaded));
  if (!consoleFrame_) CreateConsoleDocument();
  AfterProjectOpened();
  recentFiles_.Add(path);
  return &document_;
}

// The windows must exist before the two resets, which do nothing without them. The resets also
// show the main LCD, and the sub LCD when the handset supports one, whatever the stored placement
// says.
void CEmulatorApp::AfterProjectOpened() {
  if (project_ && GetVMInterface()) CreateHandsetWindows();
  ResetMainLcdSize();
  ResetSubLcdSize();
  // Command 48210 clears the console. The application is looked up when the callback runs, not
  // captured, since it may be gone by then.
  PostToGuiThread([] {
    if (CEmulatorApp* app = GetEmulatorApp()) app->OnCommand(48210);
  });
  if (mainFrame_) {
    mainFrame_->UpdateTitle();
    mainFrame_->UpdateCommandUI();
  }
}

// The new process gets no argument naming the project, so the path goes into the startup
// configuration, which has to be saved before the start. A startNewProcess hook, when set,
// replaces SpawnSelf.
bool CEmulatorApp::OpenProjectInNewProcess(const CProjectData& project) {
  config_->SetLastProject(project.GetProjectFilePath().c_str());
  SaveStartupConfig(*config_);
  bool started = Hooks().startNewProcess ? Hooks().startNewProcess() : SpawnSelf();
  return started;  // a failure to start is not shown
}

// Window positions are copied into the project before it is written, so the file holds the current
// layout; the recent list changes only when the write succeeds.
void CEmulatorApp::OnSaveProject() {
  if (!project_) return;
  SaveWindowPlacements();
  if (SaveProjectFile(*project_)) recentFiles_.Add(ResolvedProjectFile(*project_));
}

void CEmulatorApp::OnSaveProjectAs() {
  if (project_ && RunDialog(g_saveAsDialog, *project_) == IDOK) OnSaveProject();
}

void CEmulatorApp::OnCloseProject() {
  if (!project_ || AskSaveProject(true) == IDCANCEL) return;
  SetProject(nullptr);
  HideAllWindows();
}

void CEmulatorApp::OnOpenRecent(int index) {
  if (AskSaveProject(true) == IDCANCEL) return;
  const auto& entries = recentFiles_.Entries();
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  // Copied, not referenced: a successful open calls Add, which reorders the entries. A failed one
  // leaves them alone, so the index still fits for Remove.
  std::string path = entries[index];
  if (!OpenDocumentFile(path)) recentFiles_.Remove(index);  // as the framework drops a file it cannot open
}

// IDCANCEL is the one answer that makes callers stop. Nothing is asked when there is nothing to
// save (IDYES) or while the application closes (IDNO). With save false, a yes is only reported.
int CEmulatorApp::AskSaveProject(bool save) {
  if (closing_ || shutdown_) return IDNO;
  if (!project_ || !project_->IsModified()) return IDYES;
  int answer = AfxMessageBox(LoadString(32222), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDYES && save) OnSaveProject();
  return answer;
}

// Sets consoleDocumentCreated_, without which CreateViewFrame returns null, so it has to run
// before the event, push and history windows are made.
void CEmulatorApp::CreateConsoleDocument() {
  consoleDocumentCreated_ = true;
  CDocTemplate& console = GetDocTemplates()[kTemplateConsole];
  QWidget* view = console.createView();
  CViewFrame* frame = console.createFrame(view);
  frame->setWindowTitle(QString::fromStdString(document_.GetTitle()));
  mainFrame_->MdiArea()->addSubWindow(frame);
  consoleView_ = dynamic_cast<CConsoleView*>(view);
  consoleFrame_ = dynamic_cast<CConsoleFrame*>(frame);
  ShowEarlyErrors();
}

CViewFrame* CEmulatorApp::CreateViewFrame(int templateIndex, unsigned titleId) {
  if (!consoleDocumentCreated_) return nullptr;
  CDocTemplate& docTemplate = GetDocTemplates()[templateIndex];
  CViewFrame* frame = docTemplate.createFrame(docTemplate.createView());
  frame->setWindowTitle(QString::fromStdString(LoadString(titleId)));
  mainFrame_->MdiArea()->addSubWindow(frame);
  const CChildWindowDef& placement = project_->GetWindowDef(frame->PlacementIndex());
  frame->RestorePlacement(placement);
  frame->InitialUpdate(placement);
  return frame;
}

// Creates each window that does not exist yet and only places the others again. New LCD windows
// take just their visibility from the project here; AfterProjectOpened sizes them next.
void CEmulatorApp::CreateHandsetWindows() {
  if (!project_ || !mainFrame_) return;
  QMdiArea* area = mainFrame_->MdiArea();
  if (!consoleFrame_) CreateConsoleDocument();
  if (consoleFrame_) ApplyWindowPlacement(consoleFrame_, project_->GetWindowDef(kWindowConsole));

  if (mainLcd_) {
    ApplyWindowPlacement(mainLcd_, project_->GetWindowDef(kWindowMainLcd));
  } else {
    mainLcd_ = new CMainLCDFrame(nullptr);
    mainLcd_->setWindowTitle(QString::fromStdString(LoadString(32000)));
    area->addSubWindow(mainLcd_);
    mainLcd_->setVisible(project_->GetWindowDef(kWindowMainLcd).IsVisible());
  }
  bool subEnabled = project_->m_handset.m_subDisplay.m_supported != 0;
  if (subLcd_) {
    ApplyWindowPlacement(subLcd_, project_->GetWindowDef(kWindowSubLcd));
  } else {
    subLcd_ = new CSubLCDFrame(nullptr);
    subLcd_->setWindowTitle(QString::fromStdString(LoadString(32001)));
    area->addSubWindow(subLcd_);
    subLcd_->setVisible(project_->GetWindowDef(kWindowSubLcd).IsVisible() && subEnabled);
  }
  if (eventFrame_) ApplyWindowPlacement(eventFrame_, project_->GetWindowDef(kWindowEvent));
  else eventFrame_ = static_cast<CEventFrame*>(CreateViewFrame(kTemplateEvent, 32003));
  if (keypad_) {
    ApplyWindowPlacement(keypad_, project_->GetWindowDef(kWindowKeypad));
  } else {
    keypad_ = new CKeyPadFrame(nullptr);
    keypad_->setWindowTitle(QString::fromStdString(LoadString(32002)));
    area->addSubWindow(keypad_, keypad_->windowFlags());
    // The keypad's size comes from its picture, so of the stored placement only the position and
    // visibility are used.
    keypad_->FitWindowToBitmap(keypad_->pos());
    const CChildWindowDef& placement = project_->GetWindowDef(kWindowKeypad);
    keypad_->move(placement.GetX(), placement.GetY());
    keypad_->setVisible(placement.IsVisible());
  }
  if (pushFrame_) ApplyWindowPlacement(pushFrame_, project_->GetWindowDef(kWindowPush));
  else pushFrame_ = static_cast<CPushFrame*>(CreateViewFrame(kTemplatePush, 32015));
  if (historyFrame_) ApplyWindowPlacement(historyFrame_, project_->GetWindowDef(kWindowHistory));
  else historyFrame_ = static_cast<CHistoryFrame*>(CreateViewFrame(kTemplateHistory, 32016));
}

// View frames restore their own placement, the keypad keeps its picture's size, and the LCD
// windows and the console take the stored rectangle whole.
void CEmulatorApp::ApplyWindowPlacement(QMdiSubWindow* window, const CChildWindowDef& placement) {
  if (!window) return;
  if (auto* view = dynamic_cast<CViewFrame*>(window); view && view != consoleFrame_) {
    view->RestorePlacement(placement);
  } else if (window == keypad_) {
    keypad_->FitWindowToBitmap(QPoint(placement.GetX(), placement.GetY()));
  } else {
    window->setGeometry(placement.GetX(), placement.GetY(), placement.GetWidth(), placement.GetHeight());
  }
  window->setVisible(placement.IsVisible());
  window->update();
}

void CEmulatorApp::SaveWindowPlacements() {
  if (!project_) return;
  auto store = [this](QMdiSubWindow* window, int index) {
    if (!window) return;
    QRect g = window->geometry();
    // Right and bottom are left plus width and top plus height: at x 10 with width 200 this stores
    // 210, where QRect::right() would give 209.
    project_->GetWindowDef(index).SetPlacementFromRect(WindowRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()},
                                                       window->isVisible());
  };
  store(mainLcd_, kWindowMainLcd);
  store(subLcd_, kWindowSubLcd);
  store(keypad_, kWindowKeypad);
  store(consoleFrame_, kWindowConsole);
  store(eventFrame_, kWindowEvent);
  store(pushFrame_, kWindowPush);
  store(historyFrame_, kWindowHistory);
}

// A maximised or minimised window is restored first: resized in that state it would
// keep the maximised look (no title bar, its buttons in the menu bar) at the new size.
void CEmulatorApp::ResetMainLcdSize() {
  if (!mainLcd_ || !project_) return;
  mainLcd_->showNormal();
  MainDisplay display = project_->m_handset.GetCurrentMainDisplay();
  QSize size(display.m_width, display.GetScreenHeight());
  mainLcd_->SetScreenSize(nullptr, &size);
}

void CEmulatorApp::ResetSubLcdSize() {
  if (!subLcd_ || !project_) return;
  subLcd_->showNormal();
  QSize size(project_->m_handset.m_subDisplay.m_width, project_->m_handset.m_subDisplay.m_height);
  subLcd_->SetScreenSize(nullptr, &size);
  // showNormal has also made the window visible, so a handset without a sub display needs it
  // hidden again.
  subLcd_->setVisible(project_->m_handset.m_subDisplay.m_supported != 0);
}

void CEmulatorApp::SetScreenRotation(bool rotated) {
  if (!mainLcd_ || !project_) return;
  mainLcd_->showNormal();
  project_->m_handset.m_displayStatus.m_rotation = rotated ? 1 : 0;
  CWinVMInterface* vm = GetVMInterface();
  if (vm && vm->IsPowerOn()) {
    vm->KeyEvent('C', 1);  // tells the platform to switch its screen layout
    vm->KeyEvent('C', 0);
  }
  MainDisplay display = project_->m_handset.GetCurrentMainDisplay();
  QSize size(display.m_width, display.GetScreenHeight());
  mainLcd_->SetScreenSize(nullptr, &size);
}

// The one mapping from command to window; 48205 has none. A new window's id also has to be added
// to OnCommand, HideAllWindows and IsCommandEnabled.
QMdiSubWindow* CEmulatorApp::WindowOfCommand(unsigned id) const {
  switch (id) {
    case 48200: return mainLcd_;
    case 48201: return subLcd_;
    case 48202: return keypad_;
    case 48203: return consoleFrame_;
    case 48204: return eventFrame_;
    case 48206: return pushFrame_;
    case 48207: return historyFrame_;
    default: return nullptr;
  }
}

void CEmulatorApp::ToggleWindow(QMdiSubWindow* window) {
  if (window) window->setVisible(!window->isVisible());
}

void CEmulatorApp::HideAllWindows() {
  for (unsigned id : {48200u, 48201u, 48202u, 48203u, 48204u, 48206u, 48207u})
    if (QMdiSubWindow* window = WindowOfCommand(id)) window->hide();
}

// The checked flag is cleared first and set only for a window command that is enabled, so a
// disabled one shows no check mark.
bool CEmulatorApp::IsCommandEnabled(unsigned id, bool* checked) const {
  *checked = false;
  CWinVMInterface* vm = GetVMInterface();
  bool on = vm && vm->IsPowerOn();
  bool project = project_ != nullptr;
  bool subEnabled = project && project_->m_handset.m_subDisplay.m_supported != 0;
  switch (id) {
    case 57600: case 57601: case 57665: return vm && !closing_ && !on;
    case 57602: case 57603: case 57604: case 48301: case 48302: case 48303: return vm && !closing_ && !on && project;
    case 48300: case 48211: return vm && !closing_ && project;
    case 48400: case 48402: return !closing_ && vm && vm->GetVmState() == 0;
    case 48401: return !closing_ && vm && vm->GetVmState() == 1;
    case 48403: return !closing_ && vm && vm->GetVmState() != 1 && project;
    case 48212: return project && subEnabled && !closing_;
    case 48210: return !closing_;
    case 57616: case 57617: case 57618: case 57619:
      // With two recent files, 57617 gives 1, below 2, and is enabled, while 57618 gives 2 and is
      // not.
      return !on && id - 57616 < recentFiles_.Entries().size();
    case 48200: case 48201: case 48202: case 48203: case 48204: case 48206: case 48207: {
      QMdiSubWindow* window = WindowOfCommand(id);
      if (closing_ || !window || !project) return false;
      if (id == 48201 && !subEnabled) return false;
      // The push and history windows exclude each other: while one is visible, the other's command
      // is disabled.
      if (id == 48206 && historyFrame_ && historyFrame_->isVisible()) return false;
      if (id == 48207 && pushFrame_ && pushFrame_->isVisible()) return false;
      *checked = window->isVisible();
      return true;
    }
    default: return true;
  }
}
