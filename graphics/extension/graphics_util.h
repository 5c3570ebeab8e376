// The rules behind the handset utility natives: image anchors with the Sprite
// transforms, rectangle overlap, 64-bit scaling, the region table of drawRegion, and
// the 16.16 fixed-point square root and saturation of Vector2D.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

// 0 is valid; otherwise exactly one horizontal and one vertical anchor (BASELINE only
// for text, image flag 0).
bool GraphicsUtilCheckAnchor(std::int32_t anchor, std::int32_t imageFlag);
bool GraphicsUtilCheckTransform(std::int32_t transform);
// 0; -2 when w or h is below 1; -1 when the adjustment overflows.
std::int32_t GraphicsUtilApplyAnchor(std::int32_t anchor, std::int32_t transform, std::int32_t w, std::int32_t h,
                                     std::int32_t* x, std::int32_t* y);
// 0 with the overlap in rect, -1 when it is empty.
std::int32_t GraphicsUtilIntersect(RkRect* rect, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
// c × b / a in 64 bits, truncated toward zero; false when a is 0 or the result needs
// more than 32 bits.
bool GraphicsUtilScale(std::int64_t a, std::int64_t b, std::int64_t c, std::int32_t* out);

// Per Java transform: the cut (0 left, 1 top, 2 right, 3 bottom) that moves the
// destination corner along x and y, and the distance (same indexes: x_src, y_src,
// width − right, height − bottom) that places the region inside the turned image.
struct GraphicsUtilRegionRow {
  std::uint8_t cutX, cutY, distanceX, distanceY;
};
extern const GraphicsUtilRegionRow GraphicsUtilRegionTable[8];

// floor(sqrt(v × 65536)) for v ≥ 0.
std::int64_t fixedSqrt(std::int64_t v);
// The value clamped to 32 bits; overflow 1 when it was clamped.
std::int32_t fixedSaturate(std::int64_t v, bool* overflow);
// The unit vector of (a, b) in 16.16; false for the zero vector (left unchanged).
bool fixedNormalize(std::int32_t* a, std::int32_t* b);
