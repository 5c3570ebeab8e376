// The graphics porting functions through their handles: the Java outline convention,
// clip cutting, RGB arrays with negative rows, polylines and the polygon fill, and what
// an int that is no live handle of the kind names (nothing).
#include "graphics/porting/rk_graphics.h"

#include <gtest/gtest.h>

#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "graphics/tests/gfx_test_support.h"

namespace {

using gfxtest::art;

// Runs each test on a fresh 12 × 10 surface with white as the drawing colour, so a drawn pixel
// shows as '#' in mask(). The graphics handle goes in the destructor body, which runs before
// surface_ is destroyed, so the graphics never outlives its surface.
class Porting : public ::testing::Test {
 protected:
  Porting() : surface_(GFX_FORMAT_RGB555, 12, 10) {
    gfxtest::ensureRasterInit();
    g_ = RkGraphicsCreate(RkImageToHandle(surface_.get()));
    RkGraphicsSetColor(g_, 0xFFFFFF);
  }
  ~Porting() override { RkGraphicsDestroy(g_); }
  std::string mask() const { return surface_.mask(); }
  gfxtest::Surface surface_;
  RkGraphicsHandle g_;
};

// The empty rectangle tells the two conventions apart: the three fills leave the mask blank, while
// DrawRect sets the single pixel (0, 0), because an outline covers width + 1 by height + 1 pixels.
TEST_F(Porting, OutlinesAreOnePixelLargerThanFills) {
  RkRect zero{0, 0, 0, 0};
  RkGraphicsFillRect(g_, &zero);
  RkGraphicsFillArc(g_, &zero, 0, 360);
  RkGraphicsFillRoundRect(g_, &zero, 2, 2);
  EXPECT_EQ(mask().find('#'), std::string::npos);
  RkGraphicsDrawRect(g_, &zero);
  // As an outline this covers columns 2 to 5 and rows 2 to 4, so 4 × 3 pixels; the fill of the
  // same size below covers only 3 × 2, columns 8 to 10 and rows 2 to 3.
  RkRect r{2, 2, 3, 2};
  RkGraphicsDrawRect(g_, &r);
  RkRect f{8, 2, 3, 2};
  RkGraphicsFillRect(g_, &f);
  RkRect arc{0, 6, 2, 2};
  RkGraphicsDrawArc(g_, &arc, 0, 360);  // a 3 × 3 ellipse
  RkRect rr{5, 6, 3, 3};
  RkGraphicsDrawRoundRect(g_, &rr, 0, 5);  // one zero arc: a plain outline
  EXPECT_EQ(mask(), art({"#...........",
                         "............",
                         "..####..###.",
                         "..#..#..###.",
                         "..####......",
                         "............",
                         "###..####...",
                         "#.#..#..#...",
                         "###..#..#...",
                         ".....####..."}));
}

TEST_F(Porting, ClipsAreCutTo16Bits) {
  RkRect all{0, 0, 12, 10};
  // 65536 is 0x10000, whose low 16 bits are 0, so the clip becomes zero pixels wide and the fill
  // that follows draws nothing.
  RkRect wide{2, 1, 65536, 4};
  RkGraphicsSetClip(g_, &wide);
  RkGraphicsFillRect(g_, &all);
  EXPECT_EQ(mask().find('#'), std::string::npos);
  // Setting a clip replaces the old one. Were it intersected with the empty clip before it, the
  // second fill would draw nothing either.
  RkRect narrow{2, 1, 3, 2};
  RkGraphicsSetClip(g_, &narrow);
  RkRect got{};
  RkGraphicsGetClip(g_, &got);
  EXPECT_EQ(got.x, 2);
  EXPECT_EQ(got.width, 3);
  RkGraphicsFillRect(g_, &all);
  EXPECT_EQ(mask(), art({"............", "..###.......", "..###.......", "............", "............",
                         "............", "............", "............", "............", "............"}));
}

TEST_F(Porting, RgbRowsMayRunBackwards) {
  std::uint32_t values[12];
  // The blue values run from 8 to 96 in steps of 8, the spacing of five-bit levels, so each entry
  // gives a different pixel and a swapped row or column shows up.
  for (int i = 0; i < 12; ++i) values[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1) << 3;
  // With a negative row length the pointer has to name the first row drawn, since each later row
  // is read from lower addresses. Starting at values would read before the array.
  RkGraphicsDrawRgb(g_, values + 4, 8, -4, 1, 1, 0);  // row 1 from values[4..7], row 2 from values[0..3]
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(surface_.raw(1 + i, 1), GfxArgbToPixel(GFX_FORMAT_RGB555, values[4 + i])) << i;
    EXPECT_EQ(surface_.raw(1 + i, 2), GfxArgbToPixel(GFX_FORMAT_RGB555, values[i])) << i;
  }
  RkGraphicsDrawRgb(g_, values, 6, 3, 6, 5, 0);  // two rows of three
  EXPECT_EQ(surface_.raw(6, 5), GfxArgbToPixel(GFX_FORMAT_RGB555, values[0]));
  EXPECT_EQ(surface_.raw(8, 6), GfxArgbToPixel(GFX_FORMAT_RGB555, values[5]));
  // Six values at three to a row fill rows 5 and 6 only, so row 7 must still be blank.
  EXPECT_EQ(surface_.raw(6, 7), 0u);

