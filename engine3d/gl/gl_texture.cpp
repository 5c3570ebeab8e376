// Texture images of the OpenGL build: palette textures expanded to RGBA and
// uploaded as GL textures of power-of-two size.
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "fixed_math.h"
#include "gl_process.h"

namespace l3d::backend {

using namespace l3d::gl;

namespace {

TextureImage* imageOf(const Texture* t) { return static_cast<TextureImage*>(t->backendData); }

// The exponent is at least 2, so a side of 1 becomes 4 texels; a side of 100 gives 7, hence 128.
int32_t roundedLog2(int32_t size) {
  const int32_t k = ceilLog2(static_cast<uint32_t>(size));
  return k < 2 ? 2 : k;
}

// Palette entries hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Index 0 keeps
// its colour but gets alpha 0, which makes it the transparent one.
void setTexel(uint8_t* p, uint32_t index, const uint32_t* palette) {
  const uint32_t c = palette[index];
  p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
  p[3] = index == 0 ? 0 : 255;
}

}  // namespace

// Only reserves zeroed pixels; the GL name stays 0 until textureFinish uploads. backendData is set
// last, so a failure leaves the texture as it was.
bool textureCreate(Texture* t, int32_t width, int32_t height, int32_t) {
  if (width > 256 || height > 256 || width < 0 || height < 0) return false;
  auto* image = static_cast<TextureImage*>(std::calloc(1, sizeof(TextureImage)));
  if (!image) return false;
  image->log2Width = roundedLog2(width);
  image->log2Height = roundedLog2(height);
  image->width = 1 << image->log2Width;
  image->height = 1 << image->log2Height;
  image->pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(image->width) * image->height, 4));
  if (!image->pixels) {
    std::free(image);
    return false;
  }
  t->backendData = image;
  return true;
}

// Columns from the texture's own width up to the rounded width are filled with index 0, so
// t->width must be set before the first row arrives.
void textureRow(Texture* t, int32_t row, const uint8_t* indices, const uint32_t* palette) {
  TextureImage* image = imageOf(t);
  uint8_t* p = image->pixels + static_cast<size_t>(row) * image->width * 4;
  for (int32_t x = 0; x < image->width; ++x) setTexel(p + x * 4, x < t->width ? indices[x] : 0, palette);
}

// Fills the rows below the texture's height with transparent index 0, then uploads. The pixels are
// kept afterwards, since l3d_start with a restart uploads from them again.
bool textureFinish(Texture* t, const uint32_t* palette) {
  TextureImage* image = imageOf(t);
  for (int32_t y = t->height; y < image->height; ++y)
    for (int32_t x = 0; x < image->width; ++x)
      setTexel(image->pixels + (static_cast<size_t>(y) * image->width + x) * 4, 0, palette);
  return uploadImage(image);
}

void textureRelease(Texture* t) {
  TextureImage* image = imageOf(t);
  if (!image) return;
  // A name of an earlier context may stand for another texture in this one.
  if (uploadedHere(image) && makeCurrent()) process().api.DeleteTextures(1, &image->name);
  // The image must leave the process-wide list before it is freed, or the next restart would walk
  // into released memory.
  unlistImage(image);
  std::free(image->pixels);
  std::free(image);
  t->backendData = nullptr;
}

// A texture counts as usable once it has a GL name; the sphere flag decides which of the two
// checks accepts it.
bool checkTexture(const Texture* t) { return t && imageOf(t) && imageOf(t)->name != 0 && !t->sphere; }
bool checkSphereTexture(const Texture* t) { return t && imageOf(t) && imageOf(t)->name != 0 && t->sphere; }
int32_t textureKey(const Texture* t) { return imageOf(t) ? static_cast<int32_t>(imageOf(t)->name) : 0; }

}  // namespace l3d::backend
