// The program's pictures, drawn here instead of loaded: the main and sub LCD bezels
// (3000, 3010), the keypad with its keys up (3020) and down (3021), and icon 128.
#pragma once

#include <QIcon>
#include <QImage>

QImage LoadSkinBitmap(int id);
QIcon LoadAppIcon();
