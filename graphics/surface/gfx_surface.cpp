/*
 * Creates and frees pixel surfaces, and reads and writes their pixels through one record of
 * function pointers per format. The format code in the low byte of a surface's flags selects the
 * record, so a surface must be created before its pixels are used. The single-pixel and rectangle
 * functions clip to the surface first, because the functions in the records do no coordinate tests
 * of their own. Creation puts whichever parts the caller did not give into one block and marks
 * them with ownership bits, and freeing reads those bits to find where the block starts.
 */
#include "graphics/surface/gfx_surface.h"

#include <algorithm>
#include <cstring>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiZeroedMemory.h"

namespace {

template <class T>
T load(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  return *GfxSurfacePixelAt<T>(s, x, y);
}
// The value is narrowed to T, so a one-byte pixel keeps only the low eight bits: 0xFFFFFF03 is
// stored as 0x03.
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
  // A pixel takes three bytes and rowLength counts pixels, so the whole pixel offset is multiplied
  // by 3: with a rowLength of 5, pixel (1, 2) starts at byte (2 * 5 + 1) * 3 = 33. The sum is made
  // in 64 bits because the largest coordinates would overflow 32. The bytes lie in the order red,
  // green, blue.
  const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (static_cast<std::int64_t>(y) * s->rowLength + x) * 3;
  return 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
}
void rgb888Put(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t c) {
  auto* p = static_cast<std::uint8_t*>(s->pixels) + (static_cast<std::int64_t>(y) * s->rowLength + x) * 3;
  p[0] = static_cast<std::uint8_t>(c >> 16);
  p[1] = static_cast<std::uint8_t>(c >> 8);
  p[2] = static_cast<std::uint8_t>(c);
}

// No palette entry is searched for: each colour packs to the same value.
std::uint32_t indexedPack(const GfxSurface*, std::uint32_t) { return 0xFFFF0000u; }
// An index past the palette reads as 0 rather than past the palette's memory.
std::uint32_t indexedUnpack(const GfxSurface* s, std::uint32_t v) {
  return s->palette && v < s->paletteCount ? s->palette[v] : 0;
}
std::uint32_t indexedGet(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  return indexedUnpack(s, load<std::uint8_t>(s, x, y));
}
// The value is a palette index here, not a colour, while indexedGet returns the palette's colour.
// Writing back what was read therefore does not restore the pixel.
void indexedPut(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t v) { store<std::uint8_t>(s, x, y, v); }

// Indexed by format code, so the order of the entries must follow the codes. Entry 0 reads as 0
// and ignores writes. RGB888 takes only pack and unpack from the template, since its three-byte
// pixels cannot be loaded or stored as one T.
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
  // An unknown code falls back to entry 0, so the result is never null and callers need no test.
  return &kAccessors[code < kGfxFormatCount ? code : 0];
}

