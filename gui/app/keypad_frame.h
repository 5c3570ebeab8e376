// The keypad window: the handset's keys as a picture; mouse clicks and two PC keys
// (F6 for power, Enter for select) become handset key events, and the clicked key is
// drawn pressed; a key held down with the mouse repeats as a held PC key does. Its key handling reports a key as used when the handset took it, so the
// window that passed the key on does nothing more with it.
#pragma once

#include <QTimer>

#include <cstdint>
#include <set>

#include "rim_bitmap_frame.h"

class CKeyPadFrame : public CRimBitmapFrame {
 public:
  explicit CKeyPadFrame(QWidget* parent);

  virtual void DrawKey(const QRect& rect, bool pressed);
  virtual void SavePlacement(CChildWindowDef& placement);
  // A PC key that stands for a handset key (F6, Enter), from any of the windows that pass
  // keys on to the keypad; true when the key was taken. A release acts only when the hook
  // took its press, and a repeat only while it holds the key: a press taken by the power
  // accelerator must not be followed by a second power click at its release.
  virtual bool OnHookKeyDown(int virtualKey, std::uint32_t flagWord = 0);
  virtual bool OnHookKeyUp(int virtualKey, std::uint32_t flagWord = 0);
  // The layout index of the key a PC key stands for, -1 for none.
  virtual int MapHookKey(int virtualKey) const;

  // A click (press, then release) at the key's top-left corner; safe from any thread.
  void PressKey(int code);
  void HitTest(const QPoint& point, bool pressed);
  const QRect& PressedRect() const { return pressedRect_; }
  // A key held with the mouse repeats after kRepeatDelayMs, then every kRepeatIntervalMs,
  // near a desktop keyboard's own auto-repeat.
  static constexpr int kRepeatDelayMs = 500;
  static constexpr int kRepeatIntervalMs = 100;
  bool IsRepeating() const { return repeatTimer_.isActive(); }

  void OnPaint(QPainter& painter) override;
  void OnLButtonDown(const QPoint& point) override { HitTest(point, true); }
  void OnLButtonUp(const QPoint& point) override { HitTest(point, false); }
  void OnMouseMove(const QPoint& point, bool leftHeld) override;
  bool OnKeyDown(const WinKey& key) override;
  bool OnKeyUp(const WinKey& key) override;
  // A button's tooltip names the PC keys that stand for it ("PC: F4, Backspace").
  QString ToolTipAt(const QPoint& point) const override;

 private:
  QImage pressedSkin_;
  QRect pressedRect_;  // empty when no key is drawn pressed
  std::set<int> heldHookKeys_;  // virtual keys whose press the hook took
  QTimer repeatTimer_;
  int repeatCode_ = -1;         // the handset key the timer repeats
  void OnRepeatTimer();
};
