/*
 * Builds the pages of the handset property sheet and moves values between their controls and the
 * settings. The sheet's constructor points the pages at parts of one project copy, so a flag
 * changed on the option page decides what other pages enable when they are next activated.
 * DoDataExchange works in both directions, and several checks in it apply only while saving.
 * Values that do not match a control directly, such as the TV bits and the lists of image sizes,
 * are kept in page members: OnInitDialog unpacks them and OnApply writes them back.
 */
#include "handset_setting_sheet.h"

#include <QComboBox>
#include <QLineEdit>

#include "dialog_strings.h"
#include "emulator_mode_settings.h"
#include "java_setting_sheet.h"
#include "project_paths.h"
#include "ui_responders.h"

namespace {

// One check box and the index of the pack flag it edits. An id of 0 marks an empty cell, as at the
// end of the table: both loops over the table skip it, so its flag is never used.
struct OptionBox {
  int id;
  const char* label;
  OptionPack::Flag flag;
};

// Two columns, in the page's order.
constexpr OptionBox kOptionBoxes[][2] = {
    {{13410, "Unit1(&U)", OptionPack::kUnit1}, {13421, "Enhanced FEPControl(&F)", OptionPack::kEnhancedFepControl}},
    {{13411, "Unit1+Unit2(&O)", OptionPack::kUnit1Unit2}, {13430, "QUOR EnhancedGraphics (&G)", OptionPack::kQuorEnhancedGraphics}},
    {{13412, "Bluetooth(com.corvane)(&E)", OptionPack::kBluetoothCorvane}, {13432, "UnitG(&D)", OptionPack::kUnitG}},
    {{13427, "Bluetooth(com.quor)(&Q)", OptionPack::kBluetoothQuor}, {13434, "QUOR EnhancedRMS(&N)", OptionPack::kQuorEnhancedRms}},
    {{13413, "Camera(&C)", OptionPack::kCamera}, {13435, "QUOR　OPGL(&#)", OptionPack::kQuorOpgl}},
    {{13414, "Barcode(&*)", OptionPack::kBarcode}, {13422, "CVCL Core (&Z)", OptionPack::kCvclCore}},
    {{13415, "IrDA(&I)", OptionPack::kIrda}, {13423, "CVCL Barcode (&Y)", OptionPack::kCvclBarcode}},
    {{13416, "Remote Control(&R)", OptionPack::kRemoteControl}, {13424, "CVCL Remote Control (&X)", OptionPack::kCvclRemoteControl}},
    {{13417, "Voice Recognition(&V)", OptionPack::kVoiceRecognition}, {13425, "CVCL 3D Sound(&S)", OptionPack::kCvcl3dSound}},
    {{13418, "TV(&T)", OptionPack::kTv}, {13431, "CVCL EnhancedGraphics (&H)", OptionPack::kCvclEnhancedGraphics}},
    {{13419, "Karaoke(&K)", OptionPack::kKaraoke}, {13426, "WMA1.1（JSR120）(&W)", OptionPack::kWma11}},
    {{13420, "Motion Control Sensor(&M)", OptionPack::kMotionControlSensor}, {13428, "Mobile3D（JSR184）(&P)", OptionPack::kMobile3d}},
    {{13436, "QUOR VRT", OptionPack::kQuorVrt}, {13429, "LocationAPI（JSR179）(&L)", OptionPack::kLocationApi}},
    {{13433, "QUOR　SIP(&J)", OptionPack::kQuorSip}, {0, nullptr, OptionPack::kUnit1}},
};

// The length check follows the transfer directly because it tests the text that DDX_Text has just
// read.
void ExchangeText(CDataExchange& dx, int id, std::string& text, int limit) {
  DDX_Text(dx, id, text);
  DDV_MaxChars(dx, text, limit);
}

// Names the control before failing, so that the failure belongs to it and not to whichever control
// was exchanged last.
void FailOn(CDataExchange& dx, int id, unsigned message) {
  dx.PrepareControl(id);
  dx.Fail(DialogString(message));
}

}  // namespace

// The first id of each row is the edit that ExchangeDisplays reads. The limits stand in both
// functions and have to be changed together.
void BuildDisplayControls(CDialogForm& form) {
  form.BeginGroup("液晶画面 (Portrait)");
  SpinRow(form, 13102, 13103, "幅(&W)", 120, 1024, 10);
  SpinRow(form, 13105, 13106, "高さ(&H)", 120, 1024, 10);
  SpinRow(form, 13108, 13109, "全画面表示時の高さ(&F)", 120, 1024, 10);
  form.BeginGroup("液晶画面 (Landscape)");
  SpinRow(form, 13104, 13107, "幅(&I)", 120, 1024, 10);
  SpinRow(form, 13110, 13111, "高さ(&E)", 120, 1024, 10);
  SpinRow(form, 13112, 13113, "全画面表示時の高さ(&U)", 120, 1024, 10);
  form.EndGroup();
}

