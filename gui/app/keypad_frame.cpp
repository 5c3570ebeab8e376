/*
 * Turns clicks on the keypad picture, simulated clicks and two PC keys into handset key events.
 * All three routes meet in HitTest, which finds the key in kKeypadLayout, sends the event and
 * starts or stops the repeat timer. pressedRect_ holds the key drawn pressed and also tells the
 * mouse and hook handlers that a press is under way. Other PC keys pass straight to the handset.
 */
#include "keypad_frame.h"

#include <QPainter>

#include "gui_thread.h"
#include "keypad_layout.h"
#include "pc_key_table.h"
#include "project_data.h"
#include "skin_art.h"
#include "win_vm_interface.h"

namespace {

// A QRect made from two points includes both corners, so the exclusive right and bottom lose one:
// SOFT1, from 31 to 99, covers x 31 to 98 and is 68 wide.
QRect KeyRect(const KeypadKey& key) { return QRect(QPoint(key.left, key.top), QPoint(key.right - 1, key.bottom - 1)); }

int IndexOfCode(int code) {
  for (int i = 0; i < static_cast<int>(std::size(kKeypadLayout)); ++i)
    if (kKeypadLayout[i].code == code) return i;
  return -1;
}

}  // namespace

CKeyPadFrame::CKeyPadFrame(QWidget* parent) : CRimBitmapFrame(parent) {
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  LoadSkin(3020, nullptr);
  pressedSkin_ = LoadSkinBitmap(3021);
  QPoint position;
  if (CProjectData* project = GetCurrentProject()) {
    const CChildWindowDef& placement = project->GetWindowDef(kWindowKeypad);
    position = QPoint(placement.GetX(), placement.GetY());
  }
  FitWindowToBitmap(position);
  Client()->setFixedSize(skin_.size());
  QObject::connect(&repeatTimer_, &QTimer::timeout, [this] { OnRepeatTimer(); });
}

void CKeyPadFrame::OnRepeatTimer() {
  CWinVMInterface* vm = GetVMInterface();
  if (!vm || !vm->IsPowerOn() || repeatCode_ < 0) {
    repeatTimer_.stop();
    return;
  }
  vm->KeyEvent(repeatCode_, 1 | 2);  // pressed, and already down
  // HitTest starts the timer with the longer first delay; the first tick switches it to the short
  // interval.
  repeatTimer_.setInterval(kRepeatIntervalMs);
}

void CKeyPadFrame::OnPaint(QPainter& painter) {
  painter.drawImage(0, 0, skin_);
  // Both pictures share one layout, so the same rectangle gives the place to draw and the part to
  // copy.
  if (!pressedRect_.isEmpty()) painter.drawImage(pressedRect_.topLeft(), pressedSkin_, pressedRect_);
}

// The pressed picture is kept in pressedRect_ and drawn by the next paint.
void CKeyPadFrame::DrawKey(const QRect& rect, bool) { Client()->update(rect); }

void CKeyPadFrame::SavePlacement(CChildWindowDef& placement) {
  placement.SetPlacementFromRect(NormalRect(), isVisible());
}

// A point on no key sends nothing, but a release there still stops the repeat and clears the
// pressed picture, as those steps follow the loop.
void CKeyPadFrame::HitTest(const QPoint& point, bool pressed) {
  for (const KeypadKey& key : kKeypadLayout) {
    QRect rect = KeyRect(key);
    if (!rect.contains(point)) continue;
    if (pressed) {
      pressedRect_ = rect;
      DrawKey(rect, true);
    }
    if (CWinVMInterface* vm = GetVMInterface()) {
      // With the handset off, only key 19 acts, and only at its release. If it acted on the press,
      // the release would reach a running handset as a key event.
      if (vm->IsPowerOn()) vm->KeyEvent(key.code, pressed ? 1 : 0);
      else if (key.code == 19 && !pressed) vm->PowerOn();
      // Power is asked again because the event just sent may have changed it. Starting a running
      // timer begins the delay anew.
      if (pressed && vm->IsPowerOn()) {
        repeatCode_ = key.code;
        repeatTimer_.start(kRepeatDelayMs);
      }
    }
    break;
  }
  if (!pressed) {
    repeatTimer_.stop();
    repeatCode_ = -1;
  }
  if (!pressed && !pressedRect_.isEmpty()) {
    QRect rect = pressedRect_;
    pressedRect_ = QRect();
    DrawKey(rect, false);
  }
}

