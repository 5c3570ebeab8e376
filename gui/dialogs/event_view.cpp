/*
 * Builds the form of event buttons and read-only fields, and turns each button's command into a
 * lettered event, a call on the event services, a rotation or a dialog. HandleMessage keeps the
 * power, running and suspended flags from the handset's notices and routes its shortcuts through
 * the same OnCommand as the clicks. The refresh methods copy the flags, the current project's
 * event record and the services' states into the controls; nothing here caches that data apart
 * from the rotation. The receiver is attached at the end of construction and detached in the
 * destructor, so notices arrive only while the view exists.
 */
#include "event_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_strings.h"
#include "emulator_app.h"
#include "handset_event_services.h"
#include "key_mapping.h"
#include "keypad_frame.h"
#include "phone_event_dialog.h"
#include "project_data.h"
#include "win_vm_interface.h"

namespace {

// Indexed by the record's m_mailKind, and the next table by m_cvclMailKind, so the order of the
// entries matters. The same number means different kinds: 1 is RELAY here and MMS below.
const char* const kQuorMailKinds[] = {"SMS", "RELAY", "GREETING", "MMS", "WEB", "CBS_DEFINE", "CBS_PL"};
const char* const kCvclMailKinds[] = {"CBS", "MMS", "SMS", "WAP_PUSH", "DELIVERY_CONF"};
// The fields filled from the event record; the constructor gives them a font of their own, which
// the status fields do not get.
constexpr int kDataFields[] = {62101, 62104, 62108, 62111, 62114, 62118};
// The native system's data update and the new-arrival marks: the handset's letters 'P' and
// 'S', which have no key, reached from these two buttons of the row of 62121.
constexpr int kDataUpdateButton = 62141;
constexpr int kNewArrivalButton = 62142;

// N is deduced from the table, so the bound follows when an entry is added. A negative kind or one
// past the end gives an empty text: 5 is CBS_DEFINE in the first table and empty in the second.
template <std::size_t N>
QString KindText(const char* const (&names)[N], int kind) {
  return kind >= 0 && static_cast<std::size_t>(kind) < N ? QString(names[kind]) : QString();
}

// The gap from 0xA0 to 0xDF is left out because the half-width katakana there take a single byte.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Without a current project each option counts as off, which leaves the buttons that depend on it
// disabled.
bool Option(OptionPack::Flag flag) {
  CProjectData* project = GetCurrentProject();
  return project && project->m_handset.m_optionPack.IsOn(flag);
}

// A field that cannot take the focus does not draw key presses away from the view when it is
// clicked.
void ValueField(CDialogForm& form, int id, const char* label) {
  QLineEdit* edit = form.AddEdit(id, label, CDialogForm::kEditReadOnly);
  edit->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

// The walk starts at the first byte because a trail byte can have the value of a lead byte or of a
// plain letter, so the byte at the limit cannot be judged alone. With limit 16 and fifteen single
// bytes before a double-byte character, i goes from 15 to 17 and the cut falls at 15. The mark
// comes on top of the limit, so a cut text can have limit + 2 bytes.
std::string CutForDisplay(const std::string& sjis, std::size_t limit) {
  if (sjis.size() <= limit) return sjis;
  // Is the byte at the limit the second byte of a double-byte character?
  std::size_t i = 0;
  while (i < limit) i += IsLeadByte(static_cast<unsigned char>(sjis[i])) ? 2 : 1;
  std::size_t cut = i > limit ? limit - 1 : limit;
  return sjis.substr(0, cut) + "\x81\x63";  // "…"
}

CEventView::CEventView() : CDialogForm(this) {
  setObjectName("CEventView");
  BeginGroup("通知");
  AddButton(62100, "音声着信を通知(&V)");
  ValueField(*this, 62101, "PhoneNo.");
  ValueField(*this, 62104, "Name");
  AddButton(62107, "メール受信を通知(&M)");
  ValueField(*this, 62108, "Mail ID");
  ValueField(*this, 62111, "Address");
  ValueField(*this, 62114, "Name");
  AddButton(62117, "スケジュールアラームを通知(&A)");
  ValueField(*this, 62118, "Comment");
  AddButtonRow(
      {{62121, "詳細設定(&D)..."}, {kDataUpdateButton, "データ更新(&U)..."}, {kNewArrivalButton, "新着状況(&N)..."}});
  BeginGroup("ステータス");
  AddButton(62123, DialogQString(62001));
  SameRow();
  ValueField(*this, 62124, "フリップ");
  AddButton(62127, DialogQString(62002));
  SameRow();
  ValueField(*this, 62128, "外部ストレージ");
  AddButton(62131, DialogQString(62004));
  SameRow();
  ValueField(*this, 62132, "スピーカ出力");
  AddButton(62136, "画面を回転(VRT) (&R)");
  SameRow();
  ValueField(*this, 62139, "画面方向");
  EndGroup();
  AddStretch();
  // The form is 340 pixels high: fourteen rows of 20 pixels with no gaps, the group titles
  // and thin margins fill it.
  for (QLayout* layout : findChildren<QLayout*>()) {
    layout->setSpacing(0);
    // The search is recursive and so reaches the layout made by AddButtonRow too, replacing the
    // zero margins set there. It finds only what exists already, so this has to follow the last
    // control.
    layout->setContentsMargins(4, 1, 4, 1);
  }
  for (QWidget* control : findChildren<QLineEdit*>()) control->setFixedHeight(20);
  for (QWidget* control : findChildren<QPushButton*>()) control->setFixedHeight(20);
  QFont font(DialogQString(32100));
  // Taking over each field's point size lets the new font change without changing the size of the
  // text.
  for (int id : kDataFields) {
    font.setPointSize(GetDlgItem(id)->font().pointSize());
    GetDlgItem(id)->setFont(font);
  }
  GetEventViewServices().setWantedLayout(0);
  // Creation: the window's size, the receiver and the stored rotation state.
  setProperty("formSize", QSize(518, 340));
  resize(518, 340);
  // The receiver learns its target before it is attached, so that a notice has somewhere to go
  // from the start.
  receiver_.SetWindow(this);
  if (CWinVMInterface* vm = GetVMInterface()) vm->AttachWindow(&receiver_);
  // Read before RefreshAll, which shows the orientation from rotation_.
  if (CProjectData* project = GetCurrentProject()) rotation_ = project->m_handset.m_displayStatus.m_rotation ? 1 : 0;
  RefreshAll();
}

// Buttons side by side in one row that spans the form's columns, so that they do not
// narrow the value fields of the rows above and below.
void CEventView::AddButtonRow(const std::vector<std::pair<int, QString>>& buttons) {
  // These buttons do not come from AddButton, so they are registered here for lookup by id and
  // connected to OnCommand by hand. The lambda copies the id because the list of buttons is gone
  // by the time of a click.
  auto* holder = new QWidget(this);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(text, holder);
    Register(id, button);
    row->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, button, [this, id = id] { OnCommand(id); });
  }
  PlaceRow(nullptr, holder);
}

