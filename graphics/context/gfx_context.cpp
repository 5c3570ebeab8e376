/*
 * Builds and frees drawing contexts, keeps their clips, and publishes one context at a time to the
 * module state the primitives read. A clip is cut to the upper clip, which is itself cut to the
 * surface. Whether anything can be drawn is recorded both as a flag in the context and in the
 * module state. Changes to the clip of the current context reach the module state at once; those
 * of another context are copied when it is selected.
 */
#include "graphics/context/gfx_context.h"

#include <algorithm>

#include "graphics/backend/gfx_primitive_table.h"
#include "graphics/context/gfx_font_hooks.h"
#include "vm/platform/Psai.h"

// Starts with no context, nothingToDraw set and an empty clip (end corners -1), so primitives draw
// nothing before the first select.
GfxModuleState gGfxState{nullptr, 1, 0, 0, -1, -1, nullptr};

namespace {

// Read once per context: one made before the font engine installs its hooks keeps a null font
// until a font is set.
GfxFont* defaultFont() {
  auto source = GfxGetFontEngineHooks().standardFontForMediumSize;
  return source ? source() : nullptr;
}

void markNothingToDraw(GfxContext* c, std::uint32_t bits) {
  c->flags |= bits;
  gGfxState.nothingToDraw = 1;
}

void copyClipToState(const GfxContext* c) {
  gGfxState.clipX1 = c->clipX1;
  gGfxState.clipY1 = c->clipY1;
  gGfxState.clipX2 = c->clipX2;
  gGfxState.clipY2 = c->clipY2;
}

// Called once the clip is known to hold at least one pixel. Corners are copied only for the
// current context, so setting up another one leaves the active corners alone.
void clipDrawable(GfxContext* c) {
  c->flags &= ~kGfxContextNothingToDraw;
  gGfxState.nothingToDraw = 0;
  if (gGfxState.current == c) copyClipToState(c);
}

std::int16_t cut(std::int64_t v) { return static_cast<std::int16_t>(v); }

// Corners are inclusive, hence the + 1: columns 0 to 119 give a width of 120.
GfxRect rectOf(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  return GfxRect{x1, y1, static_cast<std::uint16_t>(x2 - x1 + 1), static_cast<std::uint16_t>(y2 - y1 + 1)};
}

}  // namespace

// Uses the caller's storage, or allocates when context is null and marks that with a flag so
// GfxContextFree knows what to release. Returns null without a surface or memory. Both clips start
// as the whole surface and the colour as opaque black; the context still has to be selected.
GfxContext* GfxContextInit(GfxContext* context, GfxSurface* surface) {
  if (!surface) return nullptr;
  std::uint32_t flags = 0;
  if (!context) {
    context = static_cast<GfxContext*>(PsaiMemoryAlloc(sizeof(GfxContext)));
    if (!context) return nullptr;
    flags = kGfxContextAllocated;
  }
  std::uint32_t format = GfxSurfaceGetFormat(surface);
  const GfxPixelAccessors* accessors = GfxGetPixelAccessors(format);
  std::int16_t x2 = cut(surface->width - 1), y2 = cut(surface->height - 1);
  *context = GfxContext{surface, accessors, GfxGetPrimitiveTable(format), defaultFont(),
                        flags, 0, 0, x2, y2, 0, 0, x2, y2, 0xFF000000u, accessors->pack(surface, 0xFF000000u),
                        kGfxStrokeSolid, 0};
  return context;
}

void GfxContextFree(GfxContext* context) {
  if (!context) return;
  // The module state must not keep a context that is gone.
  if (gGfxState.current == context) {
    gGfxState.current = nullptr;
    gGfxState.primitives = nullptr;
    gGfxState.nothingToDraw = 1;
  }
  // Storage supplied by the caller is left to the caller.
  if (context->flags & kGfxContextAllocated) PsaiMemoryFree(context);
}

