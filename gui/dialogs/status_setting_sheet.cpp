/*
 * Builds the status settings sheet, whose pages edit one working copy of the open project's
 * CStatusSetting through m_status. When first shown, a page turns stored values into list
 * positions where it needs them and loads its controls; on leaving, DoDataExchange writes the
 * input back to the copy or to page members. Positions held in page members, and the reservation
 * being edited, reach the copy at the latest in OnApply, when OK is pressed. Options and
 * capabilities such as TV support are read from the open project itself, not from the copy.
 */
#include "status_setting_sheet.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "dialog_strings.h"
#include "emulator_mode_settings.h"
#include "position_forms.h"
#include "tv_reservations.h"
#include "ui_responders.h"
#include "win_vm_interface.h"

namespace {

struct ListEntry {
  const char* text;
  const char* stored;
};

const std::vector<ListEntry> kPushHistory = {{"False", "false"}, {"True", "true"}};
const std::vector<ListEntry> kNetwork = {{"3G/GSM", "0"}, {"WLAN", "1"}, {"圏外", "9"}, {"null", "null"}};

// The SIP entry shifts what follows: position 2 stands for "11" with SIP and for "12" without.
// Filling, lookup and storing therefore all have to use this same list.
std::vector<ListEntry> ResumeEntries() {
  std::vector<ListEntry> entries = {{"初期状態", "0"}, {"通常再開", "1"}};
  if (!IsSipDisabled()) entries.push_back({"SIPによる再開要求", "11"});
  entries.push_back({"ResisterAlarmによる再開要求", "12"});
  return entries;
}

// The entry whose stored text equals the field, else the last one.
int EntryIndex(const std::vector<ListEntry>& entries, const std::string& stored) {
  // An unknown text selects the last entry, so a network value of "5" shows as "null", and OnApply
  // then stores that entry's text.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (stored == entries[i].stored) return static_cast<int>(i);
  return static_cast<int>(entries.size()) - 1;
}

void FillList(CDialogForm& form, int id, const std::vector<ListEntry>& entries) {
  auto* combo = form.Item<QComboBox>(id);
  combo->clear();
  for (const ListEntry& entry : entries) combo->addItem(QString::fromUtf8(entry.text));
}

void FillChannelKinds(CDialogForm& form, int id, const std::vector<int>& kinds) {
  auto* combo = form.Item<QComboBox>(id);
  combo->clear();
  for (int kind : kinds) combo->addItem(DialogQString(32106 + kind));
}

// Inverse of KindAt for the kinds in the list: with {1, 3}, kind 3 is position 1 and position 1 is
// kind 3. A kind that is not offered falls to position 0.
int KindIndex(const std::vector<int>& kinds, int kind) {
  auto it = std::find(kinds.begin(), kinds.end(), kind);
  return it == kinds.end() ? 0 : static_cast<int>(it - kinds.begin());
}

int KindAt(const std::vector<int>& kinds, int index) {
  if (kinds.empty()) return 0;
  return kinds[index >= 0 && index < static_cast<int>(kinds.size()) ? index : 0];
}

int OpenProjectTvKinds() {
  CProjectData* open = GetCurrentProject();
  return open ? open->m_handset.m_ext.m_tvKinds : 0;
}

bool IsNoApplicationActive() {
  CWinVMInterface* vm = GetVMInterface();
  // Without a virtual machine the state counts as 2, so reservations can still be edited.
  int state = vm ? vm->GetVmState() : 2;
  return state == 1 || state == 2;
}

}  // namespace

// Bit n - 1 of the mask stands for kind n: a mask of 5 gives {1, 3}.
std::vector<int> OfferedChannelKinds(int supportedKinds) {
  std::vector<int> kinds;
  for (int kind = 1; kind <= 3; ++kind)
    if (supportedKinds & (1 << (kind - 1))) kinds.push_back(kind);
  return kinds;
}

