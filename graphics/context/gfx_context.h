// Drawing contexts: a surface with its accessors and back end, a font, a clip inside an
// upper clip, a colour and a stroke style. GfxContextSelect copies one context's clip
// and back end into the module state, which every primitive then draws through. A
// graphics handle is the address of a GfxContext.
//
// Every size and coordinate from Java is handled in 64 bits (128 for the line clip's
// products); regions outside their source and invalid transforms draw nothing; line pixels
// are checked against the clip; a freed current context leaves nothing to draw. Back ends
// never clip: the primitives here do. Without the font engine's hooks (gfx_font_hooks.h)
// contexts have no font and text draws nothing.
#pragma once

#include <cstdint>

#include "graphics/surface/gfx_surface.h"

struct GfxFont;
struct GfxPrimitiveTable;

constexpr std::uint32_t kGfxContextAllocated = 0x10000000;
constexpr std::uint32_t kGfxContextUpperClipEmpty = 0x20000000;
constexpr std::uint32_t kGfxContextNothingToDraw = 0x40000000;

constexpr std::int32_t kGfxStrokeSolid = 0;
constexpr std::int32_t kGfxStrokeDotted = 1;

struct GfxContext {
  GfxSurface* surface;
  const GfxPixelAccessors* accessors;
  const GfxPrimitiveTable* primitives;
  GfxFont* font;
  std::uint32_t flags;
  std::int16_t clipX1, clipY1, clipX2, clipY2;     // inclusive corners
  std::int16_t upperX1, upperY1, upperX2, upperY2; // inclusive corners, inside the surface
  std::uint32_t colour;                            // alpha always 0xFF
  std::uint32_t packedColour;
  std::int32_t strokeStyle;
  std::int32_t dotCounter;                         // advanced only by the back end
};

struct GfxRect {
  std::int16_t x;
  std::int16_t y;
  std::uint16_t width;
  std::uint16_t height;
};

// The state the primitives draw through; valid only while nothingToDraw is 0.
struct GfxModuleState {
  GfxContext* current;
  std::int32_t nothingToDraw;
  std::int32_t clipX1, clipY1, clipX2, clipY2;
  const GfxPrimitiveTable* primitives;
};
extern GfxModuleState gGfxState;

GfxContext* GfxContextInit(GfxContext* context, GfxSurface* surface);
void GfxContextFree(GfxContext* context);
void GfxContextSetClip(GfxContext* context, const GfxRect* rect);
void GfxContextSetUpperClip(GfxContext* context, const GfxRect* rect);
GfxRect GfxContextGetClip(const GfxContext* context);
GfxRect GfxContextGetUpperClip(const GfxContext* context);
// Upper clip and clip back to the whole surface.
void GfxContextReset(GfxContext* context);
GfxContext* GfxContextSelect(GfxContext* context);
std::uint32_t GfxContextSetColor(GfxContext* context, std::uint32_t colour);
inline std::uint32_t GfxContextGetColor(const GfxContext* context) { return context->colour; }
inline void GfxContextSetFont(GfxContext* context, GfxFont* font) { context->font = font; }
inline std::int32_t GfxContextSetStrokeStyle(GfxContext* context, std::int32_t style) {
  return context->strokeStyle = style;
}
inline std::int32_t GfxContextGetStrokeStyle(const GfxContext* context) { return context->strokeStyle; }
