// The application manager's display: the two screen layouts with their off-screen
// surfaces (the VM's virtual screens), the drawing mode shared with a running
// application, and the drawing the manager's screens use (clear, text, list rows).
// The graphics engine's side of it is graphics/screen/napp_display.h.
#pragma once

#include <cstdint>

#include "graphics/screen/napp_display.h"

void NAppDisplaySetLayouts(std::int32_t normalWidth, std::int32_t normalHeight, std::int32_t rotatedWidth,
                           std::int32_t rotatedHeight, std::int32_t rotated);
void NAppDisplaySetWantedLayout(std::int32_t rotated);
// The application area height and the full display height of the handset setting.
void NAppDisplaySetApplicationHeights(std::int32_t applicationHeight, std::int32_t fullHeight);
void NAppDisplayInit();
void NAppDisplayTerm();
void NAppDisplayToggleLayout();
std::int32_t NAppDisplayCurrentLayout();

void NAppDisplayBeginDraw();
void NAppDisplayEndDraw();
// Colours are ARGB.
void NAppDisplayClear(std::uint32_t colour);
void NAppDisplayFillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t colour);
// UTF-8 text with its top-left at (x, y); length -1 for the whole zero-terminated text.
void NAppDisplayDrawText(std::int32_t x, std::int32_t y, const char* text, std::int32_t length, std::uint32_t colour);
std::int32_t NAppDisplayTextWidth(const char* text, std::int32_t length);
// The height of system font 1 (16 while no font engine is installed).
std::int32_t NAppDisplayFontHeight();

struct NAppRowGeometry {
  std::int32_t x, y, width, height, shadow;
};
NAppRowGeometry NAppDisplayRowGeometry(std::int32_t rows, std::int32_t row);
// alignment 0 left, 1 centred, 2 right.
void NAppDisplayDrawRow(std::int32_t rows, std::int32_t row, std::uint32_t colour, const char* text,
                        std::int32_t alignment);
void NAppDisplayDrawPressedRow(std::int32_t rows, std::int32_t row, std::uint32_t colour, const char* text,
                               std::int32_t alignment);
std::int32_t NAppDisplayHitRow(std::int32_t rows, std::int32_t x, std::int32_t y);
void NAppDisplayShowPause();
// Asks the VM for the size of the wanted layout (the rotation key while a VM runs).
void NAppDisplayRotateScreen();
// A rotation request waits for the unlock (a pending one or one made while locked).
bool NAppDisplayRotationWaits();
