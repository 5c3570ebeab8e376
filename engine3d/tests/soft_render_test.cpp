// The software build: blend arithmetic, textures, the rasteriser and small
// scenes compared pixel for pixel with images made from the drawing rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "lumi3d/lumi3d_api.h"
#include "mbac_writer.h"
#include "render_internal.h"
#include "soft_raster.h"
#include <functional>
#include "test_allocator.h"

using namespace l3dtest;
using namespace l3d::soft;

namespace {

// The plain reference for the packed formulas: it takes the 5-bit fields at bits 0, 5 and 10 one
// by one and averages them, adds them up to 31, or subtracts the second from the first down to 0.
uint16_t perChannel(uint16_t f, uint16_t s, int mode) {
  uint16_t out = 0;
  for (int shift : {0, 5, 10}) {
    const int a = (f >> shift) & 31, b = (s >> shift) & 31;
    const int c = mode == 1 ? (a + b) / 2 : mode == 2 ? std::min(31, a + b) : std::max(0, a - b);
    out = static_cast<uint16_t>(out | (c << shift));
  }
  return out;
}

TEST(SoftBlend, Constants) {
  // Each channel is 31 / 2 = 15, which packs to 0x3DEF. In the addition below, red goes from 16 +
  // 31 to the limit of 31, while green and blue keep their 16.
  EXPECT_EQ(blendHalf(0x0000, 0x7FFF), 0x3DEF);
  EXPECT_EQ(blendAdd(0x4210, 0x7C00), 0x7E10);
  EXPECT_EQ(blendSubtract(0x0000, 0x0421), 0x0000);
}

TEST(SoftBlend, PackedFormulasEqualPerChannelResults) {
  // The fixed seed repeats the same 20000 pairs on each run. The pairs written out add the
  // extremes, such as 16 + 16 in each channel, where a carry could run into the neighbouring
  // channel.
  std::mt19937 rng(7);
  std::vector<std::pair<uint16_t, uint16_t>> pairs = {{0, 0},      {0x7FFF, 0x7FFF}, {0x7FFF, 0},
                                                      {0, 0x7FFF}, {0x4210, 0x4210}, {0x1F, 0x7C00}};
  // Bit 15 is masked off because the three channels fill just the lower 15 bits.
  for (int i = 0; i < 20000; ++i) pairs.emplace_back(rng() & 0x7FFF, rng() & 0x7FFF);
  for (auto [f, s] : pairs) {
    EXPECT_EQ(blendHalf(f, s), perChannel(f, s, 1));
    EXPECT_EQ(blendAdd(f, s), perChannel(f, s, 2));
    EXPECT_EQ(blendSubtract(f, s), perChannel(f, s, 3));
  }
}

// Gives each test a Render that draws into a black 32 by 32 frame, so results are read back as
// pixels through px(). The helpers queue one coloured triangle or build a texture; nothing appears
// in the frame before Render_flush. Textures and figures belong to the test, which must finalize
// the Render first to end their locks and then initialize it again for teardown.
struct SoftScene : ::testing::Test {
  static constexpr int W = 32, H = 32;
  TestAllocator alloc;
  Render render;
  std::vector<uint16_t> frame = std::vector<uint16_t>(W * H, 0);
  void SetUp() override {
    Render_initialize(&render, &alloc);
    Render_setVram(&render, W, H, W, frame.data());
  }
  void TearDown() override { Render_finalize(&render); }
  uint16_t px(int x, int y) const { return frame[y * W + x]; }
  // Takes three x, y, z triples; the default command is one triangle with one colour. The arrays
  // are locals and are gone by the time the flush draws.
  bool triangle(std::initializer_list<int32_t> v, uint32_t colour, uint32_t command = 0x03010400) {
    std::vector<int32_t> verts(v);
    const int32_t c = static_cast<int32_t>(colour);
    RenderIntArray va{static_cast<int32_t>(verts.size()), verts.data()}, ca{1, &c};
    return Render_drawPrimitive(&render, command, &va, nullptr, nullptr, &ca);
  }
  // Asks the callback for the palette index of each texel and loads the image through the BMP
  // reader, so tests cover the same path as real files. Kind 0 is an ordinary texture and 1 a
  // sphere map. The caller finalizes the result.
  Texture texture(int w, int h, const std::vector<uint32_t>& palette, std::function<uint8_t(int, int)> index,
                  int kind = 0) {
    std::vector<std::vector<uint8_t>> rows(h, std::vector<uint8_t>(w));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) rows[y][x] = index(x, y);
    Texture t;
    Texture_initialize(&t, &alloc);
    MemoryStream s(bmp8(w, h, palette, rows));
    EXPECT_TRUE(Texture_loadBmpData(&t, &s, kind));
    return t;
  }
};

// The right and lower edges are left out: row 0 covers x 0 to 7, row 7 just x 0, and pixel (8, 0)
// stays black. Red 0xFF0000 becomes 31 in the top channel, 0x7C00.
TEST_F(SoftScene, FlatTriangleIsAStaircase) {
  ASSERT_TRUE(triangle({0, 0, 0, 8, 0, 0, 0, 8, 0}, 0xFF0000));
  ASSERT_TRUE(Render_flush(&render));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) EXPECT_EQ(px(x, y), (y < 8 && x < 8 - y) ? 0x7C00 : 0) << x << "," << y;
}

TEST_F(SoftScene, TriangleOnOneRowDrawsNothing) {
  // The three vertices share y 5, so the triangle has no height and no row to fill, although the
  // draw call itself succeeds.
  ASSERT_TRUE(triangle({0, 5, 0, 10, 5, 0, 20, 5, 0}, 0xFFFFFF));
  ASSERT_TRUE(Render_flush(&render));
  for (uint16_t p : frame) EXPECT_EQ(p, 0);
}