void GfxContextSetClip(GfxContext* c, const GfxRect* rect) {
  // An empty upper clip leaves no room for any clip, so the context stays undrawable until
  // GfxContextSetUpperClip gets a usable rectangle.
  if (c->flags & kGfxContextUpperClipEmpty) return markNothingToDraw(c, kGfxContextNothingToDraw);
  if (!rect) {
    c->clipX1 = c->upperX1;
    c->clipY1 = c->upperY1;
    c->clipX2 = c->upperX2;
    c->clipY2 = c->upperY2;
  } else {
    if (rect->width == 0 || rect->height == 0) return markNothingToDraw(c, kGfxContextNothingToDraw);
    c->clipX1 = std::max<std::int16_t>(rect->x, c->upperX1);
    c->clipY1 = std::max<std::int16_t>(rect->y, c->upperY1);
    // The end is computed in 64 bits and limited before it is narrowed: x = 30000 with width 60000
    // ends at 89999, which doesn't fit 16 bits. With an upper clip of 0 to 119, x = -10 and width
    // 30 leave columns 0 to 19.
    c->clipX2 = cut(std::min<std::int64_t>(std::int64_t{rect->x} + rect->width - 1, c->upperX2));
    c->clipY2 = cut(std::min<std::int64_t>(std::int64_t{rect->y} + rect->height - 1, c->upperY2));
    if (c->clipX2 < c->clipX1 || c->clipY2 < c->clipY1) return markNothingToDraw(c, kGfxContextNothingToDraw);
  }
  clipDrawable(c);
}

void GfxContextSetUpperClip(GfxContext* c, const GfxRect* rect) {
  const GfxSurface* s = c->surface;
  if (!rect) {
    c->upperX1 = 0;
    c->upperY1 = 0;
    c->upperX2 = cut(s->width - 1);
    c->upperY2 = cut(s->height - 1);
  } else {
    if (rect->width == 0 || rect->height == 0)
      return markNothingToDraw(c, kGfxContextUpperClipEmpty | kGfxContextNothingToDraw);
    c->upperX1 = std::max<std::int16_t>(rect->x, 0);
    c->upperY1 = std::max<std::int16_t>(rect->y, 0);
    c->upperX2 = cut(std::min<std::int64_t>(std::int64_t{rect->x} + rect->width - 1, s->width - 1));
    c->upperY2 = cut(std::min<std::int64_t>(std::int64_t{rect->y} + rect->height - 1, s->height - 1));
    if (c->upperX2 < c->upperX1 || c->upperY2 < c->upperY1)
      return markNothingToDraw(c, kGfxContextUpperClipEmpty | kGfxContextNothingToDraw);
  }
  c->flags &= ~kGfxContextUpperClipEmpty;
  // The clip is narrowed, never widened: after a wider upper clip the caller sets it again.
  c->clipX1 = std::max(c->clipX1, c->upperX1);
  c->clipY1 = std::max(c->clipY1, c->upperY1);
  c->clipX2 = std::min(c->clipX2, c->upperX2);
  c->clipY2 = std::min(c->clipY2, c->upperY2);
  if (c->clipX2 < c->clipX1 || c->clipY2 < c->clipY1) return markNothingToDraw(c, kGfxContextNothingToDraw);
  clipDrawable(c);
}

GfxRect GfxContextGetClip(const GfxContext* c) { return rectOf(c->clipX1, c->clipY1, c->clipX2, c->clipY2); }

GfxRect GfxContextGetUpperClip(const GfxContext* c) { return rectOf(c->upperX1, c->upperY1, c->upperX2, c->upperY2); }

// The order matters: a null clip copies the upper corners, and is refused while the upper clip is
// marked empty.
void GfxContextReset(GfxContext* context) {
  GfxContextSetUpperClip(context, nullptr);
  GfxContextSetClip(context, nullptr);
}

GfxContext* GfxContextSelect(GfxContext* c) {
  // An undrawable context isn't installed: only the module flag is raised, and current, clip and
  // primitives keep their former values. Select it again once it has a usable clip.
  if (c->flags & kGfxContextNothingToDraw) {
    gGfxState.nothingToDraw = 1;
    return c;
  }
  gGfxState.nothingToDraw = 0;
  gGfxState.current = c;
  gGfxState.primitives = c->primitives;
  copyClipToState(c);
  return c;
}

std::uint32_t GfxContextSetColor(GfxContext* c, std::uint32_t colour) {
  std::uint32_t opaque = (colour & 0xFFFFFF) | 0xFF000000u;
  // The stored colour has its alpha forced to 0xFF, so inputs differing only in alpha compare
  // equal and the packed value is reused.
  if (opaque != c->colour) {
    c->colour = opaque;
    c->packedColour = c->accessors->pack(c->surface, opaque);
  }
  return c->colour;
}