void ExchangeDisplays(CDataExchange& dx, MainDisplay& portrait, MainDisplay& landscape) {
  ExchangeRanged(dx, 13102, portrait.m_width, 120, 1024);
  ExchangeRanged(dx, 13105, portrait.m_height, 120, 1024);
  // The full-screen height may not be less than the normal height, so the height has to be
  // exchanged first. With a height of 320, this line accepts 320 to 1024.
  ExchangeRanged(dx, 13108, portrait.m_fullScreenHeight, portrait.m_height, 1024);
  ExchangeRanged(dx, 13104, landscape.m_width, 120, 1024);
  ExchangeRanged(dx, 13110, landscape.m_height, 120, 1024);
  ExchangeRanged(dx, 13112, landscape.m_fullScreenHeight, landscape.m_height, 1024);
}

void BuildMemoryControls(CDialogForm& form) {
  form.BeginGroup("メモリサイズ (KB)");
  // This row has no spin button, so the range of the heap size is given only in ExchangeMemory.
  form.AddEdit(13211, "ヒープサイズ(&H)", CDialogForm::kEditNumber);
  SpinRow(form, 13221, 13220, "JARサイズ上限(&J)", 50, 3072, 128);
  SpinRow(form, 13231, 13230, "レコードストアサイズ上限(&R)", 10, 8192, 128);
  form.EndGroup();
}

void ExchangeMemory(CDataExchange& dx, JavaVM& vm) {
  ExchangeRanged(dx, 13211, vm.m_heapSizeKb, 512, 32768);
  ExchangeRanged(dx, 13221, vm.m_jarSizeLimitKb, 50, 3072);
  ExchangeRanged(dx, 13231, vm.m_recordStoreLimitKb, 10, 8192);
}

void BuildOptionPackControls(CDialogForm& form) {
  form.BeginGroup("QUORオプション");
  for (const auto& row : kOptionBoxes) {
    form.AddCheck(row[0].id, row[0].label);
    if (row[1].id == 0) continue;
    form.SameRow();
    form.AddCheck(row[1].id, row[1].label);
  }
  form.EndGroup();
}

void ExchangeOptionPack(CDataExchange& dx, OptionPack& pack) {
  for (const auto& row : kOptionBoxes)
    for (const OptionBox& box : row)
      if (box.id) DDX_Check(dx, box.id, pack.m_flags[box.flag]);
}

namespace {

// Unit1+Unit2 includes Unit1.
void ApplyUnitRule(CDialogForm& form, OptionPack& pack) {
  // Reads the boxes first, so that the rule works on the latest click, and writes the pack back at
  // the end, so that a forced Unit1 shows as checked. Unchecking Unit1+Unit2 only unlocks Unit1,
  // which stays on.
  form.UpdateData(true);
  bool both = pack.IsOn(OptionPack::kUnit1Unit2);
  if (both) pack.m_flags[OptionPack::kUnit1] = 1;
  form.EnableItem(13410, !both);
  form.UpdateData(false);
}

}  // namespace

// The controls must already show the pack when this is called, because ApplyUnitRule begins by
// reading them back into it. Page 4 therefore calls the base OnInitDialog first.
void InitOptionPackControls(CDialogForm& form, OptionPack& pack) {
  form.ShowItem(13429, GetExecutionMode() == 2);
  form.ShowItem(13433, !IsSipDisabled());
  ApplyUnitRule(form, pack);
}

void OnOptionPackClick(CDialogForm& form, OptionPack& pack, int id) {
  if (id == 13410 || id == 13411) {
    ApplyUnitRule(form, pack);
  } else if (id == 13412 || id == 13427) {
    form.UpdateData(true);
    // The two Bluetooth boxes exclude each other: a click on 13412 clears the flag of 13427, and
    // the other way round. This happens on unchecking too, so both can be off but a click never
    // leaves both on. The read before it keeps the state of the other boxes from being overwritten
    // by the refresh.
    pack.m_flags[id == 13412 ? OptionPack::kBluetoothQuor : OptionPack::kBluetoothCorvane] = 0;
    form.UpdateData(false);
  }
}

CHandsetSettingDialog01::CHandsetSettingDialog01() : CPropertyPage("表示") { BuildDisplayControls(*this); }

CHandsetSettingDialog02::CHandsetSettingDialog02() : CPropertyPage("メモリサイズ") { BuildMemoryControls(*this); }

namespace {

// These three arrays are indexed like m_fonts: large, medium, small.
constexpr int kFontFace[3] = {13310, 13320, 13330};
constexpr int kFontSize[3] = {13311, 13321, 13331};
constexpr int kFontButton[3] = {13312, 13322, 13332};

}  // namespace

CHandsetSettingDialog03::CHandsetSettingDialog03() : CPropertyPage("フォント") {
  const char* groups[3] = {"Large", "Medium", "Small"};
  const char* buttons[3] = {"設定(&L)...", "設定(&M)...", "設定(&S)..."};
  for (int i = 0; i < 3; ++i) {
    BeginGroup(groups[i]);
    AddEdit(kFontFace[i], "フォント名", kEditReadOnly);
    AddEdit(kFontSize[i], "サイズ", kEditReadOnly);
    SameRow();
    AddButton(kFontButton[i], buttons[i]);
  }
  EndGroup();
}