// A triangle whose edges the 16.16 walker steps exactly: the left edge upright at
// x = -8, the right one falling one pixel a row, so the image is x + y < 48 (each row's
// span ends before the edge), cut to the clip.
TEST_F(SoftScene, ClippedPolygonIsTheRuleImageInsideTheClip) {
  // The clips are the whole frame, one cut by the slanted edge, one wholly inside the triangle and
  // one reaching past the frame. In the second, row 18 is filled across (29 + 18 = 47) while row
  // 30 stays empty, because its span ends at x 18.
  struct Clip {
    int32_t left, top, right, bottom;
  } clips[] = {{0, 0, W, H}, {20, 18, 30, 31}, {4, 6, 20, 25}, {-5, 30, 40, 100}};
  for (const Clip& c : clips) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.right << "," << c.bottom);
    std::fill(frame.begin(), frame.end(), 0);
    Render_setClipRect(&render, c.left, c.top, c.right, c.bottom);
    ASSERT_TRUE(triangle({-8, -8, 0, 56, -8, 0, -8, 56, 0}, 0x00FF00));
    ASSERT_TRUE(Render_flush(&render));
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The right and bottom of the clip are exclusive, like the edges of the polygon.
        const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom && x + y < 48;
        wrong += px(x, y) != (inside ? 0x03E0 : 0);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The quad is 16 pixels wide and its coordinates run from 200 to 216, so each pixel takes the next
// texel and the image can be predicted exactly. The texel pattern depends on x and y with
// different weights, so swapped axes would show.
TEST_F(SoftScene, TexturedQuadMapsTexelsOneToOne) {
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>((i * 8) << 16 | (255 - i) << 8 | 40);
  Texture t = texture(256, 256, palette, [](int x, int y) { return static_cast<uint8_t>((x + 3 * y) & 255); });
  ASSERT_TRUE(Render_setTexture(&render, &t));
  const int32_t v[12] = {0, 0, 0, 16, 0, 0, 16, 16, 0, 0, 16, 0};
  const int32_t uv[8] = {0x100 + 200, 0, 216, 0, 216, 16, 200, 16};  // only the low byte counts
  RenderIntArray va{12, v}, ta{8, uv};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x04013000, &va, nullptr, &ta, nullptr));
  ASSERT_TRUE(Render_flush(&render));
  const auto* shades = static_cast<const uint16_t*>(t.shades.pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The cast wraps at 256 just as the texture's own pattern does: pixel (15, 15) gives 200 +
      // 15 + 45 = 260, which is index 4.
      const uint8_t index = static_cast<uint8_t>(200 + x + 3 * y);
      // The shade table has 256 colours per brightness level. An unlit polygon uses the brightest,
      // level 31.
      EXPECT_EQ(px(x, y), shades[31 * 256 + index]) << x << "," << y;
    }
  EXPECT_EQ(px(16, 0), 0);
  // The Render still holds the texture in its slot, so it has to go before the texture does.
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
}

TEST_F(SoftScene, TransparentIndexLeavesTheFrame) {
  // Both palette entries are white, so the colour cannot explain a gap: it is index 0 itself that
  // is transparent.
  std::vector<uint32_t> palette(2, 0xFFFFFF);
  Texture t = texture(256, 256, palette, [](int x, int) { return static_cast<uint8_t>(x & 1); });
  ASSERT_TRUE(Render_setTexture(&render, &t));
  // A value that is neither black nor white tells an untouched pixel from one drawn in either
  // colour.
  std::fill(frame.begin(), frame.end(), 0x1234);
  const int32_t v[12] = {0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0};
  const int32_t uv[8] = {0, 0, 8, 0, 8, 8, 0, 8};
  RenderIntArray va{12, v}, ta{8, uv};
  // The 0x10 in the command asks for the transparent index to be skipped.
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x04013010, &va, nullptr, &ta, nullptr));
  ASSERT_TRUE(Render_flush(&render));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px(x, 3), (x & 1) ? 0x7FFF : 0x1234) << x;
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
}

TEST_F(SoftScene, PointsAndLinesAtTheClipEdges) {
  Render_setClipRect(&render, 2, 2, 10, 10);
  // Point (1, 5) lies one pixel left of the clip and vanishes; (9, 9) is the last pixel inside, as
  // the right and bottom edges at 10 are exclusive.
  const int32_t pts[6] = {1, 5, 0, 9, 9, 0};
  const int32_t c = 0x0000FF;
  RenderIntArray pa{6, pts}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x01020400, &pa, nullptr, nullptr, &ca));
  // Starts and ends outside the clip, so both ends must be cut, leaving x 2 to 9.
  const int32_t line[6] = {0, 4, 0, 20, 4, 0};
  RenderIntArray la{6, line};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x02010400, &la, nullptr, nullptr, &ca));
  const int32_t diag[6] = {3, 3, 0, 7, 5, 0};
  RenderIntArray da{6, diag};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x02010400, &da, nullptr, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(px(1, 5), 0);
  EXPECT_EQ(px(9, 9), 0x1F);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(px(x, 4), (x >= 2 && x < 10) ? 0x1F : (x == 3 ? 0x1F : 0)) << x;
  // Bresenham from (3,3) to (7,5): error starts at 4, minor step when it goes negative.
  const std::pair<int, int> want[] = {{3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 5}};
  // The trace with 4 taken off at each step and 8 put back on a minor step: 4 to 0 gives (4, 3),
  // -4 steps down to (5, 4) and returns to 4, 0 gives (6, 4), and -4 steps down again to (7, 5).
  for (auto [x, y] : want) EXPECT_EQ(px(x, y), 0x1F) << x << "," << y;
}

