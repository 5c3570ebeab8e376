/*
 * Keeps one static table of drawing operations per pixel format: registration overwrites a
 * format's entry slot by slot, and lookups hand out pointers into that same table.
 */
#include "graphics/backend/gfx_primitive_table.h"

#include "graphics/surface/gfx_pixel_format.h"

namespace {

// Static storage starts zeroed, so an operation is a null pointer until its slot is registered.
GfxPrimitiveTable gTable[kGfxFormatCount];

}  // namespace

GfxPrimitiveTable* GfxRegisterPrimitive(std::uint32_t format, std::int32_t slot, GfxPrimitiveOp operation) {
  GfxPrimitiveTable& entry = gTable[format];
  switch (slot) {
    // Each case must cast back to the type the operation had before registration, since a call
    // through another function type is undefined.
    case GFX_SLOT_POINTS: entry.points = reinterpret_cast<GfxPointsOp>(operation); break;
    case GFX_SLOT_HSPAN: entry.hspan = reinterpret_cast<GfxSpanOp>(operation); break;
    case GFX_SLOT_VSPAN: entry.vspan = reinterpret_cast<GfxSpanOp>(operation); break;
    case GFX_SLOT_FILL: entry.fill = reinterpret_cast<GfxFillOp>(operation); break;
    case GFX_SLOT_BLIT: entry.blit = reinterpret_cast<GfxBlitOp>(operation); break;
    default: break;
  }
  return &entry;
}

GfxPrimitiveTable* GfxGetPrimitiveTable(std::uint32_t format) { return &gTable[format]; }

void GfxRasterInit() {
  // This pass writes every format, so it must run first or it would replace the fast entries.
  for (std::uint32_t format = 0; format < kGfxFormatCount; ++format) GfxRegisterGenericBackend(format);
  GfxRegisterArgb8888Backend();
  GfxRegisterRgb555Backend();
  GfxRegisterRgb565Backend();
  GfxRegisterBgr555Backend();
}
