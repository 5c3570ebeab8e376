// The PNG entry points: the decoder driven by a memory reader with a sink that writes
// 32-bit pixels, and the decoder-table entry that turns them into an ARGB8888 surface.
#include "graphics/image/img_png.h"

#include <algorithm>
#include <cstring>

#include "graphics/image/png_decoder.h"
#include "vm/platform/Psai.h"

namespace {

// Turns a PNG held in memory into 32-bit pixels, and those into an ARGB8888 surface for the
// graphics engine. The size queries read just the fixed header at the front, so a caller can
// reserve memory before decoding. Decoding pulls bytes through the memory reader and hands pixels
// to a sink, which places them by the width and row bytes stored at the head of the buffer, so
// those words are filled in first. The buffer's capacity is not passed along: callers get it from
// ImgPngBufferSize over the same bytes.
constexpr std::uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kInflaterBounds[4] = {256, 10240, 256, 286720};
// Sizes are returned as std::int32_t, so a larger one could not be reported.
constexpr std::uint64_t kBufferSizeLimit = 0x7FFFFFFF;

void* allocateFromPsai(void*, std::size_t size) { return PsaiMemoryAlloc(size); }
void freeToPsai(void*, void* block) { PsaiMemoryFree(block); }

// Stretches a sample to the full 0 to 255 range: the 2-bit maximum gives 3 * 85 = 255 and the
// 4-bit one 15 * 17 = 255. A 16-bit sample keeps its high byte, so 0xABCD becomes 0xAB.
std::uint32_t sampleTo8(std::uint32_t value, std::uint32_t depth) {
  switch (depth) {
    case 1: return value ? 255 : 0;
    case 2: return value * 85;
    case 4: return value * 17;
    case 16: return value >> 8;
    default: return value & 0xFF;
  }
}

std::int32_t writePixel(void* user, std::uint32_t depth, std::uint32_t colour, std::uint32_t alphaFlag,
                        std::uint32_t x, std::uint32_t y, std::uint32_t, std::uint32_t, const std::uint16_t* samples) {
  auto* buffer = static_cast<ImgPixelBuffer*>(user);
  // A pixel flagged as not colour must carry its grey value in all three samples; unequal ones are
  // refused with 0.
  if (!colour && (samples[0] != samples[1] || samples[1] != samples[2])) return 0;
  if (x >= buffer->width || y >= buffer->height) return 0;
  // The pixels start after the three 32-bit header words. In a 10-pixel-wide image (40 row bytes),
  // pixel (3, 2) lies at 12 + 2 * 40 + 3 * 4 = 104.
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>(buffer) + 12 + std::uint64_t{y} * buffer->rowBytes +
                    std::uint64_t{x} * 4;
  // Blue goes first, so that the four bytes read as a little-endian 0xAARRGGBB word. Without alpha
  // the pixel is opaque.
  p[0] = static_cast<std::uint8_t>(sampleTo8(samples[2], depth));
  p[1] = static_cast<std::uint8_t>(sampleTo8(samples[1], depth));
  p[2] = static_cast<std::uint8_t>(sampleTo8(samples[0], depth));
  p[3] = static_cast<std::uint8_t>(alphaFlag ? sampleTo8(samples[3], depth) : 255);
  return 1;
}

// Width and height of a checked header as 64-bit values; false when unusable.
bool headerSize(const std::uint8_t* data, std::int32_t size, std::int32_t checkCrc, std::uint64_t* width,
                std::uint64_t* height) {
  // 33 bytes hold the signature (8) and a whole IHDR chunk: length 4, type 4, data 13, CRC 4. The
  // reads below stay inside them.
  if (!data || size < 33 || std::memcmp(data, kSignature, 8) != 0 || !PngChunkIs(data + 8, "IHDR")) return false;
  // The length is tested before the CRC, because a longer chunk would put its CRC beyond the 33
  // bytes known to be there.
  if (checkCrc && (PngChunkLength(data + 8) != 13 || !PngChunkCrcMatches(data + 8))) return false;
  *width = PngReadBigEndian32(data + 16);
  *height = PngReadBigEndian32(data + 20);
  return true;
}

// Rounds the row up to 8 pixels of 4 bytes, and the 16 extra bytes cover the 12-byte header. For
// 10 x 5 this gives 5 * 2 * 32 + 16 = 336, where 12 + 200 are used.
std::uint64_t bufferSizeFor(std::uint64_t width, std::uint64_t height) {
  return height * ((width + 7) / 8) * 32 + 16;
}

}  // namespace

// A request beyond the end is cut short and still succeeds: with 2 bytes left and 4 wanted, got is
// 2 and the result 1. Just a read that starts at the end returns 0.
std::int32_t ImgMemoryReaderRead(void* user, std::uint8_t* destination, std::uint32_t wanted, std::uint32_t* got) {
  *got = 0;
  auto* reader = static_cast<ImgMemoryReader*>(user);
  if (!reader || reader->position >= reader->size) return 0;
  std::uint32_t count = std::min(wanted, reader->size - reader->position);
  std::memcpy(destination, reader->data + reader->position, count);
  reader->position += count;
  *got = count;
  return 1;
}