TEST_F(SoftScene, PosedFigureMovesByTheActionTranslation) {
  MbacModel m;
  m.vertices = {{0, 0, 0}, {6, 0, 0}, {0, 6, 0}};
  // Attribute 4 makes the triangle double-sided, so its winding plays no part. The texture
  // coordinates can all be 0 because the texture has one colour.
  m.triangles = {{4, {0, 1, 2}, {0, 0, 0, 0, 0, 0}}};
  m.bones = {{3, -1}};
  // A coloured look through the direct texture of a render target: use a
  // texture whose texels are all one colour.
  Texture target;
  Texture_initialize(&target, &alloc);
  // A second Render paints the texture white by using it as its target. It is finalized before the
  // texture is put to use as an image.
  Render probe;
  Render_initialize(&probe, &alloc);
  ASSERT_TRUE(Render_setTargetTexture(&probe, &target));
  Render_fillRect(&probe, 0xFFFFFF, 0, 0, 256, 256);
  Render_finalize(&probe);
  ASSERT_EQ(target.kind, 8);
  ASSERT_TRUE(Render_setTexture(&render, &target));

  Figure figure;
  Figure_initialize(&figure, &alloc);
  MemoryStream fs(writeMbac(m));
  ASSERT_TRUE(Figure_loadMbacData(&figure, &fs));
  // The triangle (0,0) (6,0) (0,6) in the target's white: x + y < 6.
  auto image = [&](int dx, int dy) {
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= dx && y >= dy && (x - dx) + (y - dy) < 6;
        wrong += px(x, y) != (inside ? 0x7FFF : 0);
      }
    return wrong;
  };
  ASSERT_TRUE(Render_drawFigure(&render, &figure));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(image(0, 0), 0) << "unposed";
  // Without this the unposed triangle would remain and count as wrong pixels in the second image.
  std::fill(frame.begin(), frame.end(), 0);

  Bytes t = mtraHeader(3, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0}, 0);
  t.s16(1).u8(0);
  // A 3 by 4 matrix written row by row, with 4096 as one. The turning part is the identity and the
  // last column holds the translation (10, 5, 0).
  for (int v : {4096, 0, 0, 10, 0, 4096, 0, 5, 0, 0, 4096, 0}) t.s16(v);
  MemoryStream ts(t.b);
  ActTable table;
  ActTable_initialize(&table, &alloc);
  ASSERT_TRUE(ActTable_loadMtraData(&table, &ts));
  Figure_setPosture(&figure, &table, 0, 0);
  ASSERT_TRUE(Render_drawFigure(&render, &figure));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(image(10, 5), 0) << "moved by the action's translation (10, 5)";
  // The action table goes first, then the Render, which frees the figure and the texture it was
  // using, and last those two.
  ActTable_finalize(&table);
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Figure_finalize(&figure);
  Texture_finalize(&target);
}

TEST_F(SoftScene, ColouredFigureDrawsThroughItsColourRamps) {
  // The same figure is written in both versions. Version 5 adds the group counts and its triangle
  // is drawn; version 4 has none, so the frame must stay black although the draw call succeeds.
  for (int version : {4, 5}) {
    std::fill(frame.begin(), frame.end(), 0);
    Bytes b;
    b.u16(0x424D).s16(version).u8(1).u8(0).u8(3).u8(1);
    b.u16(3).u16(0).u16(0).u16(1);                    // vertices, textured triangles and quads, bones
    b.u16(1).u16(0).u16(1).u16(1).u16(1);             // one coloured triangle, 1 texture, 1 pattern, 1 colour
    if (version == 5) b.u16(1).u16(0).u16(0).u16(0);  // group 0 holds the triangle
    for (int v : {0, 0, 0, 8, 0, 0, 0, 8, 0}) b.s16(v);
    BitWriter bits;
    // The first four values are field widths: 1 bit for an attribute, 2 for a vertex index, 5 for
    // a colour channel and 1 for a colour number. The fields put after them must keep to these
    // widths, or the reader loses its place.
    bits.put(1, 8).put(2, 8).put(5, 8).put(1, 8).put(0, 8);
    bits.put(31, 5).put(0, 5).put(16, 5);                    // the colour: red 31, blue 16 of 31
    bits.put(0, 1).put(0, 2).put(1, 2).put(2, 2).put(0, 1);  // attribute, indices, colour 0
    b.append(bits.out);
    // One bone covers the three vertices and has no parent (-1). The identity matrix leaves them
    // where they are.
    b.u16(3).s16(-1);
    for (int v : {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0}) b.s16(v);
    b.zeros(20);
    Figure figure;
    Figure_initialize(&figure, &alloc);
    MemoryStream fs(b.b);
    ASSERT_TRUE(Figure_loadMbacData(&figure, &fs));
    ASSERT_TRUE(Render_drawFigure(&render, &figure));
    // The figure and its colour ramps are held until the flush.
    EXPECT_TRUE(Figure_isLocked(&figure));
    ASSERT_TRUE(Render_flush(&render));
    EXPECT_FALSE(Figure_isLocked(&figure));
    // Level 31 of the ramp: each channel floor(31 * c / 31).
    const uint16_t want = static_cast<uint16_t>((31 << 10) | 16);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)  // version-4 coloured polygons belong to no group
        EXPECT_EQ(px(x, y), (version == 5 && y < 8 && x < 8 - y) ? want : 0) << x << "," << y;
    // This holds in both versions, so the ramps are built even when the polygon is not drawn. Red
    // gives 16 * 31 / 31 = 16 and blue 16 * 16 / 31 = 8.
    EXPECT_EQ(figure.rampPixels[16], static_cast<uint16_t>((16 << 10) | 8));  // entry 16: floor(16 * c / 31)
    Figure_finalize(&figure);
  }
}

TEST_F(SoftScene, BackFacingSingleSidedFigurePolygonIsNotDrawn) {
  MbacModel m;
  // Going from (0, 0) down to (0, 6) and then to (6, 0) reverses the usual turn, so the triangle
  // shows its back. The model holds it twice, single-sided (attribute 0) and double-sided (4).
  m.vertices = {{0, 0, 0}, {0, 6, 0}, {6, 0, 0}};
  m.triangles = {{0, {0, 1, 2}, {0, 0, 0, 0, 0, 0}}, {4, {0, 1, 2}, {0, 0, 0, 0, 0, 0}}};
  m.bones = {{3, -1}};
  Texture target;
  Texture_initialize(&target, &alloc);
  // Making the texture a render target gives it an image without loading a file. The frame is set
  // again right after, so that the texture is not the target when it is bound for drawing.
  ASSERT_TRUE(Render_setTargetTexture(&render, &target));
  Render_setVram(&render, W, H, W, frame.data());
  ASSERT_TRUE(Render_setTexture(&render, &target));
  Figure figure;
  Figure_initialize(&figure, &alloc);
  MemoryStream fs(writeMbac(m));
  ASSERT_TRUE(Figure_loadMbacData(&figure, &fs));
  Render_drawFigure(&render, &figure);
  // The count is read before a flush, which shows that back faces are dropped while the figure is
  // being queued.
  EXPECT_EQ(render.polygonCount, 1);  // only the double-sided one
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Figure_finalize(&figure);
  Texture_finalize(&target);
}

