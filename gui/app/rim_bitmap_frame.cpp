/*
 * Shows a skin picture in a child window whose client widget passes painting, mouse, keys and
 * tooltips on to virtual handlers of the frame. LoadSkin has to come before FitWindowToBitmap,
 * which takes the window's size from the loaded picture. Sizes are given for the client area, and
 * FrameExtra adds the decoration to get the window's own size.
 */
#include "rim_bitmap_frame.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "skin_art.h"

namespace {

// The client area of a skin frame: hands its events to the frame.
class CFrameClient : public QWidget {
 public:
  explicit CFrameClient(CRimBitmapFrame* frame) : QWidget(frame), frame_(frame) {
    setFocusPolicy(Qt::StrongFocus);
    // With tracking off, moves arrive only while a button is held.
    setMouseTracking(false);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    QString text = frame_->ToolTipAt(help->pos());
    if (text.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    frame_->OnPaint(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) frame_->OnLButtonDown(event->position().toPoint());
  }
  // Qt sends this in place of the second press of a fast pair, so without it that click would be
  // lost.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) frame_->OnLButtonDown(event->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) frame_->OnLButtonUp(event->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    frame_->OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (!frame_->OnKeyDown(MapQtKey(*event))) QWidget::keyPressEvent(event);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    // A held key produces releases between its repeats; dropping those keeps it down until it is
    // really let go.
    if (IsAutoRepeatRelease(*event)) return;
    if (!frame_->OnKeyUp(MapQtKey(*event))) QWidget::keyReleaseEvent(event);
  }

 private:
  CRimBitmapFrame* frame_;
};

}  // namespace

CRimBitmapFrame::CRimBitmapFrame(QWidget* parent) : QMdiSubWindow(parent), client_(new CFrameClient(this)) {
  setWidget(client_);
  setWindowIcon(LoadAppIcon());
  // closeEvent hides the window, and CEmulatorApp keeps its pointer for the next project, so
  // closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// A client 200 wide with side margins of 20 and 30 gives an inner rectangle from x 20, 150 wide.
QRect CRimBitmapFrame::GetInnerRect() const {
  QSize client = client_->size();
  return QRect(margins_.left(), margins_.top(), client.width() - margins_.right() - margins_.left(),
               client.height() - margins_.bottom() - margins_.top());
}

QRect CRimBitmapFrame::GetBitmapInnerRect() const {
  return QRect(margins_.left(), margins_.top(), skin_.width() - margins_.right() - margins_.left(),
               skin_.height() - margins_.bottom() - margins_.top());
}

// The decoration around the client: the style's frame width on three sides and the
// title bar above (measured from the window once it has been laid out).
QSize SubWindowFrameExtra(const QMdiSubWindow* window) {
  const QWidget* client = window->widget();
  if (client && window->isVisible() && !client->size().isEmpty()) return window->size() - client->size();
  // Before the window is shown the style's metrics stand in: a frame of 4 and a title bar of 20
  // give 8 by 24.
  QStyleOptionTitleBar option;
  option.initFrom(window);
  option.titleBarFlags = window->windowFlags();
  int frame = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, window);
  return QSize(2 * frame, title + frame);
}

QSize CRimBitmapFrame::FrameExtra() const { return SubWindowFrameExtra(this); }

void CRimBitmapFrame::SetClientSize(const QSize& size) { resize(size + FrameExtra()); }

void CRimBitmapFrame::FitWindowToBitmap(const QPoint& position) {
  SetClientSize(skin_.size());
  move(position);
}

// Null margins leave the earlier ones in force.
void CRimBitmapFrame::LoadSkin(int bitmapId, const QMargins* margins) {
  skin_ = LoadSkinBitmap(bitmapId);
  if (margins) margins_ = *margins;
}

void CRimBitmapFrame::PaintSkin(QPainter& painter) {
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QSize client = client_->size();
  if (client == skin_.size()) {
    painter.drawImage(0, 0, skin_);
    return;
  }
  // Without margins there are no corners to protect, so the whole picture is stretched.
  if (margins_.isNull()) {
    painter.drawImage(QRect(QPoint(0, 0), client), skin_);
    return;
  }
  // With a picture 100 wide, side margins of 20 and a client 160 wide, the top edge's 60 middle
  // pixels are stretched to 120 while the corners stay 20 wide.
  const int l = margins_.left(), t = margins_.top(), r = margins_.right(), b = margins_.bottom();
  const int bw = skin_.width(), bh = skin_.height(), cw = client.width(), ch = client.height();
  // Corners unscaled, edges stretched along their length; the inner rectangle is left to the LCD.
  painter.drawImage(QPoint(0, 0), skin_, QRect(0, 0, l, t));
  painter.drawImage(QPoint(cw - r, 0), skin_, QRect(bw - r, 0, r, t));
  painter.drawImage(QPoint(0, ch - b), skin_, QRect(0, bh - b, l, b));
  painter.drawImage(QPoint(cw - r, ch - b), skin_, QRect(bw - r, bh - b, r, b));
  painter.drawImage(QRect(l, 0, cw - l - r, t), skin_, QRect(l, 0, bw - l - r, t));
  painter.drawImage(QRect(l, ch - b, cw - l - r, b), skin_, QRect(l, bh - b, bw - l - r, b));
  painter.drawImage(QRect(0, t, l, ch - t - b), skin_, QRect(0, t, l, bh - t - b));
  painter.drawImage(QRect(cw - r, t, r, ch - t - b), skin_, QRect(bw - r, t, r, bh - t - b));
}

// The right and bottom edges lie one past QRect::right() and bottom(), as in SaveWindowPlacements,
// so right less left is the width.
WindowRect CRimBitmapFrame::NormalRect() const {
  QRect g = geometry();
  return WindowRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CRimBitmapFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}
