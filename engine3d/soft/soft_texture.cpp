// Textures of the software build: 256x256 palette indices with a 32-level
// shade table, 64x64 RGB555 sphere textures, render targets and bound ramps.
#include <cstring>

#include "backend.h"
#include "lumi3d/lumi3d_api.h"
#include "soft_state.h"
#include "stream_reader.h"

namespace l3d::soft {

namespace {

// A palette texture lives in one block: 65536 index bytes, then a shade table of 32 rows by 256
// two-byte entries (16384 bytes).
const uint32_t kIndexBytes = 256 * 256;
const uint32_t kShadeBytes = 32 * 256 * 2;

// Pitch counts pixels, not bytes. Format 4 is stored as 2; a format other than 1, 2 or 4 zeroes
// the surface, and the resulting format 0 is what usableSurface rejects.
void describe(Lumi3DSurface& s, void* pixels, int32_t width, int32_t height, int32_t pitch, int32_t format) {
  if (format == 4) format = 2;
  if (format != 1 && format != 2) {
    std::memset(&s, 0, sizeof s);
    return;
  }
  s = Lumi3DSurface{pixels, width, height, pitch, format};
}

// Pixels bound from outside are not held in imageBuffer, so they are forgotten here, not freed.
// Width and height keep their old values.
void releaseImage(Texture* t) {
  freeBlock(t->allocator, t->imageBuffer);
  t->imageBuffer = nullptr;
  std::memset(&t->texels, 0, sizeof t->texels);
  std::memset(&t->shades, 0, sizeof t->shades);
  t->kind = 0;
}

// Value 0 is reserved for palette index 0, so another colour that rounds to 0 becomes 1: blue 4
// gives (4 * 7967 + 32768) >> 16 = 0 and is stored as 1.
uint16_t sphereTexel(uint32_t rgb, uint8_t index) {
  if (index == 0) return 0;
  const uint16_t c = toRgb555(rgb);
  return c == 0 ? 1 : c;
}

}  // namespace

bool usableSurface(const Lumi3DSurface& s) { return s.format != 0 && s.pixels != nullptr; }

// Squares of side 32, 64, 128 and 256 give the log2 of the side, other squares 0 and non-squares
// 0x7F. A shade table adds 0x80, so a finished palette texture has kind 0x88.
uint8_t shapeKind(int32_t width, int32_t height, bool shadeTable) {
  uint8_t k = 0x7F;
  if (width == height) k = width == 32 ? 5 : width == 64 ? 6 : width == 128 ? 7 : width == 256 ? 8 : 0;
  return static_cast<uint8_t>(k | (shadeTable ? 0x80 : 0));
}

bool makeRenderTarget(Texture* t) {
  if (t->lockCount != 0) return false;
  // The old image goes before the new block is requested, so a failed allocation leaves the
  // texture empty with kind 0.
  releaseImage(t);
  void* block = allocBlock(t->allocator, 256 * 256 * 2);
  if (!block) return false;
  std::memset(block, 0, 256 * 256 * 2);
  t->imageBuffer = block;
  describe(t->texels, block, 256, 256, 256, 2);
  t->width = t->height = 256;
  t->kind = 8;
  return true;
}

bool bindExternalPixels(Texture* t, void* pixels, int32_t pitch, int32_t width, int32_t height, int32_t format) {
  if (t->lockCount != 0) return false;
  releaseImage(t);
  describe(t->texels, pixels, width, height, pitch, format);
  t->width = width, t->height = height;
  // The pixels stay the caller's and must outlive the binding. An unusable surface gets kind 0,
  // yet the call still returns true.
  t->kind = usableSurface(t->texels) ? shapeKind(width, height, false) : 0;
  return true;
}

}  // namespace l3d::soft

namespace l3d::backend {

using namespace l3d::soft;

bool textureCreate(Texture* t, int32_t, int32_t, int32_t kind) {
  const uint32_t bytes = kind == 0 ? kIndexBytes + kShadeBytes : 64 * 64 * 2;
  auto* block = static_cast<uint8_t*>(allocBlock(t->allocator, bytes));
  if (!block) return false;
  std::memset(block, 0, bytes);
  t->imageBuffer = block;
  if (kind == 0) {
    describe(t->texels, block, 256, 256, 256, 1);
    describe(t->shades, block + kIndexBytes, 256, 32, 256, 2);
  } else {
    describe(t->texels, block, 64, 64, 64, 2);
  }
  return true;
}

void textureRow(Texture* t, int32_t row, const uint8_t* indices, const uint32_t* palette) {
  if (t->sphere) {
    auto* dst = static_cast<uint16_t*>(t->texels.pixels) + row * 64;
    for (int32_t x = 0; x < t->width; ++x) dst[x] = sphereTexel(palette[indices[x]], indices[x]);
  } else {
    // Rows narrower than 256 keep the zeros from textureCreate in their tail.
    std::memcpy(static_cast<uint8_t*>(t->texels.pixels) + row * 256, indices, static_cast<size_t>(t->width));
  }
}

bool textureFinish(Texture* t, const uint32_t* palette) {
  if (!t->sphere) {
    auto* shades = static_cast<uint16_t*>(t->shades.pixels);
    for (uint32_t j = 0; j < 32; ++j)
      for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t c = palette[i];
        // The division truncates: level 16 of channel 128 gives 16 * 128 / 255 = 8. Row 0 is black
        // and row 31 full strength.
        const uint32_t r = j * ((c >> 16) & 0xFF) / 255, g = j * ((c >> 8) & 0xFF) / 255, b = j * (c & 0xFF) / 255;
        shades[j * 256 + i] = static_cast<uint16_t>((r << 10) | (g << 5) | b);
      }
    t->kind = shapeKind(256, 256, true);
  } else {
    t->kind = shapeKind(64, 64, false);
  }
  return true;
}

void textureRelease(Texture* t) {
  releaseImage(t);
  t->backendData = nullptr;
}

int32_t textureKey(const Texture*) { return 0; }

// Masking off 0x80 lets render targets (8) pass along with palette textures (0x88).
bool checkTexture(const Texture* t) { return t && usableSurface(t->texels) && (t->kind & 0x7F) == 8; }
bool checkSphereTexture(const Texture* t) { return t && usableSurface(t->texels) && t->kind == 6; }

void figureReset(Figure* f) { std::memset(&f->rampTexture, 0, sizeof f->rampTexture); }

bool figureBindRamps(Figure* f) {
  Texture_initialize(&f->rampTexture, nullptr);
  return bindExternalPixels(&f->rampTexture, f->rampPixels, 32, 32, f->numColors, 2);
}

}  // namespace l3d::backend
