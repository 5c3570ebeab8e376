/*
 * Builds the emulator's main window and routes menu commands, shortcuts and handset notices
 * through it. BuildMenus fills actions_, a map from command id to action, and the refresh methods
 * and the shortcut table work on that map, so Create has to run before the window is used. A
 * triggered action ends in OnCommand, which handles a few ids itself and passes the rest to the
 * application object. While the handset is on, closeEvent refuses to close; after a confirmation a
 * thread presses keys to switch it off and sends WM_CLOSE, which enters closeEvent again.
 */
#include "main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>

#include <chrono>
#include <thread>

#include "emulator_app.h"
#include "file_functions.h"
#include "vm/platform/log/emu_log.h"
#include "keypad_frame.h"
#include "native_ui_request.h"
#include "project_data.h"
#include "project_paths.h"
#include "recent_file_list.h"
#include "skin_art.h"
#include "startup_config.h"
#include "string_table.h"
#include "ui_responders.h"
#include "win_vm_interface.h"

namespace {

const char kForcedQuitQuestion[] =
    "VMが動作中です\nQUOR emulatorを強制的に終了させてもよろしいですか？\n\n※作業中のプロジェクトは保存されません。";

// Each id here must be one that BuildMenus registers with AddCommand: the shortcut loop reads
// actions_[id] and uses the pointer without a null check.
struct Shortcut {
  unsigned id;
  const char* keys;
};

// Several keys may give one command.
constexpr Shortcut kAccelerators[] = {
    {57600, "Ctrl+N"},  {57601, "Ctrl+O"},       {57603, "Ctrl+S"},      {57607, "Ctrl+P"},      {48300, "Ctrl+U"},
    {57670, "F1"},      {57669, "Shift+F1"},     {48401, "F5"},          {48400, "Ctrl+F5"},     {48402, "Shift+F5"},
    {48403, "F6"},      {57634, "Ctrl+C"},       {57634, "Ctrl+Ins"},    {57637, "Ctrl+V"},      {57637, "Shift+Ins"},
    {57635, "Ctrl+X"},  {57635, "Shift+Del"},    {57643, "Ctrl+Z"},      {57643, "Alt+Backspace"},
};

}  // namespace

CMainFrame::CMainFrame() { setObjectName("CMainFrame"); }

// After a normal close the window is already unregistered and nothing happens here. The comparison
// also leaves a different registered window alone.
CMainFrame::~CMainFrame() {
  if (GetNativeUiWindow() == this) CloseNativeUiRequests();
}

// The label is the part before the tab, so "開く(&O)...\tCtrl+O" shows as "開く(&O)...". The part
// after it sets no key: working shortcuts come from kAccelerators, and the whole text stays in the
// "menuText" property.
QAction* CMainFrame::AddCommand(QMenu* menu, unsigned id, const char* text) {
  QString full = QString::fromUtf8(text);
  QAction* action = new QAction(full.section('\t', 0, 0), this);
  action->setData(id);
  action->setProperty("menuText", full);
  QObject::connect(action, &QAction::triggered, [this, id] { OnCommand(id); });
  // Qt fires a shortcut only for an action that belongs to a widget, so a command without a menu
  // is added to the frame itself.
  if (menu) menu->addAction(action);
  else addAction(action);  // keyboard-only commands
  actions_[id] = action;
  return action;
}