CEventView::~CEventView() {
  // The receiver is a member and is destroyed after this body, so it must be detached here before
  // the interface is left with a dangling pointer.
  if (CWinVMInterface* vm = GetVMInterface()) vm->DetachWindow(&receiver_);
}

// The states are polled, so whatever changed while the view was hidden is read again before it
// appears.
void CEventView::showEvent(QShowEvent* event) {
  RefreshAll();
  QWidget::showEvent(event);
}

void CEventView::RefreshAll() {
  RefreshEventData();
  RefreshStates();
  RefreshEnabled();
}

void CEventView::RefreshEventData() {
  CProjectData* project = GetCurrentProject();
  if (!project) return;
  const EventInfo& info = project->m_status.m_event;
  SetItemText(62101, SjisToQString(CutForDisplay(info.m_callerNumber, 16)));
  SetItemText(62104, SjisToQString(CutForDisplay(info.m_callerName, 35)));
  SetItemText(62111, SjisToQString(CutForDisplay(info.m_mailAddress, 35)));
  SetItemText(62114, SjisToQString(CutForDisplay(info.m_mailSenderName, 35)));
  SetItemText(62118, SjisToQString(CutForDisplay(info.m_alarmText, 35)));
  QString quor = KindText(kQuorMailKinds, info.m_mailKind), cvcl = KindText(kCvclMailKinds, info.m_cvclMailKind);
  // While an application runs only the kind for its type is shown. Otherwise both are: kinds 1 and
  // 0 give "QUOR(RELAY) / CVCL(CBS)".
  if (running_) SetItemText(62108, GetEventViewServices().applicationKind() == 1 ? quor : cvcl);
  else SetItemText(62108, "QUOR(" + quor + ")" + " / CVCL(" + cvcl + ")");
}

