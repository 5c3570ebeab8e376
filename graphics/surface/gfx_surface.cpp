#include "graphics/surface/gfx_surface.h"

#include <cstring>

#include "vm/platform/Psai.h"

namespace {

template <class T>
T load(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  return *GfxSurfacePixelAt<T>(s, x, y);
}
template <class T>
void store(const GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t v) {
  *GfxSurfacePixelAt<T>(s, x, y) = static_cast<T>(v);
}

// One accessor record per format, built from the packing rules.
template <std::uint32_t kFormat, class T>
struct PackedAccessors {
  static std::uint32_t pack(const GfxSurface*, std::uint32_t c) { return GfxArgbToPixel(kFormat, c); }
  static std::uint32_t unpack(const GfxSurface*, std::uint32_t v) { return GfxPixelToArgb(kFormat, v); }
  static std::uint32_t get(const GfxSurface* s, std::int32_t x, std::int32_t y) {
    return GfxPixelToArgb(kFormat, load<T>(s, x, y));
  }
  static void put(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t c) {
    store<T>(s, x, y, GfxArgbToPixel(kFormat, c));
  }
  static constexpr GfxPixelAccessors record{pack, unpack, get, put};
};

std::uint32_t zeroPack(const GfxSurface*, std::uint32_t) { return 0; }
std::uint32_t zeroGet(const GfxSurface*, std::int32_t, std::int32_t) { return 0; }
void noPut(GfxSurface*, std::int32_t, std::int32_t, std::uint32_t) {}

std::uint32_t rgb888Get(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (static_cast<std::int64_t>(y) * s->rowLength + x) * 3;
  return 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}
void rgb888Put(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t c) {
  auto* p = static_cast<std::uint8_t*>(s->pixels) + (static_cast<std::int64_t>(y) * s->rowLength + x) * 3;
  p[0] = static_cast<std::uint8_t>(c >> 16);
  p[1] = static_cast<std::uint8_t>(c >> 8);
  p[2] = static_cast<std::uint8_t>(c);
}

std::uint32_t indexedPack(const GfxSurface*, std::uint32_t) { return 0xFFFF0000u; }
// An index past the palette reads as 0 rather than past the palette's memory.
std::uint32_t indexedUnpack(const GfxSurface* s, std::uint32_t v) {
  return s->palette && v < s->paletteCount ? s->palette[v] : 0;
}
std::uint32_t indexedGet(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  return indexedUnpack(s, load<std::uint8_t>(s, x, y));
}
void indexedPut(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t v) { store<std::uint8_t>(s, x, y, v); }

const GfxPixelAccessors kAccessors[kGfxFormatCount] = {
    {zeroPack, zeroPack, zeroGet, noPut},
    PackedAccessors<GFX_FORMAT_RGB555, std::uint16_t>::record,
    PackedAccessors<GFX_FORMAT_RGB565, std::uint16_t>::record,
    {PackedAccessors<GFX_FORMAT_RGB888, std::uint32_t>::pack, PackedAccessors<GFX_FORMAT_RGB888, std::uint32_t>::unpack,
     rgb888Get, rgb888Put},
    PackedAccessors<GFX_FORMAT_ARGB8888, std::uint32_t>::record,
    PackedAccessors<GFX_FORMAT_ARGB4444, std::uint16_t>::record,
    {indexedPack, indexedUnpack, indexedGet, indexedPut},
    PackedAccessors<GFX_FORMAT_RGBA8888, std::uint32_t>::record,
    PackedAccessors<GFX_FORMAT_BGR555, std::uint16_t>::record,
};

bool inside(const GfxSurface* s, std::int64_t x, std::int64_t y) {
  return x >= 0 && y >= 0 && x < s->width && y < s->height;
}

}  // namespace

const GfxPixelAccessors* GfxGetPixelAccessors(std::uint32_t code) {
  return &kAccessors[code < kGfxFormatCount ? code : 0];
}