TEST_F(SoftScene, NearClippingTurnsATriangleIntoAQuad) {
  // The view is 32 units wide at the near plane and so is the frame in pixels, so one unit there
  // is one pixel.
  Render_setPerspectiveW(&render, 10, 1000, 32 * 4096);
  // One vertex at depth 5 is in front of the near plane at 10. Cutting that corner replaces it
  // with two crossing points, which makes four corners.
  ASSERT_TRUE(triangle({0, 0, 5, 20, 0, 100, 0, 20, 100}, 0xFFFFFF));
  ASSERT_EQ(render.polygonCount, 1);
  const auto* rec = static_cast<const l3d::PolygonRecord*>(render.polygons[0].record);
  EXPECT_EQ(rec->vertexCount, 4);
  // The crossing points are appended after the three original vertices, in slots 3 and 4, and must
  // lie exactly on the plane.
  EXPECT_EQ(render.vertexCount, 3 + 2);
  for (int k = 3; k < 5; ++k) EXPECT_EQ(render.cameraVertices[k].z, 10);
  ASSERT_TRUE(Render_flush(&render));
  // With two vertices in front, what remains is the tip at the third, again a triangle.
  ASSERT_TRUE(triangle({0, 0, 5, 20, 0, 5, 0, 20, 100}, 0xFFFFFF));
  ASSERT_EQ(render.polygonCount, 1);
  EXPECT_EQ(static_cast<const l3d::PolygonRecord*>(render.polygons[0].record)->vertexCount, 3);
  ASSERT_TRUE(triangle({0, 0, 5, 20, 0, 5, 0, 20, 5}, 0xFFFFFF));
  EXPECT_EQ(render.polygonCount, 1);  // wholly in front of the near plane
  // At the near plane x 40000 maps to pixel 40000, more than a signed 16-bit coordinate can hold.
  // The polygon is left out, yet the call still returns true.
  ASSERT_TRUE(triangle({0, 0, 10, 40000, 0, 10, 0, 20, 10}, 0xFFFFFF));
  EXPECT_EQ(render.polygonCount, 1);  // off the 16-bit screen: dropped
}

TEST_F(SoftScene, QuadAcrossBothPlanesGivesTwoQuads) {
  Render_setPerspectiveW(&render, 10, 100, 32 * 4096);
  // The first corner is in front of the near plane at 10 and the third beyond the far plane at
  // 100. Each cut turns one corner into two, so the quad becomes a hexagon, which needs two
  // records of four corners.
  const int32_t v[12] = {0, 0, 5, 10, 0, 50, 10, 5, 200, 0, 5, 50};
  const int32_t c = 0xFFFFFF;
  RenderIntArray va{12, v}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x04010400, &va, nullptr, nullptr, &ca));
  ASSERT_EQ(render.polygonCount, 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(static_cast<const l3d::PolygonRecord*>(render.polygons[i].record)->vertexCount, 4);
}

TEST_F(SoftScene, TargetClipAndNullFrame) {
  std::vector<uint16_t> big(240 * 320);
  Render_setVram(&render, 240, 320, 240, big.data());
  Render_setClipRect(&render, -10, -10, 5000, 5000);
  // The reference reads the back end's live state, so it shows the clip that drawing will use. The
  // Render accepts a clip larger than the frame; the back end narrows it to 240 by 320.
  const RasterContext& rc = static_cast<l3d::soft::SoftState*>(render.backend)->raster;
  EXPECT_EQ(rc.clipLeft, 0);
  EXPECT_EQ(rc.clipRight, 240);
  EXPECT_EQ(rc.clipBottom, 320);
  ASSERT_TRUE(triangle({0, 0, 0, 8, 0, 0, 0, 8, 0}, 0xFF0000));
  // A null frame is ignored completely: the queued polygon is kept and the old frame stays the
  // target.
  Render_setVram(&render, 10, 10, 10, nullptr);
  EXPECT_EQ(render.polygonCount, 1);
  EXPECT_EQ(render.framePixels, big.data());
}

TEST_F(SoftScene, FillRectUsesThe7967RuleAndClips) {
  Render_setClipRect(&render, 0, 0, 4, 4);
  // The rectangle covers x -2 to 7 and y 1 to 2, so the clip cuts it on the left and the right but
  // not at the top or bottom.
  Render_fillRect(&render, 0x80FF07, -2, 1, 10, 2);
  // 7967 / 65536 is close to 31 / 255, and adding 32768 rounds to nearest: 0x80 gives 16, 0xFF
  // gives 31 and 7 gives 1. Texture shades round down instead, so the same 0x80 is 15 there.
  const uint16_t want =
      static_cast<uint16_t>((((0x80 * 7967 + 32768) >> 16) << 10) | (31 << 5) | ((7 * 7967 + 32768) >> 16));
  EXPECT_EQ(px(0, 1), want);
  EXPECT_EQ(px(3, 2), want);
  EXPECT_EQ(px(4, 1), 0);
  EXPECT_EQ(px(0, 3), 0);
}

TEST_F(SoftScene, DrawRectCopiesTheVisibleTexels) {
  std::vector<uint16_t> wide(300 * 4);
  Render_setVram(&render, 300, 4, 300, wide.data());
  std::vector<uint32_t> palette(256, 0xFFFFFF);
  Texture t = texture(256, 256, palette, [](int, int) { return 1; });
  // Without a texture in the slot there is nothing to copy and the call fails.
  EXPECT_FALSE(Render_drawRect(&render, 0, 0, 0, 0, 4, 4));
  ASSERT_TRUE(Render_setTexture(&render, &t));
  // Starting at u 200, the texture has 256 - 200 = 56 texels left. The other 44 pixels stay as
  // they were, neither wrapped nor filled, and the call still succeeds.
  ASSERT_TRUE(Render_drawRect(&render, 0, 0, 200, 0, 100, 1));
  int copied = 0;
  for (int x = 0; x < 300; ++x) copied += wide[x] != 0;
  EXPECT_EQ(copied, 56);
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
}

