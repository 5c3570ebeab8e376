/*
 * Two pages edit the project's options: log output on the first, the protection domain used at
 * install time on the second. The sheet hands both pages pointers into the one object returned by
 * Copy(), and their DoDataExchange methods move values between it and the controls. Those pointers
 * must be set before a page exchanges data.
 */
#include "option_setting_sheet.h"

#include "dialog_strings.h"
#include "emulator_mode_settings.h"
#include "ui_responders.h"

COptionSettingDialog01::COptionSettingDialog01() : CPropertyPage("デバッグ") {
  BeginGroup("ログ出力");
  AddCheck(14122, "HTTP/HTTPSの通信ログを出力する(&H)");
  AddCheck(14110, "コンソールウインドウの内容をログファイルに出力する(&L)");
  AddEdit(14120, "ログファイルの出力先", kEditReadOnly);
  SameRow();
  AddButton(14121, "参照(&O)...");
  EndGroup();
}

void COptionSettingDialog01::DoDataExchange(CDataExchange& dx) {
  COptionSetting& option = m_project->m_option;
  DDX_Check(dx, 14122, option.m_httpLog);
  DDX_Check(dx, 14110, option.m_consoleToLogFile);
  DDX_Text(dx, 14120, option.m_logFile);
  DDV_MaxChars(dx, option.m_logFile, 260);
  // An empty path is refused on saving even when logging to a file is switched off.
  if (dx.IsSaving() && option.m_logFile.empty()) dx.Fail(DialogString(32218));
}

bool COptionSettingDialog01::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Reads the check box, so it comes after the base class initialisation.
  EnableLogFile();
  return true;
}

void COptionSettingDialog01::EnableLogFile() {
  bool on = IsChecked(14110);
  EnableItem(14120, on);
  EnableItem(14121, on);
}

void COptionSettingDialog01::OnCommand(int id) {
  if (id == 14110) EnableLogFile();
  if (id != 14121) return;
  FileDialogCall call;
  call.open = false;  // a file that does not exist yet may be named
  call.filter = "すべてのファイル (*.*) | *.*||";
  call.title = DialogString(32104);
  call.initialPath = m_project->GetPath(kPathConsoleLog);
  call.flags = 0x2000 | 0x4;  // create prompt, hide read-only
  std::string chosen;
  if (!RunFileDialog(call, &chosen)) return;
  m_project->SetPath(kPathConsoleLog, chosen);
  UpdateData(false);
}

COptionSettingDialog02::COptionSettingDialog02() : CPropertyPage("セキュリティ") {
  BeginGroup("インストール時のプロテクションドメイン選択");
  AddRadioGroup({{14210, "K!アプリのインストール時に問合せ(&E)"},
                 {14211, "常にUntrustedでインストール(&U)"},
                 {14212, "常にTrusted (3rd Party Domain)でインストール(&P)"},
                 {14213, "常にTrusted (Operator Domain)でインストール(&T)"}});
  // Why the fourth choice is missing outside the OperatorDomain execution mode.
  AddStatic(kOperatorDomainNote, "Operator Domainは実行モードがOperatorDomainのときだけ選べます。");
  EndGroup();
}

// The stored value is the index in the group: 14210 gives 0, ask at install, and 14213 gives 3,
// Operator Domain.
void COptionSettingDialog02::DoDataExchange(CDataExchange& dx) { DDX_Radio(dx, 14210, m_option->m_installDomainChoice); }

bool COptionSettingDialog02::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The fourth choice and the note explaining its absence exclude each other, so exactly one is
  // shown.
  bool operatorMode = GetExecutionMode() == 2;
  ShowItem(14213, operatorMode);
  ShowItem(kOperatorDomainNote, !operatorMode);
  return true;
}

COptionSettingSheet::COptionSettingSheet(unsigned captionId, QWidget* parent, int firstPage)
    : CPropertySheet(DialogQString(captionId), parent) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  m_page1.m_project = &Copy();
  m_page2.m_option = &Copy().m_option;
  // Zero or a negative number leaves the sheet on its default page.
  if (firstPage > 0) SetActivePage(firstPage);
}