void CEventView::RefreshStates() {
  // Each state sets a button caption and the field beside it from one flag, so the two cannot
  // disagree.
  EventViewServices& s = GetEventViewServices();
  bool open = s.foldState() == 0;
  SetItemText(62123, DialogQString(open ? 62001 : 62000));
  SetItemText(62124, DialogQString(open ? 62006 : 62007));
  bool inserted = s.memoryCardState() > 0;
  SetItemText(62127, DialogQString(inserted ? 62003 : 62002));
  SetItemText(62128, DialogQString(inserted ? 62008 : 62009));
  bool internal = s.speakerState() == 1;
  SetItemText(62131, DialogQString(internal ? 62005 : 62004));
  SetItemText(62132, DialogQString(internal ? 62010 : 62011));
  SetItemText(62139, DialogQString(rotation_ ? 62013 : 62012));
}

// A suspended application takes the events that the handset holds back for it until it
// resumes: the memory card, the data update (only then) and the new-arrival marks.
void CEventView::RefreshEnabled() {
  bool units = Option(OptionPack::kUnit1Unit2);
  bool events = running_ && units;
  // After a suspension running_ is false and suspended_ true, so the call, mail, alarm and flip
  // buttons go grey while those under held stay usable.
  bool held = (running_ || suspended_) && units;
  CProjectData* project = GetCurrentProject();
  bool external = project && project->m_handset.m_storage.m_externalSupported != 0;
  for (int id : {62100, 62107, 62117, 62123}) EnableItem(id, events);
  EnableItem(62127, held && external);
  EnableItem(kDataUpdateButton, suspended_ && units);
  EnableItem(kNewArrivalButton, held);
  EnableItem(62131, running_ && Option(OptionPack::kKaraoke));
  EnableItem(62136, powered_ && Option(OptionPack::kQuorVrt));
  // Bit 0 is the call mark that OnCommand tests as well, so the caption tells which of the two
  // events the next click raises.
  bool call = (GetEventViewServices().newArrivalState() & 1) != 0;
  SetItemText(62100, call ? "音声着信の切断の通知(&V)" : "音声着信を通知(&V)");
  // The mail kind text depends on running_, so it has to be rewritten whenever the flags may have
  // changed.
  RefreshEventData();
}

void CEventView::Rotate() {
  // Flipped first, since the layout, the screen and the field below all take the new value.
  rotation_ = rotation_ ? 0 : 1;
  EventViewServices& s = GetEventViewServices();
  s.setWantedLayout(rotation_);
  if (CEmulatorApp* app = GetEmulatorApp()) app->SetScreenRotation(rotation_ != 0);
  s.imeUpdateClientRect();
  SetItemText(62139, DialogQString(rotation_ ? 62013 : 62012));
}