void CMainFrame::BuildMenus() {
  fileMenu_ = menuBar()->addMenu("ファイル(&F)");
  AddCommand(fileMenu_, 57600, "新規作成(&N)...\tCtrl+N");
  AddCommand(fileMenu_, 57601, "開く(&O)...\tCtrl+O");
  AddCommand(fileMenu_, 57602, "閉じる(&C)");
  AddCommand(fileMenu_, 57603, "上書き保存(&S)\tCtrl+S");
  AddCommand(fileMenu_, 57604, "名前を付けて保存(&A)...");
  recentSeparator_ = fileMenu_->addSeparator();
  // The recent-file slots are made once, hidden and without text; RebuildRecentFileMenu later
  // fills and shows as many as there are entries.
  for (unsigned i = 0; i < CRecentFileList::kSize; ++i) AddCommand(fileMenu_, CRecentFileList::kFirstCommand + i, "")->setVisible(false);
  fileMenu_->addSeparator();
  AddCommand(fileMenu_, 57665, "終了(&X)");

  QMenu* edit = menuBar()->addMenu("編集(&E)");
  AddCommand(edit, 57634, "コピー(&C)\tCtrl+C");
  AddCommand(edit, 57642, "すべて選択(&A)");

  QMenu* view = menuBar()->addMenu("表示(&V)");
  AddCommand(view, 48200, "メイン液晶(&M)")->setCheckable(true);
  AddCommand(view, 48202, "キーパッド(&K)")->setCheckable(true);
  AddCommand(view, 48203, "コンソール(&C)")->setCheckable(true);
  AddCommand(view, 48204, "イベント(&E)")->setCheckable(true);
  AddCommand(view, 48206, "プッシュ通知(&P)")->setCheckable(true);
  AddCommand(view, 48207, "履歴起動(&H)")->setCheckable(true);
  view->addSeparator();
  AddCommand(view, 48211, "メイン液晶サイズリセット");
  AddCommand(view, 48210, "コンソール表示の消去");

  QMenu* settings = menuBar()->addMenu("設定(&S)");
  AddCommand(settings, 48300, "状態更新(&S)...\tCtrl+U");
  AddCommand(settings, 48301, "K!アプリ設定(&V)...");
  AddCommand(settings, 48302, "端末設定(&T)...");
  AddCommand(settings, 48303, "オプション(&O)...");
  // The settings sheets are greyed while the handset is on: the status bar says why.
  QObject::connect(settings, &QMenu::aboutToShow, [this] {
    CWinVMInterface* vm = GetVMInterface();
    if (vm && vm->IsPowerOn()) statusBar()->showMessage(QString::fromUtf8(kSettingsLockedText));
  });
  QObject::connect(settings, &QMenu::aboutToHide, [this] { statusBar()->clearMessage(); });

  QMenu* application = menuBar()->addMenu("アプリ(&A)");
  AddCommand(application, 48400, "一時停止(&S)\tCtrl+F5");
  AddCommand(application, 48401, "再開(&R)\tF5");
  AddCommand(application, 48402, "終了(&F)\tShift+F5");
  AddCommand(application, 48403, "電源キー(&P)\tF6");

  QMenu* help = menuBar()->addMenu("ヘルプ(&H)");
  AddCommand(help, 57670, "QUORエミュレータヘルプ(&H)...\tF1");
  AddCommand(help, 57664, "ﾊﾞｰｼﾞｮﾝ情報(&A)...");

  // These ids have no menu entry but must be in actions_ before the shortcut loop below, which
  // looks up 57607, 57669, 57637, 57635 and 57643.
  for (unsigned id : {57607u, 57669u, 57637u, 57635u, 57643u, 48201u, 48212u}) AddCommand(nullptr, id, "");
  for (const Shortcut& shortcut : kAccelerators) {
    QAction* action = actions_[shortcut.id];
    // setShortcuts replaces the whole list, so the new key is appended to the existing ones: 57634
    // ends up with both Ctrl+C and Ctrl+Ins.
    QList<QKeySequence> keys = action->shortcuts();
    keys << QKeySequence(QString::fromLatin1(shortcut.keys));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  actions_[48403]->setAutoRepeat(false);  // holding F6 must not toggle the power at the key-repeat rate
  // Runs after all menus are built, since findChildren sees only those that exist by now. Each
  // menu then shows fresh enabled and checked states when it opens.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    QObject::connect(menu, &QMenu::aboutToShow, [this] { UpdateCommandUI(); });
}

// The configuration is kept by pointer and written again by StorePlacement at close, so it must
// outlive the window's use.
bool CMainFrame::Create(CCJCLConfig& config) {
  config_ = &config;
  setWindowIcon(LoadAppIcon());
  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName("MdiClient");
  mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdiArea_);
  BuildMenus();
  // The toolbar of the original layout is never shown, so none is built.
  for (int i = 0; i < 2; ++i) {
    panes_[i] = new QLabel(this);
    panes_[i]->setObjectName(QString("pane%1").arg(i));
  }
  // Pane 0 stretches over the free width, and a temporary showMessage text covers it. Permanent
  // widgets stay visible, so pane 1 keeps showing the application's state meanwhile.
  statusBar()->addWidget(panes_[0], 1);
  statusBar()->addPermanentWidget(panes_[1]);
  for (const char* indicator : {"KANA", "CAPS", "NUM", "SCRL"}) statusBar()->addPermanentWidget(new QLabel(indicator, this));
  // From here on requests can reach HandleMessage, so the menus and panes are built first.
  SetNativeUiWindow(this);
  int32_t x, y, cx, cy;
  config.GetWindowPosition(&x, &y);
  config.GetWindowSize(&cx, &cy);
  setGeometry(x, y, cx, cy);
  UpdateTitle();
  return true;
}