TEST_F(SoftScene, ToonRamps) {
  const RasterContext& rc = static_cast<l3d::soft::SoftState*>(render.backend)->raster;
  // The starting ramp has two steps: 15 up to level 15, and 31 from level 16.
  EXPECT_EQ(rc.toonRamp[15], 15);
  EXPECT_EQ(rc.toonRamp[16], 31);
  // The arguments are threshold, high level and low level on a 0 to 255 scale. 128 scales to about
  // 15.6, between levels 15 and 16.
  Render_setToonParam(&render, 128, 255, 0);
  EXPECT_EQ(rc.toonRamp[15], 0);
  EXPECT_EQ(rc.toonRamp[16], 31);
  // No level reaches a threshold of 300, so the whole ramp takes the low value, 31 * 128 / 255 =
  // 15. With -100 below, no level is under it and the ramp is all high.
  Render_setToonParam(&render, 300, 255, 128);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 15);
  Render_setToonParam(&render, -100, 255, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 31);
}

TEST_F(SoftScene, LitColouredPolygonsShareCachedRamps) {
  const int32_t v[9] = {0, 0, 0, 8, 0, 0, 0, 8, 0};
  const int32_t n[3] = {0, 0, -4096};
  const int32_t c = 0xFFFFFF;
  RenderIntArray va{9, v}, na{3, n}, ca{1, &c};
  // Light has to be enabled here as well as in the command. Ambient 4096 gives full intensity by
  // itself, so the normal cannot change the result.
  Render_setAttribute(&render, 1);
  Render_setAmbientLight(&render, 4096);
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010601, &va, &na, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(px(0, 0), 0x7BDE);  // ramp entry 31 of (31, 31, 31): (31 * 31) >> 5 = 30
  const RampCache& cache = static_cast<l3d::soft::SoftState*>(render.backend)->cache;
  // The slot is worked out from the three channels: 961 + 31 - 1953 = -961, and its low eight bits
  // are 63. The key stored there is the full 15-bit colour, since different colours can share a
  // slot.
  const uint32_t slot = (31 * 31 + 31 - 31 * 63) & 255;
  EXPECT_EQ(cache.keys[slot], 0x7FFFu);
  EXPECT_EQ(cache.counters[slot], 15);  // 16, less one for the emptied lists
}

TEST(SoftTexture, ShapesAndConversions) {
  TestAllocator alloc;
  Texture t;
  Texture_initialize(&t, &alloc);
  // An image smaller than 256 by 256 is still stored in rows of 256. The last texel of the image
  // is therefore at row 49, column 99, and the rest of the area must be cleared to 0.
  std::vector<std::vector<uint8_t>> rows(50, std::vector<uint8_t>(100, 7));
  MemoryStream s(bmp8(100, 50, std::vector<uint32_t>(8, 0x808080), rows));
  ASSERT_TRUE(Texture_loadBmpData(&t, &s, 0));
  EXPECT_EQ(t.kind, 0x88);
  const auto* texels = static_cast<const uint8_t*>(t.texels.pixels);
  EXPECT_EQ(texels[49 * 256 + 99], 7);
  EXPECT_EQ(texels[49 * 256 + 100], 0);
  EXPECT_EQ(texels[50 * 256 + 0], 0);
  const auto* shades = static_cast<const uint16_t*>(t.shades.pixels);
  EXPECT_EQ(shades[0 * 256 + 7], 0);
  EXPECT_EQ(shades[31 * 256 + 7], (15 << 10) | (15 << 5) | 15);  // 31 * 128 / 255 = 15

  std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0, 0, 0, 0x000000};
  // A sphere map stores 16-bit colours instead of indices. Black is stored as 1, the darkest
  // non-zero value. The load also replaces the ordinary image that the texture held.
  MemoryStream sphere(bmp8(2, 1, palette, {{5, 1}}));
  ASSERT_TRUE(Texture_loadBmpData(&t, &sphere, 1));
  EXPECT_TRUE(Texture_isSphereTexture(&t));
  EXPECT_EQ(static_cast<const uint16_t*>(t.texels.pixels)[0], 1);  // black at index 5 is not transparent
  EXPECT_EQ(static_cast<const uint16_t*>(t.texels.pixels)[1], 0x7FFF);
  std::vector<std::vector<uint8_t>> big(128, std::vector<uint8_t>(128, 1));
  MemoryStream tooBig(bmp8(128, 128, palette, big));
  EXPECT_FALSE(Texture_loadBmpData(&t, &tooBig, 1));
  EXPECT_TRUE(Texture_isSphereTexture(&t));  // refused early, the old image stays
  // A lock means that queued drawing may still use the image, so a load must refuse to replace it.
  // The count is set by hand here and cleared before the texture is finalized.
  t.lockCount = 1;
  MemoryStream again(bmp8(2, 1, palette, {{5, 1}}));
  EXPECT_FALSE(Texture_loadBmpData(&t, &again, 0));
  t.lockCount = 0;
  Texture_finalize(&t);
  EXPECT_TRUE(alloc.live.empty());
}

TEST(SoftRaster, SpanStartingLeftOfTheClipShowsTheSameTexels) {
  TestAllocator alloc;
  std::vector<uint16_t> a(64 * 8), b(64 * 8);
  Texture t;
  Texture_initialize(&t, &alloc);
  std::vector<std::vector<uint8_t>> rows(256, std::vector<uint8_t>(256));
  // The factor 7 makes neighbouring texels differ, so a span that starts one texel off cannot pass
  // by chance.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) rows[y][x] = static_cast<uint8_t>(x * 7 + y);
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
  MemoryStream s(bmp8(256, 256, palette, rows));
  ASSERT_TRUE(Texture_loadBmpData(&t, &s, 0));
  // The rasteriser is called directly, without a Render. Value initialisation leaves the left and
  // top of the clip at 0.
  RasterContext rc{};
  rc.target = Lumi3DSurface{a.data(), 64, 8, 64, 2};
  rc.clipRight = 64, rc.clipBottom = 8;
  rc.texture0 = &t;
  // Screen x and y come first, then the interpolated values, of which the first two are the
  // texture coordinates. The corners are uneven, so the edges and gradients are not whole numbers.
  const RasterVertex v0{0, 0, {0, 0, 0, 0, 0}}, v1{60, 1, {100, 0, 0, 0, 0}}, v2{3, 7, {0, 90, 0, 0, 0}};
  const int32_t filler = chooseFiller(SurfaceKind::Textured, 0x00880000);
  drawTriangle(rc, filler, v0, v1, v2);
  rc.target.pixels = b.data();
  // The second image is cut at x 17. A span that begins further left must move its texture
  // coordinates on by the pixels it skips, or the texels would shift against the first image.
  rc.clipLeft = 17;
  drawTriangle(rc, filler, v0, v1, v2);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) EXPECT_EQ(b[y * 64 + x], x >= 17 ? a[y * 64 + x] : 0) << x << "," << y;
  Texture_finalize(&t);
}

