// The OpenGL back end through OSMesa: frame copies, buffer growth, scissor,
// palette transparency and textures that survive a restart of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <GL/osmesa.h>

#include "fixture_writer.h"
#include "gl_process.h"
#include "lumi3d/lumi3d_api.h"
#include "test_allocator.h"

using namespace l3dtest;

// The back end's context destructions, seen through the linker's --wrap.
std::vector<void*> g_destroyedContexts;

extern "C" void __real_OSMesaDestroyContext(OSMesaContext context);
extern "C" void __wrap_OSMesaDestroyContext(OSMesaContext context) {
  g_destroyedContexts.push_back(context);
  __real_OSMesaDestroyContext(context);
}

namespace {

struct GlTest : ::testing::Test {
  TestAllocator alloc;
  Render render;
  static void SetUpTestSuite() { ASSERT_TRUE(l3d_start(0)); }
  static void TearDownTestSuite() { l3d_end(); }
  void SetUp() override { Render_initialize(&render, &alloc); }
  void TearDown() override { Render_finalize(&render); }
  void quad(Texture* t, uint32_t command, int32_t size) {
    ASSERT_TRUE(Render_setTexture(&render, t));
    const int32_t v[12] = {0, 0, 0, size, 0, 0, size, size, 0, 0, size, 0};
    const int32_t uv[8] = {0, 0, size, 0, size, size, 0, size};
    RenderIntArray va{12, v}, ta{8, uv};
    ASSERT_TRUE(Render_drawPrimitive(&render, command, &va, nullptr, &ta, nullptr));
    ASSERT_TRUE(Render_flush(&render));
  }
  void loadSolid(Texture& t, uint8_t index, uint32_t colour0, uint32_t colour1 = 0x00FF00) {
    Texture_initialize(&t, &alloc);
    std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(16, index));
    MemoryStream s(bmp8(16, 16, {colour0, colour1}, rows));
    ASSERT_TRUE(Texture_loadBmpData(&t, &s, 0));
  }
};

TEST_F(GlTest, FrameRoundTripsEveryRgb555Value) {
  std::vector<uint16_t> frame(256 * 128);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i);
  const auto before = frame;
  Render_setVram(&render, 256, 128, 256, frame.data());
  const int32_t p[3] = {-50, -50, 0}, c = 0xFFFFFF;
  RenderIntArray pa{3, p}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x01010400, &pa, nullptr, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(frame, before);
}

TEST_F(GlTest, ColourBufferGrowsToFitEveryShape) {
  l3d::gl::Process& p = l3d::gl::process();
  std::vector<uint16_t> frame(600 * 600, 0x1234);
  const int32_t width = p.bufferWidth;
  Render_setVram(&render, 100, 500, 100, frame.data());
  EXPECT_EQ(p.bufferWidth, width);
  EXPECT_EQ(p.bufferHeight, 500);
  Render_setVram(&render, 501, 100, 501, frame.data());
  EXPECT_EQ(p.bufferWidth, 504);   // rounded up to a multiple of 4
  EXPECT_EQ(p.bufferHeight, 500);  // kept: the other shape's frame still fits
  Render_setVram(&render, 100, 100, 100, frame.data());
  EXPECT_EQ(p.bufferWidth, 504);
  // A tall frame after a wide one draws without overrunning the buffer.
  Render_setVram(&render, 100, 500, 100, frame.data());
  const int32_t v[9] = {0, 0, 0, 99, 0, 0, 0, 499, 0}, c = 0xF80000;
  RenderIntArray va{9, v}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010400, &va, nullptr, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_NE(frame[10 * 100 + 5], 0x1234);
  EXPECT_EQ(frame[499 * 100 + 99], 0x1234);
  EXPECT_EQ(frame[500 * 100], 0x1234);  // nothing beyond the frame
}

TEST_F(GlTest, ClipLeftBeyondTheFrameGivesAnEmptyScissor) {
  std::vector<uint16_t> frame(32 * 32, 0x1111);
  Render_setVram(&render, 32, 32, 32, frame.data());
  Render_setClipRect(&render, 40, 0, 50, 32);
  const int32_t v[9] = {0, 0, 0, 60, 0, 0, 0, 60, 0}, c = 0xFFFFFF;
  RenderIntArray va{9, v}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010400, &va, nullptr, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  for (uint16_t px : frame) EXPECT_EQ(px, 0x1111);
}

