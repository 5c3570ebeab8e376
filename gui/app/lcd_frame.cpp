/*
 * Draws a skin with the handset's screen inside it and turns mouse positions on that screen into
 * pointer events. CLCDFrame does the shared work: it paints its CLcdScreenBuffer over the skin and
 * scales points with MapToScreen, while pointerDown_ records that a press was sent and still needs
 * its release. The derived frames load their skin first and then take position and size from the
 * project, because without a project the size comes from the skin. Keys are offered to the
 * application's keypad hook before the handset.
 */
#include "lcd_frame.h"

#include <QPainter>

#include <algorithm>

#include "emulator_app.h"
#include "project_data.h"
#include "skin_art.h"
#include "win_vm_interface.h"

namespace {

QSize MainScreenSize(const CProjectData& project) {
  MainDisplay display = project.m_handset.GetCurrentMainDisplay();
  return QSize(display.m_width, display.GetScreenHeight());
}

}  // namespace

CLCDFrame::CLCDFrame(QWidget* parent, int screenIndex)
    : CRimBitmapFrame(parent), buffer_(std::make_unique<CLcdScreenBuffer>(Client(), screenIndex)),
      screenIndex_(screenIndex) {}

void CLCDFrame::SetScreenSize(const QPoint* position, const QSize* size) {
  QSize client = skin_.size();
  if (size) {
    screenSize_ = *size;
    // The given size is that of the screen alone, so the margins are added to get the client area.
    client = QSize(size->width() + margins_.left() + margins_.right(),
                   size->height() + margins_.top() + margins_.bottom());
  }
  SetClientSize(client);
  if (position) move(*position);
  update();
}

void CLCDFrame::SavePlacement(CChildWindowDef& placement) { placement.SetPlacementFromRect(NormalRect(), isVisible()); }

void CLCDFrame::OnPaint(QPainter& painter) {
  PaintSkin(painter);
  buffer_->Paint(painter, GetInnerRect());
}

// Scales by the ratio of handset pixels to drawn pixels: with a 240-pixel screen drawn 480 wide, a
// point 100 right of the inner edge gives x 50. On false, x and y are left unset, so callers must
// not use them.
bool CLCDFrame::MapToScreen(const QPoint& point, int* x, int* y) const {
  QRect inner = GetInnerRect();
  if (inner.width() <= 0 || inner.height() <= 0) return false;
  const CProjectData* project = GetCurrentProject();
  if (!project) return false;
  MainDisplay display = project->m_handset.GetCurrentMainDisplay();
  int height = display.GetScreenHeight();
  *x = static_cast<int>(static_cast<double>(display.m_width) * (point.x() - inner.left()) / inner.width());
  *y = static_cast<int>(static_cast<double>(point.y() - inner.top()) * height / inner.height());
  return true;
}

void CLCDFrame::ReleaseAtBorder(const QPoint& point) {
  QRect inner = GetInnerRect();
  // QRect's right and bottom are the last pixels inside, so the clamped point still maps within
  // the screen: 479 of 480 drawn pixels gives 239 on a 240-pixel screen.
  QPoint clamped(std::clamp(point.x(), inner.left(), inner.right()), std::clamp(point.y(), inner.top(), inner.bottom()));
  int x, y;
  if (CWinVMInterface* vm = GetVMInterface(); vm && MapToScreen(clamped, &x, &y)) vm->OnPointerReleased(0, x, y);
  pointerDown_ = false;
}

void CLCDFrame::OnLButtonDown(const QPoint& point) {
  CWinVMInterface* vm = GetVMInterface();
  int x, y;
  if (!vm || !GetInnerRect().contains(point) || !MapToScreen(point, &x, &y)) return;
  vm->OnPointerPressed(1, x, y);
  pointerDown_ = true;
}