// An unknown kind leaves both outputs as they are, so the caller must have set them.
void ChannelRange(int kind, int* lower, int* upper) {
  switch (kind) {
    case 1: *lower = 1, *upper = 62; break;
    case 2: *lower = 13, *upper = 63; break;
    case 3: *lower = 13, *upper = 62; break;
    default: break;
  }
}

CStatusSettingDialog01::CStatusSettingDialog01() : CPropertyPage("端末") {
  BeginGroup("端末状態");
  SpinRow(*this, 11103, 11104, "バッテリー残量(&B) %", 0, 100, 10);
  SpinRow(*this, 11106, 11107, "電界強度(&E) %", 0, 100, 10);
  BeginGroup("マナーモード設定(&M)");
  AddRadioGroup({{11109, "On"}, {11110, "Off"}}, true);
  BeginGroup("通話情報");
  SpinRow(*this, 11113, 11114, "積算通話料金(&C) 円", 0, 32767, 1);
  SpinRow(*this, 11116, 11117, "積算通話時間(&T) 秒", 0, 32767, 1);
  SpinRow(*this, 11119, 11120, "直前の通話の通話料金(&L) 円", 0, 32767, 1);
  SpinRow(*this, 11122, 11123, "直前の通話の通話時間(&I) 秒", 0, 32767, 1);
  BeginGroup("システムプロパティ");
  AddCombo(1057, "PUSH受信履歴からの起動(&P)");
  AddCombo(13741, "再開種別(&R)");
  AddCombo(13742, "在圏網状態種別(&Z)");
  EndGroup();
}

void CStatusSettingDialog01::DoDataExchange(CDataExchange& dx) {
  ExchangeRanged(dx, 11103, m_status->m_handset.m_battery, 0, 100);
  ExchangeRanged(dx, 11106, m_status->m_handset.m_signal, 0, 100);
  DDX_Radio(dx, 11109, manner_);
  ExchangeRanged(dx, 11113, m_status->m_call.m_totalCharge, 0, 32767);
  ExchangeRanged(dx, 11116, m_status->m_call.m_totalTime, 0, 32767);
  ExchangeRanged(dx, 11119, m_status->m_call.m_lastCharge, 0, 32767);
  ExchangeRanged(dx, 11122, m_status->m_call.m_lastTime, 0, 32767);
  DDX_CBIndex(dx, 1057, lists_[0]);
  DDX_CBIndex(dx, 13741, lists_[1]);
  DDX_CBIndex(dx, 13742, lists_[2]);
}

bool CStatusSettingDialog01::OnInitDialog() {
  const QuorSystemProperty& property = m_status->m_quorSystemProperty;
  FillList(*this, 1057, kPushHistory);
  FillList(*this, 13741, ResumeEntries());
  FillList(*this, 13742, kNetwork);
  // The positions have to be worked out before the base call, which loads the controls from these
  // members, and the lists have to be filled before a position can be selected.
  lists_[0] = EntryIndex(kPushHistory, property.m_pushHistory);
  lists_[1] = EntryIndex(ResumeEntries(), property.m_resumeMode);
  lists_[2] = EntryIndex(kNetwork, property.m_networkConfiguration);
  // The radio position runs opposite to the stored flag: position 0 is On, stored as 1.
  manner_ = m_status->m_handset.m_mannerMode == 1 ? 0 : 1;
  CPropertyPage::OnInitDialog();
  for (int id : {11113, 11114, 11116, 11117, 11119, 11120, 11122, 11123}) {
    // The ids mix edits with their spin buttons, hence the test; five digits are enough for 32767.
    if (auto* edit = Item<QLineEdit>(id)) edit->setMaxLength(5);
    EnableItem(id, OpenProjectHasOption(OptionPack::kUnit1Unit2));
  }
  return true;
}

