// The application settings sheet ("K!アプリ設定"): device behaviour, launch, network,
// infrared and Bluetooth simulator of the project's CJavaSetting.
#pragma once

#include "settings_sheets.h"

class CJavaSettingDialog01 : public CPropertyPage {
 public:
  CJavaSettingDialog01();
  // The whole project and not just its CJavaSetting, because the start parameter file is read and
  // set through the project's GetPath and SetPath.
  CProjectData* m_project = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnCommand(int id) override;

 private:
  // Zero-based radio indices, not the stored values. OnInitDialog and OnApply translate between
  // the two.
  std::int32_t backlight_ = 0, blinking_ = 0, vibration_ = 0;
};

class CJavaSettingDialog02 : public CPropertyPage {
 public:
  CJavaSettingDialog02();
  CJavaSetting* m_java = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  // Enables the proxy controls from the values in m_java, so it gives the right state only after
  // an exchange.
  void EnableProxy();
};

class CJavaSettingDialog03 : public CPropertyPage {
 public:
  CJavaSettingDialog03();
  CJavaSetting* m_java = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;

 private:
  // The two low bits of m_irSimpleModes, held as 0 or 1 for the check boxes.
  std::int32_t oneWay_ = 0, twoWay_ = 0;
};

class CJavaSettingDialog04 : public CPropertyPage {
 public:
  CJavaSettingDialog04();
  CJavaSetting* m_java = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
};

class CJavaSettingSheet : public CPropertySheet, private CProjectCopy {
 public:
  CJavaSettingSheet(unsigned captionId, QWidget* parent, int firstPage = 0);
  // Refers to the sheet's own copy, so the caller must take the setting over while the sheet still
  // exists.
  const CJavaSetting& GetEditedJavaSetting() { return Copy().m_java; }
  CJavaSettingDialog01 m_page1;
  CJavaSettingDialog02 m_page2;
  CJavaSettingDialog03 m_page3;
  CJavaSettingDialog04 m_page4;
};

// The half-width check of a text field: 32229 on the control.
void CheckHalfWidth(CDataExchange& dx, int id, const std::string& text);
