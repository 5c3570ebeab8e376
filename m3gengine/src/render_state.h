// The fixed-function state of one draw, from an Appearance and the frame's lights.
#pragma once

#include "renderer.h"
#include "vertices.h"

namespace m3g {

void toFloats(std::uint32_t argb, float* rgba);
void loadMatrix(const GlApi& gl, const Mat4& m);

void applyCompositing(const GlApi& gl, const CompositingMode* mode, bool depthBuffer);
void applyPolygonMode(const GlApi& gl, const PolygonMode* mode);
// Lighting on with the lights whose scope meets scope when there is a material; the
// material's diffuse alpha (and the tracked vertex alpha) times alpha.
void applyLighting(const GlApi& gl, const HVec<LightSlot>& lights, const Material* material, const Mat4& view,
                   std::int32_t scope, float alpha);
void applyFog(const GlApi& gl, const Fog* fog);
// Each unit with both a texture and coordinates: its image, filtering, wrapping,
// blending and coordinate transform; the other units off.
void applyTextures(const GlApi& gl, const Appearance& a, const Vertices& v);
// Unit 0 alone on, showing width x height 0xAARRGGBB words (rows top first) sampled
// nearest, times the current colour.
void applyPixelTexture(const GlApi& gl, const std::uint32_t* words, std::int32_t width, std::int32_t height);
void disableTextures(const GlApi& gl);

}  // namespace m3g
