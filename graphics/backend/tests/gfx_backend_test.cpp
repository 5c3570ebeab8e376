// The back ends' slots 0-3: the dotted stroke carried across calls, the pair stores,
// and the same pixels from every back end, fast or generic, in every format.
#include "graphics/backend/gfx_primitive_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/tests/gfx_test_support.h"

namespace {

using gfxtest::art;
using gfxtest::Canvas;

// Calls through this table reach the operations directly, with no clipping in between, so the
// coordinates in these tests must lie inside the canvas.
const GfxPrimitiveTable& backend(Canvas& canvas) { return *canvas.context()->primitives; }

TEST(GfxBackend, DottedSpansDrawFourSkipOneAndCarryThePhase) {
  const std::uint32_t formats[] = {GFX_FORMAT_RGB555, GFX_FORMAT_RGB565, GFX_FORMAT_BGR555, GFX_FORMAT_ARGB8888,
                                   GFX_FORMAT_RGB888, GFX_FORMAT_ARGB4444, GFX_FORMAT_RGBA8888};
  for (std::uint32_t format : formats) {
    SCOPED_TRACE(format);
    Canvas canvas(format, 16, 12);
    GfxContext* c = canvas.context();
    c->strokeStyle = kGfxStrokeDotted;
    // From counter 0, pixels 0-3 are drawn, 4 skipped, 5-8 drawn, 9 skipped, and 10 and 11 drawn,
    // which leaves the counter at 2.
    backend(canvas).hspan(c, 0, 0, 12, 0xFFFFFFFF);
    EXPECT_EQ(c->dotCounter, 2);
    backend(canvas).hspan(c, 0, 1, 4, 0xFFFFFFFF);  // two more, the gap, one more
    EXPECT_EQ(c->dotCounter, 1);
    // Starting at 3, the vertical span draws row 0, skips row 1, draws rows 2-5, skips row 6 and
    // draws rows 7-9, so the counter ends at 3 again.
    c->dotCounter = 3;
    backend(canvas).vspan(c, 15, 0, 10, 0xFFFFFFFF);
    EXPECT_EQ(c->dotCounter, 3);
    const std::int32_t xs[] = {13, 13, 13, 13, 13, 13}, ys[] = {0, 1, 2, 3, 4, 5};
    // Points share the same phase as spans: from 2, rows 0 and 1 are drawn, row 2 is the gap, and
    // rows 3-5 bring the counter to 3.
    c->dotCounter = 2;
    backend(canvas).points(c, xs, ys, 6, 0xFFFFFFFF);
    EXPECT_EQ(c->dotCounter, 3);
    backend(canvas).fill(c, 0, 11, 5, 1, 0xFFFFFFFF);  // fill ignores the stroke
    EXPECT_EQ(c->dotCounter, 3);
    // No call draws pixel (14, 10), so its raw value gives the mask the background in whatever
    // form the format stores it.
    EXPECT_EQ(canvas.mask(canvas.surface().raw(14, 10)), art({"####.####.##.#.#",
                                  "##.#.........#..",
                                  "...............#",
                                  ".............#.#",
                                  ".............#.#",
                                  ".............#.#",
                                  "................",
                                  "...............#",
                                  "...............#",
                                  "...............#",
                                  "................",
                                  "#####..........."}));
  }
}

TEST(GfxBackend, EveryBackEndStoresThePackedColourAndNothingElse) {
  const std::uint32_t colour = 0x80FF8040;  // alpha plays no part in drawing
  const std::uint32_t formats[] = {GFX_FORMAT_RGB555,   GFX_FORMAT_RGB565,   GFX_FORMAT_BGR555,
                                   GFX_FORMAT_ARGB8888, GFX_FORMAT_RGB888,   GFX_FORMAT_ARGB4444,
                                   GFX_FORMAT_RGBA8888};
  // The fill covers columns 1-4 of rows 1-3, the vertical span column 6 of rows 2-4, the
  // horizontal span columns 3-6 of row 5, and the single point is at (0, 5).
  const std::string expected = art({"........",
                                    ".####...",
                                    ".####.#.",
                                    ".####.#.",
                                    "......#.",
                                    "#..####.",
                                    "........"});
  for (std::uint32_t format : formats) {
    SCOPED_TRACE(format);
    Canvas canvas(format, 8, 7);
    canvas.surface().fillRaw(0x1);  // a background no drawing colour packs to
    GfxContext* c = canvas.context();
    backend(canvas).fill(c, 1, 1, 4, 3, colour);
    backend(canvas).vspan(c, 6, 2, 3, colour);
    backend(canvas).hspan(c, 3, 5, 4, colour);
    const std::int32_t xs[] = {0}, ys[] = {5};
    backend(canvas).points(c, xs, ys, 1, colour);
    EXPECT_EQ(canvas.mask(canvas.surface().raw(7, 6)), expected);
    // RGB888 is expected to hold 0xFF in its top byte although the colour's alpha is 0x80, so its
    // value is written out by hand.
    std::uint32_t packed = format == GFX_FORMAT_RGB888 ? 0xFFFF8040 : GfxArgbToPixel(format, colour);
    EXPECT_EQ(canvas.surface().raw(2, 2), packed);
  }
  // The 16-bit values of the fast back ends.
  Canvas rgb555(GFX_FORMAT_RGB555, 2, 1), rgb565(GFX_FORMAT_RGB565, 2, 1), bgr555(GFX_FORMAT_BGR555, 2, 1);
  backend(rgb555).hspan(rgb555.context(), 0, 0, 1, colour);
  backend(rgb565).hspan(rgb565.context(), 0, 0, 1, colour);
  backend(bgr555).hspan(bgr555.context(), 0, 0, 1, colour);
  // Red 0xFF, green 0x80 and blue 0x40 cut to five bits are 31, 16 and 8, so RGB555 is 0x7C00 +
  // 0x200 + 8. RGB565 keeps six bits of green (32), and BGR555 puts blue on top.
  EXPECT_EQ(rgb555.surface().raw(0, 0), 0x7E08u);
  EXPECT_EQ(rgb565.surface().raw(0, 0), 0xFC08u);
  EXPECT_EQ(bgr555.surface().raw(0, 0), 0x221Fu);
}

TEST(GfxBackend, SolidSpansFromAnOddAddressTouchOnlyTheirPixels) {
  // With pairs stored at 4-aligned addresses, a span from pixel 1 begins with a single pixel.
  // Count 3 then adds one pair, and count 4 also leaves a single pixel at the end, so counts 1 to
  // 5 cover spans with and without pairs and tails.
  for (int count = 1; count <= 5; ++count) {
    SCOPED_TRACE(count);
    Canvas canvas(GFX_FORMAT_RGB555, 8, 1);  // pixels start 16-aligned: pixel 1 is not 4-aligned
    backend(canvas).hspan(canvas.context(), 1, 0, count, 0xFFFFFFFF);
    std::string row(8, '.');
    for (int i = 1; i <= count; ++i) row[i] = '#';
    EXPECT_EQ(canvas.mask(), row + "\n");
  }
  Canvas wide(GFX_FORMAT_RGB555, 9, 3);  // odd rows: each row has its own alignment
  backend(wide).fill(wide.context(), 0, 0, 9, 3, 0xFFFFFFFF);
  EXPECT_EQ(wide.mask(), art({"#########", "#########", "#########"}));
}

TEST(GfxBackend, RegistrationIgnoresUnknownSlotsAndIndexedSurfacesUseTheGenericOperations) {
  gfxtest::ensureRasterInit();
  GfxPrimitiveTable before = *GfxGetPrimitiveTable(GFX_FORMAT_RGB555);
  // Slot 5 is the first value past GFX_SLOT_BLIT. The unary plus turns the captureless lambda into
  // a function pointer, which the cast needs. The entry consists of five pointers, so comparing
  // its bytes shows whether a slot changed.
  GfxRegisterPrimitive(GFX_FORMAT_RGB555, 5, reinterpret_cast<GfxPrimitiveOp>(+[] {}));
  EXPECT_EQ(std::memcmp(&before, GfxGetPrimitiveTable(GFX_FORMAT_RGB555), sizeof before), 0);

  // Equal function pointers show that INDEXED8 shares the generic span with RGB888. The next check
  // shows that RGB555 has one of its own, so the first is not met merely because all formats are
  // alike.
  EXPECT_EQ(GfxGetPrimitiveTable(GFX_FORMAT_INDEXED8)->hspan, GfxGetPrimitiveTable(GFX_FORMAT_RGB888)->hspan);
  EXPECT_NE(GfxGetPrimitiveTable(GFX_FORMAT_RGB555)->hspan, GfxGetPrimitiveTable(GFX_FORMAT_RGB888)->hspan);
  gfxtest::Surface indexed(GFX_FORMAT_INDEXED8, 3, 1, 4);
  GfxContext c{};
  ASSERT_EQ(GfxContextInit(&c, indexed.get()), &c);
  // An indexed pixel keeps the low byte of the value, so 0xFFFFFF02 is stored as 2 and no palette
  // search takes place.
  c.primitives->hspan(&c, 0, 0, 2, 0xFFFFFF02);  // the value is the index
  EXPECT_EQ(indexed.raw(0, 0), 2u);
  EXPECT_EQ(indexed.raw(1, 0), 2u);
  EXPECT_EQ(indexed.raw(2, 0), 0u);
}

}  // namespace
