// What the GameCanvas natives ask of the layers module: the screen layout's size, the
// flush of a region of the off-screen buffer onto the LCD, and a buffer resized to the
// layout that keeps what the old one showed.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

struct RkFlushRegion {
  std::int32_t sourceX, sourceY, sourceWidth, sourceHeight;
  std::int32_t destinationX, destinationY, destinationWidth, destinationHeight;
};

void RkGameCanvasGetScreenSize(std::int32_t* width, std::int32_t* height);
// The buffer's pixel (sourceX, sourceY) lands on (destinationX, destinationY); only the
// destination rectangle changes, and the graphics keeps it as its clip.
void RkGameCanvasFlushRegion(RkGraphicsHandle graphics, RkImageHandle buffer, const RkFlushRegion* region);
// A white buffer of the layout's size with the old buffer's top-left copied in; the old
// one is destroyed. No memory ends the VM (platform error 100).
RkImageHandle RkGameCanvasResizeBuffer(RkImageHandle old);
