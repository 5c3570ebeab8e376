#include "gl3d/j3d/rectangle.h"

#include <algorithm>

namespace {

std::int32_t wrapSum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t saturatedEnd(std::int32_t start, std::int32_t size) {
  std::int32_t end = wrapSum(start, size);
  return end < start ? 0x7fffffff : end;
}

// A side of size 0 is a line: it is apart from what starts after it.
bool apartAlong(std::int32_t a, std::int32_t size, std::int32_t b) {
  return size == 0 ? a < b : wrapSum(a, size) <= b;
}

std::int32_t positiveOrZero(std::int64_t v) { return v > 0 ? static_cast<std::int32_t>(v) : 0; }

}  // namespace

std::int32_t rectanglesOverlap(std::int32_t x1, std::int32_t y1, std::int32_t w1, std::int32_t h1, std::int32_t x2,
                               std::int32_t y2, std::int32_t w2, std::int32_t h2) {
  bool apart = apartAlong(x1, w1, x2) || apartAlong(y1, h1, y2) || apartAlong(x2, w2, x1) || apartAlong(y2, h2, y1);
  return apart ? 0 : 1;
}

void clipRectangleToArea(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height,
                         std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  std::int32_t right = saturatedEnd(*x, *width), bottom = saturatedEnd(*y, *height);
  *x = std::max(*x, areaX);
  *y = std::max(*y, areaY);
  *width = positiveOrZero(std::int64_t{std::min(right, wrapSum(areaX, areaWidth))} - *x);
  *height = positiveOrZero(std::int64_t{std::min(bottom, wrapSum(areaY, areaHeight))} - *y);
}

void uniteRectangles(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height, std::int32_t x2,
                     std::int32_t y2, std::int32_t w2, std::int32_t h2) {
  if (w2 < 0 || h2 < 0) return;
  if (*width < 0 || *height < 0) {
    *x = x2, *y = y2, *width = w2, *height = h2;
    return;
  }
  std::int32_t right = std::max(saturatedEnd(*x, *width), saturatedEnd(x2, w2));
  std::int32_t bottom = std::max(saturatedEnd(*y, *height), saturatedEnd(y2, h2));
  *x = std::min(*x, x2);
  *y = std::min(*y, y2);
  *width = positiveOrZero(std::int64_t{right} - *x);
  *height = positiveOrZero(std::int64_t{bottom} - *y);
}
