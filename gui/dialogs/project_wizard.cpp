/*
 * Collects the name, folders and handset settings of a new project, asks for a new name and place
 * when saving, and shows the About box. The wizard owns a fresh default project that its three
 * pages share by pointer: page 1 checks its texts and sets them on Next, while pages 2 and 3
 * exchange straight with the handset settings. The save dialog works on a copy instead. Both Run
 * functions hand the result to the caller's project only after Finish or OK, so a cancelled dialog
 * changes nothing there.
 */
#include "project_wizard.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

#include "dialog_strings.h"
#include "emulator_app.h"
#include "emulator_mode_settings.h"
#include "handset_setting_sheet.h"
#include "main_frame.h"
#include "project_paths.h"
#include "skin_art.h"
#include "string_table.h"
#include "ui_responders.h"

namespace {

// Used both as the character limit of the three edits and as the limit for whole paths; a path of
// exactly 260 bytes still passes.
constexpr std::size_t kMaxPath = 260;

bool Exists(const std::string& hostPath) {
  struct stat info;
  // True for files and directories alike; a failed stat for whatever reason counts as not
  // existing.
  return ::stat(hostPath.c_str(), &info) == 0;
}

std::string Upper(std::string text) {
  // The unsigned char parameter matters: toupper is undefined for negative values, which bytes
  // from 0x80 up would give where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  // A text of spaces alone becomes empty, so the wizard then refuses it as a missing name.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void Warn(unsigned id) { AfxMessageBox(DialogString(id), MB_OK | MB_ICONEXCLAMATION); }

void BuildNameAndFolders(CDialogForm& form) {
  form.BeginGroup(QString());
  form.AddEdit(10101, "プロジェクト名(&P)");
  form.AddEdit(10103, "プロジェクトの保存場所", CDialogForm::kEditReadOnly);
  form.SameRow();
  form.AddButton(10104, "参照(&F)...");
  form.AddEdit(10106, "リソースの保存場所", CDialogForm::kEditReadOnly);
  form.SameRow();
  form.AddButton(10107, "参照(&R)...");
  form.EndGroup();
}

void ExchangeNameAndFolders(CDataExchange& dx, std::string& name, std::string& projects, std::string& resources) {
  // Each control id is paired with a pointer to its string, so the exchange writes into the
  // caller's variables.
  for (auto [id, text] : {std::pair<int, std::string*>{10101, &name}, {10103, &projects}, {10106, &resources}}) {
    DDX_Text(dx, id, *text);
    DDV_MaxChars(dx, *text, static_cast<int>(kMaxPath));
  }
}

// "参照(&F)...": the projects folder of the record, refused (32226) when the project
// directory would become too long; true when the record took the choice.
bool BrowseProjectsFolder(CProjectData& record, std::string& shown) {
  std::string chosen;
  if (!BrowseForFolder(DialogString(32105), ResolveProjectPath(shown), &chosen)) return false;
  // The folder must be in the record before GetPath can give the full directory to measure. A
  // refused folder stays in the record, but the shown text keeps the old one, and Next or OK sets
  // the record from that text again.
  record.SetProjectsFolder(HostTextToStored(chosen));
  if (record.GetPath(kPathProjectFolder).size() > kMaxPath) {
    Warn(32226);
    return false;
  }
  // Read back from the record so that the edit shows what is stored.
  shown = record.GetProjectsFolder();
  return true;
}

bool BrowseResourceFolder(CProjectData& record, std::string& shown) {
  std::string chosen;
  if (!BrowseForFolder(DialogString(32103), ResolveProjectPath(shown), &chosen)) return false;
  record.SetResourceFolder(HostTextToStored(chosen));
  shown = record.GetResourceFolder();
  return true;
}

QWidget* MainWindow() {
  CEmulatorApp* app = GetEmulatorApp();
  // Without an application object the dialogs simply get no parent.
  return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

// Refuses bytes from 0x80 up, characters with a meaning in paths or wildcards, and Windows device
// names in either case. An empty name passes, so callers test for that first.
bool IsValidProjectName(const std::string& sjis) {
  for (unsigned char c : sjis)
    if (c >= 0x80 || std::string_view("\\/:;*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) return false;
  std::string upper = Upper(sjis);
  // Only the whole name is compared, so "con" is refused but "CONSOLE" passes.
  for (const char* reserved : {"CON", "AUX", "NUL", "PRN", "CLOCK$"})
    if (upper == reserved) return false;
  // Exactly four characters ending in 1 to 9: "com1" is refused, while "COM0" and "COM10" pass.
  if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) && upper[3] >= '1' &&
      upper[3] <= '9')
    return false;
  return true;
}

CWizardScene01::CWizardScene01() : CPropertyPage("プロジェクトの新規作成 1/3") { BuildNameAndFolders(*this); }

void CWizardScene01::DoDataExchange(CDataExchange& dx) {
  ExchangeNameAndFolders(dx, m_name, m_projectsFolder, m_resourceFolder);
  // Trimmed only when saving, so " My App " is checked and stored as "My App".
  if (dx.IsSaving()) m_name = Trim(m_name);
}

bool CWizardScene01::OnSetActive() {
  CPropertyPage::OnSetActive();
  Sheet()->SetWizardButtons(PSWIZB_NEXT);
  return true;
}

void CWizardScene01::OnCommand(int id) {
  if (id != 10104 && id != 10107) return;
  // Saves the typed name first, because the later UpdateData(false) rewrites all three edits from
  // the members.
  UpdateData(true);
  std::string previous = id == 10104 ? m_projectsFolder : m_resourceFolder;
  bool taken = id == 10104 ? BrowseProjectsFolder(*m_project, m_projectsFolder)
                           : BrowseResourceFolder(*m_project, m_resourceFolder);
  if (taken) UpdateData(false);
  else if (id == 10104) m_projectsFolder = previous;
}

int CWizardScene01::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  // The checks run on a throwaway project, so a refusal leaves the real name unchanged. The probe
  // is needed because the directory depends on both the name and the folder.
  CProjectData probe(GetDefaultProjectName());
  probe.SetProjectName(m_name);
  probe.SetProjectsFolder(m_projectsFolder);
  probe.SetResourceFolder(m_resourceFolder);
  auto refuse = [this](unsigned message, bool focusName) {
    Warn(message);
    if (focusName) GetDlgItem(10101)->setFocus();
    return -1;
  };
  if (m_name.empty()) return refuse(32223, true);
  if (!IsValidProjectName(m_name)) return refuse(32274, true);
  std::string directory = probe.GetPath(kPathProjectFolder);
  if (Exists(directory)) return refuse(32221, false);
  if (directory.size() > kMaxPath) return refuse(32225, false);
  // Reached only when every check has passed; returning -1 keeps the wizard on this page and 0
  // moves on.
  m_project->SetProjectName(m_name);
  m_project->SetProjectsFolder(m_projectsFolder);
  m_project->SetResourceFolder(m_resourceFolder);
  return 0;
}

CWizardScene02::CWizardScene02() : CPropertyPage("プロジェクトの新規作成 2/3") {
  BuildDisplayControls(*this);
  BuildMemoryControls(*this);
  BeginGroup(QString());
  AddCombo(13807, "3D描画エンジンのバージョン(&D)", {"Lumacrest V3", "Lumacrest V4"});
  EndGroup();
}

// Works directly on the project, so m_project must be set before the page is shown.
void CWizardScene02::DoDataExchange(CDataExchange& dx) {
  CHandsetSetting& handset = m_project->m_handset;
  ExchangeDisplays(dx, handset.m_mainDisplay, handset.m_landscapeDisplay);
  ExchangeMemory(dx, handset.m_javaVm);
  DDX_CBIndex(dx, 13807, handset.m_ext.m_3dEngineGeneration);
}

bool CWizardScene02::OnSetActive() {
  CPropertyPage::OnSetActive();
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return true;
}

CWizardScene03::CWizardScene03() : CPropertyPage("プロジェクトの新規作成 3/3") { BuildOptionPackControls(*this); }

void CWizardScene03::DoDataExchange(CDataExchange& dx) { ExchangeOptionPack(dx, m_project->m_handset.m_optionPack); }

bool CWizardScene03::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitOptionPackControls(*this, m_project->m_handset.m_optionPack);
  return true;
}

bool CWizardScene03::OnSetActive() {
  CPropertyPage::OnSetActive();
  // The last page offers Finish in place of Next.
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return true;
}

void CWizardScene03::OnCommand(int id) { OnOptionPackClick(*this, m_project->m_handset.m_optionPack, id); }

CProjectWizard::CProjectWizard(QWidget* parent) : CPropertySheet(QString(), parent) {
  AddPage(&m_scene1);
  AddPage(&m_scene2);
  AddPage(&m_scene3);
}

// Must run before DoModal and GetNewProject, since until then the project pointers are null. The
// wizard keeps ownership and the pages hold plain pointers, so all three are set again on each
// call.
void CProjectWizard::Init() {
  project_ = std::make_unique<CProjectData>(GetDefaultProjectName());
  m_scene1.m_project = m_scene2.m_project = m_scene3.m_project = project_.get();
  m_scene1.m_name = project_->GetProjectName();
  m_scene1.m_projectsFolder = project_->GetProjectsFolder();
  m_scene1.m_resourceFolder = project_->GetResourceFolder();
}

CSaveProjectDialog::CSaveProjectDialog(CProjectData& project, QWidget* parent)
    : CDialog(QString(), parent), project_(project), copy_(project) {
  BuildNameAndFolders(*this);
  AddOkCancel();
  name_ = copy_.GetProjectName();
  projectsFolder_ = copy_.GetProjectsFolder();
  resourceFolder_ = copy_.GetResourceFolder();
}

bool CSaveProjectDialog::OnInitDialog() {
  setWindowTitle(DialogQString(32014));
  return CDialog::OnInitDialog();
}

void CSaveProjectDialog::DoDataExchange(CDataExchange& dx) { ExchangeNameAndFolders(dx, name_, projectsFolder_, resourceFolder_); }

void CSaveProjectDialog::OnCommand(int id) {
  if (id == 10104) {
    UpdateData(true);
    if (BrowseProjectsFolder(copy_, projectsFolder_)) UpdateData(false);
  } else if (id == 10107) {
    UpdateData(true);
    if (!BrowseResourceFolder(copy_, resourceFolder_)) return;
    UpdateData(false);
    // Compared with the original project, not the copy, so the message appears only when the
    // chosen folder differs from the one the project had on opening. It doesn't undo the choice.
    if (resourceFolder_ != project_.GetResourceFolder()) AfxMessageBox(DialogString(32231));
  }
}

void CSaveProjectDialog::OnOK() {
  if (!UpdateData(true)) return;
  // The copy may be changed before the checks, because the caller reads it only after IDOK.
  copy_.SetProjectName(name_);
  copy_.SetProjectsFolder(projectsFolder_);
  copy_.SetResourceFolder(resourceFolder_);
  auto refuse = [this](unsigned message, bool focusName) {
    Warn(message);
    if (focusName) GetDlgItem(10101)->setFocus();
  };
  if (name_.empty()) return refuse(32223, true);
  if (!IsValidProjectName(name_)) return refuse(32274, true);
  // Tests the project file, where the wizard tests the project directory, so an existing folder
  // alone doesn't stop the save.
  std::string file = ResolveProjectPath(copy_.GetProjectFilePath());
  if (Exists(file)) return refuse(32221, false);
  if (file.size() > kMaxPath) return refuse(32225, false);
  EndDialog(IDOK);
}

std::string AboutVersionSuffix() {
  bool sip = !IsSipDisabled();
  // FeliCa counts only in mode 2, where it replaces the O with an F; SIP adds the S in modes 1 and
  // 2. Mode 2 with FeliCa on and SIP disabled gives "(F)", and other modes give "(U)" whatever the
  // switches say.
  switch (GetExecutionMode()) {
    case 1: return sip ? "(TS)" : "(T)";
    case 2:
      if (IsFelicaEnabled()) return sip ? "(FS)" : "(F)";
      return sip ? "(OS)" : "(O)";
    default: return "(U)";
  }
}

CAboutDialog::CAboutDialog(QWidget* parent) : CDialog(QString::fromStdString(LoadString(57664)), parent) {
  for (int i = 0; i < kAboutPictureCount; ++i) {
    // The first picture starts the row and the others join it.
    if (i > 0) SameRow();
    AddStatic(kAboutPictureFirstId + i, QString())->setPixmap(QPixmap::fromImage(LoadAboutPicture(i)));
  }
  BeginGroup(QString());
  AddStatic(10001, "QUOR Emulator Version 2.3.1 ");
  AddStatic(0, "Copyright (C) QUOR SDK developers. All rights reserved.");
  AddStatic(0, "Built with Qt, zlib, libjpeg, libmng, OpenSSL and Mesa; their names are trademarks of their owners.");
  EndGroup();
  AddOkCancel(false);
}

bool CAboutDialog::OnInitDialog() {
  // Appends to the text set in the constructor, whose trailing space separates the number from the
  // suffix.
  SetItemText(10001, ItemText(10001) + QString::fromStdString(AboutVersionSuffix()));
  return true;
}

int RunNewProjectWizard(CProjectData& project) {
  CProjectWizard wizard(MainWindow());
  wizard.Init();
  wizard.SetWizardMode();
  int result = wizard.DoModal();
  // The new project belongs to the local wizard, so it has to be assigned before this function
  // returns.
  if (result == ID_WIZFINISH) project.Assign(wizard.GetNewProject());
  return result;
}

int RunSaveProjectDialog(CProjectData& project) {
  CSaveProjectDialog dialog(project, MainWindow());
  int result = dialog.DoModal();
  if (result == IDOK) project.Assign(dialog.GetWorkingCopy());
  return result;
}
