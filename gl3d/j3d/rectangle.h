// Integer rectangle routines (x, y, width, height on 32-bit ints, every sum and difference
// wrapping around as Java's int does). Where noted, a right or bottom edge that wraps below
// its start (overflow, or a negative size) saturates to 0x7fffffff.
#pragma once

#include <cstdint>

std::int32_t rectanglesOverlap(std::int32_t x1, std::int32_t y1, std::int32_t w1, std::int32_t h1, std::int32_t x2,
                               std::int32_t y2, std::int32_t w2, std::int32_t h2);
// 1 when x <= px <= x + width and y <= py <= y + height (the far edges belong to the
// rectangle; the edges wrap, they do not saturate), else 0.
std::int32_t rectangleContainsPoint(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    std::int32_t px, std::int32_t py);
// 1 when the first rectangle contains both (x2, y2) and (x2 + w2, y2 + h2), else 0.
std::int32_t rectangleContainsRectangle(std::int32_t x1, std::int32_t y1, std::int32_t w1, std::int32_t h1,
                                        std::int32_t x2, std::int32_t y2, std::int32_t w2, std::int32_t h2);
// The rectangle becomes its intersection with the area (width or height 0 when empty).
void clipRectangleToArea(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height,
                         std::int32_t areaX, std::int32_t areaY, std::int32_t areaWidth, std::int32_t areaHeight);
// The rectangle becomes the bounding rectangle of both (a second one of negative size
// changes nothing, a first one of negative size is replaced).
void uniteRectangles(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height, std::int32_t x2,
                     std::int32_t y2, std::int32_t w2, std::int32_t h2);