bool ImgIsPng(const std::uint8_t* data, std::int32_t size) {
  return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// A zero dimension still counts as success here, and one of 2^31 or more comes out negative, so
// callers test both for being positive.
std::int32_t ImgPngGetSize(const std::uint8_t* data, std::int32_t size, std::int32_t* width, std::int32_t* height,
                           std::int32_t checkCrc) {
  *width = *height = 0;
  std::uint64_t w = 0, h = 0;
  if (!headerSize(data, size, checkCrc, &w, &h)) return 0;
  *width = static_cast<std::int32_t>(w);
  *height = static_cast<std::int32_t>(h);
  return 1;
}

std::int32_t ImgPngBufferSize(const std::uint8_t* data, std::int32_t size) {
  std::uint64_t w = 0, h = 0;
  if (!headerSize(data, size, 1, &w, &h) || w == 0 || h == 0) return 0;
  std::uint64_t bytes = bufferSizeFor(w, h);
  return bytes > kBufferSizeLimit ? 0 : static_cast<std::int32_t>(bytes);
}

// The buffer must hold ImgPngBufferSize bytes. Each failure falls through to the common cleanup
// with written still 0.
std::int32_t ImgPngDecodeToBuffer(const std::uint8_t* data, std::int32_t size, void* buffer, std::int32_t checkCrc) {
  if (!data || size <= 0 || !buffer) return 0;
  PngInflateOps* inflater = PngInflaterCreate(kInflaterBounds[0], kInflaterBounds[1], kInflaterBounds[2],
                                              kInflaterBounds[3], allocateFromPsai, nullptr, freeToPsai, nullptr);
  PngDecoder* decoder = PngDecoderCreate(allocateFromPsai, nullptr, freeToPsai, nullptr);
  std::uint64_t written = 0;
  if (inflater && decoder) {
    ImgMemoryReader reader{data, static_cast<std::uint32_t>(size), 0};
    PngDecoderSetReader(decoder, ImgMemoryReaderRead, &reader);
    PngDecoderSetCrcCheck(decoder, checkCrc ? 1 : 0);
    if (PngDecoderReadHeader(decoder)) {
      auto* pixels = static_cast<ImgPixelBuffer*>(buffer);
      pixels->width = PngDecoderGetWidth(decoder);
      pixels->height = PngDecoderGetHeight(decoder);
      // This product is 32-bit and can wrap: a width of 0x40000001 gives 4. The 64-bit comparison
      // below catches that before any pixel is stored.
      pixels->rowBytes = pixels->width * 4;
      PngDecoderSetInflater(decoder, inflater);
      PngDecoderSetPixelSink(decoder, writePixel, pixels);
      std::uint64_t bytes = std::uint64_t{pixels->rowBytes} * pixels->height;
      // The caller reserved ImgPngBufferSize for the header it gave: refuse what would not fit.
      if (std::uint64_t{pixels->width} * 4 == pixels->rowBytes && bytes <= kBufferSizeLimit &&
          bufferSizeFor(pixels->width, pixels->height) <= kBufferSizeLimit) {
        // Rows that short image data never reaches stay transparent, not what the memory held.
        std::memset(reinterpret_cast<std::uint8_t*>(pixels) + 12, 0, static_cast<std::size_t>(bytes));
        // A failed decode reports 0 even though some pixels may already be in the buffer.
        if (PngDecoderDecode(decoder)) written = bytes;
      }
    }
  }
  // The decoder was handed the inflater, so it is destroyed first.
  if (decoder) PngDecoderDestroy(decoder);
  if (inflater) PngInflaterDestroy(inflater);
  return static_cast<std::int32_t>(written);
}

std::int32_t ImgPngProbe(GfxImageProbeInfo* info, const std::uint8_t* data, std::int32_t size) {
  if (size < 8 || ImgPngBufferSize(data, size) <= 0) return 0;
  if (info) {
    std::int32_t width = 0, height = 0;
    ImgPngGetSize(data, size, &width, &height, 1);
    info->kind = kImgPngProbeTag;
    info->width = static_cast<std::uint16_t>(width);
    info->height = static_cast<std::uint16_t>(height);
    info->bitsPerPixel = 32;
  }
  return 1;
}

// Decodes into a temporary buffer and copies that into a new surface. *out stays null unless
// everything succeeded; then the caller owns the surface.
std::int32_t ImgPngDecode(GfxSurface** out, const std::uint8_t* data, std::int32_t size) {
  *out = nullptr;
  std::int32_t width = 0, height = 0;
  ImgPngGetSize(data, size, &width, &height, 1);
  if (width <= 0 || height <= 0) return kImgDecodeUndecodable;
  std::int32_t bufferSize = ImgPngBufferSize(data, size);
  if (bufferSize <= 0) return kImgDecodeUndecodable;
  void* buffer = PsaiMemoryAlloc(static_cast<std::size_t>(bufferSize));
  if (!buffer) return kImgDecodeNoMemory;
  GfxSurface* surface = GfxSurfaceCreate(nullptr, GFX_FORMAT_ARGB8888, width, height, nullptr, 0, nullptr);
  if (!surface) {
    PsaiMemoryFree(buffer);
    return kImgDecodeUndecodable;
  }
  if (ImgPngDecodeToBuffer(data, size, buffer, 1) == 0) {
    PsaiMemoryFree(buffer);
    GfxSurfaceFree(surface);
    return kImgDecodeUndecodable;
  }
  const auto* pixels = static_cast<const std::uint8_t*>(buffer) + 12;
  // Copied row by row, since the surface's own row spacing need not equal width * 4.
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(GfxSurfacePixelAt<std::uint32_t>(surface, 0, y), pixels + std::size_t(y) * width * 4,
                std::size_t(width) * 4);
  PsaiMemoryFree(buffer);
  *out = surface;
  return 0;
}

const GfxImageDecoder* ImgPngDecoderEntry() {
  static const GfxImageDecoder entry{ImgPngProbe, ImgPngDecode};
  return &entry;
}