GfxSurface* GfxSurfaceCreate(GfxSurface* header, std::uint32_t format, std::int32_t width, std::int32_t height,
                             void* pixels, std::int32_t paletteCount, std::uint32_t* palette) {
  // The header keeps both sizes in 16 bits, which sets the upper limit of 65535.
  if (width <= 0 || width > 65535 || height <= 0 || height > 65535 || format >= kGfxFormatCount) return nullptr;
  // An indexed surface needs a count from 1 to 256 even when the caller brings the palette; the
  // other formats must come with neither a count nor a palette.
  if (format == GFX_FORMAT_INDEXED8 ? (paletteCount <= 0 || paletteCount > 256) : (paletteCount != 0 || palette))
    return nullptr;

  // A part the caller supplies counts as 0 bytes. The sums are made in 64 bits so that a huge
  // surface cannot wrap to a small block: 65535 by 32769 pixels of 2 bytes need 4295032830 bytes,
  // which 32 bits would cut to 65534.
  std::uint64_t headerBytes = header ? 0 : sizeof(GfxSurface);
  std::uint64_t paletteBytes = palette ? 0 : static_cast<std::uint64_t>(paletteCount) * 4;
  std::uint64_t pixelBytes =
      pixels ? 0 : static_cast<std::uint64_t>(height) * static_cast<std::uint64_t>(GfxPixelFormatRowBytes(format, width));
  std::uint64_t blockBytes = headerBytes + paletteBytes + pixelBytes;

  std::uint32_t flags = format | (GfxPixelFormatHasAlpha(format) ? kGfxSurfaceAlphaFormat : 0);
  if (blockBytes != 0) {
    if (blockBytes > kGfxSurfaceMaxBlock) return nullptr;
    // Zeroed by the arena, which leaves pages never written untouched: a surface that is
    // never drawn costs no memory.
    auto* block = static_cast<std::uint8_t*>(PsaiMemoryAllocZeroed(blockBytes));
    // The header is written only at the end, so a caller's header is still unchanged on each
    // failing return.
    if (!block) return nullptr;
    // The parts follow each other as header, palette, pixels. The sizes of the first two are
    // multiples of 4, which keeps 32-bit pixels aligned.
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

const quor::HostHandleKind kGfxSurfaceHandleKind{"image"};

// One call frees the whole block, so the tests must run in the order in which creation laid the
// parts out. With a caller's header over an allocated palette and pixels, for example, the
// palette's address is the block's address and the pixels go with it.
void GfxSurfaceFree(GfxSurface* surface) {
  if (!surface) return;
  // The handle is released while the surface still exists, so no handle is left naming freed
  // memory. This happens for a caller's header too.
  quor::hostHandleRelease(kGfxSurfaceHandleKind, surface);
  // The block starts at the first part that was allocated with it.
  if (surface->flags & kGfxSurfaceOwnsHeader) PsaiMemoryFree(surface);
  else if (surface->flags & kGfxSurfaceOwnsPalette) PsaiMemoryFree(surface->palette);
  else if (surface->flags & kGfxSurfaceOwnsPixels) PsaiMemoryFree(surface->pixels);
}

std::uint32_t GfxSurfaceGetPixel(const GfxSurface* s, std::int32_t x, std::int32_t y) {
  if (!inside(s, x, y)) return 0;
  return GfxGetPixelAccessors(GfxSurfaceGetFormat(s))->getPixel(s, x, y);
}

// The value is 0xAARRGGBB except on an indexed surface, where its low byte is the palette index.
void GfxSurfaceSetPixel(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t value) {
  if (inside(s, x, y)) GfxGetPixelAccessors(GfxSurfaceGetFormat(s))->putPixel(s, x, y, value);
}

namespace {

// The part of a rectangle inside the surface, as offsets into the caller's rows: false
// when nothing of it is inside.
struct Inside {
  std::int32_t x, y, width, height, skipColumns, skipRows;
};
bool insidePart(const GfxSurface* s, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                Inside* in) {
  // The edges are computed in 64 bits, so x + width cannot overflow. For x = -1 and width = 2 on a
  // surface 4 wide, left is 0 and right is 1: one column remains and skipColumns is 1. A zero or
  // negative size leaves left >= right and counts as nothing inside.
  const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, s->width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, s->height);
  if (left >= right || top >= bottom) return false;
  *in = Inside{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right - left),
               static_cast<std::int32_t>(bottom - top), static_cast<std::int32_t>(left - x),
               static_cast<std::int32_t>(top - y)};
  return true;
}

}  // namespace

// Row by row over the part inside the surface, with the format's accessors looked up once
// (32-bit ARGB rows are copied whole).
void GfxSurfaceReadArgb(std::uint32_t* destination, std::int32_t rowStep, const GfxSurface* surface, std::int32_t x,
                        std::int32_t y, std::int32_t width, std::int32_t height) {
  // The whole rectangle is cleared before clipping, so what lies outside the surface reads as 0
  // even when nothing is inside. The width test keeps a negative width from turning into a huge
  // size_t.
  for (std::int32_t j = 0; j < height; ++j)
    if (width > 0) std::memset(destination + static_cast<std::int64_t>(j) * rowStep, 0, std::size_t(width) * 4);
  Inside in;
  if (!insidePart(surface, x, y, width, height, &in)) return;
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
  for (std::int32_t j = 0; j < in.height; ++j) {
    // The clipped part keeps its place in the caller's rectangle: for a read at (-1, -1), pixel
    // (0, 0) goes to destination[rowStep + 1].
    std::uint32_t* out = destination + static_cast<std::int64_t>(in.skipRows + j) * rowStep + in.skipColumns;
    if (format == GFX_FORMAT_ARGB8888) {
      std::memcpy(out, GfxSurfacePixelAt<std::uint32_t>(surface, in.x, in.y + j), std::size_t(in.width) * 4);
      continue;
    }
    for (std::int32_t i = 0; i < in.width; ++i) out[i] = a->getPixel(surface, in.x + i, in.y + j);
  }
}

// Source values that fall outside the surface are skipped without being read. On an indexed
// surface the source holds palette indices, as putPixel expects there.
void GfxSurfaceWriteArgb(const std::uint32_t* source, std::int32_t rowStep, GfxSurface* surface, std::int32_t x,
                         std::int32_t y, std::int32_t width, std::int32_t height) {
  Inside in;
  if (!insidePart(surface, x, y, width, height, &in)) return;
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
  for (std::int32_t j = 0; j < in.height; ++j) {
    const std::uint32_t* from = source + static_cast<std::int64_t>(in.skipRows + j) * rowStep + in.skipColumns;
    if (format == GFX_FORMAT_ARGB8888) {
      std::memcpy(GfxSurfacePixelAt<std::uint32_t>(surface, in.x, in.y + j), from, std::size_t(in.width) * 4);
      continue;
    }
    for (std::int32_t i = 0; i < in.width; ++i) a->putPixel(surface, in.x + i, in.y + j, from[i]);
  }
}
