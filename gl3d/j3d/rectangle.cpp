/*
 * Tests, clips and unites rectangles given as a corner and a size. No state is kept: the tests
 * answer 1 or 0, while clipping and uniting rewrite the first rectangle through its four pointers.
 * Those two turn sizes into end coordinates, take the minimum or maximum, and subtract the new
 * start to get a size again.
 */
#include "gl3d/j3d/rectangle.h"

#include <algorithm>

namespace {

std::int32_t wrapSum(std::int32_t a, std::int32_t b) {
  // Added as unsigned because signed overflow is undefined in C++.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t saturatedEnd(std::int32_t start, std::int32_t size) {
  std::int32_t end = wrapSum(start, size);
  // A start of 0x7ffffff0 with size 0x20 wraps to a negative end, so the end becomes 0x7fffffff.
  return end < start ? 0x7fffffff : end;
}

// A side of size 0 is a line: it is apart from what starts after it.
bool apartAlong(std::int32_t a, std::int32_t size, std::int32_t b) {
  // From 2 with size 3 the end is 5, apart from a start at 5: touching edges do not overlap.
  return size == 0 ? a < b : wrapSum(a, size) <= b;
}

// end - start with wrap-around, or 0 when that is not positive.
std::int32_t extentOrZero(std::int32_t end, std::int32_t start) {
  std::int32_t extent = static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(start));
  return extent > 0 ? extent : 0;
}

}  // namespace

std::int32_t rectanglesOverlap(std::int32_t x1, std::int32_t y1, std::int32_t w1, std::int32_t h1, std::int32_t x2,
                               std::int32_t y2, std::int32_t w2, std::int32_t h2) {
  bool apart = apartAlong(x1, w1, x2) || apartAlong(y1, h1, y2) || apartAlong(x2, w2, x1) || apartAlong(y2, h2, y1);
  return apart ? 0 : 1;
}

void clipRectangleToArea(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height,
                         std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight) {
  // The ends must be taken before the corner moves. For x 0, width 10 and an area from 5 to 15,
  // right is 10, x becomes 5 and width 5.
  std::int32_t right = saturatedEnd(*x, *width), bottom = saturatedEnd(*y, *height);
  *x = std::max(*x, areaX);
  *y = std::max(*y, areaY);
  *width = extentOrZero(std::min(right, wrapSum(areaX, areaWidth)), *x);
  *height = extentOrZero(std::min(bottom, wrapSum(areaY, areaHeight)), *y);
}

void uniteRectangles(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height, std::int32_t x2,
                     std::int32_t y2, std::int32_t w2, std::int32_t h2) {
  // Tested first, so the first rectangle stays as it is when both sizes are negative. Size 0
  // passes and still stretches the bounds.
  if (w2 < 0 || h2 < 0) return;
  if (*width < 0 || *height < 0) {
    *x = x2, *y = y2, *width = w2, *height = h2;
    return;
  }
  std::int32_t right = std::max(saturatedEnd(*x, *width), saturatedEnd(x2, w2));
  std::int32_t bottom = std::max(saturatedEnd(*y, *height), saturatedEnd(y2, h2));
  *x = std::min(*x, x2);
  *y = std::min(*y, y2);
  *width = extentOrZero(right, *x);
  *height = extentOrZero(bottom, *y);
}

std::int32_t rectangleContainsPoint(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    std::int32_t px, std::int32_t py) {
  return x <= px && px <= wrapSum(x, width) && y <= py && py <= wrapSum(y, height) ? 1 : 0;
}

std::int32_t rectangleContainsRectangle(std::int32_t x1, std::int32_t y1, std::int32_t w1, std::int32_t h1,
                                        std::int32_t x2, std::int32_t y2, std::int32_t w2, std::int32_t h2) {
  // Two opposite corners suffice, as the sides are parallel to the axes. 0 0 10 10 contains
  // itself, since (10, 10) passes the inclusive test.
  return rectangleContainsPoint(x1, y1, w1, h1, x2, y2) &&
                 rectangleContainsPoint(x1, y1, w1, h1, wrapSum(x2, w2), wrapSum(y2, h2))
             ? 1
             : 0;
}