void CHandsetSettingDialog03::DoDataExchange(CDataExchange& dx) {
  for (int i = 0; i < 3; ++i) {
    DDX_Text(dx, kFontFace[i], m_fonts->m_fonts[i].m_faceName);
    DDX_Text(dx, kFontSize[i], m_fonts->m_fonts[i].m_size);
  }
  if (!dx.IsSaving()) return;
  // Sizes may not grow from large to small, while equal ones pass. With 24, 16 and 20 the first
  // check holds, and the second fails on the medium size because 16 is below 20.
  if (m_fonts->m_fonts[UseFont::kLarge].m_size < m_fonts->m_fonts[UseFont::kMedium].m_size) FailOn(dx, 13311, 32216);
  if (m_fonts->m_fonts[UseFont::kMedium].m_size < m_fonts->m_fonts[UseFont::kSmall].m_size) FailOn(dx, 13321, 32217);
}

void CHandsetSettingDialog03::OnCommand(int id) {
  for (int i = 0; i < 3; ++i) {
    if (id != kFontButton[i]) continue;
    WinFontRec& font = m_fonts->m_fonts[i];
    FontChoice choice;
    choice.faceName = SjisToQString(font.m_faceName);
    choice.pointSizeTenths = font.m_size * 10;
    // The record is touched only after the dialog has been accepted, so cancelling leaves the font
    // as it was.
    if (!RunFontDialog(choice)) return;
    // Qt's font choice has no character set or pitch byte: the record keeps its own.
    font.m_faceName = QStringToSjis(choice.faceName);
    // The dialog counts in tenths of a point and the record in whole sizes: 12 goes in as 120, and
    // 125 comes back as 12. The order of the three sizes is not tested here but at the next save.
    font.m_size = choice.pointSizeTenths / 10;
    UpdateData(false);
  }
}

CHandsetSettingDialog04::CHandsetSettingDialog04() : CPropertyPage("QUORオプション") { BuildOptionPackControls(*this); }

bool CHandsetSettingDialog04::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  InitOptionPackControls(*this, *m_pack);
  return true;
}

CHandsetSettingDialog05::CHandsetSettingDialog05() : CPropertyPage("システムプロパティ") {
  BeginGroup(QString());
  AddEdit(13510, "microedition.platform(&P)");
  AddEdit(13530, "microedition.locale(&L)");
  // The group gets an id of its own so that OnInitDialog can show or hide it by execution mode.
  BeginGroup("User-Agent", 13540);
  AddCheck(13541, "User-Agent の文字列を指定する(&S)");
  AddEdit(13542, QString());
  AddStatic(13543, "※半角英数字で入力してください");
  EndGroup();
}

void CHandsetSettingDialog05::DoDataExchange(CDataExchange& dx) {
  ExchangeText(dx, 13510, m_property->m_platform, 32);
  ExchangeText(dx, 13530, m_property->m_locale, 32);
  DDX_Check(dx, 13541, m_property->m_useOwnUserAgent);
  ExchangeText(dx, 13542, m_property->m_userAgent, 255);
  CheckHalfWidth(dx, 13510, m_property->m_platform);
  CheckHalfWidth(dx, 13530, m_property->m_locale);
  CheckHalfWidth(dx, 13542, m_property->m_userAgent);
  // An empty text is refused only while the box is checked. The length and half-width checks above
  // run whether it is checked or not.
  if (dx.IsSaving() && m_property->m_useOwnUserAgent && m_property->m_userAgent.empty()) FailOn(dx, 13542, 32223);
}

bool CHandsetSettingDialog05::OnInitDialog() {
  // The base call loads the controls from the settings, so it has to come before IsChecked is
  // asked below.
  CPropertyPage::OnInitDialog();
  ShowItem(13540, GetExecutionMode() != 0);
  EnableItem(13542, IsChecked(13541));
  return true;
}

void CHandsetSettingDialog05::OnCommand(int id) {
  if (id == 13541) EnableItem(13542, IsChecked(13541));
}

CHandsetSettingDialog07::CHandsetSettingDialog07() : CPropertyPage("リソース") {
  BeginGroup("リソースフォルダ");
  AddEdit(10106, QString(), kEditReadOnly);
  SameRow();
  AddButton(10107, "参照(&F)...");
  BeginGroup("ストレージ");
  AddEdit(13711, "端末ストレージの空き容量(バイト)(&H)");
  AddCheck(13710, "外部ストレージをサポートする(&O)");
  AddEdit(13712, "外部ストレージの空き容量(バイト)(&C)");
  AddCombo(13740, "外部ストレージの書き込み属性(&W)", {"Writable", "WriteProtect", "ROM card"});
  EndGroup();
}

