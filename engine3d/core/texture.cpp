// Textures: the 8-bit bitmap loader and the shader choice. The back end
// keeps the image in the form it draws from.
#include <cstring>

#include "backend.h"
#include "lumi3d/lumi3d_api.h"
#include "stream_reader.h"

using namespace l3d;

namespace {

// Loads uncompressed 8-bit bitmaps from a forward-only stream and hands them row by row to the
// back end, while the texture itself keeps size, lock count and shader settings.
// Texture_loadBmpData checks the header, clears the old image, creates the new one, then reads
// palette and rows before finishing. A failure after the clearing leaves an empty texture that
// keeps its allocator and can be loaded again.
struct BitmapHeader {
  uint32_t dataOffset;
  int64_t width, height;  // 64 bits: the magnitude of INT32_MIN must stay positive
  uint32_t colours;
  bool valid;
  bool oversized;
};

// The reads and skips add up to exactly 54 bytes, the figure the palette offset is based on.
BitmapHeader readBitmapHeader(StreamReader& in, int32_t limit) {
  BitmapHeader h{};
  const uint32_t type = in.u16();
  in.skip(8);
  h.dataOffset = in.u32();
  const uint32_t headerSize = in.u32();
  h.width = static_cast<int32_t>(in.u32());
  h.height = static_cast<int32_t>(in.u32());
  in.skip(2);
  const uint32_t bits = in.u16();
  const uint32_t compression = in.u32();
  in.skip(12);
  h.colours = in.u32();
  in.skip(4);
  // A colour count of 0 stands for the full 256 of an 8-bit bitmap.
  if (h.colours == 0) h.colours = 256;
  const int64_t magnitude = h.height < 0 ? -h.height : h.height;
  h.oversized = h.width > limit || magnitude > limit;
  // The limits on width and colours also protect the fixed arrays row and palette, which have 256
  // entries each.
  h.valid = !in.failed() && type == 0x4D42 && headerSize == 40 && h.width >= 0 && !h.oversized && bits == 8 &&
            compression == 0 && h.colours <= 256;
  h.height = magnitude * (h.height < 0 ? -1 : 1);
  return h;
}

// The release must come first, since Texture_initialize nulls the back end pointer; the allocator
// is saved for the same reason.
void clearImage(Texture* t) {
  Lumi3DAllocator* a = t->allocator;
  backend::textureRelease(t);
  Texture_initialize(t, a);
}

bool readPixels(StreamReader& in, Texture* t, const BitmapHeader& h, const uint32_t* palette) {
  const int32_t width = static_cast<int32_t>(h.width);
  const int32_t height = static_cast<int32_t>(h.height < 0 ? -h.height : h.height);
  // File rows are padded to a multiple of 4 bytes: width 5 has 3 padding bytes, width 8 none.
  const uint32_t padding = (4 - (static_cast<uint32_t>(width) & 3)) & 3;
  uint8_t row[256];
  for (int32_t i = 0; i < height; ++i) {
    for (int32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(in.u8());
    if (padding) in.skip(padding);
    // A positive height means the rows are stored bottom up, so with height 64 the first row read
    // is number 63. A negative height stores them top down.
    const int32_t number = h.height < 0 ? i : height - 1 - i;
    backend::textureRow(t, number, row, palette);
  }
  return !in.failed();
}

}  // namespace

extern "C" {

void Texture_initialize(Texture* texture, Lumi3DAllocator* allocator) {
  texture->lockCount = 0;
  texture->allocator = allocator;
  texture->sphere = texture->toon = texture->kind = 0;
  texture->width = texture->height = 0;
  texture->backendData = nullptr;
  texture->imageBuffer = nullptr;
  std::memset(&texture->texels, 0, sizeof texture->texels);
  std::memset(&texture->shades, 0, sizeof texture->shades);
}

void Texture_finalize(Texture* texture) {
  backend::textureRelease(texture);
  Texture_initialize(texture, nullptr);
}

bool Texture_loadBmpData(Texture* texture, Lumi3DInputStream* stream, int32_t kind) {
  // Refused before the stream is touched, so a locked texture keeps its image.
  if (texture->lockCount != 0 || !stream || !texture->allocator || (kind != 0 && kind != 1)) return false;
  StreamReader in{stream};
  const BitmapHeader h = readBitmapHeader(in, kind == 0 ? 256 : 64);
  // Some back ends keep the old image when the new one is too large; other header faults clear it.
  if (!h.valid && h.oversized && backend::traits().textureOversizeKeepsOld) return false;
  clearImage(texture);
  if (!h.valid) return false;
  texture->sphere = static_cast<uint8_t>(kind);
  texture->width = static_cast<int32_t>(h.width);
  texture->height = static_cast<int32_t>(h.height < 0 ? -h.height : h.height);
  if (!backend::textureCreate(texture, texture->width, texture->height, kind)) {
    clearImage(texture);
    return false;
  }
  // Zero-filled, so a pixel index past the colour count still reads a defined entry.
  uint32_t palette[256] = {};
  for (uint32_t i = 0; i < h.colours; ++i) {
    // The file order is blue, green, red and one unused byte, packed here as 0xRRGGBB.
    const uint32_t b = in.u8(), g = in.u8(), r = in.u8();
    in.u8();
    palette[i] = (r << 16) | (g << 8) | b;
  }
  // With 256 colours the palette ends at 1078. A larger data offset has the gap skipped; a smaller
  // one is ignored, as the stream cannot go back.
  const uint64_t paletteEnd = 54 + 4ull * h.colours;
  if (h.dataOffset > paletteEnd) in.skip(static_cast<uint32_t>(h.dataOffset - paletteEnd));
  if (!readPixels(in, texture, h, palette) || !backend::textureFinish(texture, palette) || in.failed()) {
    clearImage(texture);
    return false;
  }
  return true;
}

bool Texture_isSphereTexture(const Texture* texture) {
  if (!texture) return false;
  return backend::traits().fixedTextureShapes ? texture->kind == 6 : texture->sphere != 0;
}

void Texture_setNormalShader(Texture* texture) { texture->toon = 0; }

void Texture_setToonShader(Texture* texture, int32_t threshold, int32_t high, int32_t low) {
  texture->toonThreshold = threshold;
  texture->toonHigh = high;
  texture->toonLow = low;
  texture->toon = 1;
}

}  // extern "C"