TEST_F(GlTest, PaletteIndexZeroIsDrawnOnlyWithoutTheTransparentBit) {
  std::vector<uint16_t> frame(16 * 16, 0x0421);
  Render_setVram(&render, 16, 16, 16, frame.data());
  Texture t;
  loadSolid(t, 0, 0xFF0000);
  quad(&t, 0x04013090, 16);  // transparent texels, no filtering
  EXPECT_EQ(frame[8 * 16 + 8], 0x0421);
  quad(&t, 0x04013080, 16);
  EXPECT_EQ(frame[8 * 16 + 8] & 0x7C00, 0x7C00);
  Render_setTexture(&render, nullptr);
  Texture_finalize(&t);
}

// The ways a host ends and starts the engine around textures it made earlier: the
// textures draw in the new context whatever the order, and a texture made in the new
// context (which may get the number an old one had) draws its own image.
TEST_F(GlTest, TexturesComeBackAfterEveryRestart) {
  struct Order {
    const char* name;
    bool end;
    int32_t restart;
  } orders[] = {{"end, then start again", true, 1},
                {"start again without an end", false, 0},
                {"end, then start as the first time", true, 0},
                {"start again with the flag, without an end", false, 1}};
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    std::vector<uint16_t> frame(16 * 16, 0);
    Render_setVram(&render, 16, 16, 16, frame.data());
    Texture green, red;
    const size_t blocksBefore = alloc.live.size();
    loadSolid(green, 1, 0);
    // The image lives in the library's own memory, not in the caller's blocks,
    // so the process-wide list never points into memory a caller may reuse.
    EXPECT_EQ(alloc.live.size(), blocksBefore);
    if (order.end) l3d_end();
    ASSERT_TRUE(l3d_start(order.restart));
    loadSolid(red, 1, 0, 0xFF0000);
    // The context made before the restart keeps drawing into the new GL context.
    quad(&green, 0x04013080, 16);
    EXPECT_EQ(frame[8 * 16 + 8] & 0x7FFF, 0x03E0);
    quad(&red, 0x04013080, 16);
    EXPECT_EQ(frame[8 * 16 + 8] & 0x7FFF, 0x7C00);
    quad(&green, 0x04013080, 16);
    EXPECT_EQ(frame[8 * 16 + 8] & 0x7FFF, 0x03E0);
    Render_setTexture(&render, nullptr);
    Texture_finalize(&green);
    Texture_finalize(&red);
    EXPECT_EQ(l3d::gl::process().textures, nullptr);
  }
}

TEST_F(GlTest, ToonSplitsATriangleAtTheThreshold) {
  std::vector<uint16_t> frame(32 * 32, 0);
  Render_setVram(&render, 32, 32, 32, frame.data());
  Render_setAttribute(&render, 1 | 4);
  Render_setAmbientLight(&render, 0);
  Render_setToonParam(&render, 100, 255, 64);
  // Vertex 0 faces away from the light (intensity 0), the others face it (255).
  const int32_t v[9] = {0, 0, 0, 30, 0, 0, 0, 30, 0};
  const int32_t n[9] = {0, 0, 4096, 0, 0, -4096, 0, 0, -4096};
  const int32_t c = 0xFFFFFF;
  RenderIntArray va{9, v}, na{9, n}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010701, &va, &na, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  auto red = [&](int x, int y) { return (frame[y * 32 + x] >> 10) & 31; };
  EXPECT_EQ(red(2, 1), 7);    // low part: 255 * 64 >> 8 = 63
  EXPECT_EQ(red(20, 2), 31);  // high part, where plain shading would give about 21
  EXPECT_EQ(red(2, 20), 31);
  EXPECT_EQ(red(25, 25), 0);  // outside the triangle
}

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

// [x, x + w) by [y, y + h) in exact arithmetic, whatever the arguments.
TEST_F(GlTest, RectanglesWithExtremeArgumentsCoverTheirVisiblePart) {
  constexpr int W = 16, H = 16;
  struct Case {
    int32_t x, y, w, h;
  } cases[] = {{-10, -10, kMax, kMax}, {kMax, 0, kMax, 8},   {kMin, kMin, kMax, kMax}, {kMin + 3, 2, kMax, 4},
               {3, kMin, 5, kMax},     {12, 12, kMax, kMax}, {kMin, kMin, kMin, kMin}, {5, 5, kMin, 3}};
  std::vector<uint16_t> frame(W * H);
  Texture t;
  loadSolid(t, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.w << " " << c.h);
    auto inside = [&](int x, int y) {
      return x >= int64_t{c.x} && x < int64_t{c.x} + c.w && y >= int64_t{c.y} && y < int64_t{c.y} + c.h;
    };
    std::fill(frame.begin(), frame.end(), 0);
    Render_setVram(&render, W, H, W, frame.data());
    Render_fillRect(&render, 0xFFFFFF, c.x, c.y, c.w, c.h);
    int wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += (frame[y * W + x] & 0x7FFF) != (inside(x, y) ? 0x7FFF : 0);
    EXPECT_EQ(wrong, 0) << "fillRect";

    std::fill(frame.begin(), frame.end(), 0);
    ASSERT_TRUE(Render_setTexture(&render, &t));
    ASSERT_TRUE(Render_drawRect(&render, c.x, c.y, 0, 0, c.w, c.h));
    wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) wrong += (frame[y * W + x] & 0x7FFF) != (inside(x, y) ? 0x03E0 : 0);
    EXPECT_EQ(wrong, 0) << "drawRect of the green texture";
  }
  Render_setTexture(&render, nullptr);
  Texture_finalize(&t);
}

