// A host for the widget pixel tests: the recording test host with its drawing entries
// replaced by a small rasteriser over an ARGB canvas of the screen's size. Its font is
// 6 pixels a character and 12 high; a character is drawn as a 5 by 12 block with its
// code in the bits of the sixth column, so that the text drawn can be told apart
// (spaces and line feeds are blank). A
// dotted stroke draws the outline pixels whose x + y is even. An image handle of
// kImageHandle is a 10 by 20 image drawn in kImageColor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/engine/wex_platform_ops.h"

namespace wextest {

constexpr std::int32_t kImageHandle = 50;
constexpr std::int32_t kImageWidth = 10;
constexpr std::int32_t kImageHeight = 20;
constexpr std::uint32_t kImageColor = 0xFF00C000;

struct Canvas {
  std::int32_t width = 240, height = 300;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(240 * 300, 0xFFFFFFFF);
  WexRect clip{0, 0, 240, 300};

  void plot(std::int32_t x, std::int32_t y, std::uint32_t color);
  void fill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color);
  // The outline of (x, y, w, h) covers x..x+w and y..y+h.
  void outline(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t color, bool dotted);
  void text(const std::u16string& chars, std::int32_t x, std::int32_t y, std::uint32_t color);
  // Rows of pattern codes (1 black, 2 white, 3 light grey, 4 dark grey, 5 the given
  // colour, anything else transparent).
  void pattern(const std::vector<std::string>& rows, std::int32_t x, std::int32_t y, std::uint32_t color = 0);
  std::uint32_t at(std::int32_t x, std::int32_t y) const { return pixels[y * width + x]; }
};

// The canvas the host draws on (reset by rasterHost()).
Canvas& screen();
// Soft-key calls, as "focus N", "reset", "label TEXT N", "paint".
std::vector<std::string>& softKeyCalls();
const WexPlatformOps* rasterHost();

// "" when the two agree inside the rectangle, else the count and the first difference.
std::string compare(const Canvas& actual, const Canvas& expected, const WexRect& area);

}  // namespace wextest