  // Alpha only when asked for: alpha 0 is written as a plain copy, skipped as a blend.
  const std::uint32_t clear[1] = {0x00FFFFFF};
  // The blend comes first because it must leave the pixel at 0; after the plain copy the pixel
  // holds 0x7FFF, all fifteen colour bits set, and a skipped blend could no longer be told from a
  // drawn one.
  RkGraphicsDrawRgb(g_, clear, 1, 1, 0, 9, 1);
  EXPECT_EQ(surface_.raw(0, 9), 0u);
  RkGraphicsDrawRgb(g_, clear, 1, 1, 0, 9, 0);
  EXPECT_EQ(surface_.raw(0, 9), 0x7FFFu);
  RkGraphicsDrawRgb(g_, clear, 1, 0, 0, 0, 0);  // a row length of 0 draws nothing
  EXPECT_EQ(surface_.raw(0, 0), 0u);
}

TEST_F(Porting, PolygonsFillByScanLinesAndPolylinesStayOpen) {
  // Both end coordinates belong to the fill: corners at 0 and 9 give ten columns and ten rows,
  // which leaves only columns 10 and 11 blank.
  const std::int32_t sx[] = {0, 9, 9, 0}, sy[] = {0, 0, 9, 9};
  RkGraphicsFillPolygon(g_, sx, sy, 4);
  std::string square;
  for (int y = 0; y < 10; ++y) square += "##########..\n";
  EXPECT_EQ(mask(), square);
  EXPECT_EQ(RkGraphicsGetMaxPolygonVertices(), 16);
}

TEST(PortingShapes, StarHoleTwoVertexPolygonAndPolyline) {
  gfxtest::ensureRasterInit();
  gfxtest::Surface surface(GFX_FORMAT_RGB555, 11, 11);
  RkGraphicsHandle g = RkGraphicsCreate(RkImageToHandle(surface.get()));
  RkGraphicsSetColor(g, 0xFFFFFF);
  // A five-point star drawn in one stroke: its centre pentagon is crossed twice (even-odd).
  const std::int32_t xs[] = {5, 8, 0, 10, 2}, ys[] = {0, 10, 3, 3, 10};
  RkGraphicsFillPolygon(g, xs, ys, 5);
  // On row 5 the edges cross at about x = 2.3, 3.5, 6.5 and 7.7. Even-odd filling pairs them as
  // 2.3 to 3.5 and 6.5 to 7.7, so x = 5 lies in the gap. The next three points lie in the tips of
  // the star, which are filled.
  EXPECT_EQ(surface.raw(5, 5), 0u);
  EXPECT_NE(surface.raw(5, 1), 0u);
  EXPECT_NE(surface.raw(1, 3), 0u);
  EXPECT_NE(surface.raw(9, 3), 0u);
  const std::int32_t many[17] = {};
  RkGraphicsFillPolygon(g, many, many, 17);  // above the vertex limit: refused

  gfxtest::Surface other(GFX_FORMAT_RGB555, 4, 4);
  RkGraphicsHandle h = RkGraphicsCreate(RkImageToHandle(other.get()));
  RkGraphicsSetColor(h, 0xFFFFFF);
  const std::int32_t lx[] = {1, 1}, ly[] = {0, 2};
  RkGraphicsFillPolygon(h, lx, ly, 2);  // both edges cross every row: the segment itself
  // The line runs down column 3 and ends at (2, 3). A closing segment back to (3, 0) would pass
  // through (2, 2), which the expected mask keeps blank.
  const std::int32_t px[] = {3, 3, 2}, py[] = {0, 3, 3};
  RkGraphicsDrawPolyline(h, px, py, 3);
  // A polyline of one vertex still sets its pixel, here (0, 0).
  const std::int32_t dot[] = {0};
  RkGraphicsDrawPolyline(h, dot, dot, 1);
  EXPECT_EQ(other.mask(), art({"##.#", ".#.#", ".#.#", "..##"}));
  const std::int32_t tx[] = {0, 3, 0}, ty[] = {0, 0, 3};
  // The vertices would make a real triangle, but the count of 2 is what decides, so the mask stays
  // as it was.
  RkGraphicsFillTriangle(h, tx, ty, 2);  // only three vertices make a triangle
  EXPECT_EQ(other.mask(), art({"##.#", ".#.#", ".#.#", "..##"}));
  RkGraphicsDestroy(g);
  RkGraphicsDestroy(h);
}