TEST(SoftRaster, CoordinatesBeyond255RepeatTheTexture) {
  TestAllocator alloc;
  Texture t;
  Texture_initialize(&t, &alloc);
  std::vector<std::vector<uint8_t>> rows(256, std::vector<uint8_t>(256));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) rows[y][x] = static_cast<uint8_t>(x);
  std::vector<uint32_t> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint32_t>(i * 0x010101);
  MemoryStream s(bmp8(256, 256, palette, rows));
  ASSERT_TRUE(Texture_loadBmpData(&t, &s, 0));
  std::vector<uint16_t> px(32 * 4);
  RasterContext rc{};
  rc.target = Lumi3DSurface{px.data(), 32, 4, 32, 2};
  rc.clipRight = 32, rc.clipBottom = 4;
  rc.texture0 = &t;
  // The coordinate runs from 250 to 270 over 20 pixels and so crosses 255 inside the first row.
  const RasterVertex a{0, 0, {250, 0, 0, 0, 0}}, b{20, 0, {270, 0, 0, 0, 0}}, c{0, 4, {250, 0, 0, 0, 0}};
  drawTriangle(rc, chooseFiller(SurfaceKind::Textured, 0x00880000), a, b, c);
  const auto* shades = static_cast<const uint16_t*>(t.shades.pixels);
  // Per-pixel step (0x10000 / 20) * 20 = 65520: a little short of one texel.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(px[x], shades[31 * 256 + (((250 << 16) + x * 65520) >> 16 & 255)]) << x;
  // At x 8 the coordinate is just below 258, because of the short step. It rounds down to 257,
  // which wraps to 1.
  EXPECT_EQ(px[8], shades[31 * 256 + 1]);  // past 255 the texture starts again
  Texture_finalize(&t);
}

TEST(SoftRaster, FillerChoice) {
  // Each row pairs a surface kind and a control word with the table entry it must select; -1 means
  // that no filler fits. The last two rows differ just in the top byte: 0x06 gives 71, while 0x05
  // gives 55, the same as with no top byte at all.
  const struct {
    SurfaceKind kind;
    uint32_t c;
    int32_t entry;
  } cases[] = {{SurfaceKind::FlatColour, 0x0006, 3},       {SurfaceKind::FigureColour, 0x0002, 5},
               {SurfaceKind::LitColour, 0x000C, 14},       {SurfaceKind::LitColour, 0x002C, 22},
               {SurfaceKind::Textured, 0x00070007, -1},    {SurfaceKind::Textured, 0x00880007, 39},
               {SurfaceKind::Textured, 0x00080001, 25},    {SurfaceKind::LitTextured, 0x0008000F, 31},
               {SurfaceKind::LitTextured, 0x0088000F, 55}, {SurfaceKind::LitTextured, 0x0688002F, 71},
               {SurfaceKind::LitTextured, 0x0588002F, 55}};
  for (const auto& c : cases) EXPECT_EQ(chooseFiller(c.kind, c.c), c.entry) << std::hex << c.c;
}

}  // namespace

// Lines whose end lies in front of the near plane get that end moved onto the plane
// through a vertex appended for a moment; with the vertex and camera buffers exactly
// full (1024 vertices) the buffers grow first instead of being written past.
TEST_F(SoftScene, LineEndMovedOntoTheNearPlaneWithFullBuffersGrowsThem) {
  Render_setPerspectiveFov(&render, 10, 1000, 600);
  const int32_t c = 0xFFFFFF;
  RenderIntArray ca{1, &c};
  std::vector<int32_t> inside;
  // 255 lines with both ends well between the planes add 510 vertices. Two such calls give 1020.
  for (int i = 0; i < 255; ++i) inside.insert(inside.end(), {-4, i % 8, 100, 4, i % 8, 100});
  RenderIntArray la{static_cast<int32_t>(inside.size()), inside.data()};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x02FF0400, &la, nullptr, nullptr, &ca));
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x02FF0400, &la, nullptr, nullptr, &ca));
  // Two lines from depth 100 to depth 1 bring the count to 1024 and need their far end kept and
  // the other moved onto the plane at 10.
  const int32_t across[12] = {0, 0, 100, 0, 0, 1, 2, 0, 100, 2, 0, 1};
  RenderIntArray aa{12, across};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x02020400, &aa, nullptr, nullptr, &ca));
  // The appended vertex is not counted afterwards: 2 * 510 + 4 = 1024. The lines number 2 * 255 +
  // 2 = 512.
  EXPECT_EQ(render.vertexCount, 1024);
  EXPECT_EQ(render.polygonCount, 512);
  // The guards around each block would show a write past the end of a full buffer.
  EXPECT_TRUE(alloc.guardsIntact());
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_NE(std::count(frame.begin(), frame.end(), 0x7FFF), 0);
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  EXPECT_TRUE(alloc.guardsIntact());
}

