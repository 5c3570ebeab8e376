// The event window's view ("イベント通知"): raises the handset events that no key
// produces, shows the data sent with them and the flip, storage, speaker and
// orientation states, and follows the handset through WM_VM_NOTIFY. While the
// application is suspended the memory card, the data update and the new-arrival marks
// stay at hand: the handset holds their events back until the application resumes.
#pragma once

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "dialog_framework.h"
#include "gui_thread.h"
#include "notify_broadcaster.h"

// A Shift_JIS text cut to `limit` bytes (one less when the cut would split a double-byte
// character) with "…" appended; shorter texts unchanged.
std::string CutForDisplay(const std::string& sjis, std::size_t limit);

class CEventView : public QWidget, public CDialogForm, public CMessageTarget {
 public:
  CEventView();
  ~CEventView() override;
  LRESULT HandleMessage(std::uint32_t message, WPARAM wParam, LPARAM lParam) override;
  void OnCommand(int id) override;
  // Everything the paint refreshes: buttons, data, states and enabling.
  void RefreshAll();
  bool IsPowered() const { return powered_; }
  bool IsRunning() const { return running_; }
  bool IsSuspended() const { return suspended_; }
  int Rotation() const { return rotation_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void AddButtonRow(const std::vector<std::pair<int, QString>>& buttons);
  void RefreshEventData();
  void RefreshStates();
  void RefreshEnabled();
  void Rotate();

  CNotifyReceiver receiver_;
  bool powered_ = false;
  bool running_ = false;
  bool suspended_ = false;  // the application is suspended (not only for a moment)
  int rotation_ = 0;
};
