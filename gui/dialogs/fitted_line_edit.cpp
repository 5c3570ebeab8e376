#include "fitted_line_edit.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {

// The blank a line edit keeps on each side of its text.
constexpr int kHorizontalMargin = 2;
// Longer texts than this many average characters are elided rather than widening the
// dialog past what a desktop screen holds comfortably.
constexpr int kWidestText = 60;

}  // namespace

CFittedLineEdit::CFittedLineEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { TextOrRoomChanged(); });
}

QRect CFittedLineEdit::TextRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
  return contents.adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

QSize CFittedLineEdit::sizeHint() const {
  QSize hint = QLineEdit::sizeHint();
  if (echoMode() != Normal) return hint;
  int chrome = width() - TextRect().width();
  int widest = fontMetrics().averageCharWidth() * kWidestText + chrome;
  int wanted = fontMetrics().horizontalAdvance(text()) + chrome + 1;
  hint.setWidth(std::max(hint.width(), std::min(wanted, widest)));
  return hint;
}

QString CFittedLineEdit::ShownText() const {
  if (echoMode() != Normal) return text();
  int room = TextRect().width();
  if (fontMetrics().horizontalAdvance(text()) <= room) return text();
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, room);
}

void CFittedLineEdit::TextOrRoomChanged() {
  setToolTip(ShownText() == text() ? QString() : text());
  updateGeometry();
}

void CFittedLineEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  setToolTip(ShownText() == text() ? QString() : text());
}

void CFittedLineEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) TextOrRoomChanged();
}

// With the focus the edit is an ordinary one: the whole text scrolls and can be selected.
void CFittedLineEdit::paintEvent(QPaintEvent* event) {
  QString shown = ShownText();
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled : isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  painter.setPen(palette().color(group, QPalette::Text));
  painter.drawText(TextRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