// Turns the positions saved by DoDataExchange into stored texts. A position outside the list, such
// as -1 for no selection, gives the last entry, as in EntryIndex.
bool CStatusSettingDialog01::OnApply() {
  QuorSystemProperty& property = m_status->m_quorSystemProperty;
  auto stored = [](const std::vector<ListEntry>& entries, int index) {
    return entries[index >= 0 && index < static_cast<int>(entries.size()) ? index : entries.size() - 1].stored;
  };
  property.m_pushHistory = stored(kPushHistory, lists_[0]);
  property.m_resumeMode = stored(ResumeEntries(), lists_[1]);
  property.m_networkConfiguration = stored(kNetwork, lists_[2]);
  m_status->m_handset.m_mannerMode = manner_ == 0 ? 1 : 0;
  return true;
}

CStatusSettingDialog02::CStatusSettingDialog02() : CPropertyPage("位置(デバイス制御)") {
  BuildDevicePositionControls(*this);
}

void CStatusSettingDialog02::DoDataExchange(CDataExchange& dx) { ExchangeDevicePosition(dx, m_status->m_location); }

CStatusSettingDialog031::CStatusSettingDialog031() : CPropertyPage("方位(Location API)") { BuildCompassControls(*this); }

void CStatusSettingDialog031::DoDataExchange(CDataExchange& dx) { ExchangeCompass(dx, m_status->m_compass); }

bool CStatusSettingDialog031::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (OpenProjectHasOption(OptionPack::kLocationApi)) {
    EnableItem(11307, m_status->m_compass.m_pitchValid != 0);
    EnableItem(11310, m_status->m_compass.m_rollValid != 0);
  } else {
    for (int id : {11302, 11304, 11306, 11307, 11309, 11310}) EnableItem(id, false);
  }
  return true;
}

void CStatusSettingDialog031::OnCommand(int id) { OnCompassClick(*this, m_status->m_compass, id); }

CStatusSettingDialog032::CStatusSettingDialog032() : CPropertyPage("位置(Location API)") { BuildLocationControls(*this); }

void CStatusSettingDialog032::DoDataExchange(CDataExchange& dx) { ExchangeLocation(dx, m_status->m_jsr179Location); }

bool CStatusSettingDialog032::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CProjectData* open = GetCurrentProject();
  bool fromFile = open && open->m_handset.m_ext.m_locationFromFile != 0;
  if (!OpenProjectHasOption(OptionPack::kLocationApi) || fromFile) {
    for (int id : {11361, 11363, 11364, 11365, 11366, 11367, 11368, 11369}) EnableItem(id, false);
  } else {
    EnableLocationEdits(*this, m_status->m_jsr179Location);
  }
  return true;
}

void CStatusSettingDialog032::OnCommand(int id) { OnLocationClick(*this, m_status->m_jsr179Location, id); }

CStatusSettingDialog04::CStatusSettingDialog04() : CPropertyPage("TV視聴") {
  BeginGroup("TV視聴");
  SpinRow(*this, 11411, 11410, "都道府県コード(&P)", 0, 99, 1);
  SpinRow(*this, 11421, 11420, "地域コード(&A)", 0, 99, 1);
  AddCombo(11440, "チャンネル種別(&T)");
  SpinRow(*this, 11431, 11430, "チャンネル(&C)", 1, 63, 1);
  AddCombo(11450, "受信状態(&S)", {"IMPOSSIBLE", "LITTLE_BATTERY", "READY", "TV_OFF", "UNSUPPORTED"});
  EndGroup();
}

void CStatusSettingDialog04::DoDataExchange(CDataExchange& dx) {
  TVInfo& tv = m_status->m_tv;
  ExchangeRanged(dx, 11411, tv.m_prefecture, 0, 99);
  ExchangeRanged(dx, 11421, tv.m_area, 0, 99);
  DDX_CBIndex(dx, 11440, kindIndex_);
  ExchangeRanged(dx, 11431, tv.m_channel, lower_, upper_);
  DDX_CBIndex(dx, 11450, tv.m_reception);
}

