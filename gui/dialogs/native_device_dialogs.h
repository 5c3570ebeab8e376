// The modal dialogs through which the desktop user plays the handset's native device
// functions. The request handlers (installed with SetNativeUiHandler for the codes of
// native_device_records.h) fill the public fields, run DoModal and read them.
#pragma once

#include <string>

#include "dialog_framework.h"
#include "native_device_records.h"
#include "status_setting.h"

// Result choices are the index of the selected outcome button in template order.
class CBarcodeDlg : public CDialog {
 public:
  explicit CBarcodeDlg(QWidget* parent);
  std::string m_text;  // Shift_JIS
  std::int32_t m_choice = 0;
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;
  // The text of the last barcode dialog closed with OK in this run.
  static std::string& LastText();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CUrlRequestDlg : public CDialog {
 public:
  CUrlRequestDlg(QWidget* parent, int templateId);
  std::string m_url;
  void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, 21510, m_url); }

 protected:
  bool OnInitDialog() override;
};

class CCameraDlg : public CDialog {
 public:
  explicit CCameraDlg(QWidget* parent);
  std::int32_t m_imageSize = 0, m_quality = 0, m_format = 0;
  std::string m_frameName, m_path;
  std::int32_t m_choice = 0;
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
};

class CVideoCameraDlg : public CDialog {
 public:
  explicit CVideoCameraDlg(QWidget* parent);
  std::int32_t m_imageSize = 0, m_mode = 0;
  std::string m_path;
  std::int32_t m_choice = 0;
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
};

// A dialog that shows texts and offers its outcome as a list (index in m_choice).
class COutcomeListDlg : public CDialog {
 public:
  std::int32_t m_choice = 0;
  void DoDataExchange(CDataExchange& dx) override { DDX_CBIndex(dx, listId_, m_choice); }

 protected:
  COutcomeListDlg(const QString& caption, QWidget* parent, int listId) : CDialog(caption, parent), listId_(listId) {}
  int listId_;
};

class CVoiceCallDlg : public COutcomeListDlg {
 public:
  explicit CVoiceCallDlg(QWidget* parent);
  std::string m_number;

 protected:
  bool OnInitDialog() override;
};

class CFileViewDlg : public CDialog {
 public:
  std::int32_t m_mode = 0;
  std::string m_text;  // UTF-8

 protected:
  CFileViewDlg(const QString& caption, QWidget* parent);
  bool OnInitDialog() override;
};

class CDocumentViewerDlg : public CFileViewDlg {
 public:
  explicit CDocumentViewerDlg(QWidget* parent) : CFileViewDlg("ドキュメントビュ－ワ", parent) {}
};

class CNativePlaybackDlg : public CFileViewDlg {
 public:
  explicit CNativePlaybackDlg(QWidget* parent) : CFileViewDlg("ネイティブ再生", parent) {}
};

class CImportDlg : public COutcomeListDlg {
 public:
  explicit CImportDlg(QWidget* parent);
  std::int32_t m_result = -1;

 protected:
  void OnOK() override;
};

class CIrRemoconDlg : public CDialog {
 public:
  explicit CIrRemoconDlg(QWidget* parent);
  const InfraredEntry* m_entries = nullptr;
  std::int32_t m_count = 0;
  std::int32_t m_result = -99;
  // The list lines for entry n.
  static QStringList EntryLines(const InfraredEntry& entry, int n);
  void OnCommand(int id) override;
  void OnEditChanged(int id) override;
  // Command 100: ends the dialog with -99 (sent by the abort request).
  void CommandAbort();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void End(int value);
};

class CMailRemainderDlg : public COutcomeListDlg {
 public:
  explicit CMailRemainderDlg(QWidget* parent);
  std::int32_t m_resourceId = 0, m_elementId = 0;

 protected:
  bool OnInitDialog() override;
};

class CMailSendDlg : public COutcomeListDlg {
 public:
  explicit CMailSendDlg(QWidget* parent);
  std::string m_subject, m_destination;

 protected:
  bool OnInitDialog() override;
};

// Check boxes for the bits of a flag set, from bit 0 up.
class CFlagsDlg : public CDialog {
 public:
  std::int32_t m_flags = 0;
  void DoDataExchange(CDataExchange& dx) override;

 protected:
  CFlagsDlg(const QString& caption, QWidget* parent, std::vector<std::pair<int, QString>> boxes);
  std::vector<int> ids_;
};

class CDataUpdateDlg : public CFlagsDlg {
 public:
  explicit CDataUpdateDlg(QWidget* parent);
};

class CNewArrivalDlg : public CFlagsDlg {
 public:
  explicit CNewArrivalDlg(QWidget* parent);
};

class CFepDlg : public CDialog {
 public:
  explicit CFepDlg(QWidget* parent);
  std::int32_t m_style = 0, m_mode = 0, m_maxLength = 0, m_descriptionMask = 0;
  std::string m_text;  // Shift_JIS
  // The text cut after maxLength characters (a double-byte character and CR LF count one).
  static std::string CutToLength(const std::string& sjis, int maxLength);
  static QString Description(int style, int mode, int maxLength, int mask);
  void DoDataExchange(CDataExchange& dx) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CTvLaunchDlg : public COutcomeListDlg {
 public:
  explicit CTvLaunchDlg(QWidget* parent);
  std::int32_t m_channelKind = 0, m_channel = 0;

 protected:
  bool OnInitDialog() override;
};

class CTvStateDlg : public COutcomeListDlg {
 public:
  explicit CTvStateDlg(QWidget* parent);
};

class CDevicePositionDlg : public CDialog {
 public:
  explicit CDevicePositionDlg(QWidget* parent);
  LocationStatus* m_location = nullptr;
  std::int32_t m_choice = 0;
  void DoDataExchange(CDataExchange& dx) override;
};

// A dialog that edits a copy of the caller's record and writes it back on OK.
template <typename Record>
class CRecordCopyDlg : public CDialog {
 public:
  void SetTarget(Record* target) {
    target_ = target;
    if (target) m_copy = *target;
  }
  Record m_copy;
  std::int32_t m_choice = 0;

 protected:
  using CDialog::CDialog;
  void OnOK() override {
    if (!UpdateData(true)) return;
    if (target_) *target_ = m_copy;
    EndDialog(IDOK);
  }

 private:
  Record* target_ = nullptr;
};

class CCompassDlg : public CRecordCopyDlg<Jsr179Compass> {
 public:
  explicit CCompassDlg(QWidget* parent);
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
};

class CLocationDlg : public CRecordCopyDlg<Jsr179Location> {
 public:
  explicit CLocationDlg(QWidget* parent);
  void DoDataExchange(CDataExchange& dx) override;
  void OnCommand(int id) override;

 protected:
  bool OnInitDialog() override;
};

class CFileSavePermissionDlg : public COutcomeListDlg {
 public:
  explicit CFileSavePermissionDlg(QWidget* parent);
  std::string m_path;
  std::int32_t m_size = 0;

 protected:
  bool OnInitDialog() override;
};

class CSecurityDlg : public CDialog {
 public:
  explicit CSecurityDlg(QWidget* parent);
  std::int32_t m_domain = 1;  // 1 Untrusted, 2 Trusted 3rd party, 3 Trusted operator

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

class CSampleDlg : public CDialog {
 public:
  explicit CSampleDlg(QWidget* parent);
  std::int32_t m_values[3] = {0, 0, 0};
  void DoDataExchange(CDataExchange& dx) override;
};
