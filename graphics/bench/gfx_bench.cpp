// build/bin/quor_gfx_bench: drawing throughput on a 240 × 320 RGB555 surface against
// memset and memcpy of the same bytes (the memory-bandwidth limit). A benchmark, not a
// test: run it by hand on an idle machine.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "graphics/backend/gfx_blit.h"
#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/font/gfx_font.h"
#include "graphics/game/gfx_collision.h"
#include "graphics/game/gfx_layer.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;
constexpr double kPixels = double{kWidth} * kHeight;

// Calls per second of body, timed over about half a second after a warm-up.
double rate(const std::function<void()>& body) {
  using Clock = std::chrono::steady_clock;
  // The first calls are left out of the timing, so that cold caches and first-use work do not
  // lower the result.
  for (int i = 0; i < 20; ++i) body();
  long calls = 0;
  auto start = Clock::now();
  std::chrono::duration<double> elapsed{};
  // The clock is read once per 50 calls to keep its cost out of the figure. The loop may run past
  // half a second by up to one batch, which does no harm because the division uses the time
  // actually measured.
  do {
    for (int i = 0; i < 50; ++i) body();
    calls += 50;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < 0.5);
  return static_cast<double>(calls) / elapsed.count();
}

// The limit is a rate in the same unit as perSecond. The printed factor is limit / perSecond, so
// 2.00 means half the speed of the limit; a limit of 0 leaves the factor out.
void report(const char* what, double perSecond, const char* unit, double limit = 0) {
  if (limit > 0)
    std::printf("%-34s %10.1f M%s/s   (%.2f x the limit)\n", what, perSecond / 1e6, unit, limit / perSecond);
  else
    std::printf("%-34s %10.1f M%s/s\n", what, perSecond / 1e6, unit);
}

}  // namespace

