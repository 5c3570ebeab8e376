// The sprite canvas porting functions: the current virtual screen recorded as the
// sprite screen, colours as its raw pixels, 8 × 8 palette-indexed cells drawn in eight
// orientations straight into a surface's pixels, the in-place scroll, and showing a
// surface on the LCD.
#pragma once

#include <cstdint>

#include "graphics/porting/rk_graphics.h"

constexpr std::int32_t kSpriteCellSize = 8;
constexpr std::int32_t kSpritePatternBytes = 64;

// Records the virtual screen as the sprite screen; width and height are its full size
// (size kind 1) or its visible size. The screen's handle, or -1 when there is none.
RkImageHandle RkSpriteFrameBufferStart(std::int32_t sizeKind, std::int32_t* width, std::int32_t* height);
std::uint32_t RkSpriteColorToPixel(std::uint32_t argb);
// One cell at (x, y) inside the handle's clip: pattern bytes are palette indexes
// (plus paletteOffset, modulo 256; entries past paletteCount read 0); transparent skips
// index 0. Orientation bits: 1 flips rows, 2 flips columns, 4 exchanges them; 8 and up
// draw nothing.
void RkSpriteDrawCell(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y, const std::uint32_t* palette,
                      std::int32_t paletteCount, std::int32_t paletteOffset, const std::uint8_t* pattern,
                      std::int32_t orientation, bool transparent);
// Moves the surface's content by (dx, dy) in place; the strip no source covers stays.
void RkSpriteScroll(RkImageHandle surface, std::int32_t dx, std::int32_t dy);
// The region of the surface drawn at (x, y) of the screen graphics (clip left at that
// rectangle) and the LCD repainted.
void RkSpriteShowFrameBuffer(std::int32_t x, std::int32_t y, RkImageHandle surface, std::int32_t sourceX,
                             std::int32_t sourceY, std::int32_t width, std::int32_t height);
// The sprite screen drawn into the handle's surface at (x, y).
void RkSpriteDrawFrameBuffer(RkGraphicsHandle graphics, std::int32_t x, std::int32_t y);
