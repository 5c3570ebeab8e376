/*
 * Converts between 0xAARRGGBB colours and raw pixel values, and looks up a format's name, depth
 * and alpha by its code. The expansion tables are computed at compile time and exported as plain
 * arrays, which the header's inline unpackers read. GfxFormatFromMasks works the other way, from
 * channel masks to a code. Nothing here changes at run time, so calls need no order, and codes out
 * of range get a neutral answer.
 */
#include "graphics/surface/gfx_pixel_format.h"

namespace {

// Wrapped in a struct because a function can't return a bare array. With kMax 31, entry 16 is 4080
// / 31 = 131 and entry 31 is 255. Packing drops the low bits again (131 >> 3 = 16), so 5- and
// 6-bit channels survive unpacking and repacking.
template <int kMax, int kCount>
constexpr auto expansionTable() {
  struct Table {
    std::uint32_t v[kCount];
  } table{};
  for (int i = 0; i < kCount; ++i) table.v[i] = static_cast<std::uint32_t>(i * 255 / kMax);
  return table;
}

constexpr auto kExpand5 = expansionTable<31, 32>();
constexpr auto kExpand6 = expansionTable<63, 64>();

// Indexed by format code, as is kBits, so both must keep the order of the GfxPixelFormat values.
constexpr const char* kNames[kGfxFormatCount] = {
    "Unknown",          "16-bit RGB=555",      "16-bit RGB=565",    "24-bit RGB=888",  "32-bit ARGB=8888",
    "16-bit ARGB=4444", "8-bit indexed color", "32-bit RGBA=8888", "16-bit BGR=555",
};
constexpr std::int32_t kBits[kGfxFormatCount] = {0, 16, 16, 24, 32, 16, 8, 32, 16};

// Position of the highest set bit as two decimal digits in one byte (23 gives 0x23).
std::uint32_t maskKeyByte(std::uint32_t mask) {
  // Stays 0 for an empty mask, which is how a format without alpha gets 00 in its key.
  int position = 0;
  for (int bit = 31; bit >= 0; --bit) {
    if (mask & (1u << bit)) {
      position = bit;
      break;
    }
  }
  return static_cast<std::uint32_t>((position / 10) << 4 | (position % 10));
}

}  // namespace

const std::uint32_t GfxExpand5[32] = {
#define E(i) kExpand5.v[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12), E(13), E(14), E(15),
    E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25), E(26), E(27), E(28), E(29), E(30), E(31),
#undef E
};
const std::uint32_t GfxExpand6[64] = {
#define E(i) kExpand6.v[i]
    E(0),  E(1),  E(2),  E(3),  E(4),  E(5),  E(6),  E(7),  E(8),  E(9),  E(10), E(11), E(12), E(13), E(14), E(15),
    E(16), E(17), E(18), E(19), E(20), E(21), E(22), E(23), E(24), E(25), E(26), E(27), E(28), E(29), E(30), E(31),
    E(32), E(33), E(34), E(35), E(36), E(37), E(38), E(39), E(40), E(41), E(42), E(43), E(44), E(45), E(46), E(47),
    E(48), E(49), E(50), E(51), E(52), E(53), E(54), E(55), E(56), E(57), E(58), E(59), E(60), E(61), E(62), E(63),
#undef E
};
const std::uint32_t GfxExpand4[16] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x60, 0x70, 0x80,
                                      0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xFF};

const char* GfxPixelFormatName(std::uint32_t code) { return code < kGfxFormatCount ? kNames[code] : kNames[0]; }

std::int32_t GfxPixelFormatBits(std::uint32_t code) { return code < kGfxFormatCount ? kBits[code] : 0; }

std::int32_t GfxPixelFormatRowBytes(std::uint32_t code, std::int32_t width) {
  // Dividing first loses nothing, as every depth is a multiple of 8. Rows have no padding: 24
  // pixels of RGB565 take 48 bytes, and an unknown format gives 0.
  return GfxPixelFormatBits(code) / 8 * width;
}

std::int32_t GfxPixelFormatHasAlpha(std::uint32_t code) {
  return code == GFX_FORMAT_ARGB8888 || code == GFX_FORMAT_ARGB4444 || code == GFX_FORMAT_RGBA8888;
}

std::uint32_t GfxArgbToPixel(std::uint32_t code, std::uint32_t c) {
  switch (code) {
    case GFX_FORMAT_RGB555: return GfxPackRgb555(c);
    case GFX_FORMAT_RGB565: return GfxPackRgb565(c);
    case GFX_FORMAT_RGB888: return c | 0xFF000000u;
    case GFX_FORMAT_ARGB8888: return c;
    case GFX_FORMAT_ARGB4444:
      // Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
      return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
    // Rotates alpha from the top byte to the bottom, 0x80FF4020 to 0xFF402080; GfxPixelToArgb
    // rotates it back.
    case GFX_FORMAT_RGBA8888: return c << 8 | c >> 24;
    case GFX_FORMAT_BGR555: return GfxPackBgr555(c);
    default: return 0;
  }
}

std::uint32_t GfxPixelToArgb(std::uint32_t code, std::uint32_t v) {
  switch (code) {
    case GFX_FORMAT_RGB555: return GfxUnpackRgb555(v);
    case GFX_FORMAT_RGB565: return GfxUnpackRgb565(v);
    case GFX_FORMAT_RGB888: return v | 0xFF000000u;
    case GFX_FORMAT_ARGB8888: return v;
    case GFX_FORMAT_ARGB4444:
      return GfxExpand4[(v >> 12) & 15] << 24 | GfxExpand4[(v >> 8) & 15] << 16 | GfxExpand4[(v >> 4) & 15] << 8 |
             GfxExpand4[v & 15];
    case GFX_FORMAT_RGBA8888: return v >> 8 | v << 24;
    case GFX_FORMAT_BGR555: return GfxUnpackBgr555(v);
    default: return 0;
  }
}

std::uint32_t GfxFormatFromMasks(std::int32_t, std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                                 std::uint32_t blue) {
  // One byte per channel, holding its mask's top bit in decimal digits. RGB565 masks 0, 0xF800,
  // 0x07E0 and 0x001F have top bits none, 15, 10 and 4, giving 0x00151004. Lower mask bits aren't
  // compared.
  std::uint32_t key = maskKeyByte(alpha) << 24 | maskKeyByte(red) << 16 | maskKeyByte(green) << 8 | maskKeyByte(blue);
  switch (key) {
    case 0x00140904: return GFX_FORMAT_RGB555;
    case 0x00151004: return GFX_FORMAT_RGB565;
    case 0x00231507: return GFX_FORMAT_RGB888;
    case 0x31231507: return GFX_FORMAT_ARGB8888;
    case 0x15110703: return GFX_FORMAT_ARGB4444;
    case 0x07312315: return GFX_FORMAT_RGBA8888;
    case 0x00040914: return GFX_FORMAT_BGR555;
    default: return GFX_FORMAT_UNKNOWN;
  }
}
