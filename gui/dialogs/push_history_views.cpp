/*
 * Shows two small windows that launch an installed application by MIDlet name and vendor, and runs
 * the dialogs that edit those names. Each view works directly on a TimerDetailSet inside the open
 * project, so its buttons do nothing while no project is open. The launch button follows
 * notifications from the virtual machine, which arrive in HandleMessage. A click goes through
 * OnCommand to LaunchFromSet, which fills the event record obtained from the launch services,
 * checks the application and posts the record. Edits are made on a dialog's copy and reach the
 * project only on OK.
 */
#include "push_history_views.h"

#include <QLineEdit>

#include "dialog_strings.h"
#include "doc_templates.h"
#include "event_view.h"
#include "handset_event_services.h"
#include "project_data.h"
#include "ui_responders.h"
#include "view_frames.h"
#include "win_vm_interface.h"

namespace {

bool BothGiven(const TimerDetailSet& set) { return !set.m_midletName.empty() && !set.m_midletVendor.empty(); }

// Converts one text into the record's field; the UTF-8 byte count.
int ConvertInto(const std::string& sjis, char* field, std::int32_t* length) {
  // The field needs room for 256 bytes: up to 255 converted ones and the terminator added below. A
  // negative count means failure and still goes into *length.
  int count = GetPushLaunchServices().convertTextToUtf8(sjis.c_str(), field, 255);
  if (count >= 0) field[count] = '\0';
  *length = count;
  return count;
}

bool FillRecord(const TimerDetailSet& set, NAppPushEventRecord* record) {
  if (!set.m_midletName.empty() && ConvertInto(set.m_midletName, record->name, &record->nameLength) < 1) return false;
  if (!set.m_midletVendor.empty() && ConvertInto(set.m_midletVendor, record->vendor, &record->vendorLength) < 1) return false;
  return true;
}

}  // namespace

// Returns -1 without a message when there is no record, a required name is missing or a conversion
// yields nothing. A negative result of checkApplication is shown to the user and returned. The
// record is filled before that check, which takes no argument.
int LaunchFromSet(const TimerDetailSet& set, bool requireBoth) {
  PushLaunchServices& s = GetPushLaunchServices();
  NAppPushEventRecord* record = s.getEventRecord();
  if (!record) return -1;
  if (requireBoth && !BothGiven(set)) return -1;
  if (!FillRecord(set, record)) return -1;
  int check = s.checkApplication();
  if (check >= 0) {
    s.postEvent(record);
    return 0;
  }
  if (check == -2) AfxMessageBox(DialogString(32253));
  else AfxMessageBox(QString::fromStdString(DialogString(32270)).replace("%d", QString::number(check)).toStdString());
  return check;
}

CTimerSetDialog::CTimerSetDialog(const QString& caption, QWidget* parent, int nameId, int vendorId)
    : CDialog(caption, parent), nameId_(nameId), vendorId_(vendorId) {
  SetContextHelp(kHelpBoth);
  BeginGroup(QString());
  AddEdit(nameId, "※ MIDlet-Name(&N)");
  AddEdit(vendorId, "※ MIDlet-Vendor(&M)");
  AddStatic(0, "※入力必須項目");
  EndGroup();
  AddOkCancel();
}

void CTimerSetDialog::SetTarget(TimerDetailSet* set) {
  target_ = set;
  if (set) m_copy = *set;
}