TEST_F(GlTest, ToonLevelsBeyondTheIntensityRangeSaturate) {
  std::vector<uint16_t> frame(32 * 32, 0);
  Render_setVram(&render, 32, 32, 32, frame.data());
  Render_setAttribute(&render, 1 | 4);
  Render_setAmbientLight(&render, 0);
  Render_setToonParam(&render, 100, kMax, kMin);
  const int32_t v[9] = {0, 0, 0, 30, 0, 0, 0, 30, 0};
  const int32_t n[9] = {0, 0, 4096, 0, 0, -4096, 0, 0, -4096};
  const int32_t c = 0xFFFFFF;
  RenderIntArray va{9, v}, na{9, n}, ca{1, &c};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010701, &va, &na, nullptr, &ca));
  ASSERT_TRUE(Render_flush(&render));
  auto red = [&](int x, int y) { return (frame[y * 32 + x] >> 10) & 31; };
  EXPECT_EQ(red(2, 1), 0);    // the low level held to 0
  EXPECT_EQ(red(20, 2), 31);  // the high level held to 255
}

// A point sprite whose perspective scaling leaves 32 bits (a tiny projection scale
// shifts its size far left): drawn as the huge sprite it is, covering the frame.
TEST_F(GlTest, SpriteScaledBeyondTheIntRangeCoversTheFrame) {
  std::vector<uint16_t> frame(16 * 16, 0);
  Render_setVram(&render, 16, 16, 16, frame.data());
  Render_setScreenCenter(&render, 8, 8);
  Render_setPerspectiveW(&render, 1, 1000, kMax);
  Texture t;
  loadSolid(t, 1, 0);
  ASSERT_TRUE(Render_setTexture(&render, &t));
  const int32_t v[3] = {0, 0, 1};
  const int32_t params[8] = {32000, 32000, 0, 0, 0, 8, 8, 1};  // fixed pixel size
  const RenderIntArray va{3, v}, pa{8, params};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x05011000, &va, nullptr, &pa, nullptr));
  ASSERT_TRUE(Render_flush(&render));
  int green = 0;
  for (uint16_t p : frame) green += (p & 0x7FFF) == 0x03E0;
  EXPECT_EQ(green, 16 * 16);
  Render_setTexture(&render, nullptr);
  Texture_finalize(&t);
}

TEST_F(GlTest, StartingTwiceReplacesTheContext) {
  void* before = l3d::gl::process().context;
  ASSERT_NE(before, nullptr);
  g_destroyedContexts.clear();
  ASSERT_TRUE(l3d_start(0));
  void* after = l3d::gl::process().context;
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(g_destroyedContexts, std::vector<void*>{before}) << "the first context is destroyed, not leaked";
  EXPECT_EQ(static_cast<void*>(OSMesaGetCurrentContext()), after) << "the new context is the current one";
  std::vector<uint16_t> frame(8 * 8, 0x2222);
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Render_setVram(&render, 8, 8, 8, frame.data());
  Render_fillRect(&render, 0xFFFFFF, 0, 0, 4, 4);
  EXPECT_EQ(frame[0] & 0x7FFF, 0x7FFF);
  EXPECT_EQ(frame[7 * 8 + 7], 0x2222);
  EXPECT_FALSE(Render_fillRect2(&render, 0, 0, 0, 1, 1));
  EXPECT_FALSE(Render_setTargetTexture(&render, nullptr));
  l3d_end();
  EXPECT_EQ(g_destroyedContexts, (std::vector<void*>{before, after}));
  ASSERT_TRUE(l3d_start(0));  // for the suite's own end
}

}  // namespace
