// Rows of a render target's surface to and from what the pbuffer takes and gives: RGBA
// bytes, or the blitter's 10-10-10-2 words. The common formats have loops of their own
// (eight pixels at a time with SSE2), the others go pixel by pixel.
#include "gl3d/opengles/opgl_pixel_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace opgl {

// Bytes a pixel of the surface takes when its rows can be compared byte for byte with
// what they were: 0 for a palette format, whose colours the palette decides.
std::int32_t comparableBytes(const GfxSurface* surface) {
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  if (format == GFX_FORMAT_INDEXED8 || format == GFX_FORMAT_UNKNOWN) return 0;
  return GfxPixelFormatBits(format) / 8;
}

const std::uint8_t* surfaceRow(const GfxSurface* surface, std::int32_t y) {
  return static_cast<const std::uint8_t*>(surface->pixels) +
         static_cast<std::int64_t>(y) * GfxSurfaceGetRowLength(surface) * (GfxPixelFormatBits(GfxSurfaceGetFormat(surface)) / 8);
}

// Columns left to right (exclusive) of a target row as RGBA bytes (alpha 255), as the
// 0xAARRGGBB values of the surface give them.
void rowToRgba(const TargetRows& t, const GfxSurface* surface, std::int32_t row, std::int32_t left,
               std::int32_t right, std::uint8_t* out) {
  std::int32_t x = left;
  const std::int32_t y = row - t.firstRow;
  if (y >= 0 && y < t.rows) {
    const std::uint32_t format = GfxSurfaceGetFormat(surface);
    const std::int32_t end = std::min(right, t.columns);
    if (format == GFX_FORMAT_RGB555) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(surfaceRow(surface, y));
#if defined(__SSE2__)
      // Eight pixels at a time; v x 255 / 31, truncated (the expansion table), is
      // v x 1053 >> 7 for every 5-bit v.
      const __m128i five = _mm_set1_epi16(0x1F), scale = _mm_set1_epi16(1053), alpha = _mm_set1_epi16(0xFF00);
      for (; x + 8 <= end; x += 8, out += 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 10), five), scale), 7);
        const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(v, 5), five), scale), 7);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, five), scale), 7);
        const __m128i rg = _mm_or_si128(r, _mm_slli_epi16(g, 8)), ba = _mm_or_si128(b, alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(rg, ba));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(rg, ba));
      }
#endif
      for (; x < end; ++x, out += 4) {
        const std::uint32_t v = in[x];
        const std::uint32_t rgba = GfxExpand5[(v >> 10) & 31] | GfxExpand5[(v >> 5) & 31] << 8 |
                                   GfxExpand5[v & 31] << 16 | 0xFF000000u;
        std::memcpy(out, &rgba, 4);
      }
    } else if (format == GFX_FORMAT_ARGB8888) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surfaceRow(surface, y));
      for (; x < end; ++x, out += 4) {
        const std::uint32_t v = in[x];
        const std::uint32_t rgba = (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16 | 0xFF000000u;
        std::memcpy(out, &rgba, 4);
      }
    } else {
      const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
      for (; x < end; ++x, out += 4) {
        const std::uint32_t argb = a->getPixel(surface, x, y);
        out[0] = static_cast<std::uint8_t>(argb >> 16);
        out[1] = static_cast<std::uint8_t>(argb >> 8);
        out[2] = static_cast<std::uint8_t>(argb);
        out[3] = 0xFF;
      }
    }
  }
  // Points outside the surface read as 0.
  for (; x < right; ++x, out += 4) out[0] = out[1] = out[2] = 0, out[3] = 0xFF;
}

