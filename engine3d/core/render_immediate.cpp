// Immediate mode: one primitive built vertex by vertex and drawn through
// the primitive draw call as soon as it is complete.
#include <cstring>

#include "lumi3d/lumi3d_api.h"
#include "render_primitive.h"

using namespace l3d;

namespace {

// Gathers vertices until the current primitive type has enough, then draws that primitive.
// Render_beginPrimitive selects the type, and the normal and texture coordinate setters change
// current values that Render_setVertex copies beside each position, so they must come before the
// vertex they belong to. Colour and sprite parameters are read only when the primitive is drawn.
// After a draw the count restarts, and more vertices build another primitive of the same type
// until Render_endPrimitive.
const int32_t kVerticesPer[6] = {0, 1, 2, 3, 4, 1};

void drawImmediate(Render* r) {
  const int32_t per = kVerticesPer[r->immType];
  int32_t vertices[12], normals[12], texCoords[8];
  for (int32_t i = 0; i < per; ++i) {
    std::memcpy(vertices + i * 3, r->immVertices[i], sizeof r->immVertices[i]);
    std::memcpy(normals + i * 3, r->immNormals[i], sizeof r->immNormals[i]);
    std::memcpy(texCoords + i * 2, r->immTexCoords[i], sizeof r->immTexCoords[i]);
  }
  // Type sits in the top byte, a count of one in the next and the flags in the lowest. A triangle
  // with flags 0x10 gives 0x03010010; lit and untextured, it ends as 0x03010B10.
  uint32_t command =
      (static_cast<uint32_t>(r->immType) << 24) | (1u << 16) | (static_cast<uint32_t>(r->immFlags) & 0xFF);
  RenderIntArray v{per * 3, vertices}, n{per * 3, normals}, t{per * 2, texCoords}, c{1, &r->immColor};
  if (r->attribute & 1) command |= 3u << 8;
  if (r->immType == 5) {
    command |= 1u << 12;
    // A sprite passes its eight parameters through the texture coordinate array, as one set.
    t = RenderIntArray{8, r->immSpriteParams};
  } else if (r->immTextured) {
    command |= 3u << 12;
  } else {
    command |= 2u << 10;
  }
  Render_drawPrimitive(r, command, &v, &n, &t, &c);
}

void carryLastVertex(Render* r) {
  const int32_t last = r->immCount - 1;
  // With two or more vertices stored, the last one's normal and coordinates become current again,
  // replacing values set after it; with fewer, the current values stay.
  if (last >= 1) {
    std::memcpy(r->immNormal, r->immNormals[last], sizeof r->immNormal);
    std::memcpy(r->immTexCoord, r->immTexCoords[last], sizeof r->immTexCoord);
  }
  r->immCount = 0;
}

}  // namespace

extern "C" {

int32_t Render_beginPrimitive(Render* render, uint32_t word) {
  const int32_t type = static_cast<int32_t>(word >> 24);
  // An open primitive or an unknown type leaves the state untouched, yet the type is still
  // returned.
  if (render->immType == 0 && type >= 1 && type <= 5) {
    render->immType = type;
    render->immFlags = static_cast<int32_t>(word & 0xFF);
    render->immCount = 0;
  }
  return type;
}

void Render_setNormal(Render* render, int32_t x, int32_t y, int32_t z) {
  render->immNormal[0] = x, render->immNormal[1] = y, render->immNormal[2] = z;
}

void Render_setTexCoord(Render* render, int32_t u, int32_t v) {
  render->immTexCoord[0] = u, render->immTexCoord[1] = v;
  render->immTextured = 1;
}

void Render_setColor(Render* render, int32_t r, int32_t g, int32_t b) {
  render->immColor = static_cast<int32_t>((static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                                          static_cast<uint32_t>(b));
  render->immTextured = 0;
}

void Render_setPointSpriteParam(Render* render, int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5,
                                int32_t p6, int32_t p7) {
  const int32_t p[8] = {p0, p1, p2, p3, p4, p5, p6, p7};
  std::memcpy(render->immSpriteParams, p, sizeof p);
}

void Render_setVertex(Render* render, int32_t x, int32_t y, int32_t z) {
  if (render->immType == 0) return;
  const int32_t i = render->immCount;
  render->immVertices[i][0] = static_cast<int16_t>(x);
  render->immVertices[i][1] = static_cast<int16_t>(y);
  render->immVertices[i][2] = static_cast<int16_t>(z);
  std::memcpy(render->immNormals[i], render->immNormal, sizeof render->immNormal);
  std::memcpy(render->immTexCoords[i], render->immTexCoord, sizeof render->immTexCoord);
  render->immCount = i + 1;
  if (render->immCount < kVerticesPer[render->immType]) return;
  drawImmediate(render);
  carryLastVertex(render);
}

void Render_endPrimitive(Render* render) {
  if (render->immType == 0) return;
  carryLastVertex(render);
  render->immType = 0;
}

}  // extern "C"
