// The handset settings sheet ("端末設定"): the twelve pages that edit the emulated
// handset of a copy of the open project. The display, memory and option-package forms
// are shared with the new-project wizard.
#pragma once

#include "settings_sheets.h"

// Display sizes (page 1 and wizard scene 2).
void BuildDisplayControls(CDialogForm& form);
// The exchange works directly on the two records it is given, so the same code serves the sheet's
// page 1 and the wizard; dx decides the direction, controls to records or records to controls.
void ExchangeDisplays(CDataExchange& dx, MainDisplay& portrait, MainDisplay& landscape);
// Memory sizes (page 2 and wizard scene 2).
void BuildMemoryControls(CDialogForm& form);
void ExchangeMemory(CDataExchange& dx, JavaVM& vm);
// Option packages (page 4 and wizard scene 3).
void BuildOptionPackControls(CDialogForm& form);
void ExchangeOptionPack(CDataExchange& dx, OptionPack& pack);
// Takes the pack as non-const, so a caller must pass the record it is editing and not one that has
// to stay as it was.
void InitOptionPackControls(CDialogForm& form, OptionPack& pack);
// A click on one of the boxes: applies the Unit1 and Bluetooth rules.
void OnOptionPackClick(CDialogForm& form, OptionPack& pack, int id);

// Edits two records that belong to someone else. Both pointers start as null and DoDataExchange
// dereferences them without a test, so they must be set before the page's first exchange.
class CHandsetSettingDialog01 : public CPropertyPage {
 public:
  CHandsetSettingDialog01();
  MainDisplay* m_portrait = nullptr;
  MainDisplay* m_landscape = nullptr;
  void DoDataExchange(CDataExchange& dx) override { ExchangeDisplays(dx, *m_portrait, *m_landscape); }
};

class CHandsetSettingDialog02 : public CPropertyPage {
 public:
  CHandsetSettingDialog02();
  // Not owned. It must point at a live JavaVM before the first exchange, since DoDataExchange
  // dereferences it without a test.
  JavaVM* m_vm = nullptr;
  void DoDataExchange(CDataExchange& dx) override { ExchangeMemory(dx, *m_vm); }
};

class CHandsetSettingDialog03 : public CPropertyPage {
 public:
  CHandsetSettingDialog03();
  // A pointer to the font records the page edits. It is not owned and stays null until it is set
  // from outside.
  UseFont* m_fonts = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;
};

class CHandsetSettingDialog04 : public CPropertyPage {
 public:
  CHandsetSettingDialog04();
  OptionPack* m_pack = nullptr;
  void DoDataExchange(CDataExchange& dx) override { ExchangeOptionPack(dx, *m_pack); }
  bool OnInitDialog() override;
  // Passes each command id on unfiltered, together with the page itself, so the wizard's form and
  // this page follow the same Unit1 and Bluetooth rules.
  void OnCommand(int id) override { OnOptionPackClick(*this, *m_pack, id); }
};

class CHandsetSettingDialog05 : public CPropertyPage {
 public:
  CHandsetSettingDialog05();
  SystemProperty* m_property = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCommand(int id) override;
};

class CHandsetSettingDialog07 : public CPropertyPage {
 public:
  CHandsetSettingDialog07();
  CProjectData* m_project = nullptr;
  // Held by the page itself and not by the project record behind m_project, which is why the sheet
  // hands it out through a getter of its own.
  std::string m_resourceFolder;  // Shift_JIS, as GetResourceFolder shows it
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  void OnCommand(int id) override;

 private:
  void EnableStorage();
  double handsetFree_ = 0;
  double cardFree_ = 0;
};

class CHandsetSettingDialog08 : public CPropertyPage {
 public:
  CHandsetSettingDialog08();
  ExtSetting* m_ext = nullptr;
  OptionPack* m_pack = nullptr;  // of the working copy: page 4's changes show here
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  // As in MFC, this hook runs on each activation and not once like OnInitDialog, so it is the
  // place to pick up option flags that page 4 changed since the last visit.
  bool OnSetActive() override;
  bool OnApply() override;
  void OnCommand(int id) override;
  void OnComboChanged(int id) override;
  void OnEditChanged(int id) override;

 private:
  // Asks before a change that would clear the open project's reservations.
  bool MayChangeReservations();
  void EnableControls();
  std::int32_t tvFlags_[3] = {0, 0, 0};
  bool initialised_ = false;
};

class CHandsetSettingDialog09 : public CPropertyPage {
 public:
  CHandsetSettingDialog09();
  ExtSetting* m_ext = nullptr;
  // The option pack comes in beside the settings the page edits, as on pages 8 and 10. All three
  // must get the pack that page 4 edits, or its changes would not show until the sheet is
  // reopened.
  OptionPack* m_pack = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnApply() override;
  void OnCommand(int id) override;
  void OnComboChanged(int id) override;

 private:
  CNumberedListCombo<CameraSet> cameras_;
  CNumberedListCombo<VideoSet> videos_;
  CameraSet camera_;
  VideoSet video_;
  std::int32_t videoFormatIndex_ = 0;
};

class CHandsetSettingDialog10 : public CPropertyPage {
 public:
  CHandsetSettingDialog10();
  AddressSupport* m_address = nullptr;
  OptionPack* m_pack = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnSetActive() override;
};

class CHandsetSettingDialog11 : public CPropertyPage {
 public:
  CHandsetSettingDialog11();
  Imei* m_imei = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
};

class CHandsetSettingDialog12 : public CPropertyPage {
 public:
  CHandsetSettingDialog12();
  MyPhoneNumber* m_number = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
};

class CHandsetSettingDialog13 : public CPropertyPage {
 public:
  CHandsetSettingDialog13();
  T_Speed* m_speed = nullptr;
  // The zero-based position of the selected entry is itself the stored speed. Reordering the
  // entries of combo 1058, or putting one in the middle, would change the meaning of settings
  // already saved.
  void DoDataExchange(CDataExchange& dx) override { DDX_CBIndex(dx, 1058, m_speed->m_speed); }
};

// Edits a private copy of the project, so the open project stays as it is until the caller takes
// the result over. The copy is a base class and the pages are members: members are destroyed
// first, so the pages' pointers into the copy do not outlive it.
class CHandsetSettingSheet : public CPropertySheet, private CProjectCopy {
 public:
  CHandsetSettingSheet(unsigned captionId, QWidget* parent, int firstPage = 0);
  // Returns a reference into the sheet's own copy. Take the value over before the sheet is
  // destroyed.
  const CHandsetSetting& GetEditedHandsetSetting() { return Copy().m_handset; }
  // The folder text is not part of the handset setting returned above, so a caller that wants both
  // has to fetch it separately.
  const std::string& GetResourceFolderText() const { return m_page7.m_resourceFolder; }

  CHandsetSettingDialog01 m_page1;
  CHandsetSettingDialog02 m_page2;
  CHandsetSettingDialog03 m_page3;
  CHandsetSettingDialog04 m_page4;
  CHandsetSettingDialog05 m_page5;
  // The numbering skips 6, so from here on the suffix is not the position: m_page7 is the sixth
  // page member and m_page13 the twelfth. Keep this in mind when working out a value for
  // firstPage.
  CHandsetSettingDialog07 m_page7;
  CHandsetSettingDialog08 m_page8;
  CHandsetSettingDialog09 m_page9;
  CHandsetSettingDialog10 m_page10;
  CHandsetSettingDialog11 m_page11;
  CHandsetSettingDialog12 m_page12;
  CHandsetSettingDialog13 m_page13;
};