// Plain saves only move the texts and check their length; the rest runs while OnOK has set
// validating_. Both names empty is accepted, one alone is not, and two names must fit the UTF-8
// limit and belong to an installed application.
void CTimerSetDialog::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, nameId_, m_copy.m_midletName);
  DDV_MaxChars(dx, m_copy.m_midletName, 64);
  DDX_Text(dx, vendorId_, m_copy.m_midletVendor);
  DDV_MaxChars(dx, m_copy.m_midletVendor, 64);
  if (!dx.IsSaving() || !validating_) return;
  bool noName = m_copy.m_midletName.empty(), noVendor = m_copy.m_midletVendor.empty();
  if (noName && noVendor) return;
  if (noName || noVendor) {
    dx.PrepareControl(noName ? nameId_ : vendorId_);
    dx.Fail(DialogString(32223));
  }
  NAppPushEventRecord* record = GetPushLaunchServices().getEventRecord();
  if (!record) return;
  int name = ConvertInto(m_copy.m_midletName, record->name, &record->nameLength);
  if (name < 1) return;
  // The limit of 64 counts UTF-8 bytes here, unlike the one on the typed text: 30 kana pass above
  // but take 90 bytes in UTF-8 and are refused.
  if (name >= 65) {
    dx.PrepareControl(nameId_);
    dx.Fail(DialogString(32259));
  }
  int vendor = ConvertInto(m_copy.m_midletVendor, record->vendor, &record->vendorLength);
  if (vendor < 1) return;
  if (vendor >= 65) {
    dx.PrepareControl(vendorId_);
    dx.Fail(DialogString(32260));
  }
  if (GetPushLaunchServices().isApplicationInstalled(record) < 0) {
    dx.PrepareControl(vendorId_);
    dx.Fail(DialogString(32253));
  }
}

void CTimerSetDialog::OnOK() {
  validating_ = true;
  bool ok = UpdateData(true);
  validating_ = false;
  if (!ok) return;
  if (target_) *target_ = m_copy;
  EndDialog(IDOK);
}

CLaunchView::CLaunchView(const char* className, QSize size) : CDialogForm(this) {
  setObjectName(className);
  setProperty("formSize", size);
  resize(size);
  // The receiver is given its window before it is attached, so that a notification finds its
  // target.
  receiver_.SetWindow(this);
  if (CWinVMInterface* vm = GetVMInterface()) vm->AttachWindow(&receiver_);
}

CLaunchView::~CLaunchView() {
  if (CWinVMInterface* vm = GetVMInterface()) vm->DetachWindow(&receiver_);
}

// Loads on showing and not in the constructor, where the derived Set and Refresh cannot be called
// yet.
void CLaunchView::showEvent(QShowEvent* event) {
  Refresh();
  QWidget::showEvent(event);
}

void CLaunchView::ShowNames(int nameId, int vendorId) {
  TimerDetailSet* set = Set();
  if (!set) return;
  SetItemText(nameId, SjisToQString(CutForDisplay(set->m_midletName, 64)));
  SetItemText(vendorId, SjisToQString(CutForDisplay(set->m_midletVendor, 64)));
}

namespace {

void NameField(CDialogForm& form, int id, const char* label) {
  QLineEdit* edit = form.AddEdit(id, label, CDialogForm::kEditReadOnly);
  edit->setFocusPolicy(Qt::NoFocus);
  QFont font(DialogQString(32100));
  font.setPointSize(edit->font().pointSize());
  edit->setFont(font);
}

}  // namespace

CPush_Notify::CPush_Notify() : CLaunchView("CPush_Notify", QSize(518, 120)) {
  BeginGroup("タイマー起動");
  AddButton(1013, "タイマー起動(&T)");
  SameRow();
  AddButton(1014, "詳細設定(&E)...");
  NameField(*this, 1067, "MIDlet-Name");
  NameField(*this, 1068, "MIDlet-Vendor");
  EndGroup();
  CheckEnable(0);
}

TimerDetailSet* CPush_Notify::Set() {
  CProjectData* project = GetCurrentProject();
  return project ? &project->m_status.m_timerDetail : nullptr;
}

// launchEnabled_ records that the manager allows a launch, even while a name is missing and button
// 1013 is off. Refresh can then turn the button on as soon as the dialog supplies both names.
void CPush_Notify::CheckEnable(int wanted) {
  TimerDetailSet* set = Set();
  if (wanted == 1 && (managerState_ & 4)) {
    launchEnabled_ = 1;
    EnableItem(1013, set && BothGiven(*set));
  } else {
    launchEnabled_ = 0;
    EnableItem(1013, false);
  }
}

void CPush_Notify::Refresh() {
  ShowNames(1067, 1068);
  CheckEnable(launchEnabled_ == 1 ? 1 : 0);
}

