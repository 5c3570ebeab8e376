// PNG files built from the PNG rules for the tests: chunks with their CRCs and an
// RGBA image with unfiltered rows compressed by zlib.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace png_fixture {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
}

inline void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, std::uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// An RGBA PNG of the given 0xAARRGGBB pixels, rows unfiltered.
inline Bytes rgbaPng(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& argb) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  Bytes raw;
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint32_t c = argb[y * w + x];
      raw.insert(raw.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), std::uint8_t(c >> 24)});
    }
  }
  uLongf size = compressBound(uLong(raw.size()));
  Bytes z(size);
  compress(z.data(), &size, raw.data(), uLong(raw.size()));
  z.resize(size);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

// Pixel (x, y) of a test pattern: distinct colours with a varying alpha.
inline std::uint32_t pattern(int x, int y) {
  return std::uint32_t(0x40 + y * 0x30) << 24 | std::uint32_t(x * 0x11 + y * 0x40) << 8 | std::uint32_t(7 * x + y);
}

}  // namespace png_fixture
