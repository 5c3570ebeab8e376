// The primitives against hand-made expected bitmaps: lines, spans, rectangles,
// triangles, arcs and ellipses, round rectangles, image placement and scaling.
#include "graphics/context/gfx_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "graphics/tests/gfx_test_support.h"

namespace {

using gfxtest::art;
using gfxtest::Canvas;

// Each call of on() draws on a fresh canvas and returns its mask, so cases cannot affect each
// other. It never calls select, so the draw relies on a newly built canvas being the current one.
// The plain function pointer admits only lambdas without captures.
class Draw : public ::testing::Test {
 protected:
  std::string on(int w, int h, void (*draw)(), int stroke = kGfxStrokeSolid) {
    Canvas canvas(GFX_FORMAT_RGB555, w, h);
    GfxContextSetColor(canvas.context(), 0xFFFFFF);
    GfxContextSetStrokeStyle(canvas.context(), stroke);
    draw();
    return canvas.mask();
  }
};

// The expected row is x × 3 / 10 rounded to the nearest, with a tie staying on the side of the
// start: x = 5 gives 1.5 and row 1, x = 6 gives 1.8 and row 2.
TEST_F(Draw, LinesRoundTheMinorAxisFromTheStart) {
  Canvas canvas(GFX_FORMAT_RGB555, 11, 11);
  GfxContextSetColor(canvas.context(), 0xFFFFFF);
  GfxDrawLine(0, 0, 10, 3);
  const int ys[11] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3};
  for (int x = 0; x <= 10; ++x)
    for (int y = 0; y < 11; ++y) EXPECT_EQ(canvas.surface().raw(x, y) != 0, y == ys[x]) << x << "," << y;

  Canvas steep(GFX_FORMAT_RGB555, 11, 11);
  GfxContextSetColor(steep.context(), 0xFFFFFF);
  // With the axes exchanged the same table must hold, now giving the column for each row.
  GfxDrawLine(0, 0, 3, 10);
  for (int y = 0; y <= 10; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(steep.surface().raw(x, y) != 0, x == ys[y]) << x << "," << y;
}

// Clipping must not move the pixels that remain: the diagonal from (−5, −5) still passes through
// (0, 0). The full-range line spans 2^32 − 1 steps, too many for 32-bit differences. In the dotted
// case four pixels are drawn and the fifth skipped, so x = 4 and x = 9 stay blank.
TEST_F(Draw, LinesAreClippedBeforeTheyAreWalked) {
  EXPECT_EQ(on(6, 3, [] { GfxDrawLine(-100, 1, 100, 1); }), art({"......", "######", "......"}));
  EXPECT_EQ(on(6, 3, [] { GfxDrawLine(-100, 0, -1, 2); }), art({"......", "......", "......"}));
  EXPECT_EQ(on(5, 5, [] { GfxDrawLine(-5, -5, 14, 14); }), art({"#....", ".#...", "..#..", "...#.", "....#"}));
  EXPECT_EQ(on(4, 4, [] { GfxDrawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX); }),
            art({"#...", ".#..", "..#.", "...#"}));
  // The dotted pattern runs along the line from its start.
  EXPECT_EQ(on(10, 2, [] { GfxDrawLine(0, 0, 9, 1); }, kGfxStrokeDotted), art({"####......", ".....####."}));
}

// In the dotted outline the top and bottom spans each skip their fifth pixel, at x = 4. The left
// span uses three steps of the next group, so the right one draws (4, 0), skips (4, 1) and draws
// (4, 2), which fills both corners again.
TEST_F(Draw, RectanglesOutlineAndFill) {
  EXPECT_EQ(on(3, 2, [] { GfxDrawRect(0, 0, 1, 1); }), art({"#..", "..."}));
  EXPECT_EQ(on(3, 2, [] { GfxDrawRect(0, 0, 0, 3); }), art({"...", "..."}));
  EXPECT_EQ(on(6, 5, [] { GfxDrawRect(1, 1, 4, 3); }), art({"......", ".####.", ".#..#.", ".####.", "......"}));
  // Four spans in the order top, bottom, left, right, one dotted phase.
  EXPECT_EQ(on(5, 3, [] { GfxDrawRect(0, 0, 5, 3); }, kGfxStrokeDotted), art({"#####", "#....", "#####"}));
  // Columns −2 … 1 are cut to 0 and 1, and rows 1 … 9 to 1 and 2.
  EXPECT_EQ(on(4, 3, [] { GfxFillRect(-2, 1, 4, 9); }), art({"....", "##..", "##.."}));
  // Here x + width exceeds 32 bits, and the fill must still reach the right and bottom edges.
  EXPECT_EQ(on(4, 3, [] { GfxFillRect(2, 1, INT32_MAX, INT32_MAX); }), art({"....", "..##", "..##"}));
  EXPECT_EQ(on(4, 3, [] { GfxFillRect(1, 1, 0, 1); }), art({"....", "....", "...."}));
  EXPECT_EQ(on(4, 3, [] { GfxFillRect(1, 1, -1, 1); }), art({"....", "....", "...."}));
  EXPECT_EQ(on(4, 3, [] { GfxFillRect(1, 1, 3, 3); }, kGfxStrokeDotted), art({"....", ".###", ".###"}));
}