void CPush_Notify::OnCommand(int id) {
  TimerDetailSet* set = Set();
  if (!set) return;
  if (id == 1013) {
    LaunchFromSet(*set, true);
  } else if (id == 1014) {
    CTimerLaunchDlg dialog(this);
    dialog.SetTarget(set);
    if (dialog.DoModal() != IDOK) return;
    // The project is fetched again because the dialog ran its own event loop.
    if (CProjectData* project = GetCurrentProject()) project->SetModified(true);
    Refresh();
  }
}

LRESULT CPush_Notify::HandleMessage(std::uint32_t message, WPARAM code, LPARAM parameter) {
  if (message != WM_VM_NOTIFY) return 0;
  switch (code) {
    case kVmNotifyPowerOn: case kVmNotifyPowerOff:
      managerState_ = 0;
      CheckEnable(0);
      break;
    // Enables the launch only if the last kVmNotifyAmsState had the bit of value 4 set; a power
    // change clears that state.
    case kVmNotifyAppStarted: case kVmNotifyAppRunning: CheckEnable(1); break;
    case kVmNotifyAppStopped: case kVmNotifyAppSuspended: case kVmNotifyAppSuspendedTemporarily: CheckEnable(0); break;
    case kVmNotifyAmsState:
      managerState_ = static_cast<int>(parameter);
      CheckEnable((managerState_ & 4) ? 1 : 0);
      break;
    default: break;
  }
  return 0;
}

CHistoryLaunchS::CHistoryLaunchS() : CLaunchView("CHistoryLaunchS", QSize(500, 130)) {
  BeginGroup("履歴設定");
  AddButton(1034, "履歴起動(&H)");
  SameRow();
  AddButton(1035, "詳細設定(&D)...");
  NameField(*this, 1069, "MIDlet-Name");
  NameField(*this, 1070, "MIDlet-Vendor");
  EndGroup();
  EnableStep(0);
}

TimerDetailSet* CHistoryLaunchS::Set() {
  CProjectData* project = GetCurrentProject();
  return project ? &project->m_status.m_timerHistory : nullptr;
}

void CHistoryLaunchS::EnableStep(int wanted) {
  bool on = wanted == 1 && managerAccepts_;
  EnableItem(1034, on);
  launchEnabled_ = on ? 1 : 0;
}

void CHistoryLaunchS::Refresh() {
  ShowNames(1069, 1070);
  TimerDetailSet* set = Set();
  // The value 1 stands for the name and 2 for the vendor: a name alone gives 1, both give 3, the
  // one value that permits a launch.
  completeness_ = set ? (set->m_midletName.empty() ? 0 : 1) | (set->m_midletVendor.empty() ? 0 : 2) : 0;
  EnableStep(completeness_ == 3 ? 1 : 0);
}

void CHistoryLaunchS::OnCommand(int id) {
  TimerDetailSet* set = Set();
  if (!set) return;
  if (id == 1034) {
    LaunchFromSet(*set, false);
  } else if (id == 1035) {
    CTimerHistoryDlg dialog(this);
    dialog.SetTarget(set);
    if (dialog.DoModal() != IDOK) return;
    if (CProjectData* project = GetCurrentProject()) project->SetModified(true);
    Refresh();
  }
}

LRESULT CHistoryLaunchS::HandleMessage(std::uint32_t message, WPARAM code, LPARAM parameter) {
  if (message != WM_VM_NOTIFY) return 0;
  // Relies on the notification codes from power-on to temporary suspension being consecutive. A
  // code in that range withdraws acceptance until the next kVmNotifyAmsState with its lowest bit
  // set.
  if (code >= kVmNotifyPowerOn && code <= kVmNotifyAppSuspendedTemporarily) managerAccepts_ = false;
  else if (code == kVmNotifyAmsState) managerAccepts_ = (parameter & 1) != 0;
  else return 0;
  EnableStep(managerAccepts_ && completeness_ == 3 ? 1 : 0);
  return 0;
}

void InstallEmulatorViews() {
  CDocTemplate* templates = GetDocTemplates();
  templates[kTemplateEvent].createView = [] { return static_cast<QWidget*>(new CEventView); };
  templates[kTemplatePush].createView = [] { return static_cast<QWidget*>(new CPush_Notify); };
  templates[kTemplateHistory].createView = [] { return static_cast<QWidget*>(new CHistoryLaunchS); };
}
