// Text runs drawn through a cached bitmap in the screen's pixel format: the run is drawn
// in the context colour onto the complement colour, which the blitter's keyed copy then
// skips (flag word 0x10). Glyphs are mono so that no pixel lies between the two.
// The key is only honoured by a blit between surfaces of one 16-bit format, so a
// destination of any other format gets the run from a second cache in ARGB8888 whose
// background is fully transparent: the same mode skips it by its alpha instead.
#include <cstring>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/gfx_font_face.h"
#include "graphics/font/gfx_font_internal.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "vm/platform/Psai.h"

namespace {

// Starting size of both caches in pixels; a longer or taller run makes prepareIn enlarge the one
// it uses.
constexpr std::int32_t kStartWidth = 1024;
constexpr std::int32_t kStartHeight = 128;
constexpr std::uint32_t kKeyedCopy = 0x10;

// The format is meaningful only while pixels is set. Width and height describe the buffer that
// exists or the one to be allocated next, so they hold the starting size before the first run.
struct TextCache {
  void* pixels = nullptr;
  std::uint32_t format = GFX_FORMAT_UNKNOWN;
  std::int32_t width = kStartWidth;
  std::int32_t height = kStartHeight;
};

TextCache gCache;
GfxSurface gCacheHeader;  // static: the blitter reads it as a source surface
TextCache gAlphaCache;    // for destinations in another format than the screen's
GfxSurface gAlphaHeader;

// The LCD's format; the screen format (RGB555) before screen graphics exist.
std::uint32_t screenFormat() {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  if (!screen) return GFX_FORMAT_RGB555;
  const LcdFrameDescriptor& f = screen->frame;
  return GfxFormatFromMasks(f.bitsPerPixel, f.alphaMask, f.redMask, f.greenMask, f.blueMask);
}

// Gives the buffer back and returns the cache to its starting size, so growth caused by one large
// run is not kept. The header is cleared too because it points into the freed pixels.
void freeCache(TextCache& cache, GfxSurface& header) {
  if (cache.pixels) PsaiMemoryFree(cache.pixels);
  cache = TextCache{};
  std::memset(&header, 0, sizeof(header));
}

// Returns a surface of at least the requested size, or null for a format that is not 16 or 32 bits
// or when memory runs out. A buffer that fits and has the same format is reused; its old contents
// remain, so the caller must clear the part it draws on.
GfxSurface* prepareIn(TextCache& cache, GfxSurface& header, std::uint32_t format, std::int32_t width,
                      std::int32_t height) {
  std::int32_t bits = format == GFX_FORMAT_UNKNOWN ? 0 : GfxPixelFormatBits(format);
  if (bits != 16 && bits != 32) return nullptr;
  // This test has to come before the size is raised below: it compares the request with the
  // dimensions the present buffer was allocated for.
  if (cache.pixels && (format != cache.format || width > cache.width || height > cache.height)) {
    PsaiMemoryFree(cache.pixels);
    cache.pixels = nullptr;
  }
  if (height > cache.height) cache.height = height;
  // Widths are rounded up to an even count, 1029 becoming 1030. Dimensions only rise here, so
  // alternating short and long runs do not reallocate each time.
  if (width > cache.width) cache.width = (width + 1) & ~1;
  if (!cache.pixels) {
    std::size_t bytes = static_cast<std::size_t>(cache.width) * cache.height * (bits / 8);
    cache.pixels = PsaiMemoryAlloc(bytes);
    if (!cache.pixels) return nullptr;
    cache.format = format;
  }
  if (!GfxSurfaceCreate(&header, format, cache.width, cache.height, cache.pixels, 0, nullptr)) return nullptr;
  return &header;
}

// Whether a blit from the screen-format cache onto this destination skips the key colour.
bool keyedOnto(const GfxSurface* destination, std::uint32_t screen) {
  return destination && GfxSurfaceGetFormat(destination) == screen && GfxPixelFormatBits(screen) == 16;
}

// Two pixel sizes are enough because prepareIn refuses formats of other widths.
void putPixel(GfxSurface* s, std::int32_t x, std::int32_t y, std::uint32_t value) {
  if (GfxPixelFormatBits(GfxSurfaceGetFormat(s)) == 16)
    *GfxSurfacePixelAt<std::uint16_t>(s, x, y) = static_cast<std::uint16_t>(value);
  else
    *GfxSurfacePixelAt<std::uint32_t>(s, x, y) = value;
}

void fill(GfxSurface* s, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          std::uint32_t value) {
  for (std::int32_t row = y; row < y + height; ++row)
    for (std::int32_t column = x; column < x + width; ++column) putPixel(s, column, row, value);
}

// Draws the run from the left edge, clipping each glyph to the width by height box, because
// slanted or overhanging glyphs can reach past the measured extent. Spacing comes from the advance
// alone, not from the bitmap width.
void drawGlyphs(GfxSurface* s, const GfxFont* font, const char16_t* text, std::int32_t count, std::int32_t width,
                std::int32_t height, std::uint32_t ink) {
  std::int32_t pen = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const GfxGlyph& glyph = GfxFontFaceGlyph(font->face, text[i]);
    // Converts the distance above the baseline to a row from the top of the cell: with ascent 6, a
    // glyph whose top is 6 starts at row 0, one whose top is 4 at row 2.
    std::int32_t top = font->ascent - glyph.top;
    for (std::int32_t row = 0; row < glyph.rows; ++row) {
      std::int32_t y = top + row;
      if (y < 0 || y >= height) continue;
      for (std::int32_t column = 0; column < glyph.width; ++column) {
        std::int32_t x = pen + glyph.left + column;
        if (x >= 0 && x < width && glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column])
          putPixel(s, x, y, ink);
      }
    }
    pen += glyph.advance;
  }
  if (font->style != kGfxFontPlain && (font->style & kGfxFontUnderlined)) {
    std::int32_t offset = 1, thickness = 1;
    GfxFontFaceUnderline(font->face, &offset, &thickness);
    std::int32_t y = font->ascent + offset;
    // Keeps the line inside the cell by moving it up: with ascent 6, offset 1, thickness 2 and
    // height 8, row 7 becomes row 6. A line thicker than the cell gives a negative row and is left
    // out.
    if (y + thickness > height) y = height - thickness;
    if (y >= 0) fill(s, 0, y, width, thickness, ink);
  }
}

}  // namespace

