/*
 * Prepares and runs image copies between surfaces under eight flips and rotations. Each transform
 * is reduced to a source step per destination column and per row; the fast back ends receive these
 * steps in a job, with the addresses of the first pixels, and do the walk themselves. The generic
 * path reads the same table but moves coordinates and goes through pixel accessors. Both expect
 * the source position to be the transform's start corner already, and width and height to be those
 * of the destination area.
 */
#include "graphics/backend/gfx_blit.h"

#include "graphics/surface/gfx_surface.h"

// For a 3 × 2 image at (0, 0), entry 1 starts at the bottom left, (0, 1). Its first destination
// row reads (0, 1), (0, 0), the next (1, 1), (1, 0), giving an area 2 wide and 3 high.
const GfxTransform GfxTransforms[kGfxTransformCount] = {
    {+1, 0, 0, +1, 0, 0, 0},   // none
    {0, -1, +1, 0, 0, 1, 1},   // rotate 90° clockwise
    {-1, 0, 0, -1, 1, 1, 0},   // rotate 180°
    {0, +1, -1, 0, 1, 0, 1},   // rotate 270° clockwise
    {-1, 0, 0, +1, 1, 0, 0},   // mirror
    {0, -1, -1, 0, 1, 1, 1},   // mirror, rotate 90°
    {+1, 0, 0, -1, 0, 1, 0},   // mirror, rotate 180°
    {0, +1, +1, 0, 0, 0, 1},   // mirror, rotate 270°
};

// Indexed by the Java number, which must be below 8: 5, a rotation by 90°, gives engine code 1,
// and 2, a mirror, gives 4.
const std::uint32_t GfxJavaTransformTable[kGfxTransformCount] = {0, 6, 4, 2, 7, 1, 3, 5};

GfxBlitJob GfxMakeBlitJob(GfxContext* context, std::int32_t x, std::int32_t y, const GfxSurface* source,
                          std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                          std::uint32_t flags, std::int32_t sourceBytes, std::int32_t destinationBytes) {
  const GfxSurface* destination = context->surface;
  const GfxTransform& t = GfxTransforms[GfxBlitTransform(flags) & 7];
  std::ptrdiff_t sourceRow = source->rowLength;
  std::ptrdiff_t destinationRow = destination->rowLength;
  GfxBlitJob job{};
  // Folds the x and y steps into one pixel offset: with a row length of 100, entry 1 gives a
  // column step of -100 and a row step of +1.
  job.sourceColumnStep = t.columnX + t.columnY * sourceRow;
  job.sourceRowStep = t.rowX + t.rowY * sourceRow;
  job.destinationColumnStep = 1;
  job.destinationRowStep = destinationRow;
  job.width = width;
  job.height = height;
  job.flags = flags;

  std::ptrdiff_t firstColumn = 0, firstRow = 0;
  // Within one surface, transform 0 walks away from the overlap so that every source
  // pixel is read before it is overwritten.
  if (GfxBlitTransform(flags) == 0 && source == destination) {
    // Moving 5 pixels from x 10 to x 12 forwards would overwrite 12 before it is read, so the walk
    // starts at column 4 and copies 14 to 16 first. The 64-bit sum cannot overflow near the top of
    // the coordinate range.
    if (x > sourceX && std::int64_t{x} < std::int64_t{sourceX} + width) {
      firstColumn = width - 1;
      job.sourceColumnStep = -1;
      job.destinationColumnStep = -1;
    }
    if (y > sourceY && std::int64_t{y} < std::int64_t{sourceY} + height) {
      firstRow = height - 1;
      job.sourceRowStep = -sourceRow;
      job.destinationRowStep = -destinationRow;
    }
  }
  const auto* sourceBase = static_cast<const std::uint8_t*>(source->pixels);
  auto* destinationBase = static_cast<std::uint8_t*>(destination->pixels);
  // Offsets are counted in pixels and scaled to bytes last, so the byte sizes passed in must match
  // the pixel types the job is later walked with.
  job.source = sourceBase + ((sourceY + firstRow) * sourceRow + sourceX + firstColumn) * sourceBytes;
  job.destination = destinationBase + ((y + firstRow) * destinationRow + x + firstColumn) * destinationBytes;
  return job;
}

void GfxExpandPalette(const GfxSurface* source, std::uint32_t* entries256) {
  // A surface without a palette counts as having none of its entries, so the whole table becomes
  // 0.
  std::int32_t count = source->palette ? source->paletteCount : 0;
  for (std::int32_t i = 0; i < 256; ++i) entries256[i] = i < count ? source->palette[i] : 0;
}

void GfxGenericBlit(GfxContext* context, std::int32_t x, std::int32_t y, const GfxSurface* source,
                    std::int32_t sourceX, std::int32_t sourceY, std::int32_t width, std::int32_t height,
                    std::uint32_t flags) {
  GfxSurface* destination = context->surface;
  const GfxPixelAccessors* in = GfxGetPixelAccessors(GfxSurfaceGetFormat(source));
  const GfxPixelAccessors* out = context->accessors;
  const GfxTransform& t = GfxTransforms[GfxBlitTransform(flags) & 7];
  // Any mode other than alpha counts as a plain copy here, so even fully transparent pixels are
  // written.
  bool blend = GfxBlitMode(flags) == GFX_BLEND_ALPHA;
  for (std::int32_t j = 0; j < height; ++j) {
    std::int32_t sx = sourceX + j * t.rowX;
    std::int32_t sy = sourceY + j * t.rowY;
    for (std::int32_t i = 0; i < width; ++i, sx += t.columnX, sy += t.columnY) {
      std::uint32_t pixel = in->getPixel(source, sx, sy);
      std::uint32_t alpha = pixel >> 24;
      if (!blend || alpha == 0xFF) out->putPixel(destination, x + i, y + j, pixel);
      else if (alpha != 0)
        out->putPixel(destination, x + i, y + j, GfxBlendAlpha(pixel, out->getPixel(destination, x + i, y + j)));
    }
  }
}
