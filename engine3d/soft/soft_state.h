// State of the software back end, kept in a block of the render context's
// allocator.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d::soft {

// What the span fillers read.
struct RasterContext {
  Lumi3DSurface target;
  int32_t clipLeft, clipTop, clipRight, clipBottom;
  const Texture* texture0;
  const Texture* texture1;  // the sphere texture
  uint16_t flatColour;
  uint8_t rampIndex;
  uint8_t toonRamp[32];
};

struct RampCache {
  uint16_t* ramps;  // 256 ramps of 32 entries
  uint32_t keys[256];
  uint16_t counters[256];
};

struct SoftState {
  RasterContext raster;
  Texture cacheTexture;
  RampCache cache;
};

inline SoftState* stateOf(const Render* r) { return static_cast<SoftState*>(r->backend); }

inline uint16_t toRgb555(uint32_t rgb) {
  auto channel = [](uint32_t c) { return ((c & 0xFF) * 7967 + 32768) >> 16; };
  return static_cast<uint16_t>((channel(rgb >> 16) << 10) | (channel(rgb >> 8) << 5) | channel(rgb));
}

// Software textures (soft_texture.cpp).
uint8_t shapeKind(int32_t width, int32_t height, bool shadeTable);
bool makeRenderTarget(Texture* t);
bool bindExternalPixels(Texture* t, void* pixels, int32_t pitch, int32_t width, int32_t height, int32_t format);
bool usableSurface(const Lumi3DSurface& s);

}  // namespace l3d::soft
