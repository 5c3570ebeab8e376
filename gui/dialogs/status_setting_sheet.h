// The status settings sheet ("状態更新"): battery, signal, calls, operator properties,
// positions, TV viewing and reservations, karaoke; pages 3 and 4 only in OperatorDomain.
#pragma once

#include <vector>

#include "settings_sheets.h"

// The channel kinds (1 analogue, 2 cable, 3 digital) offered for supported-kind bits.
std::vector<int> OfferedChannelKinds(int supportedKinds);
// The channel range of a kind; kind 0 leaves the range unchanged.
void ChannelRange(int kind, int* lower, int* upper);

class CStatusSettingDialog01 : public CPropertyPage {
 public:
  CStatusSettingDialog01();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnApply() override;

 private:
  std::int32_t manner_ = 0;
  std::int32_t lists_[3] = {0, 0, 0};
};

class CStatusSettingDialog02 : public CPropertyPage {
 public:
  CStatusSettingDialog02();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
};

class CStatusSettingDialog031 : public CPropertyPage {
 public:
  CStatusSettingDialog031();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCommand(int id) override;
};

class CStatusSettingDialog032 : public CPropertyPage {
 public:
  CStatusSettingDialog032();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  void OnCommand(int id) override;
};

class CStatusSettingDialog04 : public CPropertyPage {
 public:
  CStatusSettingDialog04();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnComboChanged(int id) override;

 private:
  void SetRangeOfSelectedKind();
  std::int32_t kindIndex_ = 0;
  int lower_ = 1, upper_ = 63;
  std::vector<int> kinds_;
};

class CStatusSettingDialog05 : public CPropertyPage {
 public:
  CStatusSettingDialog05();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  bool OnApply() override;
  void OnCommand(int id) override;
  void OnComboChanged(int id) override;
  // The reason a reservation is invalid, empty when it is valid.
  static std::string InvalidReason(const TVInfo& tv, int index);

 private:
  TVInfo& Tv() { return m_status->m_tv; }
  void LoadEdit(const TVReserve& reserve);
  // Saves the edits into the entry; false when a value is refused.
  bool StoreEdit(int index);
  TVReserve DefaultReserve() const;
  void Refresh();
  void SetRangeOfSelectedKind();
  int CountOfKind(int kind) const;

  int current_ = 0;
  std::int32_t kindIndex_ = 0, channelKindIndex_ = 0, channel_ = 13;
  std::string start_, end_, title_, station_;
  int lower_ = 1, upper_ = 63;
  std::vector<int> kinds_;
  int support_ = 0;
  int maxPerKind_ = 0;
  std::vector<int> reserveKinds_;  // the kind list's entries (1 recording, 2 viewing)
};

class CStatusSettingDialog06 : public CPropertyPage {
 public:
  CStatusSettingDialog06();
  CStatusSetting* m_status = nullptr;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
};

class CStatusSettingSheet : public CPropertySheet {
 public:
  CStatusSettingSheet(unsigned captionId, QWidget* parent, int firstPage = 0);
  const CStatusSetting& GetEditedStatusSetting() const { return copy_; }

  CStatusSettingDialog01 m_page1;
  CStatusSettingDialog02 m_page2;
  CStatusSettingDialog031 m_page31;
  CStatusSettingDialog032 m_page32;
  CStatusSettingDialog04 m_page4;
  CStatusSettingDialog05 m_page5;
  CStatusSettingDialog06 m_page6;

 private:
  CStatusSetting copy_;
};