void CLCDFrame::OnMouseMove(const QPoint& point, bool leftHeld) {
  CWinVMInterface* vm = GetVMInterface();
  if (!vm || !leftHeld) return;
  int x, y;
  if (GetInnerRect().contains(point)) {
    if (!MapToScreen(point, &x, &y)) return;
    if (pointerDown_) {
      vm->OnPointerDragged(1, x, y);
    } else {
      // The button went down outside the screen, or a drag left it and came back. ReleaseAtBorder
      // has already ended any earlier press, so this one starts afresh.
      vm->OnPointerPressed(1, x, y);
      pointerDown_ = true;
    }
  } else if (pointerDown_) {
    ReleaseAtBorder(point);
  }
}

void CLCDFrame::OnLButtonUp(const QPoint& point) {
  CWinVMInterface* vm = GetVMInterface();
  // Without a press sent before, the handset gets no release, for instance when the button went
  // down on the bezel and never crossed the screen.
  if (vm && pointerDown_) {
    int x, y;
    if (GetInnerRect().contains(point)) {
      if (MapToScreen(point, &x, &y)) vm->OnPointerReleased(1, x, y);
    } else {
      ReleaseAtBorder(point);
    }
  }
  pointerDown_ = false;
}

// Reports a key as used only when the keypad hook took it. The handset's own answer is not passed
// on, so the caller goes on with keys the handset received.
bool CLCDFrame::OnKeyDown(const WinKey& key) {
  CEmulatorApp* app = GetEmulatorApp();
  if (app && app->KeypadHookKeyDown(key)) return true;
  if (CWinVMInterface* vm = GetVMInterface()) vm->OnPcKeyDown(key.virtualKey, key.flagWord);
  return false;
}

bool CLCDFrame::OnKeyUp(const WinKey& key) {
  CEmulatorApp* app = GetEmulatorApp();
  if (app && app->KeypadHookKeyUp(key)) return true;
  if (CWinVMInterface* vm = GetVMInterface()) vm->OnPcKeyUp(key.virtualKey, key.flagWord);
  return false;
}

CMainLCDFrame::CMainLCDFrame(QWidget* parent) : CLCDFrame(parent, 0) {
  QMargins margins(20, 22, 20, 8);
  LoadSkin(3000, &margins);
  QPoint position;
  // The 40 and 30 are the sums of the margins above (20 + 20 and 22 + 8). SetScreenSize adds them
  // back, so without a project the client is exactly as large as the skin.
  QSize size = skin_.size() - QSize(40, 30);
  if (CProjectData* project = GetCurrentProject()) {
    const CChildWindowDef& placement = project->GetWindowDef(kWindowMainLcd);
    position = QPoint(placement.GetX(), placement.GetY());
    size = MainScreenSize(*project);
  }
  SetScreenSize(&position, &size);
  QObject::connect(&shakeTimer_, &QTimer::timeout, [this] { OnShakeTimer(); });
  shakeTimer_.setInterval(100);
}

void CMainLCDFrame::StartShaking() {
  if (!shakeTimer_.isActive()) shakeTimer_.start();
}

// Steps one pixel right, then one left, relative to the current position, so a window the user
// moves meanwhile is not pulled back.
void CMainLCDFrame::OnShakeTimer() {
  CWinVMInterface* vm = GetVMInterface();
  if (!vm) return;
  if (vm->IsVibrating()) {
    shaken_ = !shaken_;
    move(pos() + QPoint(shaken_ ? 1 : -1, 0));
    return;
  }
  // The vibration ended with the window one pixel to the right; without this step each such ending
  // would shift it a little further.
  if (shaken_) {
    shaken_ = false;
    move(pos() - QPoint(1, 0));
  }
  shakeTimer_.stop();
}

CSubLCDFrame::CSubLCDFrame(QWidget* parent) : CLCDFrame(parent, 1) {
  QMargins margins(10, 10, 10, 10);
  LoadSkin(3010, &margins);
  QPoint position;
  // Twice the margin of 10 on each axis, so that the fallback client again matches the skin.
  QSize size = skin_.size() - QSize(20, 20);
  if (CProjectData* project = GetCurrentProject()) {
    const CChildWindowDef& placement = project->GetWindowDef(kWindowSubLcd);
    position = QPoint(placement.GetX(), placement.GetY());
    size = QSize(project->m_handset.m_subDisplay.m_width, project->m_handset.m_subDisplay.m_height);
  }
  SetScreenSize(&position, &size);
}
