// A child window of the main frame that shows a skin picture, stretched in eight
// pieces around an inner rectangle when the window is not at the picture's size. The
// LCD windows and the keypad build on it; closing one only hides it.
#pragma once

#include <QImage>
#include <QMargins>
#include <QMdiSubWindow>

#include "child_window_def.h"
#include "key_mapping.h"

// The window size less the client size of a child window.
QSize SubWindowFrameExtra(const QMdiSubWindow* window);

class CRimBitmapFrame : public QMdiSubWindow {
 public:
  explicit CRimBitmapFrame(QWidget* parent = nullptr);

  virtual QMargins GetMargins() const { return margins_; }
  virtual void SetMargins(const QMargins& margins) { margins_ = margins; }
  // The client area less the margins (where the LCD picture goes).
  virtual QRect GetInnerRect() const;
  virtual QRect GetBitmapInnerRect() const;
  virtual void FitWindowToBitmap(const QPoint& position);
  virtual void LoadSkin(int bitmapId, const QMargins* margins);
  virtual void PaintSkin(QPainter& painter);

  QWidget* Client() const { return client_; }
  const QImage& Skin() const { return skin_; }
  // Sizes the window so that its client area gets the given size.
  void SetClientSize(const QSize& size);
  // The window's rectangle in the main frame's client area, as placements keep it.
  WindowRect NormalRect() const;

  // The client area's events (the client widget forwards them here).
  virtual void OnPaint(QPainter& painter) { PaintSkin(painter); }
  virtual void OnLButtonDown(const QPoint&) {}
  virtual void OnLButtonUp(const QPoint&) {}
  virtual void OnMouseMove(const QPoint&, bool leftHeld) {}
  virtual bool OnKeyDown(const WinKey&) { return false; }
  virtual bool OnKeyUp(const WinKey&) { return false; }
  // The tooltip of a point of the client area; empty for none.
  virtual QString ToolTipAt(const QPoint&) const { return {}; }

 protected:
  QSize FrameExtra() const;
  void closeEvent(QCloseEvent* event) override;

  QImage skin_;
  QMargins margins_;
  QWidget* client_;
};
