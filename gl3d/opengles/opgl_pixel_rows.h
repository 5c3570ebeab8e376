// Rows of a render target's surface to and from what the pbuffer takes and gives: RGBA
// bytes, or the blitter's words. Columns run left to right, right exclusive.
#pragma once

#include <cstdint>

#include "graphics/surface/gfx_surface.h"

namespace opgl {

// Where a target's rows lie in its surface: target row r is surface row r - firstRow,
// columns 0 to columns - 1; the rest of the target reads as black.
struct TargetRows {
  std::int32_t firstRow = 0, rows = 0, columns = 0;
};

// The blitter's words for each 8-bit (and 5-bit) value of a channel, in the places of
// 0xAARRGGBB words, blue lowest; and the 8-bit value an OpenGL ES read as RGBA bytes gives
// of each 10-bit value of red, green and blue.
struct WordTables {
  std::uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
  std::uint32_t red5[32] = {}, green5[32] = {}, blue5[32] = {};
  std::uint8_t eight[3][1024] = {};
};

// Bytes a pixel of the surface takes when its rows can be compared byte for byte: 0 for a
// palette format.
std::int32_t comparableBytes(const GfxSurface* surface);
const std::uint8_t* surfaceRow(const GfxSurface* surface, std::int32_t y);

// A target row as RGBA bytes (alpha 255), or as the blitter's words.
void rowToRgba(const TargetRows& t, const GfxSurface* surface, std::int32_t row, std::int32_t left,
               std::int32_t right, std::uint8_t* out);
void rowToWords(const TargetRows& t, const WordTables& tables, const GfxSurface* surface, std::int32_t row,
                std::int32_t left, std::int32_t right, std::uint32_t* out);

// Surface row y from the pbuffer's words or from RGBA bytes, each pixel written as
// 0xFFRRGGBB is.
void wordsToSurface(const WordTables& tables, const std::uint32_t* in, GfxSurface* surface, std::int32_t y,
                    std::int32_t left, std::int32_t right);
void rgbaToSurface(const std::uint8_t* in, GfxSurface* surface, std::int32_t y, std::int32_t left, std::int32_t right);

}  // namespace opgl