QString CMainFrame::StatusPaneText(int pane) const { return pane >= 0 && pane < 2 ? panes_[pane]->text() : QString(); }

// Uses find because operator[] would insert a null action for an unknown id, and UpdateCommandUI
// would then dereference it.
QAction* CMainFrame::Action(unsigned id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::UpdateTitle() {
  CProjectData* project = GetCurrentProject();
  QString title = QString::fromUtf8(ApplicationTitle());
  if (project) title += " - " + QString::fromStdString(StoredTextToHost(project->GetProjectName()));
  setWindowTitle(title);
}

void CMainFrame::RebuildRecentFileMenu() {
  CEmulatorApp* app = GetEmulatorApp();
  if (!app) return;
  const auto& entries = app->RecentFiles().Entries();
  // With two entries, slots 0 and 1 are shown and the others hidden; a hidden slot keeps its old
  // text.
  for (unsigned i = 0; i < CRecentFileList::kSize; ++i) {
    QAction* action = actions_[CRecentFileList::kFirstCommand + i];
    bool used = i < entries.size();
    action->setVisible(used);
    if (used) action->setText(QString::fromStdString(CRecentFileList::MenuText(i, entries[i])));
  }
}

void CMainFrame::UpdateCommandUI() {
  CEmulatorApp* app = GetEmulatorApp();
  if (!app) return;
  for (auto& [id, action] : actions_) {
    // Reset for each action, so a command whose rule leaves the flag untouched shows unchecked.
    // setChecked does not emit triggered, so this refresh cannot run a command.
    bool checked = false;
    action->setEnabled(app->IsCommandEnabled(id, &checked));
    if (action->isCheckable()) action->setChecked(checked);
  }
  RebuildRecentFileMenu();
}

int CMainFrame::GetScreenBitsPerPixel() const {
  QScreen* display = screen();
  return display ? display->depth() : 0;
}

void CMainFrame::OnCommand(unsigned id) {
  CEmulatorApp* app = GetEmulatorApp();
  CWinVMInterface* vm = GetVMInterface();
  switch (id) {
    case 48400: if (vm) vm->KeyEvent(116, 1); break;
    case 48401: if (vm) vm->KeyEvent(118, 1); break;
    case 48402: if (vm) vm->KeyEvent(119, 1); break;
    case 48403:
      if (app && app->GetKeyPadFrame()) app->GetKeyPadFrame()->PressKey(19);
      break;
    case 57670: ShowHelp(); break;
    // close() goes through closeEvent, so the menu's exit meets the same power and save checks as
    // the window's close button.
    case 57665: close(); break;
    default:
      if (app) app->OnCommand(id);
      break;
  }
  // A disabled action ignores its shortcut, and shortcuts work without a menu being opened, so the
  // states are refreshed after a command too.
  UpdateCommandUI();
}

// The help is a page beside the program, opened in the desktop's browser when one is there.
void CMainFrame::ShowHelp() {
  std::string page = GetProgramFilePath("help/index.html");
  if (!FileExists(page)) return;
  QString opener = QStandardPaths::findExecutable("xdg-open");
  // The path is passed as a separate argument, so spaces in it need no quoting, and the detached
  // process can outlive the emulator.
  if (!opener.isEmpty()) QProcess::startDetached(opener, {QString::fromStdString(page)});
}

LRESULT CMainFrame::HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VM_NOTIFY: OnVmNotify(wParam, lParam); return 0;
    case WM_NATIVE_UI_REQUEST: return DispatchNativeUiRequest(this, static_cast<std::uint32_t>(wParam), lParam);
    case WM_CLOSE: return close() ? 0 : 1;
    // Only the low 16 bits are the command id: 0x1BD13 gives 0xBD13, which is 48403.
    case WM_COMMAND: OnCommand(static_cast<unsigned>(wParam & 0xFFFF)); return 0;
    default: return 0;
  }
}

