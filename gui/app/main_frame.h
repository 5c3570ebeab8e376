// The emulator's main window: menus and accelerators, the status bar, the area that
// holds the project windows, the close guard while the handset is on, and the target
// of WM_VM_NOTIFY (0x1410) and WM_NATIVE_UI_REQUEST (0x1400).
//
// PC keys on the LCD windows, the keypad and the console go first to the keypad's hooks
// (F6 power, Enter select), then to the handset's key map; a key the handset takes goes
// nowhere else, and its release or repeats act only where its press did (the power
// accelerator F6 does not repeat).
#pragma once

#include <QMainWindow>

#include <atomic>
#include <map>

#include "gui_thread.h"
#include "notify_broadcaster.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class CCJCLConfig;

// What the status bar says while the settings menu is open and the handset is on.
inline constexpr char kSettingsLockedText[] =
    "ハンドセットの電源が入っている間は設定を変更できません。電源を切ると(POWER、F6)開けます。";

class CMainFrame : public QMainWindow, public CMessageTarget {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds the window and places it as the start-up configuration says.
  bool Create(CCJCLConfig& config);
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;

  QMdiArea* MdiArea() const { return mdiArea_; }
  CNotifyReceiver& Receiver() { return receiver_; }
  QString StatusPaneText(int pane) const;
  QAction* Action(unsigned id) const;
  // Runs a menu command: the frame's own, else the application's.
  void OnCommand(unsigned id);
  // Enables and checks every command as the application's rules say.
  void UpdateCommandUI();
  void UpdateTitle();
  void RebuildRecentFileMenu();
  int GetScreenBitsPerPixel() const;
  bool AskBeforeForcedQuit() const { return askBeforeForcedQuit_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  QAction* AddCommand(QMenu* menu, unsigned id, const char* text);
  void OnVmNotify(WPARAM code, LPARAM lParam);
  void StartForcedPowerOff();
  void StorePlacement();
  void ShowHelp();

  QMdiArea* mdiArea_ = nullptr;
  QLabel* panes_[2] = {nullptr, nullptr};
  QMenu* fileMenu_ = nullptr;
  QAction* recentSeparator_ = nullptr;
  std::map<unsigned, QAction*> actions_;
  CNotifyReceiver receiver_;
  std::atomic<bool> askBeforeForcedQuit_{true};
  CCJCLConfig* config_ = nullptr;
};
