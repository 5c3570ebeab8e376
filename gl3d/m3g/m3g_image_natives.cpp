// Natives of Image2D: images from byte arrays, empty mutable images, images converted
// from an lcdui Image, updates and getters. None raises: a buffer that cannot be had
// gives the failure result without an engine call.
#include <algorithm>

#include "gl3d/m3g/m3g_natives.h"
#include "graphics/porting/rk_graphics.h"

using quor::M3gNativeCall;
using quor::OmHandle;

namespace quor {

namespace {

// Repeating the top bits in the low ones spreads 0..31 over the full 0..255: 31 gives 248 | 7 =
// 255, and 16 gives 128 | 4 = 132. A bare shift would stop at 248.
std::uint8_t widen5(std::uint32_t v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }

// The weights add up to 256, so the shift by 8 brings white back to exactly 255 and the result
// fits a byte. Pure red gives 77 * 255 >> 8 = 76.
std::uint8_t luminance(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((77 * r + 154 * g + 25 * b) >> 8);
}

// One source pixel as the format's bytes; hasAlpha false reads alpha as the luminance
// (for ALPHA) or 255.
void convertPixel(std::int32_t format, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                  bool hasAlpha, std::uint8_t* out) {
  const std::uint8_t y = luminance(r, g, b);
  switch (format) {
    case M3G_IMAGE_ALPHA: out[0] = hasAlpha ? static_cast<std::uint8_t>(a) : y; break;
    case M3G_IMAGE_LUMINANCE: out[0] = y; break;
    case M3G_IMAGE_LUMINANCE_ALPHA:
      out[0] = y;
      out[1] = hasAlpha ? static_cast<std::uint8_t>(a) : 255;
      break;
    case M3G_IMAGE_RGB:
    case M3G_IMAGE_RGBA:
      out[0] = static_cast<std::uint8_t>(r);
      out[1] = static_cast<std::uint8_t>(g);
      out[2] = static_cast<std::uint8_t>(b);
      // A packed RGB pixel has no fourth byte: writing one would reach into the next pixel.
      if (format == M3G_IMAGE_RGBA) out[3] = hasAlpha ? static_cast<std::uint8_t>(a) : 255;
      break;
    // A format not listed writes nothing, so its pixels stay as the buffer came.
    default: break;
  }
}

// Pixels of kind 2 (RGB555) and 4 (ARGB8888), row after row from the start of the
// pixel memory; other kinds leave the buffer zero.
void convertSurface(const RkImageInfo& info, std::int32_t format, std::int32_t bytesPerPixel, std::uint8_t* out) {
  const std::size_t count = std::size_t(info.width) * info.height;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* o = out + i * bytesPerPixel;
    if (info.kind == 2) {
      const std::uint32_t p = static_cast<const std::uint16_t*>(info.pixels)[i];
      // The top bit is ignored and no alpha is passed on: 0x7C00 is full red, and as
      // M3G_IMAGE_ALPHA it comes out as its luminance, 76.
      convertPixel(format, widen5((p >> 10) & 31), widen5((p >> 5) & 31), widen5(p & 31), 255, false, o);
    } else if (info.kind == 4) {
      const std::uint32_t p = static_cast<const std::uint32_t*>(info.pixels)[i];
      // Alpha is the top byte of the word: 0x80FF0000 becomes the RGBA bytes 255, 0, 0, 128.
      convertPixel(format, (p >> 16) & 255, (p >> 8) & 255, p & 255, p >> 24, true, o);
    }
  }
}

}  // namespace

// Gives the new peer, or 0 for whatever goes wrong on the way; the engine's own error code is
// dropped. objectParam is the index of the parameter that holds the lcdui Image, not a value.
M3gHandle m3gCreateImage2DFromImage(M3gNativeCall& c, std::int32_t format, std::int32_t objectParam,
                                    std::int32_t bytesPerPixel) {
  std::int32_t ignored = 0;
  // arrayParam is used only to get a handle on the object; the length it reports has no use for an
  // Image.
  OmHandle image = c.arrayParam(objectParam, &ignored);
  OmHandle clazz = c.slot();
  // The parameter may hold some other object, so its class is checked before "_nId" is read from
  // it.
  if (!*image || !omHandleIF_findClass("javax/microedition/lcdui/Image", clazz) ||
      !omHandleIF_isInstanceOf(image, clazz))
    return 0;
  OmFieldId id = omHandleIF_getFieldId(clazz, "_nId", "I");
  if (!id) return 0;
  RkImageInfo info{};
  if (!RkImageGetInfo(omHandleIF_getIntField(image, id), &info) || !info.pixels) return 0;
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return 0;
  auto* pixels = static_cast<std::uint8_t*>(c.buffer(std::int32_t(info.width) * info.height * bytesPerPixel));
  if (!pixels) return 0;
  convertSurface(info, format, bytesPerPixel, pixels);
  std::int32_t error = 0;
  return m3gCreateImage2D(format, info.width, info.height, pixels, &error);
}

}  // namespace quor

