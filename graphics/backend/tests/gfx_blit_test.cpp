// The blitter: the eight transforms against hand-made tables, copy and alpha modes for
// every fast back end and source format against the compositing rule computed here,
// the transparent-colour key, the overlap directions and the ARGB8888 quirks.
#include "graphics/backend/gfx_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "graphics/context/gfx_primitives.h"
#include "graphics/tests/gfx_test_support.h"

namespace {

using gfxtest::Canvas;
using gfxtest::Surface;

// Opaque colours a-f of a 3 × 2 region, and each transform's result as rows of letters.
const std::uint32_t kLetters[6] = {0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFFF8F800, 0xFF00F8F8, 0xFFF800F8};
// In each code the low two bits count clockwise quarter turns, and bit 2 mirrors left to right
// beforehand. Code 5, for example, mirrors the region to cba/fed and then turns it once, giving
// fc/eb/da. Odd codes swap width and height, so their tables have three rows of two letters.
const struct {
  std::uint32_t code;
  std::vector<const char*> rows;
} kTransformCases[] = {
    {0, {"abc", "def"}}, {1, {"da", "eb", "fc"}}, {2, {"fed", "cba"}}, {3, {"cf", "be", "ad"}},
    {4, {"cba", "fed"}}, {5, {"fc", "eb", "da"}}, {6, {"def", "abc"}}, {7, {"ad", "be", "cf"}},
};

// Per-channel (d × (255 − a) + s × a) >> 8, alpha 0xFF; the destination for alpha 0.
std::uint32_t referenceBlend(std::uint32_t s, std::uint32_t d) {
  // The weights add up to 255 but the sum is divided by 256, so even an opaque source loses a
  // little: 255 × 255 / 256 gives 254. This is why callers must decide whether an opaque pixel is
  // copied or blended.
  std::uint32_t a = s >> 24;
  if (a == 0) return d;
  std::uint32_t out = 0xFF000000;
  for (int shift : {16, 8, 0}) {
    std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    out |= ((dc * (255 - a) + sc * a) / 256) << shift;
  }
  return out;
}

// A source surface of the format holding the 0xAARRGGBB values given.
struct Source {
  // The vector must hold at least width × height colours. For INDEXED8 each pixel gets its own
  // palette entry, pixel i storing index i, so the colours stay exact; other formats may round
  // them when the pixel is set.
  Source(std::uint32_t format, int width, int height, const std::vector<std::uint32_t>& argb)
      : surface(format, width, height, format == GFX_FORMAT_INDEXED8 ? static_cast<int>(argb.size()) : 0) {
    for (int i = 0; i < width * height; ++i) {
      if (format == GFX_FORMAT_INDEXED8) {
        surface->palette[i] = argb[i];
        surface.setRaw(i % width, i / width, static_cast<std::uint32_t>(i));
      } else {
        GfxSurfaceSetPixel(surface.get(), i % width, i / width, argb[i]);
      }
    }
  }
  // Expected values must start from this read-back and not from the colours passed in, because the
  // blitter also sees just what the source format could keep.
  std::uint32_t argb(int x, int y) const { return GfxSurfaceGetPixel(surface.get(), x, y); }
  Surface surface;
};

const std::uint32_t kDestinations[] = {GFX_FORMAT_RGB555, GFX_FORMAT_RGB565, GFX_FORMAT_BGR555, GFX_FORMAT_ARGB8888,
                                       GFX_FORMAT_RGB888};

TEST(GfxBlit, EveryTransformPlacesTheRegionAsItsTableSays) {
  const std::uint32_t sources[] = {GFX_FORMAT_RGB555, GFX_FORMAT_RGB565, GFX_FORMAT_ARGB8888, GFX_FORMAT_INDEXED8,
                                   GFX_FORMAT_BGR555};
  for (std::uint32_t dst : kDestinations) {
    for (std::uint32_t src : sources) {
      Source source(src, 3, 2, std::vector<std::uint32_t>(kLetters, kLetters + 6));
      for (const auto& tc : kTransformCases) {
        for (std::uint32_t mode : {0u, kGfxBlitAlpha}) {
          SCOPED_TRACE(testing::Message() << "dst " << dst << " src " << src << " transform " << tc.code << " mode "
                                          << mode);
          // The region drawn at (1, 1) is at most three pixels wide and high, so a border of
          // untouched pixels remains on all four sides and a misplaced write shows up.
          Canvas canvas(dst, 5, 5);
          GfxDrawImage(1, 1, 0, 0, 3, 2, source.surface.get(), tc.code | mode);
          for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
              int row = y - 1, column = x - 1;
              // Width and height come from the table, so the quarter turns are checked as 2 × 3
              // regions and the others as 3 × 2.
              bool inside = row >= 0 && row < static_cast<int>(tc.rows.size()) && column >= 0 &&
                            column < static_cast<int>(std::strlen(tc.rows[0]));
              std::uint32_t expected = 0;
              if (inside) {
                // The letter's position in the alphabet is its pixel number in the source: 'e' is
                // 4, which is column 1 of row 1.
                int letter = tc.rows[row][column] - 'a';
                std::uint32_t argb = source.argb(letter % 3, letter / 3);
                // Mode 0 of an indexed source on ARGB8888 blends even opaque entries.
                if (dst == GFX_FORMAT_ARGB8888 && src == GFX_FORMAT_INDEXED8 && mode == 0) argb = referenceBlend(argb, 0);
                expected = GfxArgbToPixel(dst, argb);
              }
              // An RGB888 canvas reads back with 0xFF in the top byte even where nothing was
              // drawn, so both cases need it.
              if (dst == GFX_FORMAT_RGB888) expected = inside ? expected | 0xFF000000 : 0xFF000000;
              ASSERT_EQ(canvas.surface().raw(x, y), expected) << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(GfxBlit, AlphaSourcesBlendByTheRuleInEveryDestination) {
  // The alphas cover fully transparent, opaque, and values between, including 1, where the source
  // adds next to nothing.
  const std::vector<std::uint32_t> colours = {0x00FFFFFF, 0x80FF0000, 0x40123456, 0xFF00FF00, 0xC0808080, 0x01FFFFFF};
  const std::uint32_t background = 0xFF3060F0;
  for (std::uint32_t dst : kDestinations) {
    for (std::uint32_t src : {GFX_FORMAT_ARGB8888, GFX_FORMAT_INDEXED8, GFX_FORMAT_ARGB4444}) {
      for (std::uint32_t mode : {0u, kGfxBlitAlpha}) {
        SCOPED_TRACE(testing::Message() << "dst " << dst << " src " << src << " mode " << mode);
        Source source(src, 6, 1, colours);
        Canvas canvas(dst, 6, 1);
        for (int x = 0; x < 6; ++x) GfxSurfaceSetPixel(canvas.surface().get(), x, 0, background);
        // The destination's rounding changes the background, and the blend works from the rounded
        // value. All six pixels hold the same colour, so reading one is enough.
        std::uint32_t d = GfxSurfaceGetPixel(canvas.surface().get(), 0, 0);
        GfxDrawImage(0, 0, 0, 0, 6, 1, source.surface.get(), mode);
        for (int x = 0; x < 6; ++x) {
          std::uint32_t s = source.argb(x, 0), expected;
          // Mode 0 is a plain copy, except that an indexed source on ARGB8888 goes through the
          // blend in that mode too.
          bool blend = mode != 0 || (dst == GFX_FORMAT_ARGB8888 && src == GFX_FORMAT_INDEXED8);
          // A copy ignores alpha, so even a transparent colour is written. When blending, mode 1
          // stores an opaque source unchanged, while the mode 0 exception puts it through the
          // formula and darkens it slightly.
          if (!blend) expected = s;
          else if ((s >> 24) == 0xFF && !(mode == 0 && dst == GFX_FORMAT_ARGB8888)) expected = s;
          else expected = referenceBlend(s, d);
          std::uint32_t packed = GfxArgbToPixel(dst, expected);
          if (dst == GFX_FORMAT_RGB888) packed |= 0xFF000000;
          EXPECT_EQ(canvas.surface().raw(x, 0), packed) << x;
        }
      }
    }
  }
}

TEST(GfxBlit, TheDocumentedCompositingValues) {
  // 0x80FF0000 over white RGB555: red 254, green and blue 126.
  Source red(GFX_FORMAT_ARGB8888, 1, 1, {0x80FF0000});
  Canvas white(GFX_FORMAT_RGB555, 1, 1);
  white.surface().setRaw(0, 0, 0x7FFF);
  // With alpha 128, red is (255 × 127 + 255 × 128) / 256 = 254, and green and blue are 255 × 127 /
  // 256 = 126. In five bits these are 31, 15 and 15, which pack to 0x7DEF.
  GfxDrawImage(0, 0, 0, 0, 1, 1, red.surface.get(), kGfxBlitAlpha);
  EXPECT_EQ(white.surface().raw(0, 0), 0x7DEFu);

  // ARGB8888 onto ARGB8888: mode 0 keeps alpha 0x40, mode 1 gives 0xFF.
  Source quarter(GFX_FORMAT_ARGB8888, 1, 1, {0x40FFFFFF});
  Canvas argb(GFX_FORMAT_ARGB8888, 2, 1);
  GfxDrawImage(0, 0, 0, 0, 1, 1, quarter.surface.get(), 0);
  // Over zero, each channel becomes 255 × 64 / 256 = 63, or 0x3F.
  GfxDrawImage(1, 0, 0, 0, 1, 1, quarter.surface.get(), kGfxBlitAlpha);
  EXPECT_EQ(argb.surface().raw(0, 0), 0x40FFFFFFu);
  EXPECT_EQ(argb.surface().raw(1, 0), 0xFF3F3F3Fu);

  // Indexed in mode 0: an opaque white entry arrives darker on ARGB8888; an alpha-0 entry
  // is skipped there but written on RGB555.
  Source indexed(GFX_FORMAT_INDEXED8, 2, 1, {0xFFFFFFFF, 0x00FFFFFF});
  Canvas argbTarget(GFX_FORMAT_ARGB8888, 2, 1);
  // Opaque black makes a skipped pixel recognisable, as it keeps 0xFF000000, while the blended
  // white entry becomes 254 in each channel.
  argbTarget.surface().fillRaw(0xFF000000);
  GfxDrawImage(0, 0, 0, 0, 2, 1, indexed.surface.get(), 0);
  EXPECT_EQ(argbTarget.surface().raw(0, 0), 0xFFFEFEFEu);
  EXPECT_EQ(argbTarget.surface().raw(1, 0), 0xFF000000u);
  Canvas rgbTarget(GFX_FORMAT_RGB555, 2, 1);
  GfxDrawImage(0, 0, 0, 0, 2, 1, indexed.surface.get(), 0);
  EXPECT_EQ(rgbTarget.surface().raw(1, 0), 0x7FFFu);
}

TEST(GfxBlit, OwnFormatSourcesSkipTheirTransparentColourOnlyInMode1) {
  for (std::uint32_t format : {GFX_FORMAT_RGB555, GFX_FORMAT_RGB565, GFX_FORMAT_BGR555}) {
    SCOPED_TRACE(format);
    Source source(format, 3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF0000F8});
    for (std::uint32_t mode : {0u, kGfxBlitAlpha}) {
      Canvas canvas(format, 3, 1);
      // The fill value is neither black nor white in these formats, so a skipped pixel can be told
      // from a written one.
      canvas.surface().fillRaw(0x1234);
      GfxDrawImage(0, 0, 0, 0, 3, 1, source.surface.get(), mode);
      EXPECT_EQ(canvas.surface().raw(0, 0), mode ? 0x1234u : 0u);  // black: the key of every ordinary surface
      EXPECT_EQ(canvas.surface().raw(1, 0), GfxArgbToPixel(format, 0xFFFFFFFF));
    }
    // The text scratch surface keys another colour and keeps black.
    source.surface->transparent = 0xFFFFFFFF;
    Canvas canvas(format, 3, 1);
    canvas.surface().fillRaw(0x1234);
    GfxDrawImage(0, 0, 0, 0, 3, 1, source.surface.get(), kGfxBlitAlpha);
    // With white as the key the two results change places: black is now drawn and the white pixel
    // leaves the background standing.
    EXPECT_EQ(canvas.surface().raw(0, 0), 0u);
    EXPECT_EQ(canvas.surface().raw(1, 0), 0x1234u);
  }
  // An RGB565 source on RGB555 goes through the generic blit: black is written in mode 1.
  Source rgb565(GFX_FORMAT_RGB565, 1, 1, {0xFF000000});
  Canvas canvas(GFX_FORMAT_RGB555, 1, 1);
  canvas.surface().fillRaw(0x1234);
  GfxDrawImage(0, 0, 0, 0, 1, 1, rgb565.surface.get(), kGfxBlitAlpha);
  EXPECT_EQ(canvas.surface().raw(0, 0), 0u);
}

TEST(GfxBlit, CopiesWithinOneSurfaceDoNotSmear) {
  struct Move {
    // The moves include both signs on each axis and some diagonals, so no single copying order
    // suits them all. Going right by one in ascending order, for example, would overwrite pixel 3
    // with pixel 2 before pixel 3 had been read, and the first value would spread along the row.
    int dx, dy;
  } moves[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {2, -1}, {-1, 2}};
  for (std::uint32_t format : {GFX_FORMAT_RGB555, GFX_FORMAT_ARGB8888, GFX_FORMAT_RGB565}) {
    for (std::uint32_t mode : {0u, kGfxBlitAlpha}) {
      for (const Move& move : moves) {
        SCOPED_TRACE(testing::Message() << format << " mode " << mode << " by " << move.dx << "," << move.dy);
        Canvas canvas(format, 8, 8);
        std::map<std::pair<int, int>, std::uint32_t> before;
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            // The values 1 to 64 differ at every position, so a wrong source pixel is noticed.
            // None is 0, which mode 1 would skip as the black key in the 16-bit formats, and
            // ARGB8888 gets alpha 0xFF so that mode 1 copies without blending.
            canvas.surface().setRaw(x, y, format == GFX_FORMAT_ARGB8888 ? 0xFF000000u | (y * 8 + x + 1) : y * 8 + x + 1);
            before[{x, y}] = canvas.surface().raw(x, y);
          }
        // The 4 × 4 region starts at (2, 2) and moves by at most two pixels, so it stays within
        // the 8 × 8 surface and clipping plays no part.
        GfxDrawImage(2 + move.dx, 2 + move.dy, 2, 2, 4, 4, canvas.surface().get(), mode);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) {
            int sx = x - move.dx, sy = y - move.dy;
            bool moved = x >= 2 + move.dx && x < 6 + move.dx && y >= 2 + move.dy && y < 6 + move.dy;
            // Both cases read the snapshot taken before the blit, since by now the surface's own
            // source pixels may have been overwritten.
            std::uint32_t expected = moved ? before[{sx, sy}] : before[{x, y}];
            ASSERT_EQ(canvas.surface().raw(x, y), expected) << x << "," << y;
          }
      }
    }
  }
}

TEST(GfxBlit, JavaTransformsMapToEngineCodes) {
  // The position is the Java code and the value the engine's. Java's 2 (mirror) becomes 4 and its
  // 5 (a quarter turn clockwise) becomes 1, in line with the letter tables above.
  const std::uint32_t expected[8] = {0, 6, 4, 2, 7, 1, 3, 5};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GfxJavaTransformTable[i], expected[i]);
}

TEST(GfxBlit, IndexesPastThePaletteReadAsTransparentBlack) {
  Surface source(GFX_FORMAT_INDEXED8, 2, 1, 2);
  source->palette[0] = 0xFFFFFFFF;
  source->palette[1] = 0xFFFFFFFF;
  source.setRaw(0, 0, 1);
  // The palette has two entries, so 1 is the last valid index and 255 lies past the end. It reads
  // as colour 0, whose alpha of 0 makes mode 1 leave 0x1234 in place.
  source.setRaw(1, 0, 255);
  Canvas canvas(GFX_FORMAT_RGB555, 2, 1);
  canvas.surface().fillRaw(0x1234);
  GfxDrawImage(0, 0, 0, 0, 2, 1, source.get(), kGfxBlitAlpha);
  EXPECT_EQ(canvas.surface().raw(0, 0), 0x7FFFu);
  EXPECT_EQ(canvas.surface().raw(1, 0), 0x1234u);
}

}  // namespace
