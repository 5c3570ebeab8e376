// The display porting functions: the virtual screen and its flush onto the screen
// graphics, the display information, the displayed colour, layout and rotation, and
// the soft-key bar drawn under the application.
#pragma once

#include <cstdint>

#include "graphics/screen/gfx_screen_graphics.h"

// 32-bit fields; screen is the virtual screen's image handle, 0 for none.
struct RkDisplayInfo {
  std::uint32_t screen;
  std::int32_t isColor;
  std::int32_t colorCount;
  std::int32_t alphaLevels;
  std::int32_t hasRepeatEvents;
  std::int32_t hasPointerEvents;
  std::int32_t hasPointerMotionEvents;
  std::int32_t softkeyCount;
};

void RkDisplayInit();
void RkDisplaySetVirtualScreen(GfxSurface* surface);
GfxSurface* RkDisplayGetVirtualScreen();
bool RkDisplayVirtualScreenInUse();
std::int32_t RkDisplayColorCount(std::int32_t bitsPerPixel);
void RkDisplayGetInfo(RkDisplayInfo* info);
std::uint32_t RkDisplayGetDisplayColor(std::uint32_t rgb);
GfxScreenGraphics* RkScreenBeginDraw();
// Flag 0 does nothing; otherwise the virtual screen (when in use) lands at (0, 0) of
// the screen graphics and the LCD is repainted.
std::int32_t RkScreenEndDraw(std::int32_t flag);
std::int32_t RkDisplaySetLayout(std::int32_t mode);
void RkDisplayDisplayableChanged(std::int32_t kind);
std::int32_t RkDisplayRotateBegin(std::int32_t width, std::int32_t height);
void RkDisplayRotateEnd();