M3G_NATIVE(Image2D, makeI) {
  M3gNativeCall c;
  const std::int32_t format = c.intParam(1), bytesPerPixel = c.intParam(3);
  quor::m3gReturnNew(c, quor::m3gCreateImage2DFromImage(c, format, 2, bytesPerPixel));
}

M3G_NATIVE(Image2D, makeI2) {
  M3gNativeCall c;
  const std::int32_t format = c.intParam(1), width = c.intParam(2), height = c.intParam(3);
  std::int32_t length = 0;
  OmHandle pixels = c.arrayParam(4, &length);
  // A negative length leaves b null and so ends in peer 0 without an engine call.
  const auto* b = length >= 0 ? static_cast<const std::uint8_t*>(c.lend(pixels, length)) : nullptr;
  // The engine reads the whole image: an array shorter than that is not passed.
  const bool fits = b && std::int64_t(length) >= std::int64_t(width) * height * m3gImageBytesPerPixel(format);
  // The error is not passed on: an array that is too short and an image the engine refuses both
  // come out as peer 0.
  std::int32_t error = 0;
  quor::m3gReturnNew(c, fits ? m3gCreateImage2D(format, width, height, b, &error) : 0);
}

M3G_NATIVE(Image2D, makeI3) {
  M3gNativeCall c;
  const std::int32_t format = c.intParam(1), width = c.intParam(2), height = c.intParam(3);
  std::int32_t indexLength = 0, paletteLength = 0;
  OmHandle indices = c.arrayParam(4, &indexLength);
  OmHandle palette = c.arrayParam(5, &paletteLength);
  const std::int32_t passedLength = c.intParam(6);
  const auto* i = indexLength >= 0 ? static_cast<const std::uint8_t*>(c.lend(indices, indexLength)) : nullptr;
  const auto* p = paletteLength >= 0 ? static_cast<const std::uint8_t*>(c.lend(palette, paletteLength)) : nullptr;
  // Each pixel is one index byte, so the format plays no part: 100 by 50 needs 5000 indices. The
  // product is taken in 64 bits, because 65536 by 65536 would be 0 in 32 bits and any array would
  // seem long enough.
  const bool fits = i && p && std::int64_t(indexLength) >= std::int64_t(width) * height;
  std::int32_t error = 0;
  // The palette length is cut to what the array holds: a stated 768 with an array of 300 passes
  // 300.
  quor::m3gReturnNew(
      c,
      fits ? m3gCreatePalettedImage2D(format, width, height, i, p, std::min(passedLength, paletteLength), &error) : 0);
}

M3G_NATIVE(Image2D, makeI4) {
  M3gNativeCall c;
  std::int32_t error = 0;
  quor::m3gReturnNew(c, m3gCreateMutableImage2D(c.intParam(1), c.intParam(2), c.intParam(3), &error));
}

// Returns 1 when the receiver or the bytes cannot be had, else 0. An array too short for the
// rectangle also gives 0 and leaves the image as it was, so 0 does not prove that pixels changed.
M3G_NATIVE(Image2D, NTVset) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (!s) return c.returnInt(1);
  const std::int32_t x = c.intParam(1), y = c.intParam(2), width = c.intParam(3), height = c.intParam(4);
  std::int32_t length = 0;
  OmHandle pixels = c.arrayParam(5, &length);
  const auto* b = length >= 0 ? static_cast<const std::uint8_t*>(c.lend(pixels, length)) : nullptr;
  if (!b) return c.returnInt(1);
  // The need is measured by the rectangle and the image's own format, not by the whole image: 16
  // by 16 at 4 bytes a pixel needs 1024.
  if (std::int64_t(length) >= std::int64_t(width) * height * m3gImageBytesPerPixel(m3gImageFormat(s)))
    m3gImageSet(s, x, y, width, height, b);
  c.returnInt(0);
}

M3G_BOOL_OF_SELF(Image2D, NTVisMutable, m3gImageIsMutable(s))
M3G_INT_OF_SELF(Image2D, NTVgetFormat, m3gImageFormat(s))
M3G_INT_OF_SELF(Image2D, NTVgetWidth, m3gImageWidth(s))
M3G_INT_OF_SELF(Image2D, NTVgetHeight, m3gImageHeight(s))
// Both clear "p", so a closed image is never released twice.
M3G_NATIVE(Image2D, finalize) { quor::m3gFinalizeReceiver(m3gRelease); }
M3G_NATIVE(Image2D, closeI) { quor::m3gFinalizeReceiver(m3gRelease); }
