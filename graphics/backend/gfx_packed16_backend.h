// The fast back end of a 16-bit format without alpha (RGB555, RGB565, BGR555): one
// template, instantiated with the format's packing. No call per pixel; solid spans
// and fills store two pixels per 32-bit write once the address is 4-aligned.
#pragma once

#include <cstdint>
#include <cstring>

#include "graphics/backend/gfx_blit.h"
#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_context.h"
#include "graphics/surface/gfx_surface.h"

// Pixel pairs are written through this type, which may alias the 16-bit pixels.
using GfxPixelPair = std::uint32_t __attribute__((may_alias));

// The packing functions are template arguments, so the compiler knows them at each use and can
// inline them into the pixel loops.
template <std::uint32_t kFormat, std::uint32_t (*kPack)(std::uint32_t), std::uint32_t (*kUnpack)(std::uint32_t)>
struct GfxPacked16Backend {
  static std::uint16_t pack(std::uint32_t colour) { return static_cast<std::uint16_t>(kPack(colour)); }

  // Fills a run in three parts: one pixel to reach 4-byte alignment, then pairs, then an odd last
  // pixel. Six pixels from an address 2 past a multiple of 4 become 1 + 2 pairs + 1. The leading
  // pixel is stored before count is looked at, so an unaligned run must hold at least one pixel.
  static void solidRow(std::uint16_t* p, std::int32_t count, std::uint16_t v) {
    if ((reinterpret_cast<std::uintptr_t>(p) & 3) != 0) {
      *p++ = v;
      --count;
    }
    auto* pairs = reinterpret_cast<GfxPixelPair*>(p);
    // Both halves are equal, so the pair is right in either byte order. Widening v first keeps the
    // shift in unsigned 32-bit arithmetic.
    std::uint32_t pair = std::uint32_t{v} << 16 | v;
    for (std::int32_t i = 0; i < count / 2; ++i) pairs[i] = pair;
    if (count & 1) p[count - 1] = v;
  }

  static void points(GfxContext* c, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count,
                     std::uint32_t colour) {
    std::uint16_t v = pack(colour);
    bool dotted = c->strokeStyle == kGfxStrokeDotted;
    std::int32_t counter = c->dotCounter;
    for (std::int32_t i = 0; i < count; ++i)
      if (!dotted || GfxDotDraws(counter)) *GfxSurfacePixelAt<std::uint16_t>(c->surface, xs[i], ys[i]) = v;
    c->dotCounter = counter;
  }

