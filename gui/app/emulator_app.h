// The program's application object: start-up in its fixed order, exit, the project
// commands and the seven project windows. Other parts reach it through GetEmulatorApp.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc_templates.h"
#include "key_mapping.h"
#include "recent_file_list.h"

class CCJCLConfig;
class CConsoleFrame;
class CConsoleView;
class CEventFrame;
class CHistoryFrame;
class CKeyPadFrame;
class CMainFrame;
class CMainLCDFrame;
class CProjectData;
class CPushFrame;
class CSubLCDFrame;
class CViewFrame;
class QMdiSubWindow;
class CChildWindowDef;
class CQtGuiServices;

class CEmulatorApp {
 public:
  // Ways for tests to take the failure paths that cannot happen on this host.
  struct TestHooks {
    bool failSocketStart = false;
    bool failRichEditLoad = false;
    int forcedScreenDepth = 0;  // 0: the screen's own
    // Starts the program again without arguments; true when started.
    std::function<bool()> startNewProcess;
  };
  static TestHooks& Hooks();
  // Runs the new-project wizard on the record: 12325 (Finish) or IDCANCEL. The wizard
  // is its own component; until it is installed the command is cancelled.
  static void SetNewProjectWizard(std::function<int(CProjectData&)> wizard);
  // Runs the save-as dialog on the project: IDOK or IDCANCEL (cancelled until installed).
  static void SetSaveAsDialog(std::function<int(CProjectData&)> dialog);

  // Installs the handler of a menu command that another component owns (settings
  // sheets, About); it runs before the application's own handling, which it replaces.
  static void SetCommandHandler(unsigned id, std::function<void()> handler);

  CEmulatorApp();
  ~CEmulatorApp();
  CEmulatorApp(const CEmulatorApp&) = delete;
  CEmulatorApp& operator=(const CEmulatorApp&) = delete;

  // args: the command line with the program name first.
  bool InitInstance(const std::vector<std::string>& args);
  int ExitInstance(int exitCode = 0);
  // Names of the start-up steps that ran, in order.
  const std::vector<std::string>& StepLog() const { return stepLog_; }

  CMainFrame* GetMainFrame() const { return mainFrame_; }
  CConsoleView* GetConsoleView() const { return consoleView_; }
  CConsoleFrame* GetConsoleFrame() const { return consoleFrame_; }
  CMainLCDFrame* GetMainLcdFrame() const { return mainLcd_; }
  CSubLCDFrame* GetSubLcdFrame() const { return subLcd_; }
  CKeyPadFrame* GetKeyPadFrame() const { return keypad_; }
  CEventFrame* GetEventFrame() const { return eventFrame_; }
  CPushFrame* GetPushFrame() const { return pushFrame_; }
  CHistoryFrame* GetHistoryFrame() const { return historyFrame_; }
  CCJCLConfig* GetConfig() const { return config_.get(); }
  COmbrelDoc* GetConsoleDocument() { return consoleDocumentCreated_ ? &document_ : nullptr; }
  CRecentFileList& RecentFiles() { return recentFiles_; }
  bool IsClosing() const { return closing_; }
  void SetClosing(bool closing) { closing_ = closing; }
  bool IsShutdown() const { return shutdown_; }
  // "-shutdown": the window closes, without questions, once the handset has powered off.
  void SetShutdown() { shutdown_ = true; }

  // Project commands and their enabling rules.
  void OnCommand(unsigned id);
  bool IsCommandEnabled(unsigned id, bool* checked) const;
  COmbrelDoc* OpenDocumentFile(const std::string& path);
  int AskSaveProject(bool save);
  void CreateHandsetWindows();
  void ApplyWindowPlacement(QMdiSubWindow* window, const CChildWindowDef& placement);
  void SaveWindowPlacements();
  void ResetMainLcdSize();
  void ResetSubLcdSize();
  void SetScreenRotation(bool rotated);
  bool OpenProjectInNewProcess(const CProjectData& project);
  // The keypad's hooks for the LCD windows: false when the keypad is hidden.
  bool KeypadHookKeyDown(const WinKey& key);
  bool KeypadHookKeyUp(const WinKey& key);

 private:
  void Step(const char* name) { stepLog_.push_back(name); }
  void ProcessOptions(const std::vector<std::string>& args);
  void CreateConsoleDocument();
  // Errors logged before the console could show them (the start-up and ini files' among
  // them, read before any project is open) go to the console once it can.
  void ShowEarlyErrors();
  CViewFrame* CreateViewFrame(int templateIndex, unsigned titleId);
  void AfterProjectOpened();
  void SetProject(std::unique_ptr<CProjectData> project);
  void OnNewProject();
  void OnOpenProject();
  void OnCloseProject();
  void OnSaveProject();
  void OnSaveProjectAs();
  void OnOpenRecent(int index);
  void ToggleWindow(QMdiSubWindow* window);
  QMdiSubWindow* WindowOfCommand(unsigned id) const;
  void HideAllWindows();

  CMainLCDFrame* mainLcd_ = nullptr;
  CSubLCDFrame* subLcd_ = nullptr;
  CEventFrame* eventFrame_ = nullptr;
  CConsoleFrame* consoleFrame_ = nullptr;
  CConsoleView* consoleView_ = nullptr;
  std::unique_ptr<CProjectData> project_;
  std::unique_ptr<CCJCLConfig> config_;
  CKeyPadFrame* keypad_ = nullptr;
  bool closing_ = false;
  CPushFrame* pushFrame_ = nullptr;
  CHistoryFrame* historyFrame_ = nullptr;
  std::atomic<bool> shutdown_{false};  // also set by the platform thread

  CMainFrame* mainFrame_ = nullptr;
  COmbrelDoc document_;
  bool consoleDocumentCreated_ = false;
  CRecentFileList recentFiles_;
  std::unique_ptr<CQtGuiServices> guiServices_;
  std::vector<std::string> stepLog_;
};

CEmulatorApp* GetEmulatorApp();