void CMainFrame::OnVmNotify(WPARAM code, LPARAM lParam) {
  // The range test relies on the application-state codes being consecutive. For these codes lParam
  // is null or points to a text in the stored encoding, which is converted here and not kept.
  if (code >= kVmNotifyAppStopped && code <= kVmNotifyAppSuspendedTemporarily) {
    const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "UNKNOWN";
    std::string pane = StoredTextToHost(text);
    // The three state codes add a suffix to the name; a code in the range that matches none of
    // them shows the name alone.
    if (code == kVmNotifyAppSuspended) pane += LoadString(32400) + LoadString(32402);
    if (code == kVmNotifyAppRunning) pane += LoadString(32400) + LoadString(32401);
    if (code == kVmNotifyAppSuspendedTemporarily) pane += LoadString(32400) + LoadString(32403);
    panes_[1]->setText(QString::fromStdString(pane));
  } else if (code == kVmNotifyShortcut && lParam == kVmNotifyPowerOnRequest) {
    if (CWinVMInterface* vm = GetVMInterface()) vm->PowerOn();
  }
  UpdateCommandUI();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  CEmulatorApp* app = GetEmulatorApp();
  CWinVMInterface* vm = GetVMInterface();
  if (vm && vm->IsPowerOn()) {
    event->ignore();
    // Clearing the flag on the first yes means that later close attempts, while the handset is
    // still on, are refused without a question and start no second key-pressing thread.
    if (askBeforeForcedQuit_ && AfxMessageBox(kForcedQuitQuestion, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
      askBeforeForcedQuit_ = false;
      if (app) app->SetClosing(true);
      if (vm->IsPowerOn()) StartForcedPowerOff();
      UpdateCommandUI();
    }
    return;
  }
  if (app && GetCurrentProject() && app->AskSaveProject(true) == IDCANCEL) {
    event->ignore();
    return;
  }
  // Placements are saved only past the last point where closing can still be cancelled.
  if (app) app->SaveWindowPlacements();
  StorePlacement();
  // No handset thread may be left waiting for a dialog once the event loop has ended.
  if (GetNativeUiWindow() == this) CloseNativeUiRequests();
  event->accept();
  // Ends the event loop with code 0, so main goes on to ExitInstance.
  QCoreApplication::exit(0);
}

void CMainFrame::StorePlacement() {
  if (!config_) return;
  // A maximized window stores its restored rectangle, not the full-screen one. geometry() leaves
  // out the window border, as setGeometry in Create does, so the window does not drift between
  // runs.
  QRect normal = isMaximized() ? normalGeometry() : geometry();
  config_->SetWindowPosition(normal.x(), normal.y());
  config_->SetWindowSize(normal.width(), normal.height());
  config_->SetMaximized(isMaximized());
}

// Drives the handset off through its keys, then closes the frame once it is off.
void CMainFrame::StartForcedPowerOff() {
  // Works on its own thread because it sleeps between presses, which would freeze the GUI thread.
  // It uses this, so the frame must outlive it.
  std::thread([this] {
    auto press = [](int code) {
      if (CEmulatorApp* app = GetEmulatorApp())
        if (CKeyPadFrame* keypad = app->GetKeyPadFrame()) keypad->PressKey(code);
    };
    for (int i = 0; i < 10; ++i) press(113);
    press(19);
    press(19);
    // Each round checks the power before pressing 19, the key command 48403 also uses, and then
    // waits a second. If the handset is on at all four checks, the loop ends after about four
    // seconds.
    for (int round = 0; round < 4; ++round) {
      CWinVMInterface* vm = GetVMInterface();
      if (!vm || !vm->IsPowerOn()) {
        // Brings the close back to the GUI thread; with the power now off, closeEvent passes its
        // first guard and goes on to the save question.
        SendMessageSync(this, WM_CLOSE, 0, 0);
        return;
      }
      press(19);
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    press(13);
  }).detach();
}