void CStatusSettingDialog04::SetRangeOfSelectedKind() {
  ChannelRange(KindAt(kinds_, kindIndex_), &lower_, &upper_);
  Item<CStepSpinButtonCtrl>(11430)->SetRange(lower_, upper_);
}

bool CStatusSettingDialog04::OnInitDialog() {
  TVInfo& tv = m_status->m_tv;
  kinds_ = OfferedChannelKinds(OpenProjectTvKinds());
  FillChannelKinds(*this, 11440, kinds_);
  kindIndex_ = KindIndex(kinds_, tv.m_channelKind);
  SetRangeOfSelectedKind();
  // The stored channel is brought into the range before the controls are loaded: channel 5 with
  // kind 2 becomes 13.
  tv.m_channel = std::clamp<std::int32_t>(tv.m_channel, lower_, upper_);
  CPropertyPage::OnInitDialog();
  if (!OpenProjectHasOption(OptionPack::kTv))
    for (int id : {11410, 11411, 11420, 11421, 11430, 11431, 11440, 11450}) EnableItem(id, false);
  return true;
}

void CStatusSettingDialog04::OnComboChanged(int id) {
  if (id != 11440) return;
  kindIndex_ = Item<QComboBox>(11440)->currentIndex();
  // Read before the range changes. Going from kind 2 to kind 3 turns channel 63 into 62, and text
  // that is no number reads as 0 and becomes the lower limit.
  const std::int32_t channel = ItemText(11431).toInt();
  SetRangeOfSelectedKind();
  std::int32_t moved = std::clamp<std::int32_t>(channel, lower_, upper_);
  if (moved != channel) SetItemText(11431, QString::number(moved));
}

bool CStatusSettingDialog04::OnApply() {
  // The kind itself is stored, not its position, since positions depend on what the project
  // offers.
  m_status->m_tv.m_channelKind = KindAt(kinds_, kindIndex_);
  return true;
}

CStatusSettingDialog05::CStatusSettingDialog05() : CPropertyPage("TV予約") {
  BeginGroup("TV予約");
  AddCombo(11513, "現在の録画状態(&R)", {"NOT_RECORDING", "RECORDING"});
  AddCombo(11510, "予約番号(&N)");
  SameRow();
  AddButton(11580, "追加");
  SameRow();
  AddButton(11581, "削除");
  AddCombo(11582, "予約種別(&I)");
  AddCombo(11520, "チャンネル種別(&Y)");
  SpinRow(*this, 11531, 11530, "チャンネル", 1, 63, 1);
  AddEdit(11540, "開始時間(&B)");
  AddEdit(11583, "終了時間(&E)");
  AddEdit(11560, "番組タイトル(&T)");
  AddEdit(11584, "TV局名(&S)");
  AddButton(11585, "リセット");
  EndGroup();
  if (CProjectData* open = GetCurrentProject()) {
    // Support 1 allows recordings only, 2 viewings only, 3 and 4 both; 4 also limits how many
    // reservations of one kind there may be. With 0 the page is disabled.
    support_ = open->m_handset.m_ext.m_tvReservationSupport;
    maxPerKind_ = support_ == 4 ? open->m_handset.m_ext.m_maxRecordings : 0;
  }
  LoadEdit(DefaultReserve());
}

TVReserve CStatusSettingDialog05::DefaultReserve() const {
  TVReserve reserve;
  reserve.SetDefaultTimes(30);
  return reserve;
}

// Except for the recording state, the fields go to page members, and StoreEdit copies them into a
// reservation. The number list 11510 is left out, because current_ must still name the old
// reservation when the user picks another.
void CStatusSettingDialog05::DoDataExchange(CDataExchange& dx) {
  DDX_CBIndex(dx, 11513, m_status->m_tv.m_recording);
  DDX_CBIndex(dx, 11582, kindIndex_);
  DDX_CBIndex(dx, 11520, channelKindIndex_);
  ExchangeRanged(dx, 11531, channel_, lower_, upper_);
  DDX_Text(dx, 11540, start_);
  DDX_Text(dx, 11583, end_);
  DDX_Text(dx, 11560, title_);
  DDV_MaxChars(dx, title_, 255);
  DDX_Text(dx, 11584, station_);
  DDV_MaxChars(dx, station_, 20);
}