// Columns left to right (exclusive) of a target row as the blitter's words.
void rowToWords(const TargetRows& t, const WordTables& b, const GfxSurface* surface, std::int32_t row,
                std::int32_t left, std::int32_t right, std::uint32_t* out) {
  std::int32_t x = left;
  const std::int32_t y = row - t.firstRow;
  if (y >= 0 && y < t.rows) {
    const std::uint32_t format = GfxSurfaceGetFormat(surface);
    const std::int32_t end = std::min(right, t.columns);
    if (format == GFX_FORMAT_RGB555) {
      const auto* in = reinterpret_cast<const std::uint16_t*>(surfaceRow(surface, y));
      for (; x < end; ++x) {
        const std::uint32_t v = in[x];
        *out++ = b.red5[(v >> 10) & 31] | b.green5[(v >> 5) & 31] | b.blue5[v & 31];
      }
    } else if (format == GFX_FORMAT_ARGB8888) {
      const auto* in = reinterpret_cast<const std::uint32_t*>(surfaceRow(surface, y));
      for (; x < end; ++x) {
        const std::uint32_t v = in[x];
        *out++ = b.red[(v >> 16) & 0xFF] | b.green[(v >> 8) & 0xFF] | b.blue[v & 0xFF];
      }
    } else {
      const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
      for (; x < end; ++x) {
        const std::uint32_t v = a->getPixel(surface, x, y);
        *out++ = b.red[(v >> 16) & 0xFF] | b.green[(v >> 8) & 0xFF] | b.blue[v & 0xFF];
      }
    }
  }
  // Points outside the surface read as 0.
  for (; x < right; ++x) *out++ = b.red[0] | b.green[0] | b.blue[0];
}

// Columns left to right (exclusive) of surface row y from the pbuffer's words, each pixel
// written as 0xFFRRGGBB is, with the values a read as RGBA bytes gives.
void wordsToSurface(const WordTables& tables, const std::uint32_t* in, GfxSurface* surface, std::int32_t y,
                    std::int32_t left, std::int32_t right) {
  const std::uint8_t(&e)[3][1024] = tables.eight;
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  in += left;
  if (format == GFX_FORMAT_RGB555) {
    auto* out = reinterpret_cast<std::uint16_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    for (std::int32_t x = left; x < right; ++x) {
      const std::uint32_t v = *in++;
      out[x] = static_cast<std::uint16_t>((e[0][v >> 20 & 0x3FF] >> 3) << 10 | (e[1][v >> 10 & 0x3FF] >> 3) << 5 |
                                          e[2][v & 0x3FF] >> 3);
    }
    return;
  }
  for (std::int32_t x = left; x < right; ++x) {
    const std::uint32_t v = *in++;
    const std::uint32_t argb =
        0xFF000000u | std::uint32_t{e[0][v >> 20 & 0x3FF]} << 16 | std::uint32_t{e[1][v >> 10 & 0x3FF]} << 8 | e[2][v & 0x3FF];
    if (format == GFX_FORMAT_ARGB8888)
      reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)))[x] = argb;
    else
      GfxGetPixelAccessors(format)->putPixel(surface, x, y, argb);
  }
}

// Columns left to right (exclusive) of surface row y from RGBA bytes, each pixel written
// as 0xFFRRGGBB is.
void rgbaToSurface(const std::uint8_t* in, GfxSurface* surface, std::int32_t y, std::int32_t left, std::int32_t right) {
  const std::uint32_t format = GfxSurfaceGetFormat(surface);
  in += static_cast<std::size_t>(left) * 4;
  if (format == GFX_FORMAT_RGB555) {
    auto* out = reinterpret_cast<std::uint16_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    std::int32_t x = left;
#if defined(__SSE2__)
    // Eight pixels at a time: each channel's top five bits into place, the words packed.
    const __m128i five = _mm_set1_epi32(0x1F);
    auto pack = [&](const std::uint8_t* from) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      const __m128i r = _mm_and_si128(_mm_srli_epi32(v, 3), five);
      const __m128i g = _mm_and_si128(_mm_srli_epi32(v, 11), five);
      const __m128i b = _mm_and_si128(_mm_srli_epi32(v, 19), five);
      return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(r, 10), _mm_slli_epi32(g, 5)), b);
    };
    for (; x + 8 <= right; x += 8, in += 32)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(pack(in), pack(in + 16)));
#endif
    for (; x < right; ++x, in += 4) {
      std::uint32_t v;
      std::memcpy(&v, in, 4);
      out[x] = static_cast<std::uint16_t>((v >> 3 & 0x1F) << 10 | (v >> 11 & 0x1F) << 5 | (v >> 19 & 0x1F));
    }
  } else if (format == GFX_FORMAT_ARGB8888) {
    auto* out = reinterpret_cast<std::uint32_t*>(const_cast<std::uint8_t*>(surfaceRow(surface, y)));
    for (std::int32_t x = left; x < right; ++x, in += 4) {
      std::uint32_t v;
      std::memcpy(&v, in, 4);
      out[x] = 0xFF000000u | (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    }
  } else {
    const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
    for (std::int32_t x = left; x < right; ++x, in += 4)
      a->putPixel(surface, x, y, 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2]);
  }
}

}  // namespace opgl
