// A toolkit host for pixel tests: memory and handles from the recording test host, all
// font and drawing entries from the real host table over the graphics and font
// engines, drawing onto an RGB555 surface whose pixels the tests read back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/tests/gfx_test_support.h"
#include "ui/engine/tests/wex_test_host.h"

namespace wextest {

// RGB555 of a 0xRRGGBB colour, as the back end packs it.
constexpr std::uint32_t rgb555(std::uint32_t rgb) {
  return ((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F);
}

class PixelHost {
 public:
  PixelHost(int width, int height);
  ~PixelHost();
  const WexPlatformOps* ops() const { return &ops_; }
  std::int32_t graphics() const { return graphics_; }
  gfxtest::Surface& surface() { return *surface_; }
  // A plain white surface and a clip over all of it.
  void clear();
  // The test's own picture, drawn from the rules, to compare with.
  std::vector<std::uint32_t>& expected() { return expected_; }
  void expectFill(int x, int y, int w, int h, std::uint32_t rgb);
  void expectHLine(int x1, int x2, int y, std::uint32_t rgb) { expectFill(x1, y, x2 - x1 + 1, 1, rgb); }
  void expectVLine(int x, int y1, int y2, std::uint32_t rgb) { expectFill(x, y1, 1, y2 - y1 + 1, rgb); }
  void expectPixel(int x, int y, std::uint32_t rgb) { expectFill(x, y, 1, 1, rgb); }
  // The text in the default font with its top left at (x, y), as the font engine draws it.
  void expectText(const std::u16string& text, int x, int y, std::uint32_t rgb);
  // Pixels of the surface that differ from the expected picture, as "x,y got want"
  // (at most a few), inside the rectangle.
  std::string differences(int x, int y, int w, int h) const;
  std::string differences() const { return differences(0, 0, width_, height_); }
  // Number of surface pixels of a colour inside the rectangle.
  int count(int x, int y, int w, int h, std::uint32_t rgb) const;
  std::int32_t font() const;

 private:
  int width_, height_;
  WexPlatformOps ops_;
  std::unique_ptr<gfxtest::Surface> surface_;
  std::int32_t graphics_;
  std::vector<std::uint32_t> expected_;
};

}  // namespace wextest
