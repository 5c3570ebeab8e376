// The new-project wizard, the save-as dialog and the About dialog, with the one rule
// for project names. They fill a CProjectData; saving is left to the caller.
#pragma once

#include <memory>
#include <string>

#include "dialog_framework.h"
#include "page_helpers.h"
#include "project_data.h"

bool IsValidProjectName(const std::string& sjis);

class CWizardScene01 : public CPropertyPage {
 public:
  CWizardScene01();
  CProjectData* m_project = nullptr;
  std::string m_name, m_projectsFolder, m_resourceFolder;  // Shift_JIS
  void DoDataExchange(CDataExchange& dx) override;
  bool OnSetActive() override;
  int OnWizardNext() override;
  void OnCommand(int id) override;
};

class CWizardScene02 : public CPropertyPage {
 public:
  CWizardScene02();
  CProjectData* m_project = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnSetActive() override;
  int OnWizardNext() override { return OnKillActive() ? 0 : -1; }
};

class CWizardScene03 : public CPropertyPage {
 public:
  CWizardScene03();
  CProjectData* m_project = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void OnCommand(int id) override;
};

class CProjectWizard : public CPropertySheet {
 public:
  explicit CProjectWizard(QWidget* parent);
  void Init();
  CProjectData& GetNewProject() { return *project_; }
  CWizardScene01 m_scene1;
  CWizardScene02 m_scene2;
  CWizardScene03 m_scene3;

 private:
  std::unique_ptr<CProjectData> project_;
};

class CSaveProjectDialog : public CDialog {
 public:
  CSaveProjectDialog(CProjectData& project, QWidget* parent);
  CProjectData& GetWorkingCopy() { return copy_; }
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CProjectData& project_;
  CProjectData copy_;
  std::string name_, projectsFolder_, resourceFolder_;
};

class CAboutDialog : public CDialog {
 public:
  // The pictures above the version line: program icon, handset and keypad.
  static constexpr int kAboutPictureCount = 3;
  static constexpr int kAboutPictureFirstId = 10021;
  explicit CAboutDialog(QWidget* parent);

 protected:
  bool OnInitDialog() override;
};

// The version line's suffix by execution mode, SIP and FeliCa.
std::string AboutVersionSuffix();

// ID_WIZFINISH or IDCANCEL; after Finish the project holds the wizard's new project.
int RunNewProjectWizard(CProjectData& project);
// IDOK or IDCANCEL; after OK the project holds the dialog's working copy.
int RunSaveProjectDialog(CProjectData& project);