void CHandsetSettingDialog07::DoDataExchange(CDataExchange& dx) {
  StorageInfo& storage = m_project->m_handset.m_storage;
  ExchangeText(dx, 10106, m_resourceFolder, 260);
  // Both free sizes pass through doubles, so a number too large for 32 bits can still be read and
  // then refused. 2147483647 is accepted and 2147483648 is not, which keeps the casts in OnApply
  // within range; -1 is the lowest value allowed.
  DDX_WholeDouble(dx, 13711, handsetFree_);
  DDV_MinMaxDouble(dx, handsetFree_, -1, 2147483647);
  DDX_Check(dx, 13710, storage.m_externalSupported);
  DDX_WholeDouble(dx, 13712, cardFree_);
  DDV_MinMaxDouble(dx, cardFree_, -1, 2147483647);
  DDX_CBIndex(dx, 13740, storage.m_cardWriteAttribute);
}

bool CHandsetSettingDialog07::OnInitDialog() {
  // The members are filled before the base call, which loads the edits from them through
  // DoDataExchange.
  handsetFree_ = m_project->m_handset.m_storage.m_handsetFreeSize;
  cardFree_ = m_project->m_handset.m_storage.m_cardFreeSize;
  return CPropertyPage::OnInitDialog();
}

bool CHandsetSettingDialog07::OnSetActive() {
  CPropertyPage::OnSetActive();
  // Repeated on each activation because the Unit1 flag belongs to another page and may have
  // changed in the meantime.
  EnableStorage();
  return true;
}

// The handset size and the external storage box depend on Unit1 alone. The card's size and write
// attribute need Unit1 and external support together.
void CHandsetSettingDialog07::EnableStorage() {
  const CHandsetSetting& handset = m_project->m_handset;
  bool unit1 = handset.m_optionPack.IsOn(OptionPack::kUnit1);
  bool external = unit1 && handset.m_storage.m_externalSupported != 0;
  EnableItem(13711, unit1);
  EnableItem(13710, unit1);
  EnableItem(13740, external);
  EnableItem(13712, external);
}

// Only the two free sizes need copying here: DoDataExchange has already written the support flag
// and the write attribute into the project copy.
bool CHandsetSettingDialog07::OnApply() {
  m_project->m_handset.m_storage.m_handsetFreeSize = static_cast<std::int32_t>(handsetFree_);
  m_project->m_handset.m_storage.m_cardFreeSize = static_cast<std::int32_t>(cardFree_);
  return true;
}

void CHandsetSettingDialog07::OnCommand(int id) {
  if (id == 13710) {
    // Reads the clicked box into the settings before they are asked. Unit1 is not tested again,
    // since EnableStorage leaves this box disabled without it.
    UpdateData(true);
    bool external = m_project->m_handset.m_storage.m_externalSupported != 0;
    EnableItem(13740, external);
    EnableItem(13712, external);
  } else if (id == 10107) {
    std::string chosen;
    if (!BrowseForFolder(DialogString(32103), ResolveProjectPath(m_resourceFolder), &chosen)) return;
    m_project->SetResourceFolder(HostTextToStored(chosen));
    // The folder is read back from the project rather than taken from the dialog, so the edit
    // shows it in the form the project returns. The project copy has changed at this point
    // already, without waiting for OnApply.
    m_resourceFolder = m_project->GetResourceFolder();
    UpdateData(false);
  }
}

namespace {

constexpr int kTvBoxes[3] = {13826, 13827, 13828};

}  // namespace

CHandsetSettingDialog08::CHandsetSettingDialog08() : CPropertyPage("ミドルウェア(１)") {
  BeginGroup("バーコード");
  AddCheck(13802, "JANコードをサポートする(&J)");
  AddCheck(13803, "QRコードをサポートする(&Q)");
  AddRadioGroup({{13804, "single"}, {13805, "continuous"}}, true);
  BeginGroup("TV");
  AddCheck(13826, "地上波アナログをサポートする(&N)");
  AddCheck(13827, "CATVをサポートする(&C)");
  AddCheck(13828, "地上波デジタルをサポートする(&D)");
  AddCombo(13831, "予約機能",
           {"サポートなし", "録画のみサポート", "視聴のみサポート", "視聴・録画サポート（予約情報一括管理）",
            "視聴・録画サポート（予約情報個別管理）"});
  // Both limits are read-only edits: the first is changed through its spin button, and the second
  // is worked out from it.
  AddEdit(13832, "録画予約の最大数", kEditReadOnly | kEditNumber);
  AddSpin(13833, 13832);
  AddEdit(13834, "視聴予約の最大数", kEditReadOnly | kEditNumber);
  BeginGroup("Bluetooth");
  AddCheck(13829, "Bluetoothデバイスを公開する(&B)");
  AddCheck(13830, "K!アプリがBluetoothを使用する(&V)");
  BeginGroup("3D / 音声認識 / 位置");
  AddCombo(13807, "3D描画エンジン", {"Lumacrest V3", "Lumacrest V4"});
  AddEdit(13811, "認識言語");
  AddCheck(13812, "Location API （JSR179）で方位測定をサポートする(&M)");
  AddCheck(13813, "Location API （JSR179）の位置情報の入力を設定ファイルからおこなう(&F)");
  EndGroup();
}