// Fills the members only; UpdateData(false) has to follow for the controls to show them. While
// kinds_ is empty, the channel kind is taken as position 0.
void CStatusSettingDialog05::LoadEdit(const TVReserve& reserve) {
  start_ = reserve.m_start;
  end_ = reserve.m_end;
  title_ = reserve.m_title;
  station_ = reserve.m_station;
  channel_ = reserve.m_channel;
  kindIndex_ = (support_ == 3 || support_ == 4) ? std::max(reserve.m_kind - 1, 0) : 0;
  channelKindIndex_ = KindIndex(kinds_, reserve.m_channelKind);
}

bool CStatusSettingDialog05::StoreEdit(int index) {
  if (!UpdateData(true)) return false;  // the refused value keeps its control in focus
  TVReserve* reserve = Tv().GetReserve(index);
  if (!reserve) return true;
  reserve->m_start = start_;
  reserve->m_end = end_;
  reserve->m_title = title_;
  reserve->m_station = station_;
  reserve->m_channel = channel_;
  // Undoes LoadEdit's mapping: with one permitted kind the list has a single entry and the kind is
  // fixed, otherwise position 0 is kind 1 and position 1 is kind 2.
  reserve->m_kind = support_ == 1 ? 1 : support_ == 2 ? 2 : (support_ == 3 || support_ == 4) ? kindIndex_ + 1 : 0;
  reserve->m_channelKind = KindAt(kinds_, channelKindIndex_);
  return true;
}

int CStatusSettingDialog05::CountOfKind(int kind) const {
  int count = 0;
  for (int i = 0; i < m_status->m_tv.m_reserveCount && i < TVInfo::kMaxReserves; ++i)
    count += m_status->m_tv.m_reserves[i].m_kind == kind ? 1 : 0;
  return count;
}

void CStatusSettingDialog05::SetRangeOfSelectedKind() {
  ChannelRange(KindAt(kinds_, channelKindIndex_), &lower_, &upper_);
  Item<CStepSpinButtonCtrl>(11530)->SetRange(lower_, upper_);
}

bool CStatusSettingDialog05::OnInitDialog() {
  kinds_ = OfferedChannelKinds(OpenProjectTvKinds());
  FillChannelKinds(*this, 11520, kinds_);
  auto* kindList = Item<QComboBox>(11582);
  reserveKinds_.clear();
  if (support_ != 2) reserveKinds_.push_back(1);
  if (support_ != 1) reserveKinds_.push_back(2);
  for (int kind : reserveKinds_) kindList->addItem(kind == 1 ? "録画予約" : "視聴予約");
  current_ = 0;
  if (TVReserve* first = Tv().GetReserve(0)) LoadEdit(*first);
  Refresh();
  SetRangeOfSelectedKind();
  return true;
}

void CStatusSettingDialog05::Refresh() {
  TVInfo& tv = Tv();
  auto* numbers = Item<QComboBox>(11510);
  {
    // Rebuilding the list moves its selection; unblocked, that would be taken for a choice by the
    // user and store the edits.
    QSignalBlocker block(numbers);
    numbers->clear();
    for (int i = 1; i <= std::min(tv.m_reserveCount, TVInfo::kMaxReserves); ++i) numbers->addItem(QString::number(i));
    if (tv.m_reserveCount > 0) numbers->setCurrentIndex(current_);
  }
  if (tv.m_reserveCount == 0) LoadEdit(DefaultReserve());
  UpdateData(false);
  bool available = OpenProjectHasOption(OptionPack::kTv) && support_ != 0;
  bool any = tv.m_reserveCount > 0;
  bool idle = IsNoApplicationActive();
  // Editing needs TV support, a reservation and no active application; the recording state below
  // can be changed while one is active.
  for (int id : {11510, 11582, 11520, 11530, 11531, 11540, 11583, 11560, 11584, 11585}) EnableItem(id, available && any && idle);
  EnableItem(11513, available && any && support_ != 2);
  EnableItem(11581, available && idle && any);
  EnableItem(11580, available && idle && tv.m_reserveCount < TVInfo::kMaxReserves);
}

