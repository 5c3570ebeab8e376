// Pixel formats and surfaces: packing, expansion, the one-block allocation and its
// refusals, format from masks, bounds-checked pixel access.
#include "graphics/surface/gfx_surface.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/tests/gfx_test_support.h"
#include "vm/platform/Psai.h"
#include "vm/platform/tests/page_written.h"

namespace {

// Serves both directions: the packing test goes from argb to packed, the unpacking test from
// packed to argb.
struct PackCase {
  std::uint32_t format;
  std::uint32_t argb;
  std::uint32_t packed;
};

TEST(GfxPixelFormat, PackingTruncatesEveryChannel) {
  // In RGB555 each channel loses its low three bits: 0x12, 0x34 and 0x56 become 2, 6 and 10, and 2
  // << 10 | 6 << 5 | 10 is 0x08CA. The second case has another alpha and must give the same
  // result.
  const PackCase cases[] = {
      {GFX_FORMAT_RGB555, 0x00123456, 0x08CA},     {GFX_FORMAT_RGB555, 0xAB123456, 0x08CA},
      {GFX_FORMAT_RGB555, 0x80FF8040, 0x7E08},     {GFX_FORMAT_RGB565, 0xFFFF8040, 0xFC08},
      {GFX_FORMAT_BGR555, 0xFFFF8040, 0x221F},     {GFX_FORMAT_RGB888, 0x00123456, 0xFF123456},
      {GFX_FORMAT_ARGB8888, 0x40123456, 0x40123456}, {GFX_FORMAT_ARGB4444, 0x9ABCDEF0, 0x9BDF},
      {GFX_FORMAT_RGBA8888, 0x11223344, 0x22334411}, {GFX_FORMAT_INDEXED8, 0x11223344, 0},
      {GFX_FORMAT_UNKNOWN, 0x11223344, 0},         {9, 0x11223344, 0},
  };
  // Code 9 is one past the last format and must behave like the unknown format. GfxArgbToPixel
  // gives 0 for the indexed format, unlike the accessor's pack checked below.
  for (const PackCase& c : cases) EXPECT_EQ(GfxArgbToPixel(c.format, c.argb), c.packed) << c.format;
  // The indexed accessor's pack ignores the colour entirely.
  GfxSurface header{};
  EXPECT_EQ(GfxGetPixelAccessors(GFX_FORMAT_INDEXED8)->pack(&header, 0x12345678), 0xFFFF0000u);
}

TEST(GfxPixelFormat, UnpackingExpandsThroughTheTables) {
  // 0x08CA holds the channels 2, 6 and 10, which expand to 0x10, 0x31 and 0x52, so the 0x123456 of
  // the packing test comes back as 0x103152. Formats without alpha come back opaque, while
  // ARGB8888 keeps an alpha of 0.
  const PackCase cases[] = {
      {GFX_FORMAT_RGB555, 0xFFFFFFFF, 0x7FFF},     {GFX_FORMAT_RGB555, 0xFF103152, 0x08CA},
      {GFX_FORMAT_RGB565, 0xFFFF0000, 0xF800},     {GFX_FORMAT_RGB565, 0xFF000400, 0x0020},
      {GFX_FORMAT_ARGB4444, 0x60606060, 0x5555},   {GFX_FORMAT_ARGB4444, 0xFFFFFFFF, 0xFFFF},
      {GFX_FORMAT_BGR555, 0xFF000008, 0x0400},     {GFX_FORMAT_RGB888, 0xFF000001, 0x00000001},
      {GFX_FORMAT_RGBA8888, 0x44112233, 0x11223344}, {GFX_FORMAT_ARGB8888, 0x00000001, 0x00000001},
  };
  for (const PackCase& c : cases) EXPECT_EQ(GfxPixelToArgb(c.format, c.packed), c.argb) << c.format;
  // The expected values are v * 255 / 31 and v * 255 / 63 with the fraction dropped. Entry 20 of
  // the six-bit table shows it: 80.95 gives 80, where rounding or repeating the high bits would
  // give 81.
  EXPECT_EQ(GfxExpand5[1], 8u);
  EXPECT_EQ(GfxExpand5[5], 41u);
  EXPECT_EQ(GfxExpand5[31], 255u);
  EXPECT_EQ(GfxExpand6[20], 80u);
  EXPECT_EQ(GfxExpand6[21], 85u);
  EXPECT_EQ(GfxExpand6[22], 89u);
  // The digit 5 expands to 0x60, as the ARGB4444 case above shows, and no other digit may yield
  // 0x50.
  for (std::uint32_t v : GfxExpand4) EXPECT_NE(v, 0x50u);
}

// The rowBytes5 column is the size of a row of five pixels. The 15 bytes of the 24-bit format show
// that rows are not padded to a word boundary.
TEST(GfxPixelFormat, NamesSizesAndAlpha) {
  struct Row {
    std::uint32_t code;
    const char* name;
    int bits, rowBytes5, alpha;
  } rows[] = {
      {0, "Unknown", 0, 0, 0},
      {1, "16-bit RGB=555", 16, 10, 0},
      {2, "16-bit RGB=565", 16, 10, 0},
      {3, "24-bit RGB=888", 24, 15, 0},
      {4, "32-bit ARGB=8888", 32, 20, 1},
      {5, "16-bit ARGB=4444", 16, 10, 1},
      {6, "8-bit indexed color", 8, 5, 0},
      {7, "32-bit RGBA=8888", 32, 20, 1},
      {8, "16-bit BGR=555", 16, 10, 0},
      {9, "Unknown", 0, 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_STREQ(GfxPixelFormatName(r.code), r.name);
    EXPECT_EQ(GfxPixelFormatBits(r.code), r.bits) << r.code;
    EXPECT_EQ(GfxPixelFormatRowBytes(r.code, 5), r.rowBytes5) << r.code;
    EXPECT_EQ(GfxPixelFormatHasAlpha(r.code), r.alpha) << r.code;
  }
}

TEST(GfxPixelFormat, FormatFromMasks) {
  struct Row {
    std::uint32_t a, r, g, b, format;
  } rows[] = {
      {0, 0x7C00, 0x03E0, 0x001F, 1},
      {0, 0xF800, 0x07E0, 0x001F, 2},
      {0, 0xFF0000, 0xFF00, 0xFF, 3},
      {0xFF000000, 0xFF0000, 0xFF00, 0xFF, 4},
      {0xF000, 0x0F00, 0x00F0, 0x000F, 5},
      {0xFF, 0xFF000000, 0xFF0000, 0xFF00, 7},
      {0, 0x001F, 0x03E0, 0x7C00, 8},
      {0xFFFF, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
  };
  // The first argument stays 16 for each row, also for the 24-bit and 32-bit masks, so the
  // expected format follows from the masks alone. The alpha mask tells format 3 from 4, the
  // channel order tells 1 from 8, and masks that fit no format give 0.
  for (const Row& r : rows) EXPECT_EQ(GfxFormatFromMasks(16, r.a, r.r, r.g, r.b), r.format) << r.r;
}

// A surface's block reads as zeros also where an earlier block was written, and pages
// of it nothing has written yet stay untouched (an offscreen screen nobody draws on
// costs no memory). It runs before the other surface tests: a large block that one of
// them frees raises the arena's written limit, below which a new block is cleared.
TEST(GfxSurface, ABlockReadsAsZerosAndLeavesPagesNeverWrittenUntouched) {
  constexpr int kSide = 1024;  // 4 MB of ARGB8888
  // This block is filled with 0x5A and freed first, so that the large surface may be placed over
  // memory that is no longer zero.
  GfxSurface* dirty = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, 64, 64, nullptr, 0, nullptr);
  ASSERT_NE(dirty, nullptr);
  std::memset(dirty->pixels, 0x5A, 64 * 64 * 4);
  GfxSurfaceFree(dirty);
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, kSide, kSide, nullptr, 0, nullptr);
  ASSERT_NE(s, nullptr);
  auto* pixels = static_cast<std::uint32_t*>(s->pixels);
  int written = 0;
  // Sixteen rows of 1024 four-byte pixels are 64 KiB, so the loop samples 32 places from row 512
  // on. It has to run before the reads below, which touch the pixels themselves.
  for (int row = kSide / 2; row < kSide; row += 16) written += PageWritten(pixels + row * kSide);
  EXPECT_EQ(written, 0) << "pages of the lower half written by the creation";
  // As many pixels as the dirtied surface had, counted from the start of the new one, where
  // leftovers of the first block would show.
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(pixels[i], 0u) << i;
  EXPECT_EQ(pixels[kSide * kSide - 1], 0u);
  GfxSurfaceFree(s);
}

// Several rows sit on either side of a limit. 2048 by 2048 pixels of 4 bytes are 16777216, one
// more than the largest block even without the header, while one row fewer leaves room for it.
TEST(GfxSurface, CreationRefusesBadArguments) {
  std::uint32_t palette[16] = {};
  struct Row {
    std::uint32_t format;
    int width, height, paletteCount;
    bool givePalette, accepted;
  } rows[] = {
      {GFX_FORMAT_ARGB8888, 2048, 2048, 0, false, false},  // 16 MiB of pixels plus the header
      {GFX_FORMAT_ARGB8888, 2048, 2047, 0, false, true},
      {GFX_FORMAT_RGB555, 65536, 1, 0, false, false},
      {GFX_FORMAT_RGB555, 1, 0, 0, false, false},
      {GFX_FORMAT_RGB555, -1, 5, 0, false, false},
      {GFX_FORMAT_RGB555, 65535, 1, 0, false, true},
      {GFX_FORMAT_RGB555, 65535, 32769, 0, false, false},  // wraps to a small block in 32 bits
      {GFX_FORMAT_RGB555, 1, 1, 1, false, false},
      {GFX_FORMAT_RGB555, 1, 1, 0, true, false},
      {GFX_FORMAT_INDEXED8, 1, 1, 0, false, false},
      {GFX_FORMAT_INDEXED8, 1, 1, 257, false, false},
      {GFX_FORMAT_INDEXED8, 1, 1, 256, false, true},
      {GFX_FORMAT_INDEXED8, 4, 4, 16, true, true},
      {9, 1, 1, 0, false, false},
  };
  std::size_t before = PsaiMemoryOutstanding();
  for (const Row& r : rows) {
    GfxSurface* s = GfxSurfaceCreate(nullptr, r.format, r.width, r.height, nullptr, r.paletteCount,
                                     r.givePalette ? palette : nullptr);
    EXPECT_EQ(s != nullptr, r.accepted) << r.format << " " << r.width << "x" << r.height << " " << r.paletteCount;
    // A refused row passes null here, which GfxSurfaceFree accepts. The count must return to its
    // start after each row, so neither a refusal nor a create and free pair may leave memory
    // behind.
    GfxSurfaceFree(s);
    EXPECT_EQ(PsaiMemoryOutstanding(), before);
  }
}

TEST(GfxSurface, OneZeroFilledBlockHoldsHeaderPaletteAndPixels) {
  std::size_t before = PsaiMemoryOutstanding();
  // The smallest indexed surface with the largest palette: 256 entries of 4 bytes put the single
  // pixel 1024 bytes after the palette's start.
  GfxSurface* s = GfxSurfaceCreate(nullptr, GFX_FORMAT_INDEXED8, 1, 1, nullptr, 256, nullptr);
  ASSERT_NE(s, nullptr);
  auto* base = reinterpret_cast<std::uint8_t*>(s);
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(s->palette), base + sizeof(GfxSurface));
  EXPECT_EQ(static_cast<std::uint8_t*>(s->pixels), base + sizeof(GfxSurface) + 1024);
  // The arena's count is expected to grow by exactly the bytes asked for, with no rounding.
  EXPECT_EQ(PsaiMemoryOutstanding() - before, sizeof(GfxSurface) + 1024 + 1);
  EXPECT_EQ(s->flags, GFX_FORMAT_INDEXED8 | kGfxSurfaceOwnsHeader | kGfxSurfaceOwnsPalette | kGfxSurfaceOwnsPixels);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s->palette[i], 0u);
  EXPECT_EQ(*static_cast<std::uint8_t*>(s->pixels), 0);
  EXPECT_EQ(s->paletteCount, 256);
  EXPECT_EQ(s->rowLength, 1);
  EXPECT_EQ(s->transparent, 0u);
  GfxSurfaceFree(s);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);

  // A caller's palette: header and pixels are allocated, the palette stays the caller's.
  std::uint32_t palette[16] = {0xFF112233};
  s = GfxSurfaceCreate(nullptr, GFX_FORMAT_INDEXED8, 4, 4, nullptr, 16, palette);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->palette, palette);
  // Only the header and 4 * 4 one-byte pixels are counted, as the given palette adds nothing to
  // the block.
  EXPECT_EQ(PsaiMemoryOutstanding() - before, sizeof(GfxSurface) + 16);
  GfxSurfaceFree(s);
  EXPECT_EQ(palette[0], 0xFF112233u);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);

  // A header over the caller's pixels allocates nothing; the alpha bit follows the format.
  GfxSurface header{};
  std::uint32_t pixels[6] = {};
  // With header and pixels given and no palette needed, the block size is 0 and the arena is not
  // called. No ownership bit is set either, so the free below releases no memory and may be given
  // a header on the stack.
  ASSERT_EQ(GfxSurfaceCreate(&header, GFX_FORMAT_ARGB8888, 3, 2, pixels, 0, nullptr), &header);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  EXPECT_EQ(header.flags, GFX_FORMAT_ARGB8888 | kGfxSurfaceAlphaFormat);
  GfxSurfaceFree(&header);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
}

