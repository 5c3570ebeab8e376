/*
 * Shows a game canvas's off-screen buffer on the LCD and replaces that buffer when the layout's
 * size changes. A flush draws the whole buffer shifted into place between the begin and end of a
 * screen draw, and the clip limits what changes. A resize fills the new buffer before destroying
 * the old one, so the caller must switch to the returned handle.
 */
#include "graphics/game/rk_game_canvas.h"

#include <algorithm>

#include "graphics/image/rk_image.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/napp_display.h"

void RkGameCanvasGetScreenSize(std::int32_t* width, std::int32_t* height) { NAppDisplayGetScreenSize(width, height); }

void RkGameCanvasFlushRegion(RkGraphicsHandle graphics, RkImageHandle buffer, const RkFlushRegion* region) {
  if (!region) return;
  RkScreenBeginDraw();
  RkRect clip{region->destinationX, region->destinationY, region->destinationWidth, region->destinationHeight};
  RkGraphicsSetClip(graphics, &clip);
  // Worked out in 64 bits, as the difference may not fit an int. The draw is then skipped, but the
  // screen draw still ends.
  std::int64_t x = std::int64_t{region->destinationX} - region->sourceX;
  std::int64_t y = std::int64_t{region->destinationY} - region->sourceY;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
    RkGraphicsDrawImage(graphics, buffer, std::int32_t(x), std::int32_t(y), 0);
  RkScreenEndDraw(1);
}

RkImageHandle RkGameCanvasResizeBuffer(RkImageHandle old) {
  std::int32_t width = 0, height = 0;
  NAppDisplayGetScreenSize(&width, &height);
  RkImageHandle fresh = RkImageCreateOffscreen(width, height);
  GfxSurface* to = RkImageFromHandle(fresh);
  if (fresh == kRkInvalidHandle || !to) DmAbortOnPlatformError(100);
  for (std::int32_t y = 0; y < to->height; ++y)
    for (std::int32_t x = 0; x < to->width; ++x) GfxSurfaceSetPixel(to, x, y, 0xFFFFFFFF);
  // Pixel by pixel rather than through the current context, whose clip has nothing to
  // do with the two buffers.
  if (const GfxSurface* from = RkImageFromHandle(old); from && old != 0) {
    // Only the overlap is copied: 240 x 320 into 320 x 240 keeps 240 x 240.
    std::int32_t w = std::min<std::int32_t>(to->width, from->width), h = std::min<std::int32_t>(to->height, from->height);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) GfxSurfaceSetPixel(to, x, y, GfxSurfaceGetPixel(from, x, y));
    RkImageDestroy(old);
  }
  return fresh;
}