void CHandsetSettingDialog08::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 13802, m_ext->m_janCode);
  DDX_Check(dx, 13803, m_ext->m_qrCode);
  DDX_Radio(dx, 13804, m_ext->m_barcodeReadMode);
  for (int i = 0; i < 3; ++i) DDX_Check(dx, kTvBoxes[i], tvFlags_[i]);
  DDX_CBIndex(dx, 13831, m_ext->m_tvReservationSupport);
  ExchangeRanged(dx, 13832, m_ext->m_maxRecordings, 1, 19);
  // Only the recording limit is stored, and the viewing limit is what remains of 20: 7 recordings
  // leave 13. The range of 1 to 19 above keeps both at 1 or more.
  if (!dx.IsSaving()) SetItemText(13834, QString::number(20 - m_ext->m_maxRecordings));
  DDX_Check(dx, 13829, m_ext->m_publishBluetooth);
  DDX_Check(dx, 13830, m_ext->m_javaBluetooth);
  DDX_CBIndex(dx, 13807, m_ext->m_3dEngineGeneration);
  ExchangeText(dx, 13811, m_ext->m_recognitionLanguages, 128);
  CheckHalfWidth(dx, 13811, m_ext->m_recognitionLanguages);
  DDX_Check(dx, 13812, m_ext->m_compass);
  DDX_Check(dx, 13813, m_ext->m_locationFromFile);
}

bool CHandsetSettingDialog08::OnInitDialog() {
  Item<CStepSpinButtonCtrl>(13833)->SetRange(1, 19);
  // Bit i of the stored value belongs to box i, so 5 checks the first and the third. This has to
  // precede the base call, which loads the boxes from tvFlags_.
  for (int i = 0; i < 3; ++i) tvFlags_[i] = (m_ext->m_tvKinds >> i) & 1;
  CPropertyPage::OnInitDialog();
  // Set last, so that filling the edits during initialisation is not taken by OnEditChanged for a
  // change by the user, which could bring up the question about reservations.
  initialised_ = true;
  return true;
}

bool CHandsetSettingDialog08::OnSetActive() {
  CPropertyPage::OnSetActive();
  EnableControls();
  return true;
}

// Sets the state of the controls from the pack flags, the execution mode and the chosen
// reservation support. It runs on activation, as the flags are edited on another page, and again
// when the reservation combo changes.
void CHandsetSettingDialog08::EnableControls() {
  bool operatorDomain = GetExecutionMode() == 2;
  for (int id : {13812, 13813}) {
    ShowItem(id, operatorDomain);
    EnableItem(id, operatorDomain && m_pack->IsOn(OptionPack::kLocationApi));
  }
  for (int id : {13802, 13803, 13804, 13805}) EnableItem(id, m_pack->IsOn(OptionPack::kBarcode));
  EnableItem(13811, m_pack->IsOn(OptionPack::kVoiceRecognition));
  bool tv = m_pack->IsOn(OptionPack::kTv);
  for (int id : {13826, 13827, 13828, 13831}) EnableItem(id, tv);
  // Index 4 is the last entry of the combo, where recordings and viewings are managed
  // individually. The two limits can be set only with that choice.
  bool individual = tv && Item<QComboBox>(13831)->currentIndex() == 4;
  for (int id : {13832, 13833, 13834}) EnableItem(id, individual);
  bool bluetooth = m_pack->IsOn(OptionPack::kBluetoothCorvane) || m_pack->IsOn(OptionPack::kBluetoothQuor);
  EnableItem(13829, bluetooth);
  EnableItem(13830, bluetooth);
}

