// The option settings sheet ("オプション"): HTTP log, console log file, install domain.
#pragma once

#include "settings_sheets.h"

class COptionSettingDialog01 : public CPropertyPage {
 public:
  COptionSettingDialog01();
  CProjectData* m_project = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void EnableLogFile();
};

class COptionSettingDialog02 : public CPropertyPage {
 public:
  // The note shown in place of the Operator Domain choice when it cannot be had.
  static constexpr int kOperatorDomainNote = 14214;
  COptionSettingDialog02();
  COptionSetting* m_option = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
};

class COptionSettingSheet : public CPropertySheet, private CProjectCopy {
 public:
  COptionSettingSheet(unsigned captionId, QWidget* parent, int firstPage = 0);
  const COptionSetting& GetEditedOptionSetting() { return Copy().m_option; }
  COptionSettingDialog01 m_page1;
  COptionSettingDialog02 m_page2;
};