GfxSurface* GfxSurfaceCreate(GfxSurface* header, std::uint32_t format, std::int32_t width, std::int32_t height,
                             void* pixels, std::int32_t paletteCount, std::uint32_t* palette) {
  if (width <= 0 || width > 65535 || height <= 0 || height > 65535 || format >= kGfxFormatCount) return nullptr;
  if (format == GFX_FORMAT_INDEXED8 ? (paletteCount <= 0 || paletteCount > 256) : (paletteCount != 0 || palette))
    return nullptr;

  std::uint64_t headerBytes = header ? 0 : sizeof(GfxSurface);
  std::uint64_t paletteBytes = palette ? 0 : static_cast<std::uint64_t>(paletteCount) * 4;
  std::uint64_t pixelBytes =
      pixels ? 0 : static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(GfxPixelFormatRowBytes(format, width));
  std::uint64_t blockBytes = headerBytes + paletteBytes + pixelBytes;

  std::uint32_t flags = format | (GfxPixelFormatHasAlpha(format) ? kGfxSurfaceAlphaFormat : 0);
  if (blockBytes != 0) {
    if (blockBytes > kGfxSurfaceMaxBlock) return nullptr;
    auto* block = static_cast<std::uint8_t*>(PsaiMemoryAlloc(blockBytes));
    if (!block) return nullptr;
    std::memset(block, 0, blockBytes);
    std::uint8_t* next = block;
    if (!header) {
      header = reinterpret_cast<GfxSurface*>(next);
      next += headerBytes;
      flags |= kGfxSurfaceOwnsHeader;
    }
    if (paletteBytes) {
      palette = reinterpret_cast<std::uint32_t*>(next);
      next += paletteBytes;
      flags |= kGfxSurfaceOwnsPalette;
    }
    if (pixelBytes) {
      pixels = next;
      flags |= kGfxSurfaceOwnsPixels;
    }
  }
  *header = GfxSurface{pixels, palette, flags, 0, static_cast<std::uint16_t>(paletteCount),
                       static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                       static_cast<std::uint16_t>(width)};
  return header;
}

void GfxSurfaceFree(GfxSurface* surface) {
  if (!surface) return;
  // The block starts at the first part that was allocated with it.
  if (surface->flags & kGfxSurfaceOwnsHeader) PsaiMemoryFree(surface);
  else if (surface->flags & kGfxSurfaceOwnsPalette) PsaiMemoryFree(surface->palette);
  else if (surface->flags & kGfxSurfaceOwnsPixels) PsaiMemoryFree(surface->pixels);
}

std::uint32_t GfxSurfaceGetPixel(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  if (!inside(s, x, y)) return 0;
  return GfxGetPixelAccessors(GfxSurfaceGetFormat(s))->getPixel(s, x, y);
}

void GfxSurfaceSetPixel(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t value) {
  if (inside(s, x, y)) GfxGetPixelAccessors(GfxSurfaceGetFormat(s))->putPixel(s, x, y, value);
}

void GfxSurfaceReadArgb(std::uint32_t* destination, std::int32_t rowStep, const GfxSurface* surface, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height) {
  for (std::int32_t j = 0; j < height; ++j, destination += rowStep)
    for (std::int32_t i = 0; i < width; ++i)
      destination[i] = inside(surface, std::int64_t{x} + i, std::int64_t{y} + j)
                           ? GfxSurfaceGetPixel(surface, x + i, y + j)
                           : 0;
}

void GfxSurfaceWriteArgb(const std::uint32_t* source, std::int32_t rowStep, GfxSurface* surface, std::int32_t x,
                         std::int32_t y, std::int32_t width, std::int32_t height) {
  for (std::int32_t j = 0; j < height; ++j, source += rowStep)
    for (std::int32_t i = 0; i < width; ++i)
      if (inside(surface, std::int64_t{x} + i, std::int64_t{y} + j)) GfxSurfaceSetPixel(surface, x + i, y + j, source[i]);
}
