// The nine pixel formats of the graphics engine: their names and sizes, the channel
// expansion tables and the packing rules between 0xAARRGGBB colours and pixel values.
#pragma once

#include <cstdint>

enum GfxPixelFormat : std::uint32_t {
  GFX_FORMAT_UNKNOWN = 0,
  GFX_FORMAT_RGB555 = 1,
  GFX_FORMAT_RGB565 = 2,
  GFX_FORMAT_RGB888 = 3,
  GFX_FORMAT_ARGB8888 = 4,
  GFX_FORMAT_ARGB4444 = 5,
  GFX_FORMAT_INDEXED8 = 6,
  GFX_FORMAT_RGBA8888 = 7,
  GFX_FORMAT_BGR555 = 8,
};
constexpr std::uint32_t kGfxFormatCount = 9;

// v × 255 / 31, v × 255 / 63 (both truncated) and the 4-bit table, whose entry 5 is
// 0x60: there is no 0x50.
extern const std::uint32_t GfxExpand5[32];
extern const std::uint32_t GfxExpand6[64];
extern const std::uint32_t GfxExpand4[16];

const char* GfxPixelFormatName(std::uint32_t code);
std::int32_t GfxPixelFormatBits(std::uint32_t code);
std::int32_t GfxPixelFormatRowBytes(std::uint32_t code, std::int32_t width);
std::int32_t GfxPixelFormatHasAlpha(std::uint32_t code);

// pack and unpack without a surface; 0 for formats 0, 6 and invalid codes.
std::uint32_t GfxArgbToPixel(std::uint32_t code, std::uint32_t argb);
std::uint32_t GfxPixelToArgb(std::uint32_t code, std::uint32_t value);

// The format whose masks these are, 0 when none matches (never 6). The bits per
// pixel are not examined.
std::uint32_t GfxFormatFromMasks(std::int32_t bitsPerPixel, std::uint32_t alpha, std::uint32_t red,
                                 std::uint32_t green, std::uint32_t blue);

// The packing rules, shared by the accessors and the fast back ends.
constexpr std::uint32_t GfxPackRgb555(std::uint32_t c) {
  return ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
}
constexpr std::uint32_t GfxPackRgb565(std::uint32_t c) {
  return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
}
constexpr std::uint32_t GfxPackBgr555(std::uint32_t c) {
  return ((c << 7) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 19) & 0x001F);
}
inline std::uint32_t GfxUnpackRgb555(std::uint32_t v) {
  return 0xFF000000u | GfxExpand5[(v >> 10) & 31] << 16 | GfxExpand5[(v >> 5) & 31] << 8 | GfxExpand5[v & 31];
}
inline std::uint32_t GfxUnpackRgb565(std::uint32_t v) {
  return 0xFF000000u | GfxExpand5[(v >> 11) & 31] << 16 | GfxExpand6[(v >> 5) & 63] << 8 | GfxExpand5[v & 31];
}
inline std::uint32_t GfxUnpackBgr555(std::uint32_t v) {
  return 0xFF000000u | GfxExpand5[v & 31] << 16 | GfxExpand5[(v >> 5) & 31] << 8 | GfxExpand5[(v >> 10) & 31];
}