// A vertex that no bone covers is never transformed. In perspective mode it must be
// drawn from a cleared slot, the same for every allocator: at the origin of the screen
// with depth 0, as in orthographic mode.
TEST_F(SoftScene, VerticesOfNoBoneAreDrawnAlikeWhateverTheAllocatorLeft) {
  MbacModel m;
  m.vertices = {{-4, -4, 0}, {4, -4, 0}, {-4, 4, 0}, {4, 4, 0}};
  m.triangles = {{4, {0, 1, 2}, {0, 0, 0, 0, 0, 0}}, {4, {1, 3, 2}, {0, 0, 0, 0, 0, 0}}};
  // The bone moves its three vertices to depth 200, between the planes at 10 and 1000. The second
  // triangle uses the uncovered vertex, so its slot does reach the drawing.
  m.bones = {{3, -1, {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 200}}};  // vertex 3 belongs to no bone
  std::vector<std::vector<uint16_t>> frames;
  // Each round fills new memory with a different byte. If the uncovered vertex were left as the
  // allocator gave it, the frames would differ.
  for (uint8_t fill : {0x00, 0x11, 0xCD, 0x7F}) {
    TestAllocator filled;
    filled.fill = fill;
    Render r;
    Render_initialize(&r, &filled);
    std::vector<uint16_t> out(W * H, 0);
    Render_setVram(&r, W, H, W, out.data());
    Render_setPerspectiveFov(&r, 10, 1000, 600);
    Texture target;
    Texture_initialize(&target, &filled);
    Render probe;
    Render_initialize(&probe, &filled);
    ASSERT_TRUE(Render_setTargetTexture(&probe, &target));
    Render_fillRect(&probe, 0xFFFFFF, 0, 0, 256, 256);
    Render_finalize(&probe);
    ASSERT_TRUE(Render_setTexture(&r, &target));
    Figure figure;
    Figure_initialize(&figure, &filled);
    MemoryStream fs(writeMbac(m));
    ASSERT_TRUE(Figure_loadMbacData(&figure, &fs));
    ASSERT_TRUE(Render_drawFigure(&r, &figure));
    // The uncovered vertex: cleared, inside, at screen (0,0) with depth 0.
    const int32_t slot = r.vertexCount + r.pendingCount - 1;
    EXPECT_EQ(r.cameraVertices[slot].code, 0) << int(fill);
    EXPECT_EQ(r.cameraVertices[slot].z, 0) << int(fill);
    EXPECT_EQ(r.vertices[slot].x, 0);
    EXPECT_EQ(r.vertices[slot].y, 0);
    ASSERT_TRUE(Render_flush(&r));
    frames.push_back(out);
    Render_finalize(&r);
    Figure_finalize(&figure);
    Texture_finalize(&target);
  }
  // Comparing with the first frame is enough, as equality carries over to the others.
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i], frames[0]) << "fill " << i;
}

namespace {

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

struct RectCase {
  int32_t x, y, w, h;
};

// Extreme rectangles draw exactly their visible part: [x, x + w) by [y, y + h) taken
// in exact arithmetic, inside the clip (4, 4)-(28, 28).
const RectCase kExtremeRects[] = {{kMin, kMin, kMax, kMax}, {kMin + 2, 5, kMax, 3}, {-10, -10, kMax, kMax},
                                  {kMax, kMax, kMax, kMax}, {kMax, 6, kMax, 2},     {6, kMin, 3, kMax},
                                  {kMin, 6, -1, 2},         {5, 6, kMin, kMin},     {27, 27, kMax, kMax},
                                  {kMin, kMin, kMin, kMin}, {-3, 10, 9, kMax}};

bool inRect(const RectCase& c, int px, int py) {
  // The sums are made in 64 bits because x + w can pass the 32-bit range. From kMin, a width of
  // kMax ends at -1, so nothing is visible; from -3, a width of 9 ends at 6 and leaves columns 4
  // and 5. A zero or negative size holds no pixel.
  return px >= 4 && px < 28 && py >= 4 && py < 28 && px >= int64_t{c.x} && px < int64_t{c.x} + c.w &&
         py >= int64_t{c.y} && py < int64_t{c.y} + c.h;
}

TEST_F(SoftScene, FillRectWithExtremeArgumentsFillsItsVisiblePart) {
  for (const RectCase& c : kExtremeRects) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.w << " " << c.h);
    std::fill(frame.begin(), frame.end(), 0);
    Render_setClipRect(&render, 4, 4, 28, 28);
    Render_fillRect(&render, 0xFFFFFF, c.x, c.y, c.w, c.h);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += px(x, y) != (inRect(c, x, y) ? 0x7FFF : 0);
    EXPECT_EQ(wrong, 0);
  }
}

