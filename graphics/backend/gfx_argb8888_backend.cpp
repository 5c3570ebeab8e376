// The fast back end of ARGB8888: 32-bit stores of the unconverted colour, its own
// blit dispatch, no transparent-colour key.
#include <cstring>

#include "graphics/backend/gfx_blit.h"
#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_context.h"
#include "graphics/surface/gfx_surface.h"

namespace {

// Nothing here clips, so the caller passes positions that lie on the surface. With a solid stroke
// the test short-circuits before GfxDotDraws, and the counter is stored back unchanged.
void points(GfxContext* c, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count, std::uint32_t colour) {
  bool dotted = c->strokeStyle == kGfxStrokeDotted;
  std::int32_t counter = c->dotCounter;
  for (std::int32_t i = 0; i < count; ++i)
    if (!dotted || GfxDotDraws(counter)) *GfxSurfacePixelAt<std::uint32_t>(c->surface, xs[i], ys[i]) = colour;
  c->dotCounter = counter;
}

// Shared loop of hspan and vspan: step is counted in pixels, 1 along a row and the row length down
// a column. The dot counter runs in a local and goes back to the context at the end, so a dotted
// pattern carries on from one span into the next.
void span(GfxContext* c, std::uint32_t* p, std::ptrdiff_t step, std::int32_t count, std::uint32_t colour) {
  bool dotted = c->strokeStyle == kGfxStrokeDotted;
  std::int32_t counter = c->dotCounter;
  for (std::int32_t i = 0; i < count; ++i, p += step)
    if (!dotted || GfxDotDraws(counter)) *p = colour;
  c->dotCounter = counter;
}

void hspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
  span(c, GfxSurfacePixelAt<std::uint32_t>(c->surface, x, y), 1, count, colour);
}

void vspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
  span(c, GfxSurfacePixelAt<std::uint32_t>(c->surface, x, y), c->surface->rowLength, count, colour);
}

// Ignores the stroke style and leaves the dot counter alone, so a fill is solid even while a
// dotted stroke is set.
void fill(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t colour) {
  std::uint32_t* p = GfxSurfacePixelAt<std::uint32_t>(c->surface, x, y);
  for (std::int32_t j = 0; j < height; ++j, p += c->surface->rowLength)
    for (std::int32_t i = 0; i < width; ++i) p[i] = colour;
}

void blitArgb(const GfxBlitJob& job) {
  if (GfxBlitMode(job.flags) == GFX_BLEND_ALPHA) {
    GfxBlitWalk<std::uint32_t, std::uint32_t>(job, [](std::uint32_t& d, std::uint32_t s) {
      std::uint32_t alpha = s >> 24;
      // Opaque pixels bypass the blend, which would darken them: a channel of 255 at alpha 255
      // gives (255 × 255) >> 8 = 254.
      if (alpha == 0xFF) d = s;
      else if (alpha != 0) d = GfxBlendAlpha(s, d);
    });
  } else {
    GfxBlitCopy<std::uint32_t>(job);
  }
}

// Mode 0 of an indexed source blends every entry that is not fully transparent, so an
// opaque entry arrives as (c × 255) >> 8 in each channel.
void blitIndexedCopy(const GfxBlitJob& job, const GfxSurface* source) {
  // With all 256 entries filled, any source byte is a valid index. Those past the palette count
  // are 0, and their alpha of 0 leaves the destination pixel as it was.
  std::uint32_t palette[256];
  GfxExpandPalette(source, palette);
  GfxBlitWalk<std::uint32_t, std::uint8_t>(job, [&palette](std::uint32_t& d, std::uint8_t s) {
    d = GfxBlendAlpha(palette[s], d);
  });
}

void blit(GfxContext* c, std::int32_t x, std::int32_t y, const GfxSurface* source, std::int32_t sourceX,
          std::int32_t sourceY, std::int32_t width, std::int32_t height, std::uint32_t flags) {
  std::uint32_t mode = GfxBlitMode(flags);
  std::uint32_t format = GfxSurfaceGetFormat(source);
  if (format == GFX_FORMAT_ARGB8888 && mode <= GFX_BLEND_ALPHA)
    return blitArgb(GfxMakeBlitJob(c, x, y, source, sourceX, sourceY, width, height, flags, 4, 4));
  // An indexed source in alpha mode is not taken here and drops to GfxGenericBlit, which writes
  // opaque pixels unblended.
  if (format == GFX_FORMAT_INDEXED8 && mode == GFX_BLEND_COPY)
    return blitIndexedCopy(GfxMakeBlitJob(c, x, y, source, sourceX, sourceY, width, height, flags, 1, 4), source);
  GfxGenericBlit(c, x, y, source, sourceX, sourceY, width, height, flags);
}

}  // namespace

// The casts erase the parameter lists, so whoever calls a slot must cast back to the exact
// signature of the function stored there.
void GfxRegisterArgb8888Backend() {
  constexpr std::uint32_t kFormat = GFX_FORMAT_ARGB8888;
  GfxRegisterPrimitive(kFormat, GFX_SLOT_POINTS, reinterpret_cast<GfxPrimitiveOp>(&points));
  GfxRegisterPrimitive(kFormat, GFX_SLOT_HSPAN, reinterpret_cast<GfxPrimitiveOp>(&hspan));
  GfxRegisterPrimitive(kFormat, GFX_SLOT_VSPAN, reinterpret_cast<GfxPrimitiveOp>(&vspan));
  GfxRegisterPrimitive(kFormat, GFX_SLOT_FILL, reinterpret_cast<GfxPrimitiveOp>(&fill));
  GfxRegisterPrimitive(kFormat, GFX_SLOT_BLIT, reinterpret_cast<GfxPrimitiveOp>(&blit));
}
