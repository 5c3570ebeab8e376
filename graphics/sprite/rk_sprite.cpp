/*
 * Draws small palette cells into a graphics handle's surface, scrolls images in place and copies
 * images to the screen. RkSpriteFrameBufferStart records the display's screen handle and pixel
 * format, and the other functions share that record. RkSpriteColorToPixel makes raw values in the
 * recorded format and RkSpriteDrawCell takes its palette as such values, so a palette has to be
 * built after the start and again if the format changes.
 */
#include "graphics/sprite/rk_sprite.h"

#include <algorithm>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "vm/rom/vm_data_sections.h"

namespace {

struct SpriteScreen {
  RkImageHandle screen;
  std::uint32_t format;
};
// Until a start succeeds the handle is invalid and colours are packed as RGB555. A failed start
// leaves both fields unchanged.
VM_DATA SpriteScreen sprite = {kRkInvalidHandle, GFX_FORMAT_RGB555};

std::int32_t bytesPerPixel(std::uint32_t format) {
  switch (format) {
    case GFX_FORMAT_RGB555:
    case GFX_FORMAT_RGB565:
    case GFX_FORMAT_BGR555:
    case GFX_FORMAT_ARGB4444:
      return 2;
    case GFX_FORMAT_ARGB8888:
    case GFX_FORMAT_RGBA8888:
      return 4;
    default:
      // An unlisted format gives 0, which sends putRaw down its converting path.
      return 0;
  }
}

// Writes a raw pixel of the sprite screen's format: straight into memory when the
// surface has that format, converted through the accessors otherwise (a raw write of
// the wrong width would run past the surface).
void putRaw(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t raw) {
  std::uint32_t format = GfxSurfaceGetFormat(s);
  if (format == sprite.format && bytesPerPixel(format) == 2)
    *GfxSurfacePixelAt<std::uint16_t>(s, x, y) = static_cast<std::uint16_t>(raw);
  else if (format == sprite.format && bytesPerPixel(format) == 4)
    *GfxSurfacePixelAt<std::uint32_t>(s, x, y) = raw;
  else
    GfxSurfaceSetPixel(s, x, y, GfxPixelToArgb(sprite.format, raw));
}

}  // namespace

// Size kind 1 reports the whole surface, other kinds the size the image functions report for the
// handle. On failure width and height are not written, so check the handle before using them.
RkImageHandle RkSpriteFrameBufferStart(std::int32_t sizeKind, std::int32_t* width, std::int32_t* height) {
  RkDisplayInfo info;
  RkDisplayGetInfo(&info);
  GfxSurface* s = RkImageFromHandle(static_cast<RkImageHandle>(info.screen));
  if (!s) return kRkInvalidHandle;
  RkImageHandle screen = RkImageToHandle(s);
  sprite.screen = screen;
  sprite.format = GfxSurfaceGetFormat(s);
  *width = sizeKind == 1 ? s->width : RkImageGetWidth(screen);
  *height = sizeKind == 1 ? s->height : RkImageGetHeight(screen);
  return screen;
}

std::uint32_t RkSpriteColorToPixel(std::uint32_t argb) { return GfxArgbToPixel(sprite.format, argb); }

