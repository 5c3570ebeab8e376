/*
 * Edits the data of one phone event on a private copy. SetEventRecord loads the copy and remembers
 * the caller's record, DoDataExchange moves the copy to and from the controls, and OnOK writes it
 * back once the input passes. Cancelling therefore leaves the record as it was, and the record
 * must outlive the dialog.
 */
#include "phone_event_dialog.h"

#include "java_setting_sheet.h"

CPhoneEventDialog::CPhoneEventDialog(QWidget* parent) : CDialog("電話イベント", parent) {
  SetContextHelp(kHelpRightClick);  // the right click only
  BeginGroup("音声着信");
  AddEdit(14610, "電話番号(&T)", kEditNumber);
  AddEdit(14620, "名称(&N)");
  BeginGroup("メール受信");
  AddCombo(14710, "QUORメール種別(&M)", {"SMS", "RELAY", "GREETING", "MMS", "WEB", "CBS_DEFINE", "CBS_PL"});
  AddCombo(14840, "CVCLメール種別(&V)", {"MMS", "SMS", "WAP_PUSH", "DELIVERY_CONF"});
  AddEdit(14730, "メールアドレス(&A)");
  AddEdit(14720, "名称(&B)");
  BeginGroup("スケジュールアラーム");
  AddEdit(14810, "スケジュール(&S)");
  EndGroup();
  AddOkCancel();
}

void CPhoneEventDialog::SetEventRecord(EventInfo* record) {
  target_ = record;
  if (!record) return;
  m_copy = *record;
  // The record counts this kind from 1 and the combo from 0, so kind 3 selects index 2,
  // "WAP_PUSH".
  cvclIndex_ = record->m_cvclMailKind - 1;
}

void CPhoneEventDialog::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, 14610, m_copy.m_callerNumber);
  DDV_MaxChars(dx, m_copy.m_callerNumber, 16);
  DDX_Text(dx, 14620, m_copy.m_callerName);
  DDV_MaxChars(dx, m_copy.m_callerName, 256);
  DDX_CBIndex(dx, 14710, m_copy.m_mailKind);
  DDX_CBIndex(dx, 14840, cvclIndex_);
  DDX_Text(dx, 14730, m_copy.m_mailAddress);
  DDV_MaxChars(dx, m_copy.m_mailAddress, 256);
  DDX_Text(dx, 14720, m_copy.m_mailSenderName);
  DDV_MaxChars(dx, m_copy.m_mailSenderName, 256);
  DDX_Text(dx, 14810, m_copy.m_alarmText);
  DDV_MaxChars(dx, m_copy.m_alarmText, 256);
  CheckHalfWidth(dx, 14610, m_copy.m_callerNumber);
  CheckHalfWidth(dx, 14620, m_copy.m_callerName);
  CheckHalfWidth(dx, 14730, m_copy.m_mailAddress);
  CheckHalfWidth(dx, 14720, m_copy.m_mailSenderName);
  CheckHalfWidth(dx, 14810, m_copy.m_alarmText);
}

void CPhoneEventDialog::OnOK() {
  if (!UpdateData(true)) return;
  if (target_) {
    // Until this point the copy still holds the old kind, because the combo is exchanged through
    // cvclIndex_.
    m_copy.m_cvclMailKind = cvclIndex_ + 1;
    *target_ = m_copy;
  }
  EndDialog(IDOK);
}