  static void hspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
    std::uint16_t v = pack(colour);
    std::uint16_t* p = GfxSurfacePixelAt<std::uint16_t>(c->surface, x, y);
    // The solid path returns without touching the dot counter; only the dotted loop advances it
    // and stores it back.
    if (c->strokeStyle != kGfxStrokeDotted) return solidRow(p, count, v);
    std::int32_t counter = c->dotCounter;
    for (std::int32_t i = 0; i < count; ++i)
      if (GfxDotDraws(counter)) p[i] = v;
    c->dotCounter = counter;
  }

  // Neighbouring pixels lie a whole row apart, so pair writes cannot help and both stroke styles
  // share one loop.
  static void vspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
    std::uint16_t v = pack(colour);
    std::uint16_t* p = GfxSurfacePixelAt<std::uint16_t>(c->surface, x, y);
    std::ptrdiff_t row = c->surface->rowLength;
    bool dotted = c->strokeStyle == kGfxStrokeDotted;
    std::int32_t counter = c->dotCounter;
    for (std::int32_t i = 0; i < count; ++i, p += row)
      if (!dotted || GfxDotDraws(counter)) *p = v;
    c->dotCounter = counter;
  }

  static void fill(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   std::uint32_t colour) {
    std::uint16_t v = pack(colour);
    std::uint16_t* p = GfxSurfacePixelAt<std::uint16_t>(c->surface, x, y);
    std::ptrdiff_t row = c->surface->rowLength;
    // Later rows copy the first: the same pixels at memcpy speed.
    solidRow(p, width, v);
    // The first row is drawn before this loop, so height is taken to be at least 1. Width is
    // doubled into bytes, and it must not exceed the row length, since memcpy does not allow the
    // rows to overlap.
    for (std::int32_t j = 1; j < height; ++j) std::memcpy(p + j * row, p, static_cast<std::size_t>(width) * 2);
  }

  // The 16-bit destination is unpacked, blended as 8-bit channels and packed again. Alpha 0 leaves
  // it untouched, and alpha 255 skips the blend, whose shift would turn 255 into 254.
  static void blendInto(std::uint16_t& d, std::uint32_t s) {
    std::uint32_t alpha = s >> 24;
    if (alpha == 0xFF) d = pack(s);
    else if (alpha != 0) d = pack(GfxBlendAlpha(s, kUnpack(d)));
  }

  static void blitOwnFormat(const GfxBlitJob& job, const GfxSurface* source) {
    if (GfxBlitMode(job.flags) == GFX_BLEND_ALPHA) {
      // Keyed copy: the source's transparent colour (black but on the text scratch
      // surface) is skipped.
      std::uint16_t key = pack(source->transparent);
      // The comparison is between packed values, so every colour that packs to the same 16 bits as
      // the key is left out too.
      GfxBlitWalk<std::uint16_t, std::uint16_t>(job, [key](std::uint16_t& d, std::uint16_t s) {
        if (s != key) d = s;
      });
    } else {
      GfxBlitCopy<std::uint16_t>(job);
    }
  }

  // Copy mode ignores alpha: a fully transparent source pixel still overwrites the destination
  // with its packed colour.
  static void blitArgb(const GfxBlitJob& job) {
    if (GfxBlitMode(job.flags) == GFX_BLEND_ALPHA)
      GfxBlitWalk<std::uint16_t, std::uint32_t>(job, [](std::uint16_t& d, std::uint32_t s) { blendInto(d, s); });
    else
      GfxBlitWalk<std::uint16_t, std::uint32_t>(job, [](std::uint16_t& d, std::uint32_t s) { d = pack(s); });
  }

  // Alpha mode needs the 32-bit entries, as packing drops their alpha. Copy mode packs the 256
  // entries once up front, leaving one table lookup per pixel; indexes past the palette count then
  // write the packed form of 0 rather than being skipped.
  static void blitIndexed(GfxBlitJob& job, const GfxSurface* source) {
    std::uint32_t palette[256];
    GfxExpandPalette(source, palette);
    if (GfxBlitMode(job.flags) == GFX_BLEND_ALPHA) {
      GfxBlitWalk<std::uint16_t, std::uint8_t>(job,
                                               [&palette](std::uint16_t& d, std::uint8_t s) { blendInto(d, palette[s]); });
    } else {
      std::uint16_t packed[256];
      for (int i = 0; i < 256; ++i) packed[i] = pack(palette[i]);
      GfxBlitWalk<std::uint16_t, std::uint8_t>(job, [&packed](std::uint16_t& d, std::uint8_t s) { d = packed[s]; });
    }
  }

  static void blit(GfxContext* c, std::int32_t x, std::int32_t y, const GfxSurface* source, std::int32_t sourceX,
                   std::int32_t sourceY, std::int32_t width, std::int32_t height, std::uint32_t flags) {
    std::uint32_t mode = GfxBlitMode(flags);
    std::uint32_t format = GfxSurfaceGetFormat(source);
    // Each fast path tests only for alpha and treats the rest as a copy, so higher modes are
    // diverted here along with source formats that have no loop of their own.
    if (mode > GFX_BLEND_ALPHA ||
        (format != kFormat && format != GFX_FORMAT_ARGB8888 && format != GFX_FORMAT_INDEXED8))
      return GfxGenericBlit(c, x, y, source, sourceX, sourceY, width, height, flags);
    // Bytes per pixel of the source, which must agree with the type its loop reads: 2 for the own
    // format, 4 for ARGB8888, 1 for indexed.
    std::int32_t sourceBytes = GfxPixelFormatBits(format) / 8;
    GfxBlitJob job = GfxMakeBlitJob(c, x, y, source, sourceX, sourceY, width, height, flags, sourceBytes, 2);
    if (format == kFormat) blitOwnFormat(job, source);
    else if (format == GFX_FORMAT_ARGB8888) blitArgb(job);
    else blitIndexed(job, source);
  }

  // Each instantiation fills the slots of its own kFormat. The blit slot gets the dispatcher,
  // which chooses the loop by source format on every call.
  static void registerAll() {
    GfxRegisterPrimitive(kFormat, GFX_SLOT_POINTS, reinterpret_cast<GfxPrimitiveOp>(&points));
    GfxRegisterPrimitive(kFormat, GFX_SLOT_HSPAN, reinterpret_cast<GfxPrimitiveOp>(&hspan));
    GfxRegisterPrimitive(kFormat, GFX_SLOT_VSPAN, reinterpret_cast<GfxPrimitiveOp>(&vspan));
    GfxRegisterPrimitive(kFormat, GFX_SLOT_FILL, reinterpret_cast<GfxPrimitiveOp>(&fill));
    GfxRegisterPrimitive(kFormat, GFX_SLOT_BLIT, reinterpret_cast<GfxPrimitiveOp>(&blit));
  }
};
