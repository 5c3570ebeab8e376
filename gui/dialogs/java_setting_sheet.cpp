/*
 * Builds the four pages of the application settings sheet and moves their values to and from a
 * copy of the project. Each page constructor creates controls under fixed numbers, and
 * DoDataExchange uses the same numbers to load, save and range-check. Clicks on the boxes that
 * govern other controls first save the page and then enable or disable those controls from the
 * saved values. Values that a control cannot hold directly, such as radio choices and mode bits,
 * pass through page members that OnInitDialog fills before the first load. The sheet's constructor
 * must point the pages at its copy before any of this runs.
 */
#include "java_setting_sheet.h"

#include <QLineEdit>

#include "dialog_strings.h"
#include "ui_responders.h"

// Call it right after the DDX_Text of the same field, so that text is what was just read. Loading
// is not checked, so a stored text that breaks the rule can still be shown and corrected.
// PrepareControl comes before Fail to tie the failure to this control.
void CheckHalfWidth(CDataExchange& dx, int id, const std::string& text) {
  if (!dx.IsSaving() || IsHalfWidthText(text)) return;
  dx.PrepareControl(id);
  dx.Fail(DialogString(32229));
}

namespace {

// The open project's option flags decide what the infrared and Bluetooth pages offer.
bool OpenProjectOption(OptionPack::Flag flag) {
  // Looks at the open project and not at the sheet's copy. With no project open, each option
  // counts as off.
  CProjectData* open = GetCurrentProject();
  return open && open->m_handset.m_optionPack.IsOn(flag);
}

}  // namespace

CJavaSettingDialog01::CJavaSettingDialog01() : CPropertyPage("アプリ") {
  BeginGroup("バックライト設定(&L)");
  AddRadioGroup({{12111, "点灯"}, {12112, "消灯"}}, true);
  BeginGroup("バックライト点滅設定(&B)");
  AddRadioGroup({{12120, "可"}, {12121, "不可"}}, true);
  BeginGroup("バイブレーション設定(&V)");
  AddRadioGroup({{12130, "On"}, {12131, "Off"}}, true);
  BeginGroup(QString());
  AddEdit(12141, "ボリューム設定(&S)", kEditNumber);
  // The spin limits only its own steps. A typed number bypasses it, so DoDataExchange checks the
  // same range again; change both together.
  AddSpin(12140, 12141)->SetRange(0, 5);
  AddEdit(12152, "K!アプリの起動種別(&I)", kEditNumber);
  AddSpin(12151, 12152)->SetRange(1, 99);
  AddCheck(12156, "起動パラメータを使用する(&U)");
  AddEdit(12157, QString(), kEditReadOnly);
  SameRow();
  AddButton(12158, "参照(&W)...");
  EndGroup();
}

void CJavaSettingDialog01::DoDataExchange(CDataExchange& dx) {
  DeviceSetting& device = m_project->m_java.m_device;
  DDX_Radio(dx, 12111, backlight_);
  DDX_Radio(dx, 12120, blinking_);
  DDX_Radio(dx, 12130, vibration_);
  DDX_Text(dx, 12141, device.m_volume);
  DDV_MinMaxInt(dx, device.m_volume, 0, 5);
  DDX_Text(dx, 12152, device.m_launchKind);
  DDV_MinMaxInt(dx, device.m_launchKind, 1, 99);
  DDX_Check(dx, 12156, device.m_useWakeUpParameters);
  DDX_Text(dx, 12157, device.m_wakeUpParameterFile);
  DDV_MaxChars(dx, device.m_wakeUpParameterFile, 260);
}

