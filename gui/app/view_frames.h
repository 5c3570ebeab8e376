// The small child windows around the views: console, event notification, push
// notification and launch history. They cannot be resized or maximised, restore their
// placement from the project and hide instead of closing.
#pragma once

#include <QMdiSubWindow>

#include "child_window_def.h"

class CViewFrame : public QMdiSubWindow {
 public:
  CViewFrame(QWidget* view, QSize frameSize, int placementIndex);

  int PlacementIndex() const { return placementIndex_; }
  // Position from the placement, size from the view's form.
  virtual void RestorePlacement(const CChildWindowDef& placement);
  // The template's initial update: shown exactly when the placement says so.
  virtual void InitialUpdate(const CChildWindowDef& placement);
  WindowRect NormalRect() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  virtual void OnClosed() {}

 private:
  int placementIndex_;
};

class CConsoleFrame : public CViewFrame {
 public:
  explicit CConsoleFrame(QWidget* view) : CViewFrame(view, QSize(400, 450), kWindowConsole) {}
  // The console frame is moved to its whole placement rectangle instead.
  void RestorePlacement(const CChildWindowDef&) override {}
};

class CEventFrame : public CViewFrame {
 public:
  explicit CEventFrame(QWidget* view) : CViewFrame(view, QSize(518, 302), kWindowEvent) {}
};

// The value handed to the push view when it is created.
class CPushFrame : public CViewFrame {
 public:
  explicit CPushFrame(QWidget* view) : CViewFrame(view, QSize(518, 120), kWindowPush) {}
  int m_mode = 0;

 protected:
  void OnClosed() override { m_mode = 0; }
};

// The timer-launch flag handed to the history view when it is created.
class CHistoryFrame : public CViewFrame {
 public:
  explicit CHistoryFrame(QWidget* view) : CViewFrame(view, QSize(500, 130), kWindowHistory) {}
  int m_timerLaunch = 0;

 protected:
  void OnClosed() override { m_timerLaunch = 0; }
};
