// The push-notification and launch-history windows, which launch an installed
// application as a timer push would, and their timer-launch dialogs.
#pragma once

#include <QWidget>

#include "dialog_framework.h"
#include "gui_thread.h"
#include "notify_broadcaster.h"
#include "status_setting.h"

// The timer dialogs: MIDlet-Name and MIDlet-Vendor of the set, both or neither given.
class CTimerSetDialog : public CDialog {
 public:
  void SetTarget(TimerDetailSet* set);
  void DoDataExchange(CDataExchange& dx) override;
  TimerDetailSet m_copy;

 protected:
  CTimerSetDialog(const QString& caption, QWidget* parent, int nameId, int vendorId);
  void OnOK() override;

 private:
  TimerDetailSet* target_ = nullptr;
  int nameId_, vendorId_;
  bool validating_ = false;
};

class CTimerLaunchDlg : public CTimerSetDialog {
 public:
  explicit CTimerLaunchDlg(QWidget* parent) : CTimerSetDialog("タイマー起動", parent, 1026, 1027) {}
};

class CTimerHistoryDlg : public CTimerSetDialog {
 public:
  explicit CTimerHistoryDlg(QWidget* parent) : CTimerSetDialog("タイマー起動履歴", parent, 1032, 1033) {}
};

// The launch both windows do: 0 when handed to the application manager.
int LaunchFromSet(const TimerDetailSet& set, bool requireBoth);

class CLaunchView : public QWidget, public CDialogForm, public CMessageTarget {
 public:
  ~CLaunchView() override;
  bool IsLaunchEnabled() const { return launchEnabled_ != 0; }

 protected:
  CLaunchView(const char* className, QSize size);
  void showEvent(QShowEvent* event) override;
  virtual TimerDetailSet* Set() = 0;
  virtual void Refresh() = 0;
  void ShowNames(int nameId, int vendorId);
  CNotifyReceiver receiver_;
  int launchEnabled_ = 0;
};

class CPush_Notify : public CLaunchView {
 public:
  CPush_Notify();
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  void OnCommand(int id) override;
  // The enable check with the wanted flag.
  void CheckEnable(int wanted);

 protected:
  TimerDetailSet* Set() override;
  void Refresh() override;

 private:
  int managerState_ = 0;
};

class CHistoryLaunchS : public CLaunchView {
 public:
  CHistoryLaunchS();
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  void OnCommand(int id) override;
  void EnableStep(int wanted);

 protected:
  TimerDetailSet* Set() override;
  void Refresh() override;

 private:
  int completeness_ = 0;
  bool managerAccepts_ = false;
};

// Installs the event, push and history views into the document templates.
void InstallEmulatorViews();
