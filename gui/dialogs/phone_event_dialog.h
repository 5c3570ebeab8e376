// The phone-event dialog ("電話イベント"): the caller, mail and alarm data that the event
// view sends with its phone events.
#pragma once

#include "dialog_framework.h"
#include "status_setting.h"

class CPhoneEventDialog : public CDialog {
 public:
  explicit CPhoneEventDialog(QWidget* parent);
  void SetEventRecord(EventInfo* record);
  void DoDataExchange(CDataExchange& dx) override;
  EventInfo m_copy;

 protected:
  void OnOK() override;

 private:
  EventInfo* target_ = nullptr;
  std::int32_t cvclIndex_ = 0;
};
