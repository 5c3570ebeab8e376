// The picture players' preview drawing (see preview_drawing.h).
#include "media/platform/preview_drawing.h"

#include <algorithm>

#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "graphics/surface/gfx_surface.h"

namespace quor {
namespace {

// The product counts 1/256 source pixels. The rounding matters only before the source's first
// pixel: at 0, offset 1 and step 128 give -128, which floors to -1, drawn grey, but truncates to
// 0, the first pixel.
std::int32_t SourcePosition(std::int32_t at, std::int32_t offset, std::int32_t step, PreviewRounding rounding) {
  std::int64_t scaled = (static_cast<std::int64_t>(at) - offset) * step;
  return static_cast<std::int32_t>(rounding == PreviewRounding::kFloor ? scaled >> 8 : scaled / 256);
}

}  // namespace

// The step is the inverse of the zoom, with 256 as full size: zoom 512 gives 128, so each source
// pixel spans two display pixels. Zero or negative zoom counts as full size.
std::int32_t previewStep(std::int32_t zoom) { return zoom > 0 ? 65536 / zoom : 256; }

// A repaint without an offscreen surface falls back to the screen; with no screen either the
// result is null, which previewDraw ignores.
GfxSurface* previewTarget(bool repaint) {
  if (repaint)
    if (GfxSurface* offscreen = NAppDisplayGetOffscreen()) return offscreen;
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  return screen ? &screen->surface : nullptr;
}

void previewPushToLcd() { GfxScreenRepaint(GfxScreenGraphicsGet()); }

void previewDraw(GfxSurface* surface, const PreviewGeometry& g, const PreviewSource& source) {
  if (!surface || !source.pixels) return;
  auto put = [&](std::int32_t x, std::int32_t y, std::uint32_t rgb) { GfxSurfaceSetPixel(surface, x, y, rgb); };
  std::int32_t surfaceWidth = GfxSurfaceGetWidth(surface), surfaceHeight = GfxSurfaceGetHeight(surface);
  for (std::int32_t i = 0; i < g.height; ++i) {
    // Widened to 64 bits because the preview's origin plus the index could overflow 32.
    std::int64_t displayRow = static_cast<std::int64_t>(g.y) + i;
    if (displayRow < 0 || displayRow >= surfaceHeight) continue;
    std::int32_t row = SourcePosition(i, g.offsetY, g.stepY, source.rounding);
    if (row < 0 || row >= source.height) {
      std::int64_t last = std::min<std::int64_t>(static_cast<std::int64_t>(g.x) + g.width, surfaceWidth);
      for (std::int64_t x = std::max(g.x, 0); x < last; ++x)
        put(static_cast<std::int32_t>(x), static_cast<std::int32_t>(displayRow), kPreviewGrey);
      continue;
    }
    for (std::int32_t j = 0; j < g.width; ++j) {
      std::int64_t displayColumn = static_cast<std::int64_t>(g.x) + j;
      if (displayColumn < 0 || displayColumn >= surfaceWidth) continue;
      std::int32_t column = SourcePosition(j, g.offsetX, g.stepX, source.rounding);
      // The column test comes first, so the pixel callback gets only positions inside the source;
      // rgbRowsPixel checks no range itself.
      std::uint32_t rgb = column >= 0 && column < source.width ? source.pixel(source.pixels, column, row) : kPreviewGrey;
      put(static_cast<std::int32_t>(displayColumn), static_cast<std::int32_t>(displayRow), rgb);
    }
  }
}

// Bytes 1, 2, 3 become 0x010203.
std::uint32_t rgbRowsPixel(const void* rows, std::int32_t column, std::int32_t row) {
  const auto* r = static_cast<const RgbRows*>(rows);
  const std::uint8_t* p = r->pixels + static_cast<std::int64_t>(row) * r->stride + 3 * column;
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

}  // namespace quor