// Asks before a change that would cost the open project its TV reservations. Without an open
// project or without reservations it agrees silently. A yes clears them and marks the project as
// modified; after a no the caller has to put its control back to the stored value.
bool CHandsetSettingDialog08::MayChangeReservations() {
  CProjectData* open = GetCurrentProject();
  if (!open || open->m_status.m_tv.m_reserveCount < 1) return true;
  if (AfxMessageBox(DialogString(32232), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  // The open project changes at once, whatever becomes of the sheet.
  open->m_status.m_tv.ClearReserves();
  open->SetModified(true);
  return true;
}

void CHandsetSettingDialog08::OnCommand(int id) {
  for (int i = 0; i < 3; ++i) {
    if (id != kTvBoxes[i]) continue;
    int checked = 0;
    // The boxes already show the click, so a count of 0 means that the last one was just
    // unchecked. It is checked again, which keeps at least one kind of TV selected.
    for (int box : kTvBoxes) checked += IsChecked(box) ? 1 : 0;
    if (checked == 0) {
      AfxMessageBox(DialogString(32220));
      SetChecked(id, true);
      return;
    }
    if (!MayChangeReservations()) {
      // tvFlags_ still holds the state before the click, so reloading the controls from it undoes
      // the click.
      UpdateData(false);
      return;
    }
    tvFlags_[i] = IsChecked(id) ? 1 : 0;
  }
}

void CHandsetSettingDialog08::OnComboChanged(int id) {
  if (id != 13831) return;
  auto* combo = Item<QComboBox>(13831);
  // Picking the stored entry again ends here, before any question about reservations.
  if (combo->currentIndex() == m_ext->m_tvReservationSupport) return;
  if (!MayChangeReservations()) {
    UpdateData(false);
    return;
  }
  m_ext->m_tvReservationSupport = combo->currentIndex();
  // The new choice decides whether the two limits can be edited.
  EnableControls();
}

void CHandsetSettingDialog08::OnEditChanged(int id) {
  if (id != 13832 || !initialised_) return;
  std::int32_t wanted = Item<CStepSpinButtonCtrl>(13833)->GetPos();
  // An unchanged number ends here, so putting the old one back after a refusal does not raise the
  // question a second time.
  if (wanted == m_ext->m_maxRecordings) return;
  if (!MayChangeReservations()) {
    SetItemText(13832, QString::number(m_ext->m_maxRecordings));
    return;
  }
  m_ext->m_maxRecordings = wanted;
  SetItemText(13834, QString::number(20 - wanted));
}

bool CHandsetSettingDialog08::OnApply() {
  // Reverses the unpacking in OnInitDialog: flags 1, 0, 1 give 1 | 4 = 5. The value is built from
  // the three flags alone, so no other bits are carried over.
  m_ext->m_tvKinds = (tvFlags_[0] ? 1 : 0) | (tvFlags_[1] ? 2 : 0) | (tvFlags_[2] ? 4 : 0);
  return true;
}

namespace {

// Stored video formats by list index: "MP4", "MPEG4", "OTHER".
constexpr std::int32_t kVideoFormats[3] = {4, 3, 1};

}  // namespace

CHandsetSettingDialog09::CHandsetSettingDialog09() : CPropertyPage("ミドルウェア(２)") {
  BeginGroup("カメラ");
  AddCombo(13814, "画像エンコード", {"サポートなし", "JPEGのみサポート", "PNGのみサポート", "PNGとJPEGをサポート"});
  // The two combos for set numbers get no entries here, because cameras_ and videos_ are attached
  // to them in OnInitDialog.
  AddCombo(13815, "画像サイズ番号");
  SameRow();
  AddButton(13816, "追加");
  SameRow();
  AddButton(13817, "削除");
  SpinRow(*this, 13819, 13818, "幅(ドット)", 0, 32767, 10);
  SpinRow(*this, 13821, 13820, "高さ(ドット)", 0, 32767, 10);
  BeginGroup("ビデオ");
  AddCombo(13835, "ビデオフォーマット", {"MP4", "MPEG4", "OTHER"});
  AddCombo(13836, "ビデオサイズ番号");
  SameRow();
  AddButton(13837, "追加");
  SameRow();
  AddButton(13838, "削除");
  SpinRow(*this, 13840, 13839, "幅(ドット)", 0, 32767, 10);
  SpinRow(*this, 13842, 13841, "高さ(ドット)", 0, 32767, 10);
  AddCheck(13843, "メールモードをサポートする（&M）");
  AddCheck(13844, "非制限モードをサポートする（&U)");
  EndGroup();
}

void CHandsetSettingDialog09::DoDataExchange(CDataExchange& dx) {
  DDX_CBIndex(dx, 13814, m_ext->m_cameraEncoding);
  // The sizes and modes are exchanged with camera_ and video_, working copies of the selected
  // sets. The lists themselves change only when ReplaceCurrent, Select, Add or DeleteCurrent is
  // called.
  ExchangeRanged(dx, 13819, camera_.m_width, 0, 32767);
  ExchangeRanged(dx, 13821, camera_.m_height, 0, 32767);
  DDX_CBIndex(dx, 13835, videoFormatIndex_);
  ExchangeRanged(dx, 13840, video_.m_width, 0, 32767);
  ExchangeRanged(dx, 13842, video_.m_height, 0, 32767);
  DDX_Check(dx, 13843, video_.m_mailMode);
  DDX_Check(dx, 13844, video_.m_unrestrictedMode);
  // A video set needs at least one of the two modes. With no sets in the list the boxes describe
  // nothing, so the check is skipped.
  if (dx.IsSaving() && videos_.Count() > 0 && !video_.m_mailMode && !video_.m_unrestrictedMode) FailOn(dx, 13843, 32251);
}

bool CHandsetSettingDialog09::OnInitDialog() {
  // The lists and working copies are filled before the base call at the end loads the controls
  // from them. The second bound keeps the loop within kMaxSets even if the stored count is larger.
  for (int i = 0; i < m_ext->m_cameraCount && i < ExtSetting::kMaxSets; ++i) cameras_.Append(m_ext->m_cameras[i]);
  for (int i = 0; i < m_ext->m_videoCount && i < ExtSetting::kMaxSets; ++i) videos_.Append(m_ext->m_videos[i]);
  if (CameraSet* first = cameras_.Current()) camera_ = *first;
  if (VideoSet* first = videos_.Current()) video_ = *first;
  // Reverses kVideoFormats: 4 gives index 0, 3 gives 1, and any other value gives 2, "OTHER". A
  // stored 7 would thus be saved as 1.
  videoFormatIndex_ = m_ext->m_videoFormat == 4 ? 0 : m_ext->m_videoFormat == 3 ? 1 : 2;
  cameras_.Init(this, 13815, ExtSetting::kMaxSets);
  videos_.AddDependent(13843);
  videos_.AddDependent(13844);
  videos_.Init(this, 13836, ExtSetting::kMaxSets);
  return CPropertyPage::OnInitDialog();
}

bool CHandsetSettingDialog09::OnSetActive() {
  CPropertyPage::OnSetActive();
  // The Camera flag governs the whole page and is edited on another one, so it is read anew on
  // each activation.
  bool camera = m_pack->IsOn(OptionPack::kCamera);
  EnableItem(13814, camera);
  EnableItem(13835, camera);
  cameras_.SetEnabled(camera);
  cameras_.Refresh();
  videos_.SetEnabled(camera);
  videos_.Refresh();
  return true;
}

void CHandsetSettingDialog09::OnComboChanged(int id) {
  if (id == 13815) {
    // The controls still hold the set that was selected before. If its values are refused, the
    // combo goes back to that set, so the edits stay with the set they belong to.
    if (!UpdateData(true)) {
      cameras_.RestoreSelection();
      return;
    }
    // Select is given the edited set and returns the one to show, which becomes the new working
    // copy.
    camera_ = *cameras_.Select(camera_);
    UpdateData(false);
  } else if (id == 13836) {
    if (!UpdateData(true)) {
      videos_.RestoreSelection();
      return;
    }
    video_ = *videos_.Select(video_);
    UpdateData(false);
  }
}

void CHandsetSettingDialog09::OnCommand(int id) {
  switch (id) {
    case 13816:
      if (!UpdateData(true)) return;
      // The edited values go back into the list before Add's result overwrites the working copy;
      // otherwise they would be lost.
      cameras_.ReplaceCurrent(camera_);
      camera_ = *cameras_.Add(CameraSet());
      break;
    case 13817:
      // Nothing is read from the controls first, as the set being edited is the one to go. If
      // DeleteCurrent returns null, the working copy keeps its values.
      if (CameraSet* current = cameras_.DeleteCurrent()) camera_ = *current;
      break;
    case 13837:
      if (!UpdateData(true)) return;
      videos_.ReplaceCurrent(video_);
      video_ = *videos_.Add(VideoSet());
      break;
    case 13838:
      if (VideoSet* current = videos_.DeleteCurrent()) video_ = *current;
      break;
    // Other commands leave before the refresh below, which would replace unsaved input with the
    // members' values.
    default: return;
  }
  UpdateData(false);
}

bool CHandsetSettingDialog09::OnApply() {
  // Edits made since the last change of selection are only in the working copies, so they go into
  // the lists before these are copied out.
  cameras_.ReplaceCurrent(camera_);
  videos_.ReplaceCurrent(video_);
  // An index outside 0 to 2, such as -1 for a combo without a selection, is stored as "OTHER".
  m_ext->m_videoFormat = kVideoFormats[videoFormatIndex_ >= 0 && videoFormatIndex_ < 3 ? videoFormatIndex_ : 2];
  // The stored sets are cleared and added again from the list, so deleted ones do not linger.
  m_ext->ClearCameraSets();
  for (int i = 0; i < cameras_.Count(); ++i) m_ext->AddCameraSet(cameras_.At(i)->m_width, cameras_.At(i)->m_height);
  m_ext->ClearVideoSets();
  for (int i = 0; i < videos_.Count(); ++i) m_ext->AddVideoSet(*videos_.At(i));
  return true;
}

CHandsetSettingDialog10::CHandsetSettingDialog10() : CPropertyPage("アドレス帳") {
  BeginGroup(QString());
  AddCheck(13912, "電話番号検索をサポートする（&N）");
  AddCheck(13913, "メールアドレス検索をサポートする（&M)");
  for (int i = 0; i < AddressSupport::kGroupCount; ++i)
    AddEdit(13902 + i, QString::asprintf("グループ名称 %02d (&%c)", i + 1, 'A' + i));
  EndGroup();
}

void CHandsetSettingDialog10::DoDataExchange(CDataExchange& dx) {
  DDX_Check(dx, 13912, m_address->m_phoneSearch);
  DDX_Check(dx, 13913, m_address->m_mailSearch);
  for (int i = 0; i < AddressSupport::kGroupCount; ++i) ExchangeText(dx, 13902 + i, m_address->m_groups[i], 16);
  for (int i = 0; i < AddressSupport::kGroupCount; ++i) CheckHalfWidth(dx, 13902 + i, m_address->m_groups[i]);
  if (!dx.IsSaving()) return;
  // Each group needs a name on saving. The option flag is not consulted, so this holds even while
  // OnSetActive has the edits disabled.
  for (int i = 0; i < AddressSupport::kGroupCount; ++i)
    if (m_address->m_groups[i].empty()) FailOn(dx, 13902 + i, 32223);
}

bool CHandsetSettingDialog10::OnSetActive() {
  CPropertyPage::OnSetActive();
  bool on = m_pack->IsOn(OptionPack::kUnit1Unit2);
  // One run of ids covers the group edits, from 13902 on, and the two search boxes, 13912 and
  // 13913. More than ten groups would run into the ids of the boxes.
  for (int id = 13902; id <= 13913; ++id) EnableItem(id, on);
  return true;
}

namespace {

// A number text of at most `digits` digits: 32271 for other characters, else `tooLong`.
void ExchangeNumberText(CDataExchange& dx, int id, std::string& text, int digits, unsigned tooLong) {
  DDX_Text(dx, id, text);
  if (!dx.IsSaving()) {
    // The edit gets its limit after its text, and Qt cuts a text that is already longer down to
    // the limit.
    dx.Form()->Item<QLineEdit>(id)->setMaxLength(digits);
    return;
  }
  if (!IsDigitText(text)) dx.Fail(DialogString(32271));
  // Digits take one byte each, so for a text that passed the digit test the size is the number of
  // digits.
  if (static_cast<int>(text.size()) > digits) dx.Fail(DialogString(tooLong));
}

}  // namespace

CHandsetSettingDialog11::CHandsetSettingDialog11() : CPropertyPage("IMEI") {
  BeginGroup(QString());
  AddEdit(1053, "端末識別番号(&I)", kEditNumber);
  EndGroup();
}

// The length check sets only an upper bound, so a number of fewer than 15 digits is not refused
// for its length.
void CHandsetSettingDialog11::DoDataExchange(CDataExchange& dx) { ExchangeNumberText(dx, 1053, m_imei->m_imei, 15, 32272); }

CHandsetSettingDialog12::CHandsetSettingDialog12() : CPropertyPage("自局番号") {
  BeginGroup(QString());
  AddEdit(1054, "電話番号(&B)", kEditNumber);
  AddStatic(0, "※ハイフン「-」は入力不要");
  EndGroup();
}

void CHandsetSettingDialog12::DoDataExchange(CDataExchange& dx) {
  ExchangeNumberText(dx, 1054, m_number->m_number, 11, 32273);
}

CHandsetSettingDialog13::CHandsetSettingDialog13() : CPropertyPage("伝送速度") {
  BeginGroup(QString());
  AddCombo(1058, "端末伝送速度(&T)",
           {"RAB_NULL", "RAB_GRPS", "RAB_R99", "RAB_HSDPA_C6", "RAB_HSDPA_C7", "RAB_MEASUREMENT", "RAB_INDEFINITE"});
  EndGroup();
}

CHandsetSettingSheet::CHandsetSettingSheet(unsigned captionId, QWidget* parent, int firstPage)
    : CPropertySheet(DialogQString(captionId), parent) {
  // The order of this list is the order of the pages, and firstPage counts in it from 0.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_page1, &m_page2, &m_page3, &m_page4, &m_page5, &m_page7,
                                                                   &m_page8, &m_page9, &m_page10, &m_page11, &m_page12,
                                                                   &m_page13})
    AddPage(page);
  // The pages keep plain pointers into this copy, so it must stay in place for as long as they are
  // in use. A change on one page is thereby visible to the others at once.
  CHandsetSetting& handset = Copy().m_handset;
  m_page1.m_portrait = &handset.m_mainDisplay;
  m_page1.m_landscape = &handset.m_landscapeDisplay;
  m_page2.m_vm = &handset.m_javaVm;
  m_page3.m_fonts = &handset.m_useFont;
  m_page4.m_pack = &handset.m_optionPack;
  m_page5.m_property = &handset.m_systemProperty;
  m_page7.m_project = &Copy();
  // The folder shown comes from the open project if there is one, and otherwise from the copy.
  m_page7.m_resourceFolder = GetCurrentProject() ? GetCurrentProject()->GetResourceFolder() : Copy().GetResourceFolder();
  m_page8.m_ext = m_page9.m_ext = &handset.m_ext;
  m_page8.m_pack = m_page9.m_pack = m_page10.m_pack = &handset.m_optionPack;
  m_page10.m_address = &handset.m_addressSupport;
  m_page11.m_imei = &handset.m_imei;
  m_page12.m_number = &handset.m_myPhoneNumber;
  m_page13.m_speed = &handset.m_speed;
  // Done last, because activating a page can read through the pointers set above.
  if (firstPage > 0) SetActivePage(firstPage);
}
