// The drawing back end: one entry per pixel format with five operations. A generic
// back end (through the pixel accessors) serves every format; fast back ends replace
// it for RGB555, RGB565, BGR555 and ARGB8888. Callers clip: the operations write only
// inside the destination and read only inside the source, and never check it.
#pragma once

#include <cstdint>

struct GfxContext;
struct GfxSurface;

using GfxPointsOp = void (*)(GfxContext* context, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count,
                             std::uint32_t colour);
using GfxSpanOp = void (*)(GfxContext* context, std::int32_t x, std::int32_t y, std::int32_t count,
                           std::uint32_t colour);
using GfxFillOp = void (*)(GfxContext* context, std::int32_t x, std::int32_t y, std::int32_t width,
                           std::int32_t height, std::uint32_t colour);
using GfxBlitOp = void (*)(GfxContext* context, std::int32_t x, std::int32_t y, const GfxSurface* source,
                           std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                           std::uint32_t flags);

enum GfxPrimitiveSlot : std::int32_t {
  GFX_SLOT_POINTS = 0,
  GFX_SLOT_HSPAN = 1,
  GFX_SLOT_VSPAN = 2,
  GFX_SLOT_FILL = 3,
  GFX_SLOT_BLIT = 4,
};

// One format's entry, in slot order.
struct GfxPrimitiveTable {
  GfxPointsOp points;
  GfxSpanOp hspan;
  GfxSpanOp vspan;
  GfxFillOp fill;
  GfxBlitOp blit;
};

// Any operation, cast back by its slot.
using GfxPrimitiveOp = void (*)();

// A slot outside 0 to 4 stores nothing. The format code is not range-tested.
GfxPrimitiveTable* GfxRegisterPrimitive(std::uint32_t format, std::int32_t slot, GfxPrimitiveOp operation);
GfxPrimitiveTable* GfxGetPrimitiveTable(std::uint32_t format);
// Generic operations for every format, then the fast back ends.
void GfxRasterInit();

// The dotted stroke: four pixels drawn, one skipped, the phase carried in the
// context's dot counter from call to call.
inline bool GfxDotDraws(std::int32_t& counter) {
  if (counter >= 4) {
    counter = 0;
    return false;
  }
  ++counter;
  return true;
}

// Registration of each back end's five operations.
void GfxRegisterGenericBackend(std::uint32_t format);
void GfxRegisterArgb8888Backend();
void GfxRegisterRgb555Backend();
void GfxRegisterRgb565Backend();
void GfxRegisterBgr555Backend();