TEST(GfxSurface, PixelAccessIsBoundsCheckedAndIndexedStoresTheLowByte) {
  gfxtest::Surface s(GFX_FORMAT_RGB555, 4, 3);
  // The three writes lie one pixel past the left, right and bottom edges, and the mask must stay
  // empty.
  GfxSurfaceSetPixel(s.get(), -1, 0, 0xFFFFFFFF);
  GfxSurfaceSetPixel(s.get(), 4, 0, 0xFFFFFFFF);
  GfxSurfaceSetPixel(s.get(), 0, 3, 0xFFFFFFFF);
  EXPECT_EQ(s.mask(), gfxtest::art({"....", "....", "...."}));
  GfxSurfaceSetPixel(s.get(), 3, 2, 0xFF123456);
  EXPECT_EQ(s.raw(3, 2), 0x08CAu);
  // The colour comes back with the precision RGB555 kept, not as the 0xFF123456 that was written.
  EXPECT_EQ(GfxSurfaceGetPixel(s.get(), 3, 2), 0xFF103152u);
  EXPECT_EQ(GfxSurfaceGetPixel(s.get(), 4, 0), 0u);

  std::uint32_t block[3 * 4];
  std::fill(std::begin(block), std::end(block), 0xDEADBEEF);
  // The block has four values per row, so block[0] is pixel (2, 1) and block[5] is pixel (3, 2).
  // An untouched pixel inside reads as opaque black, 0xFF000000, whereas block[6], outside the
  // surface, reads as 0.
  GfxSurfaceReadArgb(block, 4, s.get(), 2, 1, 3, 2);  // column 4 lies outside
  EXPECT_EQ(block[0], 0xFF000000u);
  EXPECT_EQ(block[4 + 1], 0xFF103152u);
  EXPECT_EQ(block[4 + 2], 0u);
  EXPECT_EQ(block[3], 0xDEADBEEFu);  // the gap between rows is left alone

  const std::uint32_t values[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // Row 1, column 1 of the source lands on (0, 0), which makes values[1 * 2 + 1] the only one
  // used.
  GfxSurfaceWriteArgb(values, 2, s.get(), -1, -1, 2, 2);  // only (0, 0) is inside
  EXPECT_EQ(s.mask(), gfxtest::art({"#...", "....", "...#"}));

  gfxtest::Surface indexed(GFX_FORMAT_INDEXED8, 2, 1, 4);
  indexed->palette[3] = 0x80ABCDEF;
  // The accessor is called directly, so the test sees the narrowing to the low byte without the
  // bounds check.
  GfxGetPixelAccessors(GFX_FORMAT_INDEXED8)->putPixel(indexed.get(), 0, 0, 0xFFFFFF03);
  EXPECT_EQ(indexed.raw(0, 0), 3u);
  EXPECT_EQ(GfxSurfaceGetPixel(indexed.get(), 0, 0), 0x80ABCDEFu);
  // An index past the palette count reads 0, not memory past the palette.
  indexed.setRaw(1, 0, 200);
  EXPECT_EQ(GfxSurfaceGetPixel(indexed.get(), 1, 0), 0u);
}

}  // namespace