void RkSpriteDrawCell(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y, const std::uint32_t* palette,
                      std::int32_t paletteCount, std::int32_t paletteOffset, const std::uint8_t* pattern,
                      std::int32_t orientation, bool transparent) {
  GfxContext* context = RkGraphicsFromHandle(graphics);
  // Orientation is three independent bits, hence 0 to 7; bad input draws nothing and reports
  // nothing.
  if (!context || !palette || !pattern || orientation < 0 || orientation > 7) return;
  RkRect clip;
  RkGraphicsGetClip(graphics, &clip);
  // Turns the clip into a range inside the cell. With the clip at 0 and x = -3, left is 3 and the
  // first three columns are skipped. The 64-bit sums cannot overflow for extreme coordinates.
  std::int64_t left = std::max<std::int64_t>(0, std::int64_t{clip.x} - x);
  std::int64_t top = std::max<std::int64_t>(0, std::int64_t{clip.y} - y);
  std::int64_t right = std::min<std::int64_t>(kSpriteCellSize, std::int64_t{clip.x} + clip.width - x);
  std::int64_t bottom = std::min<std::int64_t>(kSpriteCellSize, std::int64_t{clip.y} + clip.height - y);
  if (right - left < 1 || bottom - top < 1) return;
  GfxSurface* s = context->surface;
  for (std::int64_t j = top; j < bottom; ++j)
    for (std::int64_t i = left; i < right; ++i) {
      // Bit 4 swaps the axes first, then bits 2 and 1 mirror the pattern's column and row. With
      // orientation 5, target i = 2, j = 0 gives column 0 and row 2, mirrored to row 5.
      std::int64_t column = orientation & 4 ? j : i, row = orientation & 4 ? i : j;
      if (orientation & 2) column = 7 - column;
      if (orientation & 1) row = 7 - row;
      std::uint8_t index = pattern[row * kSpriteCellSize + column];
      // Tested before the offset is added, so pattern value 0 is the transparent one whatever the
      // palette offset.
      if (transparent && index == 0) continue;
      // The entry wraps at 256: offset 240 plus index 20 gives 4. Entries past the end of the
      // palette draw raw value 0.
      std::int32_t entry = (paletteOffset + index) & 0xFF;
      std::uint32_t raw = entry < paletteCount ? palette[entry] : 0;
      std::int64_t px = x + i, py = y + j;
      // The range above follows the clip, not the surface. putRaw may write straight to memory, so
      // the surface bounds must be checked here.
      if (px >= 0 && py >= 0 && px < s->width && py < s->height)
        putRaw(s, static_cast<std::int32_t>(px), static_cast<std::int32_t>(py), raw);
    }
}

void RkSpriteScroll(RkImageHandle handle, std::int32_t dx, std::int32_t dy) {
  GfxSurface* s = RkImageFromHandle(handle);
  if (!s) return;
  std::int64_t w = s->width, h = s->height;
  // Read each source before it can be overwritten: walk away from the direction of travel.
  for (std::int64_t n = 0; n < h; ++n) {
    // With h = 10 and dy = 2, row 9 is filled from row 7 first and row 2 from row 0 last. Rows 0
    // and 1 have no source and keep their old pixels.
    std::int64_t y = dy >= 0 ? h - 1 - n : n, sy = y - dy;
    if (sy < 0 || sy >= h) continue;
    for (std::int64_t m = 0; m < w; ++m) {
      // The column order matters when dy is 0, since source and target then share a row.
      std::int64_t x = dx >= 0 ? w - 1 - m : m, sx = x - dx;
      if (sx < 0 || sx >= w) continue;
      GfxSurfaceSetPixel(s, std::int32_t(x), std::int32_t(y), GfxSurfaceGetPixel(s, std::int32_t(sx), std::int32_t(sy)));
    }
  }
}

void RkSpriteShowFrameBuffer(std::int32_t x, std::int32_t y, RkImageHandle handle, std::int32_t sourceX,
                             std::int32_t sourceY, std::int32_t width, std::int32_t height) {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  GfxSurface* source = RkImageFromHandle(handle);
  if (!screen || !source) return;
  GfxContext* context = &screen->context;
  GfxRect clip{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
               static_cast<std::uint16_t>(height)};
  GfxContextSetClip(context, &clip);
  GfxContextSelect(context);
  GfxDrawImage(x, y, sourceX, sourceY, width, height, source, 0);
  // Repainting comes after the copy, so the finished image is handed over.
  GfxScreenRepaint(screen);
}

void RkSpriteDrawFrameBuffer(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y) {
  // Nothing is drawn until RkSpriteFrameBufferStart has recorded a screen.
  if (sprite.screen == kRkInvalidHandle) return;
  RkGraphicsDrawImage(graphics, sprite.screen, x, y, 0);
}