TEST_F(Porting, ImagesDrawWithJavaTransformsAndInvalidHandlesDoNothing) {
  gfxtest::Surface image(GFX_FORMAT_RGB555, 3, 2);
  // Raw values 1 to 6 make the source rows 1 2 3 and 4 5 6, none equal to the blank 0. Turned a
  // quarter clockwise, target (x, y) takes source (y, 1 - x), so (0, 0) gets 4 and (1, 2) gets 3.
  for (int i = 0; i < 6; ++i) image.setRaw(i % 3, i / 3, 1 + i);
  RkGraphicsDrawImage(g_, RkImageToHandle(image.get()), 0, 0, 5);  // Java TRANS_ROT90
  const std::uint32_t expected[3][2] = {{4, 1}, {5, 2}, {6, 3}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(surface_.raw(x, y), expected[y][x]);
  // Java transforms run from 0 to 7, so 8 is the first value outside them. This call and the three
  // after it all aim at (5, 5), which lets one check cover them.
  RkGraphicsDrawImage(g_, RkImageToHandle(image.get()), 5, 5, 8);
  RkGraphicsDrawImage(kRkInvalidHandle, RkImageToHandle(image.get()), 5, 5, 0);
  RkGraphicsDrawImage(g_, kRkInvalidHandle, 5, 5, 0);
  RkRect r{5, 5, 2, 2};
  RkGraphicsFillRect(kRkInvalidHandle, &r);
  EXPECT_EQ(surface_.raw(5, 5), 0u);
  EXPECT_EQ(RkGraphicsCreate(kRkInvalidHandle), kRkInvalidHandle);
}

TEST(PortingImages, InfoKindsAndOffscreenImages) {
  gfxtest::FakeLcd lcd;
  GfxInitialize();
  GfxScreenGraphics* screen = GfxScreenGraphicsCreate(0);
  ASSERT_NE(screen, nullptr);
  struct Row {
    std::uint32_t format;
    int kind;  // 0: refused
  } rows[] = {{GFX_FORMAT_RGB555, 2}, {GFX_FORMAT_RGB565, 2}, {GFX_FORMAT_ARGB4444, 2}, {GFX_FORMAT_RGB888, 3},
              {GFX_FORMAT_ARGB8888, 4}, {GFX_FORMAT_INDEXED8, 1}, {GFX_FORMAT_RGBA8888, 0}, {GFX_FORMAT_BGR555, 0}};
  for (const Row& row : rows) {
    gfxtest::Surface s(row.format, 5, 3, row.format == GFX_FORMAT_INDEXED8 ? 2 : 0);
    RkImageInfo info{};
    RkImageHandle handle = RkImageToHandle(s.get());
    EXPECT_EQ(RkImageGetInfo(handle, &info), row.kind ? 1 : 0) << row.format;
    if (!row.kind) continue;
    EXPECT_EQ(info.kind, row.kind);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.rowLength, 5);
    EXPECT_EQ(info.pixels, s->pixels);
    // Only the indexed format reports a palette; the other accepted formats must give null.
    EXPECT_EQ(info.palette, row.format == GFX_FORMAT_INDEXED8 ? s->palette : nullptr);
    EXPECT_EQ(RkImageGetInfoByRef(&handle, &info), 1);
  }
  RkImageInfo info{};
  EXPECT_EQ(RkImageGetInfo(kRkInvalidHandle, &info), 0);

  RkImageHandle offscreen = RkImageCreateOffscreen(7, 4);
  ASSERT_NE(offscreen, kRkInvalidHandle);
  GfxSurface* s = RkImageFromHandle(offscreen);
  EXPECT_EQ(GfxSurfaceGetFormat(s), GFX_FORMAT_RGB555);
  EXPECT_EQ(*static_cast<std::uint16_t*>(s->pixels), 0);
  std::int32_t width = 0;
  void* pixels = nullptr;
  // The return convention differs from RkImageGetInfo: here 0 is success and -1 an invalid handle,
  // while RkImageGetInfo answers 1 and 0.
  EXPECT_EQ(RkImageGetPixels(offscreen, &width, &pixels), 0);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(pixels, s->pixels);
  EXPECT_EQ(RkImageGetPixels(kRkInvalidHandle, &width, &pixels), -1);
  EXPECT_EQ(RkImageCreateOffscreen(65536, 4), kRkInvalidHandle);
  // The off-screen image is released through its surface. The screen record has to be destroyed
  // before GfxTerminate, which only forgets the current record and does not free it.
  GfxSurfaceFree(s);
  GfxScreenGraphicsDestroy(screen);
  GfxTerminate();
}

