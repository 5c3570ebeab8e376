// The GameCanvas support functions on a fake LCD: the flush puts the buffer's source
// corner on the destination corner and touches nothing outside the destination; the
// resize keeps the old top-left and whitens the rest.
#include "graphics/game/rk_game_canvas.h"

#include <gtest/gtest.h>

#include "graphics/image/rk_image.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "graphics/tests/gfx_fake_lcd.h"
#include "graphics/tests/gfx_test_support.h"

namespace {

// Brings the display up afresh for each test, runs the flush or the resize on images made by
// patterned, and compares single pixels with the source or with white. SetUp starts raster,
// graphics and display in that order, and TearDown stops the display before it terminates the
// graphics. The fake LCD is a member, so it exists before SetUp and outlives TearDown.
class GameCanvasSupport : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::ensureRasterInit();
    GfxInitialize();
    NAppDisplayStart();
    RkDisplayInfo info;
    RkDisplayGetInfo(&info);  // takes the layout's virtual screen
  }
  void TearDown() override {
    NAppDisplayStop();
    RkDisplayInit();
    GfxTerminate();
  }
  gfxtest::FakeLcd lcd_;
};

RkImageHandle patterned(int w, int h) {
  RkImageHandle image = RkImageCreateOffscreen(w, h);
  GfxSurface* s = RkImageFromHandle(image);
  // Blue stays 0, so no pattern pixel is white. Up to 32 by 32 each position has its own colour:
  // (5, 6) gives 0xFF283000.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) GfxSurfaceSetPixel(s, x, y, 0xFF000000u | (x * 8) << 16 | (y * 8) << 8);
  return image;
}

TEST_F(GameCanvasSupport, FlushPutsTheSourceCornerOnTheDestinationCorner) {
  std::int32_t w = 0, h = 0;
  RkGameCanvasGetScreenSize(&w, &h);
  ASSERT_GT(w, 40);
  ASSERT_GT(h, 40);
  RkImageHandle buffer = patterned(32, 32);
  RkGraphicsHandle g = RkGraphicsCreate(0);
  RkRect all{0, 0, w, h};
  RkGraphicsSetColor(g, 0xFFFFFF);
  RkGraphicsFillRect(g, &all);
  RkFlushRegion region{5, 6, 10, 10, 20, 30, 4, 3};
  RkGameCanvasFlushRegion(g, buffer, &region);
  const GfxSurface& frame = GfxScreenGraphicsGet()->surface;
  GfxSurface* b = RkImageFromHandle(buffer);
  // The window starts two pixels before the 4 by 3 destination and ends three past it, so a larger
  // copy would show.
  for (int y = 28; y < 36; ++y)
    for (int x = 18; x < 27; ++x) {
      bool inside = x >= 20 && x < 24 && y >= 30 && y < 33;
      // Destination (20, 30) must hold source (5, 6), hence the shifts 20 - 5 = 15 and 30 - 6 =
      // 24.
      std::uint32_t expected = inside ? GfxSurfaceGetPixel(b, x - 15, y - 24) : 0xFFFFFFFF;
      EXPECT_EQ(GfxSurfaceGetPixel(&frame, x, y), expected) << x << "," << y;
    }
  RkRect kept;
  RkGraphicsGetClip(g, &kept);
  EXPECT_EQ(kept.x, 20);
  EXPECT_EQ(kept.width, 4);
  RkGraphicsDestroy(g);
  RkImageDestroy(buffer);
}

TEST_F(GameCanvasSupport, ResizeKeepsTheTopLeftAndWhitensTheRest) {
  std::int32_t w = 0, h = 0;
  RkGameCanvasGetScreenSize(&w, &h);
  RkImageHandle old = patterned(30, 500);
  GfxSurface* o = RkImageFromHandle(old);
  std::uint32_t corner = GfxSurfaceGetPixel(o, 29, 7);
  RkImageHandle fresh = RkGameCanvasResizeBuffer(old);
  GfxSurface* f = RkImageFromHandle(fresh);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, w);
  EXPECT_EQ(f->height, h);
  EXPECT_EQ(GfxSurfaceGetPixel(f, 29, 7), corner);
  EXPECT_EQ(GfxSurfaceGetPixel(f, 30, 7), 0xFFFFFFFFu);
  EXPECT_EQ(GfxSurfaceGetPixel(f, 0, h - 1) == 0xFFFFFFFFu, false) << "the old buffer is taller";
  RkImageDestroy(fresh);
}

}  // namespace
