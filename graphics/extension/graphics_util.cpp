/*
 * Integer helpers that check and compute image placement and fixed-point vectors, keeping no state
 * between calls. Intermediate results are held in 64 or 128 bits and compared with the 32-bit
 * range before they are narrowed. The anchor, overlap and scaling functions leave their outputs
 * untouched when they fail. fixedNormalize builds on fixedSqrt, choosing its scale by the size of
 * the vector.
 */
#include "graphics/extension/graphics_util.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

namespace {

// Each anchor is one bit and together they make 127, which is why the check below refuses 128 and
// above.
constexpr std::int32_t kHCenter = 1, kVCenter = 2, kLeft = 4, kRight = 8, kTop = 16, kBottom = 32, kBaseline = 64;

bool exactlyOne(std::int32_t bits, std::initializer_list<std::int32_t> choices) {
  return std::count_if(choices.begin(), choices.end(), [&](std::int32_t c) { return (bits & c) != 0; }) == 1;
}

bool subtract(std::int64_t* value, std::int64_t amount) {
  std::int64_t r = *value - amount;
  if (r < INT32_MIN || r > INT32_MAX) return false;
  *value = r;
  return true;
}

}  // namespace

// Rows 4 to 7 exchange the axes: x there uses a top or bottom cut and y a left or right one.
const GraphicsUtilRegionRow GraphicsUtilRegionTable[8] = {
    {0, 1, 0, 1}, {0, 3, 0, 3}, {2, 1, 2, 1}, {2, 3, 2, 3}, {1, 0, 1, 0}, {3, 0, 3, 0}, {1, 2, 1, 2}, {3, 2, 3, 2},
};

// 20 (left, top) passes for both kinds, 3 (both centres) only for images and 68 (left, baseline)
// only for text.
bool GraphicsUtilCheckAnchor(std::int32_t anchor, std::int32_t imageFlag) {
  if (anchor == 0) return true;
  if (anchor < 0 || anchor >= 128) return false;
  if (!exactlyOne(anchor, {kHCenter, kLeft, kRight})) return false;
  if (imageFlag) return !(anchor & kBaseline) && exactlyOne(anchor, {kVCenter, kTop, kBottom});
  return !(anchor & kVCenter) && exactlyOne(anchor, {kTop, kBottom, kBaseline});
}

bool GraphicsUtilCheckTransform(std::int32_t transform) { return transform >= 0 && transform <= 7; }

// For w = 10, h = 20, transform 5 and right-bottom, x drops by 20 and y by 10. Both are stored
// only after every step has fitted.
std::int32_t GraphicsUtilApplyAnchor(std::int32_t anchor, std::int32_t transform, std::int32_t w, std::int32_t h,
                                     std::int32_t* x, std::int32_t* y) {
  if (w < 1 || h < 1) return -2;
  bool turned = transform >= 4;
  std::int64_t horizontal = turned ? h : w, vertical = turned ? w : h;
  std::int64_t nx = *x, ny = *y;
  if ((anchor & kHCenter) && !subtract(&nx, horizontal / 2)) return -1;
  if ((anchor & kRight) && !subtract(&nx, horizontal)) return -1;
  if ((anchor & kVCenter) && !subtract(&ny, vertical / 2)) return -1;
  if ((anchor & kBottom) && !subtract(&ny, vertical)) return -1;
  *x = static_cast<std::int32_t>(nx);
  *y = static_cast<std::int32_t>(ny);
  return 0;
}

std::int32_t GraphicsUtilIntersect(RkRect* rect, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  std::int64_t left = std::max<std::int64_t>(rect->x, x), top = std::max<std::int64_t>(rect->y, y);
  std::int64_t right = std::min<std::int64_t>(std::int64_t{rect->x} + rect->width, std::int64_t{x} + w);
  std::int64_t bottom = std::min<std::int64_t>(std::int64_t{rect->y} + rect->height, std::int64_t{y} + h);
  // Rectangles that merely touch count as empty, as do those with a zero or negative size.
  if (right <= left || bottom <= top) return -1;
  *rect = RkRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
                 static_cast<std::int32_t>(bottom - top)};
  return 0;
}

bool GraphicsUtilScale(std::int64_t a, std::int64_t b, std::int64_t c, std::int32_t* out) {
  if (a == 0) return false;
  // The product of two 64-bit values needs 128 bits before the division brings it down.
  __int128 r = static_cast<__int128>(c) * b / a;
  if (r < INT32_MIN || r > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(r);
  return true;
}

std::int64_t fixedSqrt(std::int64_t v) {
  if (v <= 0) return 0;
  // 128 bits: v × 65536 passes 64 bits for the largest squared lengths.
  using Wide = unsigned __int128;
  Wide w = static_cast<Wide>(v) << 16, u = 1, halved = w;
  // Finds a power of two not below the integer root, so that the iteration can only descend.
  while (u < halved) {
    u <<= 1;
    halved >>= 1;
  }
  for (;;) {
    Wide next = (u + w / u) >> 1;
    // Newton's steps shrink until they reach the floor; the first that does not shrink ends the
    // loop.
    if (next >= u) return static_cast<std::int64_t>(u);
    u = next;
  }
}

std::int32_t fixedSaturate(std::int64_t v, bool* overflow) {
  *overflow = v < INT32_MIN || v > INT32_MAX;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

bool fixedNormalize(std::int32_t* a, std::int32_t* b) {
  std::int64_t x = *a, y = *b;
  // Up to 2^63: kept unsigned.
  std::uint64_t d = static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(y * y);
  if (d == 0) return false;
  // A small d goes in whole, so l carries 8 extra bits and the shift is 24: (3, 4) gives d = 25, l
  // = 1280 and the result (39321, 52428). A large d is reduced by 16 bits first, which also makes
  // 2^63 fit the signed argument.
  bool large = d >= 65536;
  std::int64_t l = fixedSqrt(static_cast<std::int64_t>(large ? d >> 16 : d));
  if (l == 0) return false;
  std::int32_t shift = large ? 16 : 24;
  *a = static_cast<std::int32_t>(static_cast<std::uint64_t>(x * (std::int64_t{1} << shift) / l));
  *b = static_cast<std::int32_t>(static_cast<std::uint64_t>(y * (std::int64_t{1} << shift) / l));
  return true;
}
