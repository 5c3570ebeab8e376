// Image drawing: the clip cut before the back end's blit, and the scaled copy.
#include <algorithm>

#include "graphics/backend/gfx_blit.h"
#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/context/gfx_primitives_internal.h"

// Works out where the transformed image would land, cuts that rectangle to the clip, and moves the
// starting source pixel by the same amount before the blit.
void GfxDrawImage(std::int32_t x, std::int32_t y, std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                  std::int32_t height, const GfxSurface* source, std::uint32_t flags) {
  if (!gfxCanDraw() || !source || GfxBlitTransform(flags) >= kGfxTransformCount) return;
  // A region outside its source would make the blit read past the source's memory.
  if (width < 1 || height < 1 || sourceX < 0 || sourceY < 0 || std::int64_t{sourceX} + width > source->width ||
      std::int64_t{sourceY} + height > source->height)
    return;
  const GfxTransform& t = GfxTransforms[GfxBlitTransform(flags)];
  // The source pixel that lands at the top-left of the destination. If the transform starts at the
  // right, sourceX = 10 and width = 8 give 17. Transforms that swap the size exchange w and h on
  // the destination.
  std::int64_t cornerX = sourceX + t.startRight * (width - 1), cornerY = sourceY + t.startBottom * (height - 1);
  std::int64_t w = t.swapsSize ? height : width, h = t.swapsSize ? width : height;
  std::int64_t dx = x, dy = y;
  const GfxModuleState& s = gGfxState;
  if (dx + w - 1 < s.clipX1 || dy + h - 1 < s.clipY1 || dx > s.clipX2 || dy > s.clipY2) return;

  // m columns and r rows are hidden at the left and top. The source corner follows them along the
  // transform's own steps: x = -3 with the clip at 0 gives m = 3, and a columnX of -1 takes the
  // corner from 17 to 14.
  std::int64_t m = std::max<std::int64_t>(s.clipX1 - dx, 0), r = std::max<std::int64_t>(s.clipY1 - dy, 0);
  cornerX += m * t.columnX + r * t.rowX;
  cornerY += m * t.columnY + r * t.rowY;
  dx += m, dy += r;
  w -= m, h -= r;
  // What still reaches past the right and bottom clip edges comes off the size; the source corner
  // is unaffected.
  w -= std::max<std::int64_t>(dx + w - 1 - s.clipX2, 0);
  h -= std::max<std::int64_t>(dy + h - 1 - s.clipY2, 0);
  if (w < 1 || h < 1) return;
  s.primitives->blit(s.current, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), source,
                     static_cast<std::int32_t>(cornerX), static_cast<std::int32_t>(cornerY),
                     static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), flags);
}

void GfxStretchImage(GfxSurface* destination, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const GfxSurface* source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                     std::int32_t sourceHeight, std::uint32_t) {
  const GfxModuleState& s = gGfxState;
  if (s.nothingToDraw || !destination || !source || sourceX < 0 || sourceY < 0 || width < 1 || height < 1 ||
      sourceWidth < 1 || sourceHeight < 1 || std::int64_t{sourceX} + sourceWidth > source->width ||
      std::int64_t{sourceY} + sourceHeight > source->height)
    return;
  // Steps through the source in 16.16 fixed point without blending. Two source columns stretched
  // to four give a step of 32768 and columns 0, 0, 1, 1. The step is rounded down, so the last
  // sample can't pass the source's edge.
  std::int64_t stepX = std::int64_t{sourceWidth} * 65536 / width, stepY = std::int64_t{sourceHeight} * 65536 / height;
  for (std::int64_t j = 0; j < height; ++j) {
    std::int64_t dy = y + j;
    if (dy < s.clipY1 || dy > s.clipY2) continue;
    std::int32_t sy = static_cast<std::int32_t>(sourceY + ((j * stepY) >> 16));
    // Remembers the last column read, so enlarging fetches a repeated pixel once per row. It is
    // reset for each row because sy may have changed; -1 matches no real column.
    std::int32_t lastColumn = -1;
    std::uint32_t value = 0;
    for (std::int64_t i = 0; i < width; ++i) {
      std::int64_t dx = x + i;
      std::int32_t sx = static_cast<std::int32_t>(sourceX + ((i * stepX) >> 16));
      if (sx != lastColumn) {
        value = GfxSurfaceGetPixel(source, sx, sy);
        lastColumn = sx;
      }
      // The clip tested is the module state's, whichever surface is passed as destination.
      if (dx >= s.clipX1 && dx <= s.clipX2) GfxSurfaceSetPixel(destination, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), value);
    }
  }
}