void CEventView::OnCommand(int id) {
  EventViewServices& s = GetEventViewServices();
  switch (id) {
    case 62100:
      // The button is a toggle: an unset mark is set and 'Q' raised, a set one is cleared and 'R'
      // raised.
      if (s.newArrivalState() & 1) {
        s.setNewArrivalCall(false);
        s.triggerEvent('R');
        SetItemText(62100, "音声着信を通知(&V)");
      } else {
        s.setNewArrivalCall(true);
        s.triggerEvent('Q');
        SetItemText(62100, "音声着信の切断の通知(&V)");
      }
      break;
    case 62107:
      s.setNewArrivalMail(true);
      s.triggerEvent('W');
      break;
    case 62117: s.triggerEvent('E'); break;
    case 62123:
      s.triggerEvent('F');
      RefreshStates();
      break;
    case 62127:
      s.memoryCardChangeByUser();
      RefreshStates();
      break;
    case 62131:
      s.triggerEvent('O');
      RefreshStates();
      break;
    case 62136: Rotate(); break;
    case kDataUpdateButton: s.triggerEvent('P'); break;
    case kNewArrivalButton:
      s.triggerEvent('S');
      RefreshEnabled();  // the call button's label follows the marks
      break;
    case 62121: {
      CProjectData* project = GetCurrentProject();
      if (!project) return;
      CPhoneEventDialog dialog(this);
      // The dialog gets a pointer into the project's own record, not a copy.
      dialog.SetEventRecord(&project->m_status.m_event);
      if (dialog.DoModal() != IDOK) return;
      // The project is fetched again because the modal loop runs other events, after which the
      // earlier pointer may be out of date.
      if ((project = GetCurrentProject())) project->SetModified(true);
      RefreshEventData();
      break;
    }
    default: break;
  }
}

LRESULT CEventView::HandleMessage(std::uint32_t message, WPARAM code, LPARAM parameter) {
  if (message != WM_VM_NOTIFY) return 0;
  EventViewServices& s = GetEventViewServices();
  switch (code) {
    case kVmNotifyPowerOn: powered_ = true; break;
    case kVmNotifyPowerOff: powered_ = suspended_ = false; break;
    case kVmNotifyAppStarted:
    case kVmNotifyAppRunning:
      running_ = true;
      suspended_ = false;
      break;
    case kVmNotifyAppStopped: case kVmNotifyAppSuspended: case kVmNotifyAppSuspendedTemporarily:
      running_ = false;
      // A temporary suspension clears both flags just as a stop does. All three notices also drop
      // the call and mail marks, and the refresh below then restores the call button's first
      // caption.
      suspended_ = code == kVmNotifyAppSuspended;
      s.setNewArrivalCall(false);
      s.setNewArrivalMail(false);
      break;
    case kVmNotifyShortcut:
      // These letters are shortcuts, not the letters given to triggerEvent: 'M' ends in the memory
      // card change and 'C' in Rotate.
      switch (parameter) {
        case 'F': OnCommand(62123); break;
        case 'M': OnCommand(62127); break;
        case 'O': OnCommand(62131); break;
        case 'C': OnCommand(62136); break;
        default: break;
      }
      break;
    default: break;
  }
  RefreshEnabled();
  return 0;
}

void CEventView::keyPressEvent(QKeyEvent* event) {
  CEmulatorApp* app = GetEmulatorApp();
  CKeyPadFrame* keypad = app ? app->GetKeyPadFrame() : nullptr;
  WinKey key = MapQtKey(*event);
  // A visible keypad gets the key first, and a key it takes goes no further. Otherwise the handset
  // receives it, and then the base class, which lets it pass on to the parent.
  if (keypad && keypad->isVisible() && keypad->OnKeyDown(key)) return;
  if (CWinVMInterface* vm = GetVMInterface()) vm->OnPcKeyDown(key.virtualKey, key.flagWord);
  QWidget::keyPressEvent(event);
}

void CEventView::keyReleaseEvent(QKeyEvent* event) {
  // Qt reports a release before each repeated press of a held key; dropping those keeps the key
  // down for the keypad and the handset until it is really let go.
  if (IsAutoRepeatRelease(*event)) return;
  CEmulatorApp* app = GetEmulatorApp();
  CKeyPadFrame* keypad = app ? app->GetKeyPadFrame() : nullptr;
  WinKey key = MapQtKey(*event);
  if (keypad && keypad->isVisible() && keypad->OnKeyUp(key)) return;
  if (CWinVMInterface* vm = GetVMInterface()) vm->OnPcKeyUp(key.virtualKey, key.flagWord);
  QWidget::keyReleaseEvent(event);
}
