// The program's pictures, drawn here instead of loaded: the main and sub LCD bezels
// (3000, 3010), the keypad with its keys up (3020) and down (3021), icon 128 and the
// About dialog's three pictures.
#pragma once

#include <QIcon>
#include <QImage>

QImage LoadSkinBitmap(int id);
QIcon LoadAppIcon();
// The About pictures 0 to 2 (program icon, handset, keypad), each 64 lines high; a null
// image for any other index.
QImage LoadAboutPicture(int index);
