// The main and sub LCD windows: the handset's screen inside its bezel. Mouse input on
// the screen becomes handset pointer events, PC keys become handset keys, and the
// main window shakes while the handset vibrates.
#pragma once

#include <QTimer>

#include <memory>

#include "lcd_screen_buffer.h"
#include "rim_bitmap_frame.h"

class CLCDFrame : public CRimBitmapFrame {
 public:
  CLCDFrame(QWidget* parent, int screenIndex);

  // Either may be null: without a size the client gets the skin's size; without a
  // position the window stays where it is.
  virtual void SetScreenSize(const QPoint* position, const QSize* size);
  virtual void SavePlacement(CChildWindowDef& placement);

  CLcdScreenBuffer& Buffer() { return *buffer_; }
  QSize ScreenSize() const { return screenSize_; }
  // A client point as handset screen pixels; false when the screen area is empty.
  bool MapToScreen(const QPoint& point, int* x, int* y) const;

  void OnPaint(QPainter& painter) override;
  void OnLButtonDown(const QPoint& point) override;
  void OnLButtonUp(const QPoint& point) override;
  void OnMouseMove(const QPoint& point, bool leftHeld) override;
  bool OnKeyDown(const WinKey& key) override;
  bool OnKeyUp(const WinKey& key) override;

 protected:
  void ReleaseAtBorder(const QPoint& point);

  std::unique_ptr<CLcdScreenBuffer> buffer_;
  QSize screenSize_;
  int screenIndex_;
  bool pointerDown_ = false;
};

class CMainLCDFrame : public CLCDFrame {
 public:
  explicit CMainLCDFrame(QWidget* parent);
  // Runs the shake timer while the vibrator runs; the timer stops itself with the frame
  // back at rest, so that an idle window wakes for nothing.
  void StartShaking();
  // One tick of the shake timer (every 100 ms).
  void OnShakeTimer();
  bool IsShaken() const { return shaken_; }
  bool IsShakeTimerRunning() const { return shakeTimer_.isActive(); }

 private:
  QTimer shakeTimer_;
  bool shaken_ = false;
};

class CSubLCDFrame : public CLCDFrame {
 public:
  explicit CSubLCDFrame(QWidget* parent);
};