bool CJavaSettingDialog01::OnInitDialog() {
  const DeviceSetting& device = m_project->m_java.m_device;
  // A radio group works with a zero-based index, so stored 1 becomes 0, the first button, and any
  // other value becomes 1. This has to precede the base call, which loads the controls from these
  // members.
  backlight_ = device.m_backlight == 1 ? 0 : 1;
  blinking_ = device.m_backlightBlinking == 1 ? 0 : 1;
  vibration_ = device.m_vibration == 1 ? 0 : 1;
  CPropertyPage::OnInitDialog();
  EnableItem(12158, IsChecked(12156));
  return true;
}

bool CJavaSettingDialog01::OnApply() {
  DeviceSetting& device = m_project->m_java.m_device;
  // Turns the indices back into stored values. The second choice is stored as 2 for the backlight
  // but as 0 for the other two, so backlight_ 1 gives 2 while blinking_ 1 gives 0.
  device.m_backlight = backlight_ == 0 ? 1 : 2;
  device.m_backlightBlinking = blinking_ == 0 ? 1 : 0;
  device.m_vibration = vibration_ == 0 ? 1 : 0;
  return true;
}

void CJavaSettingDialog01::OnCommand(int id) {
  if (id == 12156) {
    // The flag read on the next line is in the project copy, not in the control, so the page has
    // to be saved first.
    UpdateData(true);
    EnableItem(12158, m_project->m_java.m_device.m_useWakeUpParameters != 0);
  }
  if (id != 12158) return;
  FileDialogCall call;
  call.open = true;
  call.filter = "すべてのファイル (*.*) | *.*||";
  call.title = DialogString(32106);
  call.initialPath = m_project->GetPath(kPathWakeUpParameters);
  call.flags = 0x1000 | 0x4;  // file must exist, hide read-only
  std::string chosen;
  if (!RunFileDialog(call, &chosen)) return;
  m_project->SetPath(kPathWakeUpParameters, chosen);
  // The chosen file went into the project copy; reloading brings it into the read-only edit.
  UpdateData(false);
}

CJavaSettingDialog02::CJavaSettingDialog02() : CPropertyPage("通信") {
  BeginGroup(QString());
  AddCheck(12210, "ネットワーク接続する(&N)");
  AddCheck(12220, "プロキシサーバを使用する(&U)");
  AddEdit(12230, "IPアドレス(&A)");
  AddEdit(12240, "ポート(&P)", kEditNumber);
  EndGroup();
}

void CJavaSettingDialog02::DoDataExchange(CDataExchange& dx) {
  NetworkSetting& network = m_java->m_network;
  DDX_Check(dx, 12210, network.m_connected);
  DDX_Check(dx, 12220, network.m_useProxy);
  DDX_Text(dx, 12230, network.m_proxyAddress);
  DDV_MaxChars(dx, network.m_proxyAddress, 256);
  CheckHalfWidth(dx, 12230, network.m_proxyAddress);
  DDX_Text(dx, 12240, network.m_proxyPort);
  DDV_MinMaxInt(dx, network.m_proxyPort, 0, 65535);
}

bool CJavaSettingDialog02::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Five digits are enough for 65535 but also admit 70000, so the range check in DoDataExchange is
  // still needed.
  Item<QLineEdit>(12240)->setMaxLength(5);
  EnableProxy();
  return true;
}

// Reads the setting and not the boxes, so it must follow an exchange. The address and port need
// both flags: with m_connected 0 and m_useProxy 1, the proxy box and both edits are disabled, and
// m_useProxy itself is not changed here.
void CJavaSettingDialog02::EnableProxy() {
  bool network = m_java->m_network.m_connected != 0;
  bool proxy = network && m_java->m_network.m_useProxy != 0;
  EnableItem(12220, network);
  EnableItem(12230, proxy);
  EnableItem(12240, proxy);
}

void CJavaSettingDialog02::OnCommand(int id) {
  if (id != 12210 && id != 12220) return;
  UpdateData(true);
  EnableProxy();
}

