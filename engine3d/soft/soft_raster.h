// The software rasteriser: points, lines and scan-converted triangles into an
// RGB555 surface through a table of span fillers.
#pragma once

#include <cstdint>

#include "soft_state.h"

namespace l3d::soft {

uint16_t blendHalf(uint16_t f, uint16_t s);
uint16_t blendAdd(uint16_t f, uint16_t s);
uint16_t blendSubtract(uint16_t f, uint16_t s);
uint16_t blend(int mode, uint16_t f, uint16_t s);

// One triangle corner: screen position and the values carried across the
// triangle (texture u, v, intensity, sphere u, sphere v).
struct RasterVertex {
  int32_t x, y;
  int32_t value[5];
};

// Index into the filler table for effective flags c (with the texture kinds
// in bits 16-31) and a polygon group; -1 when nothing is drawn.
enum class SurfaceKind { FlatColour, FigureColour, LitColour, Textured, LitTextured };
int32_t chooseFiller(SurfaceKind kind, uint32_t c);

void drawPoint(const RasterContext& rc, int32_t x, int32_t y, uint16_t colour, int mode);
void drawLine(const RasterContext& rc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, int mode);
void drawTriangle(const RasterContext& rc, int32_t filler, const RasterVertex& a, const RasterVertex& b,
                  const RasterVertex& c);

}  // namespace l3d::soft
