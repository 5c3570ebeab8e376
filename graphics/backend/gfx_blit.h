// The image blitter's rules shared by every back end: the flag word, the eight
// transforms, the Java transform numbers, alpha compositing and the walk over source
// and destination with its overlap directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/context/gfx_context.h"

// Flag word: bits 0-3 transform code, bits 4-7 compositing mode.
constexpr std::uint32_t kGfxBlitTransformMask = 0x0F;
constexpr std::uint32_t kGfxBlitModeShift = 4;
enum GfxBlendMode : std::uint32_t { GFX_BLEND_COPY = 0, GFX_BLEND_ALPHA = 1 };
constexpr std::uint32_t kGfxBlitAlpha = GFX_BLEND_ALPHA << kGfxBlitModeShift;

inline std::uint32_t GfxBlitTransform(std::uint32_t flags) { return flags & kGfxBlitTransformMask; }
inline std::uint32_t GfxBlitMode(std::uint32_t flags) { return (flags >> kGfxBlitModeShift) & 0x0F; }

// Source steps per destination column and row; the start corner is (x0 + startRight
// × (W − 1), y0 + startBottom × (H − 1)); swapsSize exchanges the destination's width
// and height.
struct GfxTransform {
  std::int8_t columnX, columnY;
  std::int8_t rowX, rowY;
  std::uint8_t startRight, startBottom;
  std::uint8_t swapsSize;
};
constexpr std::uint32_t kGfxTransformCount = 8;
extern const GfxTransform GfxTransforms[kGfxTransformCount];
// Java transform numbers 0-7 (Sprite, Image) to engine codes.
extern const std::uint32_t GfxJavaTransformTable[kGfxTransformCount];

// Source alpha 0: the destination; otherwise each channel (d × (255 − a) + s × a) >> 8
// with alpha 0xFF.
inline std::uint32_t GfxBlendAlpha(std::uint32_t source, std::uint32_t destination) {
  std::uint32_t a = source >> 24;
  if (a == 0) return destination;
  std::uint32_t inverse = 255 - a;
  std::uint32_t r = (((destination >> 16) & 0xFF) * inverse + ((source >> 16) & 0xFF) * a) >> 8;
  std::uint32_t g = (((destination >> 8) & 0xFF) * inverse + ((source >> 8) & 0xFF) * a) >> 8;
  std::uint32_t b = ((destination & 0xFF) * inverse + (source & 0xFF) * a) >> 8;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// What a fast blit hands its inner loop. The pointers are those of the first pixel
// walked; steps are in pixels.
struct GfxBlitJob {
  const void* source;
  void* destination;
  const std::uint32_t* palette;   // 256 entries for indexed sources (zero past the count)
  std::uint32_t key;              // the source's transparent colour in its own 16-bit format
  std::ptrdiff_t sourceColumnStep;
  std::ptrdiff_t sourceRowStep;
  std::ptrdiff_t destinationColumnStep;  // the x direction
  std::ptrdiff_t destinationRowStep;     // the y direction × row length
  std::int32_t width;
  std::int32_t height;
  std::uint32_t flags;
};

// Fills the job for a blit from source (bytes per pixel sourceBytes) to the context's
// surface (destinationBytes), with the overlap directions of transform 0 within one
// surface. The palette is left to the caller.
GfxBlitJob GfxMakeBlitJob(GfxContext* context, std::int32_t x, std::int32_t y, const GfxSurface* source,
                          std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                          std::uint32_t flags, std::int32_t sourceBytes, std::int32_t destinationBytes);

// An indexed source's palette as 256 entries; indexes past the palette count read 0.
void GfxExpandPalette(const GfxSurface* source, std::uint32_t* entries256);

// Runs op(destination pixel, source pixel) over the job's walk; rows whose steps are
// both +1 run as a plain loop the compiler can vectorise.
template <class D, class S, class Op>
inline void GfxBlitWalk(const GfxBlitJob& job, Op op) {
  auto* dRow = static_cast<D*>(job.destination);
  const auto* sRow = static_cast<const S*>(job.source);
  bool unit = job.sourceColumnStep == 1 && job.destinationColumnStep == 1;
  for (std::int32_t j = 0; j < job.height; ++j) {
    if (unit) {
      for (std::int32_t i = 0; i < job.width; ++i) op(dRow[i], sRow[i]);
    } else {
      D* d = dRow;
      const S* s = sRow;
      for (std::int32_t i = 0; i < job.width; ++i, d += job.destinationColumnStep, s += job.sourceColumnStep) op(*d, *s);
    }
    dRow += job.destinationRowStep;
    sRow += job.sourceRowStep;
  }
}

// A plain copy between surfaces of one format: whole rows by memmove when the walk
// runs forwards along rows (overlap within a row included), else pixel by pixel.
template <class P>
inline void GfxBlitCopy(const GfxBlitJob& job) {
  if (job.sourceColumnStep != 1 || job.destinationColumnStep != 1)
    return GfxBlitWalk<P, P>(job, [](P& d, P s) { d = s; });
  const auto* s = static_cast<const P*>(job.source);
  auto* d = static_cast<P*>(job.destination);
  for (std::int32_t j = 0; j < job.height; ++j, s += job.sourceRowStep, d += job.destinationRowStep)
    std::memmove(d, s, static_cast<std::size_t>(job.width) * sizeof(P));
}

// The generic blit: every pixel through the accessors, no overlap reversal, no key.
void GfxGenericBlit(GfxContext* context, std::int32_t x, std::int32_t y, const GfxSurface* source,
                    std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                    std::uint32_t flags);
