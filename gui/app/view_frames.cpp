/*
 * Sizes, places and shows an MDI child window from its saved placement, and turns a close into a
 * hide followed by the OnClosed hook, so the frame and its view live on.
 */
#include "view_frames.h"

#include <QCloseEvent>

#include "rim_bitmap_frame.h"
#include "skin_art.h"

CViewFrame::CViewFrame(QWidget* view, QSize frameSize, int placementIndex) : placementIndex_(placementIndex) {
  setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowIcon(LoadAppIcon());
  setWidget(view);
  resize(frameSize);
}

void CViewFrame::RestorePlacement(const CChildWindowDef& placement) {
  QSize form = widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) : size();
  if (widget() && widget()->property("formSize").isValid()) form = widget()->property("formSize").toSize();
  resize(form + SubWindowFrameExtra(this));
  move(placement.GetX(), placement.GetY());
}

void CViewFrame::InitialUpdate(const CChildWindowDef& placement) { setVisible(placement.IsVisible()); }

WindowRect CViewFrame::NormalRect() const {
  QRect g = geometry();
  // Right and bottom are one past the last pixel, unlike QRect::right(): left 10 and width 400
  // give 410, not 409.
  return WindowRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CViewFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
  OnClosed();
}