TEST(PortingHandles, OnlyALiveHandleOfItsKindNamesAnything) {
  gfxtest::ensureRasterInit();
  auto* surface = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB555, 4, 4, nullptr, 0, nullptr);
  RkImageHandle image = RkImageToHandle(surface);
  RkGraphicsHandle g = RkGraphicsCreate(image);
  ASSERT_NE(g, kRkInvalidHandle);
  EXPECT_EQ(RkImageFromHandle(image), surface);
  EXPECT_EQ(RkImageToHandle(surface), image) << "one handle per surface";
  // Neither handle is an address, and neither names anything as the other kind.
  EXPECT_NE(static_cast<std::uint32_t>(image), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(surface)));
  EXPECT_EQ(RkGraphicsFromHandle(image), nullptr);
  EXPECT_FALSE(RkGraphicsIsLive(image));
  EXPECT_EQ(RkImageFromHandle(g), nullptr);
  EXPECT_TRUE(RkGraphicsIsLive(g));
  // The last two values are near misses of a live handle, one next to it and one with a single bit
  // flipped, so a lookup that checked only part of the handle would be caught.
  for (std::int32_t forged : {1, 4096, 0x7FFFFFFF, INT32_MIN, g + 1, g ^ 0x100000}) {
    EXPECT_FALSE(RkGraphicsIsLive(forged)) << forged;
    EXPECT_EQ(RkImageFromHandle(forged), nullptr) << forged;
    EXPECT_EQ(RkImageGetWidth(forged), 0) << forged;
    RkRect r{0, 0, 4, 4};
    RkGraphicsFillRect(forged, &r);
    RkGraphicsDrawImage(g, forged, 0, 0, 0);
  }
  // Released objects leave their handles behind them.
  RkGraphicsDestroy(g);
  EXPECT_FALSE(RkGraphicsIsLive(g));
  EXPECT_EQ(RkGraphicsFromHandle(g), nullptr);
  RkGraphicsDestroy(g);  // a second time does nothing
  GfxSurfaceFree(surface);
  EXPECT_EQ(RkImageFromHandle(image), nullptr);
  // A handle whose surface has been freed counts as invalid here too, so no graphics can be made
  // over it.
  EXPECT_EQ(RkGraphicsCreate(image), kRkInvalidHandle);
}

}  // namespace