void CKeyPadFrame::PressKey(int code) {
  int index = IndexOfCode(code);
  if (index < 0) return;
  // The top-left corner belongs to the rectangle, so HitTest finds this key again. The lambda
  // borrows the point by reference and must therefore finish before PressKey returns.
  QPoint point = KeyRect(kKeypadLayout[index]).topLeft();
  // The forced power-off worker calls this from its own thread; widgets live on the GUI thread.
  CallOnGuiThread([&]() -> LRESULT {
    HitTest(point, true);
    HitTest(point, false);
    return 0;
  });
}

QString CKeyPadFrame::ToolTipAt(const QPoint& point) const {
  for (const KeypadKey& key : kKeypadLayout) {
    if (!KeyRect(key).contains(point)) continue;
    std::string keys = PcKeysOfKeypadButton(key.code);
    return keys.empty() ? QString() : QString::fromStdString("PC: " + keys);
  }
  return {};
}

// Sliding off a pressed key only ends that press; the next move with the button held presses the
// key then under the mouse.
void CKeyPadFrame::OnMouseMove(const QPoint& point, bool leftHeld) {
  if (!pressedRect_.isEmpty()) {
    if (!pressedRect_.contains(point)) HitTest(point, false);
  } else if (leftHeld) {
    HitTest(point, true);
  }
}

// The results are positions in the layout, not key codes: F6 (117) gives 6 for POWER and Enter
// gives 11 for SEL.
int CKeyPadFrame::MapHookKey(int virtualKey) const {
  if (virtualKey == 117) return IndexOfCode(19);
  if (virtualKey == 13) return IndexOfCode(13);
  return -1;
}

bool CKeyPadFrame::OnHookKeyDown(int virtualKey, std::uint32_t flagWord) {
  int index = MapHookKey(virtualKey);
  if (index < 0) return false;
  bool repeat = flagWord & kKeyFlagPreviousDown;
  if (repeat && !heldHookKeys_.count(virtualKey)) return true;  // its first press acted elsewhere
  heldHookKeys_.insert(virtualKey);
  QPoint point = KeyRect(kKeypadLayout[index]).topLeft();
  // A held F6 or Enter comes back here with its own key drawn pressed and goes on to HitTest
  // again. If a different key was drawn pressed, this press only clears it and ends.
  if (!pressedRect_.isEmpty()) {
    bool same = pressedRect_.contains(point);
    QRect rect = pressedRect_;
    pressedRect_ = QRect();
    DrawKey(rect, false);
    if (!same) return true;
  }
  HitTest(point, true);
  return true;
}

bool CKeyPadFrame::OnHookKeyUp(int virtualKey, std::uint32_t) {
  int index = MapHookKey(virtualKey);
  if (index < 0) return false;
  if (!heldHookKeys_.erase(virtualKey)) return true;  // its press acted elsewhere
  HitTest(KeyRect(kKeypadLayout[index]).topLeft(), false);
  return true;
}

bool CKeyPadFrame::OnKeyDown(const WinKey& key) {
  if (OnHookKeyDown(key.virtualKey, key.flagWord)) return true;
  CWinVMInterface* vm = GetVMInterface();
  return vm && vm->OnPcKeyDown(key.virtualKey, key.flagWord);
}

bool CKeyPadFrame::OnKeyUp(const WinKey& key) {
  if (OnHookKeyUp(key.virtualKey, key.flagWord)) return true;
  CWinVMInterface* vm = GetVMInterface();
  return vm && vm->OnPcKeyUp(key.virtualKey, key.flagWord);
}
