// Crop rectangles, which Background and Sprite3D share: setting, animating and reading
// them, and stretching the cropped part of an image over pixels.
#include <cmath>

#include "objects.h"

namespace m3g {

std::int32_t Crop::value(std::int32_t which) const {
  const std::int32_t v[4] = {x, y, width, height};
  return which >= 0 && which < 4 ? v[which] : 0;
}

std::int32_t setCrop(Crop* crop, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::int32_t limit, bool mirrored) {
  const std::int32_t least = mirrored ? -limit : 0;
  if (width < least || width > limit || height < least || height > limit) return M3G_ILLEGAL_ARGUMENT;
  *crop = Crop{x, y, width, height};
  return M3G_NO_ERROR;
}

void applyCrop(Crop* crop, const float* value, std::int32_t components) {
  crop->x = std::int32_t(std::lround(value[0]));
  crop->y = std::int32_t(std::lround(value[1]));
  if (components == 4) {
    crop->width = std::int32_t(std::lround(value[2]));
    crop->height = std::int32_t(std::lround(value[3]));
  }
}

std::uint32_t imageArgb(const Image2D& image, std::int32_t x, std::int32_t y) {
  const std::size_t at = std::size_t(y) * std::size_t(image.width) + std::size_t(x);
  const std::uint8_t* p = image.pixels.data() + at * std::size_t(m3gImageBytesPerPixel(image.format));
  auto grey = [](std::uint32_t l) { return (l << 16) | (l << 8) | l; };
  switch (image.format) {
    case M3G_IMAGE_ALPHA: return (std::uint32_t(p[0]) << 24) | 0xFFFFFFu;
    case M3G_IMAGE_LUMINANCE: return 0xFF000000u | grey(p[0]);
    case M3G_IMAGE_LUMINANCE_ALPHA: return (std::uint32_t(p[1]) << 24) | grey(p[0]);
    case M3G_IMAGE_RGB: return 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    case M3G_IMAGE_RGBA:
      return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    default: return 0;
  }
}

namespace {

// The image column (or row) that pixel i of a span of n pixels shows: the crop's extent
// spread evenly over the span, sampled at the pixel's centre; -1 when it lies outside the
// image and the axis does not repeat.
std::int32_t sourceOf(std::int32_t i, std::int32_t n, std::int32_t cropStart, std::int32_t cropSize,
                      std::int32_t imageSize, bool repeat) {
  const double offset = std::floor((double(i) + 0.5) * double(cropSize) / double(n));
  const std::int64_t s = std::int64_t(cropStart) + std::int64_t(offset);
  if (s >= 0 && s < imageSize) return std::int32_t(s);
  if (!repeat) return -1;
  const std::int64_t wrapped = s % imageSize;
  return std::int32_t(wrapped < 0 ? wrapped + imageSize : wrapped);
}

// The pixels [first, end) of a span of n that show the image along one axis.
bool insideAlong(std::int32_t n, std::int32_t cropStart, std::int32_t cropSize, std::int32_t imageSize,
                 std::int32_t* first, std::int32_t* end) {
  *first = 0;
  while (*first < n && sourceOf(*first, n, cropStart, cropSize, imageSize, false) < 0) ++*first;
  *end = *first;
  while (*end < n && sourceOf(*end, n, cropStart, cropSize, imageSize, false) >= 0) ++*end;
  return *end > *first;
}

}  // namespace

bool cropInsideImage(const Image2D& image, const Crop& crop, std::int32_t spanWidth, std::int32_t spanHeight,
                     std::int32_t inside[4]) {
  if (crop.width == 0 || crop.height == 0) return false;
  return insideAlong(spanWidth, crop.x, crop.width, image.width, &inside[0], &inside[2]) &&
         insideAlong(spanHeight, crop.y, crop.height, image.height, &inside[1], &inside[3]);
}

void sampleCrop(const Image2D& image, const Crop& crop, std::int32_t spanWidth, std::int32_t spanHeight,
                const std::int32_t window[4], bool repeatX, bool repeatY, std::uint32_t outside, std::uint32_t* out,
                std::int32_t stride) {
  if (spanWidth <= 0 || spanHeight <= 0) return;
  for (std::int32_t y = window[1]; y < window[3]; ++y) {
    std::uint32_t* row = out + std::size_t(y - window[1]) * std::size_t(stride);
    const std::int32_t sy = crop.height == 0 ? -1 : sourceOf(y, spanHeight, crop.y, crop.height, image.height, repeatY);
    for (std::int32_t x = window[0]; x < window[2]; ++x) {
      const std::int32_t sx = crop.width == 0 ? -1 : sourceOf(x, spanWidth, crop.x, crop.width, image.width, repeatX);
      row[x - window[0]] = sx < 0 || sy < 0 ? outside : imageArgb(image, sx, sy);
    }
  }
}

}  // namespace m3g
