// Sizes and coordinates as Java may pass them (extreme ints, negative sizes, clips far
// outside) never write outside the surface: the surface is a window in a larger buffer
// whose surrounding words must come through unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "graphics/porting/rk_graphics.h"
#include "graphics/tests/gfx_test_support.h"
#include "vm/platform/low_arena.h"

namespace {

// The guard is counted in 16-bit words and lies on both sides of the 48 pixels.
constexpr int kWidth = 8, kHeight = 6, kGuard = 64;
// Differs from 0x7FFF, the value white takes in this surface, so a stray white pixel in the guard
// shows up.
constexpr std::uint16_t kSentinel = 0x5A5A;

TEST(RkGraphicsHostile, NoRequestWritesOutsideTheSurface) {
  gfxtest::ensureRasterInit();
  // Handles are VM words: the buffer and the header come from the low arena.
  constexpr std::size_t kWords = kGuard + kWidth * kHeight + kGuard;
  auto* memory = static_cast<std::uint16_t*>(quor::lowArenaAlloc(kWords * 2));
  std::fill(memory, memory + kWords, kSentinel);
  // The surface draws straight into the block from word 64 on. Words 0 to 63 and 112 to 175 are
  // the guards.
  GfxSurface* surface = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB555, kWidth, kHeight, memory + kGuard, 0, nullptr);
  ASSERT_NE(surface, nullptr);
  gfxtest::Surface image(GFX_FORMAT_ARGB8888, 3, 3);
  std::uint32_t rgb[9] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                          0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const std::int32_t big = INT32_MAX, small = INT32_MIN;
  // The polygon and the polyline use all five points, the triangle the first three. Edges such as
  // the one from y = 2 to y = INT32_MAX, with x going from INT32_MAX to 3, make the fill multiply
  // factors of about 2^31.
  const std::int32_t hx[] = {small, big, 3, big, small}, hy[] = {small, 2, big, big, 0};

  RkGraphicsHandle g = RkGraphicsCreate(RkImageToHandle(surface));
  ASSERT_NE(g, kRkInvalidHandle);
  RkGraphicsSetColor(g, 0xFFFFFF);
  // The requests run in this order on one context, and the last two replace its clip, so anything
  // added after them draws under the changed clip. In 16 bits the first of those clips lands at
  // 31072, 4464, far off the surface, and the second becomes 0, 0 with a size of 65535 each way.
  // The RGB request with a rowLength of INT32_MAX has less than one whole row in its 9 values and
  // draws nothing.
  const std::vector<std::function<void()>> requests = {
      [&] { RkRect r{small, small, big, big}; RkGraphicsFillRect(g, &r); },
      [&] { RkRect r{big - 1, big - 1, big, big}; RkGraphicsFillRect(g, &r); },
      [&] { RkRect r{-3, -3, -5, 10}; RkGraphicsFillRect(g, &r); },
      [&] { RkRect r{small, 2, big, big}; RkGraphicsDrawRect(g, &r); },
      [&] { RkRect r{big, big, big, big}; RkGraphicsDrawRect(g, &r); },
      [&] { RkRect r{small, small, -1, -1}; RkGraphicsDrawRect(g, &r); },
      [&] { RkGraphicsDrawLine(g, small, big, big, small); },
      [&] { RkGraphicsDrawLine(g, small, 3, big, 3); },
      [&] { RkGraphicsDrawLine(g, 4, small, 4, big); },
      [&] { RkGraphicsDrawLine(g, -40000, -3, 40000, 9); },
      [&] { RkRect r{-4, -4, big, big}; RkGraphicsDrawArc(g, &r, 0, 360); },
      [&] { RkRect r{-2, -2, 60000, 60000}; RkGraphicsFillArc(g, &r, 0, 360); },
      [&] { RkRect r{-30000, -30000, 60000, 60010}; RkGraphicsFillArc(g, &r, 10, 300); },
      [&] { RkRect r{small, small, big, big}; RkGraphicsFillArc(g, &r, 0, 360); },
      [&] { RkRect r{-1, -1, big, big}; RkGraphicsDrawRoundRect(g, &r, big, big); },
      [&] { RkRect r{small, -1, big, 20}; RkGraphicsFillRoundRect(g, &r, big, small); },
      [&] { RkRect r{-5, -5, 30, 30}; RkGraphicsFillRoundRect(g, &r, -8, 40); },
      [&] { RkGraphicsFillTriangle(g, hx, hy, 3); },
      [&] { RkGraphicsFillPolygon(g, hx, hy, 5); },
      [&] { RkGraphicsDrawPolyline(g, hx, hy, 5); },
      [&] { RkGraphicsDrawImage(g, RkImageToHandle(image.get()), big, big, 0); },
      [&] { RkGraphicsDrawImage(g, RkImageToHandle(image.get()), small, -1, 5); },
      [&] { RkGraphicsDrawImage(g, RkImageToHandle(image.get()), 6, 4, 3); },
      [&] { RkGraphicsDrawImageBlend(g, RkImageToHandle(image.get()), -2, 5, 7); },
      [&] { RkGraphicsDrawRgb(g, rgb, 9, 3, big, big, 1); },
      [&] { RkGraphicsDrawRgb(g, rgb + 6, 9, -3, -1, big - 1, 0); },
      [&] { RkGraphicsDrawRgb(g, rgb, 9, big, 0, 0, 0); },
      [&] { RkRect clip{-100000, 70000, 5, 5}; RkGraphicsSetClip(g, &clip); RkRect r{0, 0, 8, 6}; RkGraphicsFillRect(g, &r); },
      [&] { RkRect clip{small, small, big, big}; RkGraphicsSetClip(g, &clip); RkRect r{0, 0, 9, 7}; RkGraphicsFillRect(g, &r); },
  };
  for (std::size_t i = 0; i < requests.size(); ++i) {
    requests[i]();
    // Both guards are checked after every request rather than once at the end, so the message
    // names the request that wrote outside.
    for (int k = 0; k < kGuard; ++k) {
      ASSERT_EQ(memory[k], kSentinel) << "request " << i << " wrote before the surface";
      ASSERT_EQ(memory[kGuard + kWidth * kHeight + k], kSentinel) << "request " << i << " wrote after it";
    }
  }
  // The requests did reach the surface: the first filled it.
  EXPECT_EQ(memory[kGuard], 0x7FFF);
  // Taken down in the reverse order of creation: the context draws on the surface, and the
  // surface's pixels lie in the arena block.
  RkGraphicsDestroy(g);
  GfxSurfaceFree(surface);
  quor::lowArenaFree(memory);
}

}  // namespace
