// The primitives of the current context (GfxContextSelect): they clip against the
// module state and call the back end. None reports an error; bad or empty requests
// draw nothing, as does everything while the nothing-to-draw flag is set.
#pragma once

#include <cstdint>

#include "graphics/context/gfx_context.h"

struct GfxPoint16 {
  std::int16_t x;
  std::int16_t y;
};

void GfxDrawHSpan(std::int32_t x1, std::int32_t y, std::int32_t x2);
void GfxDrawVSpan(std::int32_t x, std::int32_t y1, std::int32_t y2);
void GfxDrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void GfxDrawRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
void GfxFillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
// count triangles of three vertices each.
void GfxFillTriangle(std::int32_t count, const GfxPoint16* triangles);
// Angles in whole degrees, 0 ≤ start < 360, 0 ≤ end ≤ 360, counter-clockwise from three o'clock.
void GfxDrawArc(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t start,
                std::int32_t end);
void GfxFillArc(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t start,
                std::int32_t end);
void GfxDrawRoundRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t arcWidth,
                      std::int32_t arcHeight);
void GfxFillRoundRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t arcWidth,
                      std::int32_t arcHeight);
// A width × height region of the source at (sourceX, sourceY), transformed and
// composited by the blit flag word, its transformed top-left at (x, y).
void GfxDrawImage(std::int32_t x, std::int32_t y, std::int32_t sourceX, std::int32_t sourceY, std::int32_t width,
                  std::int32_t height, const GfxSurface* source, std::uint32_t flags);
void GfxStretchImage(GfxSurface* destination, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const GfxSurface* source, std::int32_t sourceX, std::int32_t sourceY, std::int32_t sourceWidth,
                     std::int32_t sourceHeight, std::uint32_t flags);

// Inside test of the arc walk.
bool GfxEllipseInside(std::int64_t px, std::int64_t py, std::int64_t rx, std::int64_t ry);
// sin(d) × 65536 for d = 0 … 90, truncated.
extern const std::int32_t GfxSin16[91];