// Exchanges the characters that Windows code page 932 decodes to for the ones the JIS mappings
// use. One unit always yields one unit, so a run keeps its length.
char16_t GfxTextRemap(char16_t unit) {
  switch (unit) {
    case 0x2225: return 0x2016;
    case 0xFF0D: return 0x2212;
    case 0xFF5E: return 0x301C;
    case 0xFFE0: return 0x00A2;
    case 0xFFE1: return 0x00A3;
    case 0xFFE2: return 0x00AC;
    default: return unit;
  }
}

// Remaps into a temporary copy because the caller's text is const. If the copy cannot be
// allocated, the run is drawn unmapped rather than lost.
void GfxTextDrawRemapped(GfxContext* context, std::int32_t x, std::int32_t y, const char16_t* text,
                         std::int32_t count) {
  if (!text || count < 1) return;
  auto* copy = static_cast<char16_t*>(PsaiMemoryAlloc(static_cast<std::size_t>(count) * 2));
  if (!copy) {
    GfxTextRender(context, x, y, text, count);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) copy[i] = GfxTextRemap(text[i]);
  GfxTextRender(context, x, y, copy, count);
  PsaiMemoryFree(copy);
}

void GfxTextRender(GfxContext* context, std::int32_t x, std::int32_t y, const char16_t* text, std::int32_t count) {
  const GfxFont* font = context ? context->font : nullptr;
  // Must precede the test of font->face below, since a record handed out before its first text
  // gets its face here.
  if (font && font != GfxInvalidFont() && text && count > 0) GfxFontMakePending(font);
  if (!font || font == GfxInvalidFont() || !font->face || !text || count < 1) return;
  std::int32_t width = 0, height = 0;
  GfxFontTextExtent(font, text, count, &width, &height);
  // The blank space after the last slanted glyph is taken off the run's width.
  if (font->style & kGfxFontItalic) {
    std::int32_t trailing = 0;
    GfxFontCharTrailing(font, text[count - 1], &trailing);
    width -= trailing;
  }
  if (width <= 0 || height <= 0) return;
  // Rounds to a multiple of four and always leaves at least one spare column: 5 gives 8, and 8
  // gives 12.
  std::int32_t cacheWidth = width + 4 - (width % 4);
  std::uint32_t screen = screenFormat();
  bool keyed = keyedOnto(context->surface, screen);
  GfxSurface* surface = keyed ? prepareIn(gCache, gCacheHeader, screen, cacheWidth, height)
                              : prepareIn(gAlphaCache, gAlphaHeader, GFX_FORMAT_ARGB8888, cacheWidth, height);
  if (!surface) return;
  std::uint32_t rgb = context->colour & 0xFFFFFF;
  // Flipping every bit keeps ink and key apart even after a 16-bit format drops low bits: 0x123456
  // gives 0xEDCBA9.
  std::uint32_t complement = rgb ^ 0xFFFFFF;
  std::uint32_t format = GfxSurfaceGetFormat(surface);
  surface->transparent = complement;
  // For the ARGB8888 cache the complement is stored with alpha 0, while the ink below gets alpha
  // 0xFF; that difference is what the blit skips by.
  std::uint32_t background = keyed ? GfxArgbToPixel(format, 0xFF000000 | complement) : complement;
  // Clears just the area that is blitted, so remains of an earlier, larger run elsewhere in the
  // buffer do no harm.
  fill(surface, 0, 0, width, height, background);
  drawGlyphs(surface, font, text, count, width, height, GfxArgbToPixel(format, 0xFF000000 | rgb));
  // GfxDrawImage takes no context argument, so the destination has to be selected first.
  GfxContextSelect(context);
  GfxDrawImage(x, y, 0, 0, width, height, surface, kKeyedCopy);
  surface->transparent = 0;
}

void GfxTextCacheFree() {
  freeCache(gCache, gCacheHeader);
  freeCache(gAlphaCache, gAlphaHeader);
}

// Forgets both buffers without passing them to PsaiMemoryFree, unlike GfxTextCacheFree; the next
// run allocates afresh at the starting size.
void GfxTextCacheReset() {
  gCache = TextCache{};
  gAlphaCache = TextCache{};
  std::memset(&gCacheHeader, 0, sizeof(gCacheHeader));
  std::memset(&gAlphaHeader, 0, sizeof(gAlphaHeader));
}

// Both queries report the screen-format cache; growth of the ARGB8888 one does not show here.
std::int32_t GfxTextCacheWidth() { return gCache.width; }
std::int32_t GfxTextCacheHeight() { return gCache.height; }