int main() {
  // This must precede any drawing, because the operation tables hold null pointers until the back
  // ends are registered.
  GfxRasterInit();
  GfxSurface* target = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB555, kWidth, kHeight, nullptr, 0, nullptr);
  GfxSurface* image = GfxSurfaceCreate(nullptr, GFX_FORMAT_RGB555, kWidth, kHeight, nullptr, 0, nullptr);
  GfxSurface* argb = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, kWidth, kHeight, nullptr, 0, nullptr);
  if (!target || !image || !argb) {
    std::fprintf(stderr, "no memory for the surfaces\n");
    return 1;
  }
  // The pixel number is at most 76799 (0x12BFF), so it varies the colour without reaching the
  // alpha byte. Alpha 0x80 is neither transparent nor opaque, so no pixel can be skipped or simply
  // copied.
  for (int i = 0; i < kWidth * kHeight; ++i) static_cast<std::uint32_t*>(argb->pixels)[i] = 0x80000000u | i;
  GfxContext context{};
  GfxContextInit(&context, target);
  GfxContextReset(&context);
  // GfxFillRect, GfxDrawImage and the other calls without a context argument draw into the
  // selected one.
  GfxContextSelect(&context);
  GfxContextSetColor(&context, 0x123456);

  std::size_t bytes = kWidth * kHeight * 2;
  std::vector<std::uint8_t> a(bytes), b(bytes);
  // Reading the result into a volatile, and taking the fill value from it, keeps the compiler from
  // dropping memory calls whose output would otherwise go unused.
  volatile std::uint8_t sink = 0;
  double memsetRate = rate([&] {
    std::memset(a.data(), static_cast<int>(sink) + 1, bytes);
    sink = a[bytes / 2];
  }) * kPixels;
  double memcpyRate = rate([&] {
    std::memcpy(b.data(), a.data(), bytes);
    sink = b[bytes / 2];
  }) * kPixels;
  report("memset (pixels of 2 bytes)", memsetRate, "px");
  report("memcpy (pixels of 2 bytes)", memcpyRate, "px");
  // A fill just writes, so memset is its limit; the copying blit below both reads and writes and
  // is measured against memcpy.
  report("fillRect 240x320 opaque", rate([] { GfxFillRect(0, 0, kWidth, kHeight); }) * kPixels, "px", memsetRate);
  report("blit RGB555 opaque (copy)", rate([&] { GfxDrawImage(0, 0, 0, 0, kWidth, kHeight, image, 0); }) * kPixels,
         "px", memcpyRate);
  report("blit RGB555 keyed (mode 1)",
         rate([&] { GfxDrawImage(0, 0, 0, 0, kWidth, kHeight, image, kGfxBlitAlpha); }) * kPixels, "px");
  report("blit ARGB8888 alpha 0x80", rate([&] { GfxDrawImage(0, 0, 0, 0, kWidth, kHeight, argb, kGfxBlitAlpha); }) * kPixels,
         "px");
  // A quarter turn swaps width and height, so a 240 × 240 square is used, which still fits the
  // target's width.
  report("blit RGB555 rotated 90", rate([&] { GfxDrawImage(0, 0, 0, 0, kWidth, kWidth, image, 1); }) * kWidth * kWidth,
         "px");

  // The fixed seed gives the same shapes on each run, so figures can be compared.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), size(4, 120), angle(0, 359);
  std::vector<int> values(4096);
  for (int& v : values) v = static_cast<int>(random());
  std::size_t next = 0;
  // The numbers are drawn beforehand and reused in a ring, which keeps the generator's cost out of
  // the timings. The unsigned cast prevents a negative remainder: for size the result is 4 + v %
  // 117, from 4 to 120.
  auto pick = [&](std::uniform_int_distribution<int>& d) {
    next = (next + 1) % values.size();
    return d.min() + static_cast<int>(static_cast<unsigned>(values[next]) % (d.max() - d.min() + 1));
  };
  report("lines (random, in 240x320)", rate([&] { GfxDrawLine(pick(x), pick(y), pick(x), pick(y)); }), "");
  report("arcs (outline, 4-120 px)", rate([&] {
           int s = pick(size);
           // Subtracting half the size centres the arc on a point of the screen, so shapes near an
           // edge overhang it and clipping is part of what is measured.
           GfxDrawArc(pick(x) - s / 2, pick(y) - s / 2, s, s, pick(angle), 360);
         }), "");
  report("filled arcs (4-120 px)", rate([&] {
           int s = pick(size);
           GfxFillArc(pick(x) - s / 2, pick(y) - s / 2, s, s, 0, 360);
         }), "");
  // Game layers: 16 x 16 ARGB sprite frames under the eight transforms, a full screen
  // of 8 x 8 tiles, and pixel collisions of two overlapping sprites.
  GfxLayer* sprite = GfxLayerCreate(GFX_LAYER_SPRITE, GfxLayerCreation{argb, 0, 16, 16, 0, 0});
  GfxLayer* other = GfxLayerCreate(GFX_LAYER_SPRITE, GfxLayerCreation{argb, 0, 16, 16, 0, 0});
  GfxLayer* tiles = GfxLayerCreate(GFX_LAYER_TILED, GfxLayerCreation{image, 1, 8, 8, kWidth / 8, kHeight / 8});
  if (sprite && other && tiles) {
    // The tile size of 8 makes 30 × 40 cells, which cover the 240 × 320 screen exactly.
    std::int32_t fill[5] = {0, 0, kWidth / 8, kHeight / 8, 7};
    GfxLayerSet(tiles, GFX_LAYER_FILL_CELLS, fill);
    std::int32_t turn = 0;
    report("sprites 16x16, eight transforms", rate([&] {
             // The mask takes the transform through 1 to 7 and back to 0, so the eight share the
             // time evenly. Setting it is part of the timed work.
             std::int32_t t[1] = {turn = (turn + 1) & 7};
             GfxLayerSet(sprite, GFX_LAYER_TRANSFORM, t);
             GfxLayerPaint(&context, sprite, pick(x) - 8, pick(y) - 8);
           }), "sprites");
    report("tiled layer 240x320 (8x8 tiles)", rate([&] { GfxLayerPaint(&context, tiles, 0, 0); }) * kPixels, "px");
    report("pixel collisions 16x16, overlapping", rate([&] {
             // The second sprite lies 0 to 11 pixels to the right of the first on the same row, so
             // the 16-pixel frames share between 5 and 16 columns and their bounds alone cannot
             // rule out a hit.
             GfxCollisionQuery q{1, sprite, 10, 10, GFX_COLLIDE_SPRITE, other, 10 + pick(size) % 12, 10};
             sink = static_cast<std::uint8_t>(GfxLayerCollides(q));
           }), "tests");
  }
  // The layers were created over the image surfaces, so they are released before them.
  GfxLayerFree(sprite);
  GfxLayerFree(other);
  GfxLayerFree(tiles);
  // Text in the default medium font (the installed Gothic), 20 characters a run.
  GfxFontEngineInstall();
  GfxContextSetFont(&context, GfxFontCreate(static_cast<std::uint32_t>(GfxFontSizeSetting(1)), 0));
  const char16_t run[] = u"Soft key \u3042\u30AB\u6F22\u5B57 Text 12";
  // The count passed is 20, and the same number turns runs per second into characters per second.
  report("text runs of 20 chars", rate([&] { GfxDrawText(4, 100, run, 20); }) * 20, "chars");
  GfxSurfaceFree(target);
  GfxSurfaceFree(image);
  GfxSurfaceFree(argb);
  return 0;
}
