// The back end of every format: each pixel through the destination's put-pixel
// accessor with the unconverted colour, so the accessor packs.
#include "graphics/backend/gfx_blit.h"
#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_context.h"

namespace {

// The counter is the caller's local, passed by reference so that its progress survives from pixel
// to pixel. A solid stroke never reaches GfxDotDraws.
void put(GfxContext* c, std::int32_t x, std::int32_t y, std::uint32_t colour, std::int32_t& counter, bool dotted) {
  if (!dotted || GfxDotDraws(counter)) c->accessors->putPixel(c->surface, x, y, colour);
}

// The stroke style is read once and the counter written back once, after the loop, so the next
// points or span call resumes the dot pattern where this one stopped.
void points(GfxContext* c, const std::int32_t* xs, const std::int32_t* ys, std::int32_t count, std::uint32_t colour) {
  bool dotted = c->strokeStyle == kGfxStrokeDotted;
  std::int32_t counter = c->dotCounter;
  for (std::int32_t i = 0; i < count; ++i) put(c, xs[i], ys[i], colour, counter, dotted);
  c->dotCounter = counter;
}

void hspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
  bool dotted = c->strokeStyle == kGfxStrokeDotted;
  std::int32_t counter = c->dotCounter;
  for (std::int32_t i = 0; i < count; ++i) put(c, x + i, y, colour, counter, dotted);
  c->dotCounter = counter;
}

void vspan(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t count, std::uint32_t colour) {
  bool dotted = c->strokeStyle == kGfxStrokeDotted;
  std::int32_t counter = c->dotCounter;
  for (std::int32_t i = 0; i < count; ++i) put(c, x, y + i, colour, counter, dotted);
  c->dotCounter = counter;
}

// Calls the accessor directly instead of going through put, so a dotted stroke neither thins the
// fill nor advances the counter. A zero or negative width or height draws nothing.
void fill(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t colour) {
  for (std::int32_t j = 0; j < height; ++j)
    for (std::int32_t i = 0; i < width; ++i) c->accessors->putPixel(c->surface, x + i, y + j, colour);
}

}  // namespace

// One set of functions serves whichever format is passed, because they look up the accessors in
// the context at draw time; those must therefore suit the context's current surface.
void GfxRegisterGenericBackend(std::uint32_t format) {
  GfxRegisterPrimitive(format, GFX_SLOT_POINTS, reinterpret_cast<GfxPrimitiveOp>(&points));
  GfxRegisterPrimitive(format, GFX_SLOT_HSPAN, reinterpret_cast<GfxPrimitiveOp>(&hspan));
  GfxRegisterPrimitive(format, GFX_SLOT_VSPAN, reinterpret_cast<GfxPrimitiveOp>(&vspan));
  GfxRegisterPrimitive(format, GFX_SLOT_FILL, reinterpret_cast<GfxPrimitiveOp>(&fill));
  // GfxGenericBlit goes into the slot directly, as its parameter list is the same as that of the
  // fast back ends' blit functions.
  GfxRegisterPrimitive(format, GFX_SLOT_BLIT, reinterpret_cast<GfxPrimitiveOp>(&GfxGenericBlit));
}
