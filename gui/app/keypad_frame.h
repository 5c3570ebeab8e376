// The keypad window: the handset's keys as a picture; mouse clicks and two PC keys
// (F6 for power, Enter for select) become handset key events, and the clicked key is
// drawn pressed.
#pragma once

#include "rim_bitmap_frame.h"

class CKeyPadFrame : public CRimBitmapFrame {
 public:
  explicit CKeyPadFrame(QWidget* parent);

  virtual void DrawKey(const QRect& rect, bool pressed);
  virtual void SavePlacement(CChildWindowDef& placement);
  virtual bool OnHookKeyDown(int virtualKey);
  virtual bool OnHookKeyUp(int virtualKey);
  // The layout index of the key a PC key stands for, -1 for none.
  virtual int MapHookKey(int virtualKey) const;

  // A click (press, then release) at the key's top-left corner; safe from any thread.
  void PressKey(int code);
  void HitTest(const QPoint& point, bool pressed);
  const QRect& PressedRect() const { return pressedRect_; }

  void OnPaint(QPainter& painter) override;
  void OnLButtonDown(const QPoint& point) override { HitTest(point, true); }
  void OnLButtonUp(const QPoint& point) override { HitTest(point, false); }
  void OnMouseMove(const QPoint& point, bool leftHeld) override;
  bool OnKeyDown(const WinKey& key) override;
  bool OnKeyUp(const WinKey& key) override;

 private:
  QImage pressedSkin_;
  QRect pressedRect_;  // empty when no key is drawn pressed
};