// drawRect copies texel (u + dx, v + dy) to (x + dx, y + dy); nothing when the first
// visible texel lies before the texture, and only the texels inside it.
TEST_F(SoftScene, DrawRectWithExtremeArgumentsCopiesOnlyRealTexels) {
  std::vector<uint32_t> palette(256);
  // The forced top bit of red keeps each colour from being black, so a copied texel can be told
  // from an empty pixel.
  for (int i = 0; i < 256; ++i) palette[i] = 0x080808u * (i & 31) | 0x800000u;
  Texture t = texture(256, 256, palette, [](int u, int v) { return static_cast<uint8_t>((u + 3 * v) & 31); });
  ASSERT_TRUE(Render_setTexture(&render, &t));
  struct Case {
    // The starting texel is given apart from the rectangle, so that it can overflow by itself.
    // With x and y at 10 and the start at (250, 252), 6 columns and 4 rows of texels are left.
    RectCase rect;
    int32_t u, v;
  } cases[] = {{{-5, -5, 20, 20}, kMax, 0},      {{-5, 6, kMax, 4}, 0, kMin},      {{kMin, 5, kMax, 4}, kMax, 0},
               {{10, 10, kMax, kMax}, 250, 252}, {{kMin, kMin, kMax, kMax}, 0, 0}, {{2, 6, kMax, 3}, 0, 0},
               {{kMax, 6, kMax, 3}, kMin, 0},    {{6, 6, 4, 4}, kMax, kMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rect.x << " " << c.rect.y << " " << c.u << " " << c.v);
    std::fill(frame.begin(), frame.end(), 0);
    Render_setClipRect(&render, 4, 4, 28, 28);
    // The call succeeds even when no texel can be copied.
    ASSERT_TRUE(Render_drawRect(&render, c.rect.x, c.rect.y, c.u, c.v, c.rect.w, c.rect.h));
    // The texel under the first visible pixel: when the rectangle starts left of the clip edge at
    // 4, the start moves on by the hidden columns. From x -5 that is 9 texels. The same is done
    // for rows.
    const int64_t firstU = int64_t{c.u} + std::max<int64_t>(0, 4 - int64_t{c.rect.x});
    const int64_t firstV = int64_t{c.v} + std::max<int64_t>(0, 4 - int64_t{c.rect.y});
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int64_t tu = int64_t{c.u} + x - c.rect.x, tv = int64_t{c.v} + y - c.rect.y;
        const bool copied = firstU >= 0 && firstV >= 0 && inRect(c.rect, x, y) && tu < 256 && tv < 256;
        const int level = static_cast<int>((tu + 3 * tv) & 31);
        auto shade = [](int c) { return 31 * c / 255; };  // the texture's brightest shade
        const uint16_t want =
            copied ? static_cast<uint16_t>(shade(0x80 | 8 * level) << 10 | shade(8 * level) << 5 | shade(8 * level))
                   : 0;
        wrong += px(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
}

TEST_F(SoftScene, ToonLevelsBeyondTheIntensityRangeSaturate) {
  const RasterContext& rc = static_cast<l3d::soft::SoftState*>(render.backend)->raster;
  Render_setToonParam(&render, kMax, kMin, kMax);  // every level below the threshold: the low level, at most 31
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 31) << i;
  Render_setToonParam(&render, kMin, kMax, 0);  // none below it: the high level
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 31) << i;
  // Here the threshold is above each level again, but the low level is far below zero, so it is
  // raised to 0.
  Render_setToonParam(&render, kMax, kMax, kMin);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 0) << i;
  // Values whose scaling by 31 leaves 32 bits.
  Render_setToonParam(&render, 0x10000000, 0, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 0) << i;
  // In 32 bits the scaled threshold would wrap to a positive value and choose the low level 0.
  // Worked out exactly it stays negative, so the high level is chosen and cut to 31.
  Render_setToonParam(&render, -0x10000000, 0x10000000, 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(rc.toonRamp[i], 31) << i;
}

}  // namespace

namespace {

// A line with one end in front of the near plane (or beyond the far plane) is drawn
// as the line from the point where it crosses that plane: here the midpoint, which
// the test gives exactly.
TEST_F(SoftScene, LinesCrossingTheNearOrFarPlaneDrawFromTheCrossingPoint) {
  Render_setPerspectiveFov(&render, 10, 1000, 600);
  Render_setScreenCenter(&render, 16, 16);
  const int32_t c = 0xFFFFFF;
  RenderIntArray ca{1, &c};
  // Clears the frame, draws one line and returns a copy of the image, so that two lines can be
  // compared without one lying over the other.
  auto draw = [&](std::vector<int32_t> line) {
    std::fill(frame.begin(), frame.end(), 0);
    RenderIntArray la{6, line.data()};
    EXPECT_TRUE(Render_drawPrimitive(&render, 0x02010400, &la, nullptr, nullptr, &ca));
    EXPECT_TRUE(Render_flush(&render));
    return frame;
  };
  // The near line goes from depth 0 to 20 and meets depth 10 halfway, at (-4, 2). The far one goes
  // from 500 to 1500 and meets 1000 at (0, 100).
  struct Case {
    const char* plane;
    std::vector<int32_t> line, visiblePart;
  } cases[] = {
      {"near", {-12, 8, 0, 4, -4, 20}, {-4, 2, 10, 4, -4, 20}},
      {"near, the other end first", {4, -4, 20, -12, 8, 0}, {4, -4, 20, -4, 2, 10}},
      {"far", {400, 300, 500, -400, -100, 1500}, {400, 300, 500, 0, 100, 1000}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.plane);
    const auto crossing = draw(k.line);
    const auto visible = draw(k.visiblePart);
    // Two blank images would be equal too, so the line that needs no cutting must first show more
    // than three pixels.
    EXPECT_GT(std::count(visible.begin(), visible.end(), 0x7FFF), 3);
    EXPECT_EQ(crossing, visible);
  }
  // Wholly in front of the near plane or beyond the far one: nothing.
  for (std::vector<int32_t> line :
       {std::vector<int32_t>{-4, 0, 2, 4, 0, 9}, std::vector<int32_t>{-4, 0, 1001, 4, 0, 3000}}) {
    // Depths 2 and 9 are both in front of 10, and 1001 and 3000 both beyond 1000. Such a line is
    // left out without the draw call failing.
    const auto none = draw(line);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), W * H);
  }
}

}  // namespace

namespace {

// A vertex array longer than the command needs: only the command's primitives are
// drawn, lit or not, whatever the rest of the array holds.
TEST_F(SoftScene, LongVertexArrayDrawsOnlyTheCommandsPrimitives) {
  std::vector<int32_t> verts = {0, 0, 0, 8, 0, 0, 0, 8, 0};
  // The extra vertices lie at x 10 to 29 and y 10 to 26, clear of the triangle, so a primitive
  // made from them would show outside the staircase.
  for (int i = 0; i < 300; ++i) verts.insert(verts.end(), {10 + i % 20, 10 + i % 17, 0});
  const int32_t colour = 0xFF0000;
  const int32_t normals[9] = {0, 0, -4096, 0, 0, -4096, 0, 0, -4096};
  RenderIntArray va{static_cast<int32_t>(verts.size()), verts.data()}, ca{1, &colour}, na{9, normals};
  // With full ambient light the lit triangle cannot come out black, which the comparison below
  // would take for not drawn.
  Render_setAmbientLight(&render, 4096);
  for (bool lit : {false, true}) {
    SCOPED_TRACE(lit ? "lit" : "flat");
    std::fill(frame.begin(), frame.end(), 0);
    Render_setAttribute(&render, lit ? 1 : 0);
    ASSERT_TRUE(Render_drawPrimitive(&render, lit ? 0x03010701 : 0x03010400, &va, lit ? &na : nullptr, nullptr, &ca));
    ASSERT_TRUE(Render_flush(&render));
    int wrong = 0;
    // Compares drawn with not drawn instead of exact colours, because the lit and the flat pass
    // need not give the same red.
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += (px(x, y) != 0) != (y < 8 && x < 8 - y);  // the staircase only
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
