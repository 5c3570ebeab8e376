/*
 * Paints the program's pictures with QPainter on each call, keeping no copy between calls.
 * LoadSkinBitmap picks a bezel or keypad drawing by id, and LoadAboutPicture scales two of those
 * and the icon to a common height. Text and pixmaps need the Qt GUI application to exist first.
 */
#include "skin_art.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "keypad_layout.h"

namespace {

// The four screen arguments are margins in from each edge, not coordinates: 280 wide with 20 on
// both sides leaves columns 20 to 259 for the screen.
QImage Bezel(QSize size, int screenLeft, int screenTop, int screenRight, int screenBottom) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(48, 52, 60));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 96, 110), 2));
  painter.drawRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 10, 10);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(20, 20, 24));
  // QRect built from two points includes both corners, so + 1 gives a two-pixel dark border on the
  // far sides too: 280 - 20 + 1 = 261, two past column 259.
  painter.drawRect(QRect(QPoint(screenLeft - 2, screenTop - 2),
                         QPoint(size.width() - screenRight + 1, size.height() - screenBottom + 1)));
  // The slot covers rows 7 to 11, so a top margin of 10 has no room for it.
  if (screenTop >= 16) {  // the earpiece slot above the main screen
    painter.setBrush(QColor(100, 104, 116));
    painter.drawRoundedRect(QRectF(size.width() / 2.0 - 20, 7, 40, 5), 2, 2);
  }
  return image;
}

QImage Keypad(bool pressed) {
  QImage image(kKeypadSkinSize, QImage::Format_RGB32);
  image.fill(QColor(48, 52, 60));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  for (const KeypadKey& key : kKeypadLayout) {
    // A key's right and bottom are exclusive, hence the - 1 for inclusive corners.
    QRect rect(QPoint(key.left, key.top), QPoint(key.right - 1, key.bottom - 1));
    painter.setPen(QPen(QColor(20, 20, 24), 1));
    painter.setBrush(pressed ? QColor(230, 160, 40) : QColor(170, 176, 190));
    // The half-pixel inset keeps the one-pixel outline inside the key's rectangle.
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(QColor(20, 20, 24));
    painter.drawText(rect, Qt::AlignCenter, QString::fromUtf8(key.label));
  }
  return image;
}

}  // namespace

QImage LoadSkinBitmap(int id) {
  switch (id) {
    case 3000: return Bezel(QSize(280, 320), 20, 22, 20, 8);
    case 3010: return Bezel(QSize(140, 180), 10, 10, 10, 10);
    case 3020: return Keypad(false);
    case 3021: return Keypad(true);
    default: return QImage();
  }
}

QIcon LoadAppIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(48, 52, 60));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(8, 1, 16, 30), 3, 3);
  painter.setBrush(QColor(120, 200, 255));
  painter.drawRect(QRect(10, 4, 12, 14));
  return QIcon(pixmap);
}

// Scaling keeps the proportions, so widths differ: the 280 by 320 bezel becomes 56 by 64.
QImage LoadAboutPicture(int index) {
  constexpr int kHeight = 64;
  switch (index) {
    case 0: return LoadAppIcon().pixmap(32, 32).toImage().scaledToHeight(kHeight, Qt::SmoothTransformation);
    case 1: return LoadSkinBitmap(3000).scaledToHeight(kHeight, Qt::SmoothTransformation);
    case 2: return LoadSkinBitmap(3020).scaledToHeight(kHeight, Qt::SmoothTransformation);
    default: return QImage();
  }
}
