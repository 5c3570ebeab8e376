// The sprite canvas porting functions on a hand-made sprite screen: where a cell's
// pixels land in each orientation, cuts at the clip, transparency, palette groups and
// missing palette entries, the in-place scroll in every direction, and the sizes.
#include "graphics/sprite/rk_sprite.h"

#include <gtest/gtest.h>

#include <array>

#include "graphics/screen/gfx_display.h"
#include "graphics/tests/gfx_test_support.h"

namespace {

class SpriteCells : public ::testing::Test {
 protected:
  SpriteCells() : screen_(GFX_FORMAT_RGB555, 24, 16) {
    gfxtest::ensureRasterInit();
    RkDisplaySetVirtualScreen(screen_.get());
    std::int32_t w, h;
    RkSpriteFrameBufferStart(1, &w, &h);
    g_ = RkGraphicsCreate(RkImageToHandle(screen_.get()));
    // Palette entry n is the raw pixel n + 1000; pattern byte = 1 + row × 8 + column.
    for (int i = 0; i < 256; ++i) palette_[i] = 1000 + i;
    for (int i = 0; i < 64; ++i) pattern_[i] = static_cast<std::uint8_t>(i + 1);
  }
  ~SpriteCells() override {
    RkGraphicsDestroy(g_);
    RkDisplaySetVirtualScreen(nullptr);
  }
  // The raw pixel that shows source column c, row r of the pattern (palette offset 0).
  static std::uint32_t source(int c, int r) { return 1000 + 1 + r * 8 + c; }
  gfxtest::Surface screen_;
  RkGraphicsHandle g_;
  std::array<std::uint32_t, 256> palette_;
  std::array<std::uint8_t, 64> pattern_;
};

TEST_F(SpriteCells, EachOrientationPutsAPixelWhereItsFlipsAndTurnSay) {
  // Where the pattern's pixel at column 1, row 0 lands, by orientation: bit 0 flips rows,
  // bit 1 flips columns, bit 2 exchanges rows and columns first.
  const int landing[8][2] = {{1, 0}, {1, 7}, {6, 0}, {6, 7}, {0, 1}, {7, 1}, {0, 6}, {7, 6}};
  for (int o = 0; o < 8; ++o) {
    screen_.fillRaw(0);
    RkSpriteDrawCell(g_, 8, 4, palette_.data(), 256, 0, pattern_.data(), o, false);
    EXPECT_EQ(screen_.raw(8 + landing[o][0], 4 + landing[o][1]), source(1, 0)) << o;
    // Orientation 4 draws the first row down the first column.
    if (o == 4) {
      for (int k = 0; k < 8; ++k) EXPECT_EQ(screen_.raw(8, 4 + k), source(k, 0));
    }
  }
  screen_.fillRaw(0);
  RkSpriteDrawCell(g_, 8, 4, palette_.data(), 256, 0, pattern_.data(), 8, false);
  EXPECT_EQ(screen_.mask().find('#'), std::string::npos);
}

TEST_F(SpriteCells, CellsAreCutAtTheClip) {
  screen_.fillRaw(0);
  RkSpriteDrawCell(g_, -3, 0, palette_.data(), 256, 0, pattern_.data(), 0, false);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(screen_.raw(x, 0), source(x + 3, 0)) << x;
  EXPECT_EQ(screen_.raw(5, 0), 0u);
  screen_.fillRaw(0);
  RkSpriteDrawCell(g_, -3, 0, palette_.data(), 256, 0, pattern_.data(), 2, false);
  for (int x = 0; x < 5; ++x) EXPECT_EQ(screen_.raw(x, 0), source(4 - x, 0)) << x;
  screen_.fillRaw(0);
  RkRect clip{10, 2, 3, 2};
  RkGraphicsSetClip(g_, &clip);
  RkSpriteDrawCell(g_, 8, 0, palette_.data(), 256, 0, pattern_.data(), 0, false);
  EXPECT_EQ(screen_.mask(), gfxtest::art({"........................", "........................",
                                          "..........###...........", "..........###...........",
                                          "........................", "........................",
                                          "........................", "........................",
                                          "........................", "........................",
                                          "........................", "........................",
                                          "........................", "........................",
                                          "........................", "........................"}));
}

TEST_F(SpriteCells, TransparencyPaletteGroupsAndMissingEntries) {
  std::array<std::uint8_t, 64> pattern{};
  pattern[1] = 40;
  screen_.fillRaw(7);
  RkSpriteDrawCell(g_, 0, 0, palette_.data(), 256, 0, pattern.data(), 0, true);
  EXPECT_EQ(screen_.raw(0, 0), 7u);        // index 0 skipped
  EXPECT_EQ(screen_.raw(1, 0), 1040u);
  RkSpriteDrawCell(g_, 0, 0, palette_.data(), 256, 224, pattern.data(), 0, false);
  EXPECT_EQ(screen_.raw(0, 0), 1224u);     // index 0 is palette[offset]
  EXPECT_EQ(screen_.raw(1, 0), 1008u);     // (224 + 40) mod 256 = 8
  RkSpriteDrawCell(g_, 0, 0, palette_.data(), 16, 0, pattern.data(), 0, false);
  EXPECT_EQ(screen_.raw(1, 0), 0u);        // past a 16-entry palette: 0, not beyond the table
  EXPECT_EQ(screen_.raw(0, 0), 1000u);
}

TEST_F(SpriteCells, ScrollMovesTheContentAndKeepsTheUncoveredStrip) {
  auto fill = [&] {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) screen_.setRaw(x, y, y * 24 + x);
  };
  struct Case {
    int dx, dy;
  } cases[] = {{0, -1}, {0, 1}, {3, 2}, {-5, 1}, {2, -3}, {-1, -1}, {30, 0}};
  for (const Case& c : cases) {
    fill();
    RkSpriteScroll(RkImageToHandle(screen_.get()), c.dx, c.dy);
    int wrong = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) {
        int sx = x - c.dx, sy = y - c.dy;
        bool covered = sx >= 0 && sy >= 0 && sx < 24 && sy < 16;
        std::uint32_t expected = covered ? sy * 24 + sx : y * 24 + x;
        wrong += screen_.raw(x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.dx << "," << c.dy;
  }
}

TEST_F(SpriteCells, TheSpriteScreenAndItsColours) {
  std::int32_t w = 0, h = 0;
  EXPECT_EQ(RkSpriteFrameBufferStart(1, &w, &h), RkImageToHandle(screen_.get()));
  EXPECT_EQ(w, 24);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(RkSpriteColorToPixel(0xFFFF0000), 0x7C00u);
  EXPECT_EQ(RkSpriteColorToPixel(0xFF0000F8), 0x001Fu);
}

}  // namespace