CJavaSettingDialog03::CJavaSettingDialog03() : CPropertyPage("IrDA") {
  BeginGroup("OBEX通信");
  AddEdit(12310, "IPアドレス(&A)");
  AddEdit(12320, "ポート(&P)", kEditNumber);
  BeginGroup("IrSimple通信");
  AddCheck(1093, "片方向通信をサポートする(&S)");
  AddCheck(1095, "双方向通信をサポートする(&D)");
  EndGroup();
}

void CJavaSettingDialog03::DoDataExchange(CDataExchange& dx) {
  IrdaSetting& irda = m_java->m_irda;
  DDX_Text(dx, 12310, irda.m_obexHost);
  DDV_MaxChars(dx, irda.m_obexHost, 256);
  CheckHalfWidth(dx, 12310, irda.m_obexHost);
  DDX_Text(dx, 12320, irda.m_obexPort);
  DDV_MinMaxInt(dx, irda.m_obexPort, 0, 65535);
  DDX_Check(dx, 1093, oneWay_);
  DDX_Check(dx, 1095, twoWay_);
  // Rebuilds the mode word from the two boxes: one-way alone gives 1, two-way alone 2, both 3. The
  // test for saving keeps a mere load from writing to the setting.
  if (dx.IsSaving()) irda.m_irSimpleModes = (oneWay_ ? 1 : 0) | (twoWay_ ? 2 : 0);
}

bool CJavaSettingDialog03::OnInitDialog() {
  // Splits the mode word before the base call loads the boxes. Comparing with 0 turns bit value 2
  // into a plain 1 for the second box.
  oneWay_ = (m_java->m_irda.m_irSimpleModes & 1) != 0;
  twoWay_ = (m_java->m_irda.m_irSimpleModes & 2) != 0;
  CPropertyPage::OnInitDialog();
  Item<QLineEdit>(12320)->setMaxLength(5);
  bool irda = OpenProjectOption(OptionPack::kIrda);
  for (int id : {12310, 12320, 1093, 1095}) EnableItem(id, irda);
  return true;
}

CJavaSettingDialog04::CJavaSettingDialog04() : CPropertyPage("Bluetooth") {
  BeginGroup("Vesperin Simulator");
  AddEdit(12410, "設定ファイルの名称(&N)");
  AddEdit(12420, "IPアドレス(&A)");
  EndGroup();
}

void CJavaSettingDialog04::DoDataExchange(CDataExchange& dx) {
  IrdaSetting& irda = m_java->m_irda;
  DDX_Text(dx, 12410, irda.m_btSimulatorName);
  DDV_MaxChars(dx, irda.m_btSimulatorName, 256);
  CheckHalfWidth(dx, 12410, irda.m_btSimulatorName);
  DDX_Text(dx, 12420, irda.m_btSimulatorHost);
  DDV_MaxChars(dx, irda.m_btSimulatorHost, 256);
  CheckHalfWidth(dx, 12420, irda.m_btSimulatorHost);
}

bool CJavaSettingDialog04::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // Either of the two Bluetooth options is enough to open both fields.
  bool bluetooth = OpenProjectOption(OptionPack::kBluetoothCorvane) || OpenProjectOption(OptionPack::kBluetoothQuor);
  EnableItem(12410, bluetooth);
  EnableItem(12420, bluetooth);
  return true;
}

CJavaSettingSheet::CJavaSettingSheet(unsigned captionId, QWidget* parent, int firstPage)
    : CPropertySheet(DialogQString(captionId), parent) {
  // The order here defines firstPage, counted from 0: 1 opens the network page and 3 the Bluetooth
  // page. The list names its element type because four different page pointer types give none to
  // deduce.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_page1, &m_page2, &m_page3, &m_page4}) AddPage(page);
  // Set before SetActivePage, so that no page is brought up while its data pointer is still null.
  m_page1.m_project = &Copy();
  m_page2.m_java = m_page3.m_java = m_page4.m_java = &Copy().m_java;
  if (firstPage > 0) SetActivePage(firstPage);
}
