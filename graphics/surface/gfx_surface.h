// Pixel surfaces: the header that describes a rectangle of pixels in one of the nine
// formats, its one-block allocation, the per-format pixel accessors and the
// bounds-checked pixel operations. An image handle is a host handle of the kind
// kGfxSurfaceHandleKind that names a GfxSurface.
#pragma once

#include <cstdint>

#include "graphics/surface/gfx_pixel_format.h"
#include "vm/platform/host_handles.h"

constexpr std::uint32_t kGfxSurfaceFormatMask = 0xFF;
constexpr std::uint32_t kGfxSurfaceOwnsHeader = 0x10000000;
constexpr std::uint32_t kGfxSurfaceOwnsPixels = 0x20000000;
constexpr std::uint32_t kGfxSurfaceOwnsPalette = 0x40000000;
constexpr std::uint32_t kGfxSurfaceAlphaFormat = 0x80000000;
// The largest block a surface may take, header and palette included.
constexpr std::uint64_t kGfxSurfaceMaxBlock = 0xFFFFFF;

struct GfxSurface {
  void* pixels;
  std::uint32_t* palette;      // format 6 only: 0xAARRGGBB entries
  std::uint32_t flags;         // format code, ownership bits, alpha bit
  std::uint32_t transparent;   // compared by the keyed fast blits (0 but on the text scratch surface)
  std::uint16_t paletteCount;  // 1 to 256 for format 6, else 0
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t rowLength;     // pixels between the starts of two rows
};

struct GfxPixelAccessors {
  std::uint32_t (*pack)(const GfxSurface* surface, std::uint32_t argb);
  std::uint32_t (*unpack)(const GfxSurface* surface, std::uint32_t value);
  // No coordinate tests: callers keep (x, y) inside the surface.
  std::uint32_t (*getPixel)(const GfxSurface* surface, std::int32_t x, std::int32_t y);
  void (*putPixel)(GfxSurface* surface, std::int32_t x, std::int32_t y, std::uint32_t value);
};

const GfxPixelAccessors* GfxGetPixelAccessors(std::uint32_t code);

// none on failure, with nothing left allocated. A given header is initialised in
// place; given pixels or palette are used and never freed.
GfxSurface* GfxSurfaceCreate(GfxSurface* header, std::uint32_t format, std::int32_t width, std::int32_t height,
                             void* pixels, std::int32_t paletteCount, std::uint32_t* palette);
// Also takes the surface's image handle back: from then on it names nothing.
void GfxSurfaceFree(GfxSurface* surface);

// The kind of the host handles that name surfaces as image handles ("image").
extern const quor::HostHandleKind kGfxSurfaceHandleKind;

inline std::uint32_t GfxSurfaceGetFormat(const GfxSurface* s) { return s->flags & kGfxSurfaceFormatMask; }
inline std::int32_t GfxSurfaceGetWidth(const GfxSurface* s) { return s->width; }
inline std::int32_t GfxSurfaceGetHeight(const GfxSurface* s) { return s->height; }
inline std::int32_t GfxSurfaceGetRowLength(const GfxSurface* s) { return s->rowLength; }
inline void GfxSurfaceSetRowLength(GfxSurface* s, std::int32_t rowLength) {
  s->rowLength = static_cast<std::uint16_t>(rowLength);
}

// 0 / nothing outside the surface.
std::uint32_t GfxSurfaceGetPixel(const GfxSurface* surface, std::int32_t x, std::int32_t y);
void GfxSurfaceSetPixel(GfxSurface* surface, std::int32_t x, std::int32_t y, std::uint32_t value);

// Rectangles of 0xAARRGGBB values; rowStep ints between destination (source) rows.
void GfxSurfaceReadArgb(std::uint32_t* destination, std::int32_t rowStep, const GfxSurface* surface, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height);
void GfxSurfaceWriteArgb(const std::uint32_t* source, std::int32_t rowStep, GfxSurface* surface, std::int32_t x,
                         std::int32_t y, std::int32_t width, std::int32_t height);

// The address of pixel (x, y) of a surface whose pixels are T.
template <class T>
inline T* GfxSurfacePixelAt(const GfxSurface* s, std::int64_t x, std::int64_t y) {
  return static_cast<T*>(s->pixels) + y * s->rowLength + x;
}