void CStatusSettingDialog05::OnCommand(int id) {
  TVInfo& tv = Tv();
  switch (id) {
    case 11580: {
      // Refused input stops the command before anything is added. The fields still belong to the
      // previous reservation, so they are stored there before the new one is loaded.
      if (!UpdateData(true)) return;
      int previous = current_;
      bool hadAny = tv.m_reserveCount > 0;
      if (!tv.AddReserve(DefaultReserve())) return;
      if (hadAny) StoreEdit(previous);
      current_ = tv.m_reserveCount - 1;
      LoadEdit(*tv.GetReserve(current_));
      // The count already includes the new reservation: with a limit of 2, a third of its kind
      // makes 3 and it is switched to the other kind.
      if (support_ == 4 && CountOfKind(tv.GetReserve(current_)->m_kind) > maxPerKind_) {
        kindIndex_ = kindIndex_ == 0 ? 1 : 0;
        // StoreEdit reads the controls again, so the switched kind must be shown first or it would
        // be lost.
        UpdateData(false);
        StoreEdit(current_);
      }
      Refresh();
      break;
    }
    case 11581:
      if (!UpdateData(true)) return;
      tv.RemoveReserve(current_);
      // Removing the last of three leaves a count of 2 and moves current_ from 2 to 1. With none
      // left it is 0 and Refresh loads the defaults.
      if (current_ >= tv.m_reserveCount) current_ = std::max(tv.m_reserveCount - 1, 0);
      if (TVReserve* reserve = tv.GetReserve(current_)) LoadEdit(*reserve);
      Refresh();
      break;
    case 11585:
      if (tv.m_reserveCount < 1) return;
      if (AfxMessageBox(DialogString(32232), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
      tv.ClearReserves();
      current_ = 0;
      Refresh();
      break;
    default: break;
  }
}

void CStatusSettingDialog05::OnComboChanged(int id) {
  if (id == 11510) {
    if (!UpdateData(true)) {
      // The list has already moved to the new number, so it is set back to the reservation whose
      // input was refused.
      QSignalBlocker block(Item<QComboBox>(11510));
      Item<QComboBox>(11510)->setCurrentIndex(current_);
      return;
    }
    StoreEdit(current_);
    current_ = Item<QComboBox>(11510)->currentIndex();
    if (TVReserve* reserve = Tv().GetReserve(current_)) LoadEdit(*reserve);
    UpdateData(false);
  } else if (id == 11582 && support_ == 4) {
    int chosen = Item<QComboBox>(11582)->currentIndex();
    // The edited reservation still counts under its stored kind, so reaching the limit already
    // leaves no room here, unlike in the test after adding.
    if (CountOfKind(KindAt(reserveKinds_, chosen)) >= maxPerKind_) {
      AfxMessageBox(DialogString(32233));
      UpdateData(false);
      return;
    }
    kindIndex_ = chosen;
  } else if (id == 11520) {
    channelKindIndex_ = Item<QComboBox>(11520)->currentIndex();
    std::int32_t channel = ItemText(11531).toInt();
    SetRangeOfSelectedKind();
    std::int32_t moved = std::clamp<std::int32_t>(channel, lower_, upper_);
    if (moved != channel) SetItemText(11531, QString::number(moved));
  }
}

// Returns the first problem found, or an empty text for a valid reservation. Both times must have
// 12 characters and parse to a positive value before duration and overlap are tested.
std::string CStatusSettingDialog05::InvalidReason(const TVInfo& tv, int index) {
  const TVReserve& reserve = tv.m_reserves[index];
  long long start = ParseReserveTime(reserve.m_start, 0);
  long long end = ParseReserveTime(reserve.m_end, 0);
  if (reserve.m_start.size() != 12 || reserve.m_end.size() != 12 || start <= 0 || end <= 0) return DialogString(32235);
  if (IsReserveDurationInvalid(start, end)) return DialogString(32237);
  if (int other = FindOverlappingReserve(tv, reserve.m_start, reserve.m_end, index))
    return QString::fromStdString(DialogString(32238)).replace("%d", QString::number(other)).toStdString();
  if (HasControlCharacters(reserve.m_title.c_str()) || HasControlCharacters(reserve.m_station.c_str())) return DialogString(32239);
  return std::string();
}

bool CStatusSettingDialog05::OnApply() {
  TVInfo& tv = Tv();
  // Leaving the page saves only to its members, so the current edits must be copied into the
  // reservation before it is checked.
  if (tv.m_reserveCount > 0 && !StoreEdit(current_)) return false;
  // Goes from the last reservation down and stops at the first bad one, so the highest-numbered is
  // reported. It becomes the current one for the user to correct.
  for (int i = std::min(tv.m_reserveCount, TVInfo::kMaxReserves) - 1; i >= 0; --i) {
    std::string reason = InvalidReason(tv, i);
    if (reason.empty()) continue;
    QString text = DialogQString(32234);
    text.replace("%d", QString::number(i + 1)).replace("%s", QString::fromStdString(reason));
    AfxMessageBox(text.toStdString());
    current_ = i;
    LoadEdit(tv.m_reserves[i]);
    Refresh();
    return false;
  }
  return true;
}

CStatusSettingDialog06::CStatusSettingDialog06() : CPropertyPage("Karaoke") {
  BeginGroup("マイク");
  SpinRow(*this, 11611, 11610, "ボリューム最大値(&V)", 0, 100, 1);
  SpinRow(*this, 11621, 11620, "エコー最大値(&E)", 0, 100, 1);
  AddEdit(11630, "サンプリング間隔(&S) msec", kEditNumber);
  EndGroup();
}

void CStatusSettingDialog06::DoDataExchange(CDataExchange& dx) {
  ExchangeRanged(dx, 11611, m_status->m_device.m_micMaxVolume, 0, 100);
  ExchangeRanged(dx, 11621, m_status->m_device.m_micMaxEcho, 0, 100);
  ExchangeRanged(dx, 11630, m_status->m_device.m_pitchInterval, 10, 1000);
}

bool CStatusSettingDialog06::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (!OpenProjectHasOption(OptionPack::kKaraoke))
    for (int id : {11610, 11611, 11620, 11621, 11630}) EnableItem(id, false);
  return true;
}

CStatusSettingSheet::CStatusSettingSheet(unsigned captionId, QWidget* parent, int firstPage)
    : CPropertySheet(DialogQString(captionId), parent) {
  if (CProjectData* open = GetCurrentProject()) copy_.Copy(open->m_status);
  bool operatorDomain = GetExecutionMode() == 2;
  // The pages are members of the sheet, so they are destroyed, and leave their Qt parent, before
  // QDialog deletes its children.
  AddPage(&m_page1);
  AddPage(&m_page2);
  if (operatorDomain) {
    // These two pages are added only in mode 2, which moves the later ones: index 2 is m_page31
    // there and m_page4 otherwise.
    AddPage(&m_page31);
    AddPage(&m_page32);
  }
  AddPage(&m_page4);
  AddPage(&m_page5);
  AddPage(&m_page6);
  for (CStatusSetting** slot : {&m_page1.m_status, &m_page2.m_status, &m_page31.m_status, &m_page32.m_status, &m_page4.m_status,
                                &m_page5.m_status, &m_page6.m_status})
    *slot = &copy_;
  // Builds the sheet and initialises that page at once, so m_status must be set before. Page 0 is
  // left to the first show.
  if (firstPage > 0) SetActivePage(firstPage);
}