// Edge pixels belong to the triangle, so row y holds 11 − y pixels, down to a single one in row
// 10.
TEST_F(Draw, TrianglesFillTheSameRowsWhateverTheVertexOrder) {
  const std::string expected = art({"###########", "##########.", "#########..", "########...", "#######....",
                                    "######.....", "#####......", "####.......", "###........", "##.........",
                                    "#..........", "..........."});
  GfxPoint16 v[3] = {{0, 0}, {10, 0}, {0, 10}};
  // next_permutation visits all six orders only when it starts from the sorted one, and it needs
  // the same ordering as this sort.
  std::sort(v, v + 3, [](GfxPoint16 a, GfxPoint16 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  do {
    Canvas canvas(GFX_FORMAT_RGB555, 11, 12);
    GfxContextSetColor(canvas.context(), 0xFFFFFF);
    GfxContextSetStrokeStyle(canvas.context(), kGfxStrokeDotted);  // fills ignore it
    GfxFillTriangle(1, v);
    EXPECT_EQ(canvas.mask(), expected);
    EXPECT_EQ(canvas.context()->strokeStyle, kGfxStrokeDotted);
  } while (std::next_permutation(v, v + 3, [](GfxPoint16 a, GfxPoint16 b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }));

  // Under a clip the same pixels appear inside it and none outside.
  Canvas clipped(GFX_FORMAT_RGB555, 11, 12);
  GfxContextSetColor(clipped.context(), 0xFFFFFF);
  GfxRect clip{2, 2, 4, 5};
  GfxContextSetClip(clipped.context(), &clip);
  // Primitives clip against the module state, so the context is selected again after its clip
  // changes.
  clipped.select();
  const GfxPoint16 t[3] = {{0, 0}, {10, 0}, {0, 10}};
  GfxFillTriangle(1, t);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 11; ++x) {
      bool inClip = x >= 2 && x <= 5 && y >= 2 && y <= 6;
      // A mask row is 11 characters and a line break, hence the stride of 12.
      EXPECT_EQ(clipped.surface().raw(x, y) != 0, inClip && expected[y * 12 + x] == '#') << x << "," << y;
    }
}

// The outline touches all four sides of the box for even and odd sizes. Equal start and end angles
// draw nothing, not a full turn, and a zero arc size turns the round rectangle into a plain one.
TEST_F(Draw, EllipsesSpanExactlyTheirBox) {
  EXPECT_EQ(on(6, 6, [] { GfxDrawArc(1, 1, 4, 4, 0, 360); }),
            art({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
  EXPECT_EQ(on(5, 5, [] { GfxDrawArc(0, 0, 5, 5, 0, 360); }), art({"#####", "#...#", "#...#", "#...#", "#####"}));
  const std::string circle7 = art({".#####.", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", ".#####."});
  const std::string disc7 = art({".#####.", "#######", "#######", "#######", "#######", "#######", ".#####."});
  EXPECT_EQ(on(7, 7, [] { GfxDrawArc(0, 0, 7, 7, 0, 360); }), circle7);
  EXPECT_EQ(on(7, 7, [] { GfxFillArc(0, 0, 7, 7, 0, 360); }), disc7);
  EXPECT_EQ(on(7, 7, [] { GfxDrawRoundRect(0, 0, 7, 7, 7, 7); }), circle7);
  EXPECT_EQ(on(7, 7, [] { GfxFillRoundRect(0, 0, 7, 7, 100, 100); }), disc7);  // arcs limited to the size
  // The quarter includes both of its axis pixels, (6, 3) and (3, 0).
  EXPECT_EQ(on(7, 7, [] { GfxDrawArc(0, 0, 7, 7, 0, 90); }),
            art({"...###.", "......#", "......#", "......#", ".......", ".......", "......."}));
  EXPECT_EQ(on(7, 7, [] { GfxDrawArc(0, 0, 7, 7, 30, 30); }), art({".......", ".......", ".......", ".......",
                                                                     ".......", ".......", "......."}));
  EXPECT_EQ(on(6, 4, [] { GfxDrawRoundRect(0, 0, 6, 4, 0, 0); }), on(6, 4, [] { GfxDrawRect(0, 0, 6, 4); }));
}

// Each quadrant takes six steps, and the pixels on the axes are visited by both neighbours, which
// makes 24 steps. Every fifth is skipped: step 5 falls in quadrant 0, step 10 in quadrant 1, step
// 15 in quadrant 2 and step 20 in quadrant 3.
TEST_F(Draw, ADottedOutlineRunsItsPhaseThroughTheQuadrantsInOrder) {
  // Quadrants 0 to 3, each walked from its horizontal axis: the skipped pixels are
  // (4, 0), (1, 0), (0, 5) and (6, 4).
  EXPECT_EQ(on(7, 7, [] { GfxDrawArc(0, 0, 7, 7, 0, 360); }, kGfxStrokeDotted),
            art({"..##.#.", "#.....#", "#.....#", "#.....#", "#......", "......#", ".#####."}));
}

TEST_F(Draw, AQuarterPieIncludesTheCentreRowAndColumn) {
  const std::string quarter = on(21, 21, [] { GfxFillArc(0, 0, 21, 21, 0, 90); });
  const std::string disc = on(21, 21, [] { GfxFillArc(0, 0, 21, 21, 0, 360); });
  const std::string outline = on(21, 21, [] { GfxDrawArc(0, 0, 21, 21, 0, 360); });
  // Rows are 21 characters and a line break, so the stride is 22.
  auto at = [](const std::string& m, int x, int y) { return m[y * 22 + x] == '#'; };
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      // The centre is (10, 10). The quarter must equal the full disc cut to that row and above and
      // to that column and rightwards.
      EXPECT_EQ(at(quarter, x, y), x >= 10 && y <= 10 && at(disc, x, y)) << x << "," << y;
      // An odd-sized ellipse is symmetric about both axes.
      EXPECT_EQ(at(outline, x, y), at(outline, 20 - x, y)) << x << "," << y;
      EXPECT_EQ(at(outline, x, y), at(outline, x, 20 - y)) << x << "," << y;
    }
  // Both straight edges of the pie run unbroken from the centre to the box.
  for (int i = 0; i <= 10; ++i) {
    EXPECT_TRUE(at(quarter, 10 + i, 10));
    EXPECT_TRUE(at(quarter, 10, i));
  }
  EXPECT_TRUE(at(outline, 0, 10));
  EXPECT_TRUE(at(outline, 10, 0));
  EXPECT_FALSE(at(outline, 10, 10));
}

TEST_F(Draw, ImagesAreCutToTheClipAtTheirTransformedCorner) {
  gfxtest::Surface source(GFX_FORMAT_RGB555, 3, 2);
  for (int i = 0; i < 6; ++i) source.setRaw(i % 3, i / 3, 1 + i);  // a b c / d e f
  Canvas canvas(GFX_FORMAT_RGB555, 3, 4);
  // Flag 1 turns the 3 × 2 region clockwise into 2 × 3. At x = −1 its left column (d e f) is cut
  // off, and the right column, formerly the top row, lands in column 0.
  GfxDrawImage(-1, 0, 0, 0, 3, 2, source.get(), 1);
  EXPECT_EQ(canvas.mask(), art({"#..", "#..", "#..", "..."}));
  EXPECT_EQ(canvas.surface().raw(0, 0), 1u);  // the region's top row, read downwards
  EXPECT_EQ(canvas.surface().raw(0, 1), 2u);
  EXPECT_EQ(canvas.surface().raw(0, 2), 3u);

  // Regions reaching outside their source draw nothing rather than read past it.
  Canvas untouched(GFX_FORMAT_RGB555, 3, 3);
  // Columns 1 … 3 are requested from a source that ends at column 2. The whole request is dropped,
  // not trimmed.
  GfxDrawImage(0, 0, 1, 0, 3, 2, source.get(), 0);
  GfxDrawImage(0, 0, -1, 0, 2, 2, source.get(), 0);
  GfxDrawImage(0, 0, 0, 0, 3, INT32_MAX, source.get(), 0);
  // This region is valid; the flag word 8 alone makes the call draw nothing.
  GfxDrawImage(0, 0, 0, 0, 3, 2, source.get(), 8);
  EXPECT_EQ(untouched.mask(), art({"...", "...", "..."}));
}

TEST_F(Draw, ScaledCopiesSampleTheSourceInsideTheClip) {
  gfxtest::Surface source(GFX_FORMAT_RGB555, 2, 2);
  source.setRaw(0, 0, 1);
  source.setRaw(1, 0, 2);
  source.setRaw(0, 1, 3);
  source.setRaw(1, 1, 4);
  Canvas canvas(GFX_FORMAT_RGB555, 5, 4);
  // The clip ends at column 3 while the destination covers 1 … 4, so the last scaled column is
  // cut.
  GfxRect clip{0, 0, 4, 4};
  GfxContextSetClip(canvas.context(), &clip);
  canvas.select();
  GfxStretchImage(canvas.surface().get(), 1, 0, 4, 4, source.get(), 0, 0, 2, 2, 0);
  // Two source pixels cover four, so each is doubled: columns 1 and 2 sample source column 0, and
  // column 3 samples source column 1. Clipping must not shift this sampling.
  const std::uint32_t expected[4][5] = {{0, 1, 1, 2, 0}, {0, 1, 1, 2, 0}, {0, 3, 3, 4, 0}, {0, 3, 3, 4, 0}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.surface().raw(x, y), expected[y][x]) << x << "," << y;
  Canvas other(GFX_FORMAT_RGB555, 2, 2);
  GfxStretchImage(other.surface().get(), 0, 0, 2, 2, source.get(), 1, 0, 2, 2, 0);  // past the source's edge
  EXPECT_EQ(other.mask(), art({"..", ".."}));
}

}  // namespace
