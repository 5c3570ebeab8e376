// Render_drawPrimitive and its split-word form: caller arrays of points,
// lines, triangles, quads and point sprites.
#include "backend.h"
#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"
#include "render_primitive.h"

using namespace l3d;

namespace {

// Turns caller arrays into queued polygons. The command word is decoded into a PrimitiveShape, and
// Render_drawPrimitive checks the arrays against the lengths it asks for. drawPrimitives then
// reserves room, transforms the vertices into pending slots, lights them if the flags say so and
// queues a record per primitive. It does not check array lengths itself, so whoever calls it must
// have done so. Lighting has to follow the transform loop, which clears each slot first.
const int32_t kVerticesPer[6] = {0, 1, 2, 3, 4, 1};

uint32_t primitiveFlags(const Render* r, const PrimitiveShape& s, bool software) {
  const uint32_t cmd = s.command, attr = static_cast<uint32_t>(r->attribute);
  uint32_t flags = 0;
  // Lighting needs normals, the command bit and the attribute together. Sphere mapping and toon
  // are nested inside, so neither is set on an unlit primitive.
  if (s.normalMode >= 2 && (cmd & 1) && (attr & 1)) {
    flags |= kFlagLighting;
    if ((cmd & 2) && (attr & 2)) flags |= kFlagSphere;
    if (attr & 4) flags |= kFlagToon;
  }
  // The blend mode moves from command bits 5 and 6 to flag bits 1 and 2, so 0x40 becomes 4;
  // without the attribute it stays 0.
  if (attr & 8) flags |= ((cmd >> 5) & 3) << 1;
  if (cmd & 0x10) flags |= kFlagTransparent;
  if (software) {
    if (cmd & 4) flags |= kFlagDepthFar;
    if (cmd & 8) flags |= kFlagDepthNear;
  } else if (cmd & 0x80) {
    flags |= kFlagNoFilter;
  }
  // Points, lines and sprites get their kind here. Triangles and quads get only the double-sided
  // bit, and the quad bit for quads; queuePrimitives adds their kind once it knows whether they
  // are textured or coloured.
  static const uint32_t kTypeBits[6] = {0, 0x1000, 0x2000, 0x0010, 0x8010, 0x3000};
  flags |= kTypeBits[s.type];
  // This has to come after the bits above are set, since it takes away those that points and lines
  // do not use.
  if (s.type <= 2) flags &= ~(kFlagTransparent | kFlagSphere | kFlagNoFilter | kFlagLighting);
  if (s.type == 5) flags &= ~(kFlagSphere | kFlagLighting);
  return flags;
}

// The material of a primitive, reusing the cached one while it still fits.
int32_t primitiveMaterial(Render* r, bool textured, bool sphere) {
  Texture* current = r->textures[r->textureIndex];
  // A reference, so that a new index is stored back in the render. A failed addMaterial stores -1,
  // and the next call tries again.
  int32_t& cached = textured ? r->cachedTexturedMaterial : r->cachedPlainMaterial;
  if (cached >= 0) {
    const RenderMaterial& m = r->materials[cached];
    // The sphere texture matters only to primitives that use it; the others may share a material
    // made with a different one.
    if ((!textured || m.texture == current) && (!sphere || m.sphere == r->sphereTexture)) return cached;
  }
  cached = addMaterial(r, textured ? current : nullptr, r->sphereTexture, nullptr, 0xFFFFFFFFu, 0);
  return cached;
}

void lightPrimitives(Render* r, const PrimitiveShape& s, const PrimitiveArrays& a, int32_t first, int32_t count,
                     bool sphere) {
  LightSetup light;
  prepareLight(r, r->view, light);
  // The caller checked the normals for the command's own vertices only; a longer
  // vertex array lights no more than those.
  const int32_t normals = s.normalLength / 3;
  for (int32_t i = 0; i < normals && i < count; ++i) {
    const int32_t* n = a.normals + i * 3;
    lightVertex(r, light, n[0] >> 6, n[1] >> 6, n[2] >> 6, r->vertices[first + i], sphere);
  }
  const int32_t per = kVerticesPer[s.type];
  if (s.normalMode == 2 && count == s.count * per) {
    // With one normal per primitive, the lit values sit in the first s.count slots and are spread
    // to all corners. Going backwards keeps unread values alive: with three corners, primitive 1
    // fills slots 3 to 5 before primitive 0 overwrites slots 1 and 2. Only the lit fields are
    // copied, so positions survive.
    for (int32_t p = s.count - 1; p >= 0; --p) {
      const ScreenVertex lit = r->vertices[first + p];
      for (int32_t k = 0; k < per; ++k) {
        ScreenVertex& v = r->vertices[first + p * per + k];
        v.intensity = lit.intensity, v.sphereU = lit.sphereU, v.sphereV = lit.sphereV;
      }
    }
  }
}

uint32_t colourFor(const PrimitiveShape& s, const PrimitiveArrays& a, int32_t p) {
  const int32_t last = s.colourLength - 1;
  // Primitives past the last colour reuse it, which is how a single colour serves the whole call.
  return backend::primitiveColour(static_cast<uint32_t>(a.colours[p < last ? p : last]));
}

QueueResult queuePrimitives(Render* r, const PrimitiveShape& s, const PrimitiveArrays& a, uint32_t flags,
                            int32_t first) {
  const int32_t per = kVerticesPer[s.type];
  const bool sphere = (flags & kFlagSphere) != 0;
  for (int32_t p = 0; p < s.count; ++p) {
    PolygonRecord rec{};
    rec.vertexCount = static_cast<uint16_t>(per);
    const int32_t v0 = first + p * per;
    static const int kQuadOrder[4] = {0, 1, 3, 2};
    // Quads swap their last two corners: the second quad after first = 100 starts at 104 and is
    // stored as 104, 105, 107, 106. The texture coordinates below follow the same order.
    for (int k = 0; k < per; ++k) rec.index[k] = static_cast<uint32_t>(v0 + (per == 4 ? kQuadOrder[k] : k));
    int32_t material;
    if (s.type <= 2) {
      // Without colours nothing is queued, yet the call succeeds and its vertices are still
      // committed.
      if (s.colourMode == 0) return QueueResult::Ok;
      rec.flags = static_cast<uint16_t>(flags);
      rec.colour = colourFor(s, a, p);
      material = primitiveMaterial(r, false, false);
    } else if (s.type <= 4) {
      if (s.texMode == 3) {
        rec.flags = static_cast<uint16_t>(flags | (kKindTextured << 12));
        for (int k = 0; k < per; ++k) {
          const int32_t src = (p * per + (per == 4 ? kQuadOrder[k] : k)) * 2;
          rec.bytes[k * 2] = static_cast<uint8_t>(a.texCoords[src]);
          rec.bytes[k * 2 + 1] = static_cast<uint8_t>(a.texCoords[src + 1]);
        }
        material = primitiveMaterial(r, true, sphere);
      } else if (s.colourMode != 0) {
        rec.flags = static_cast<uint16_t>(flags | (kKindColoured << 12));
        rec.colour = colourFor(s, a, p);
        material = primitiveMaterial(r, false, sphere);
      } else {
        return QueueResult::Ok;
      }
    } else {
      if (s.texMode == 0) return QueueResult::Ok;
      const int32_t sets = s.texMode == 1 ? 1 : s.texLength / 8;
      // Sprites beyond the last parameter set share it; in mode 1 there is one set for all.
      const int32_t* set = a.texCoords + (p < sets - 1 ? p : sets - 1) * 8;
      int32_t hw, hh;
      // A sprite without a usable size is skipped, but its vertex slot stays taken, so later
      // indices still match.
      if (!backend::spriteSize(r, v0, set[0], set[1], set[7], hw, hh)) continue;
      rec.flags = static_cast<uint16_t>(flags);
      rec.halfWidth = static_cast<int16_t>(hw);
      rec.halfHeight = static_cast<int16_t>(hh);
      rec.angle = static_cast<int16_t>(set[2]);
      for (int k = 0; k < 4; ++k) rec.bytes[k] = static_cast<uint8_t>(set[3 + k]);
      material = primitiveMaterial(r, true, false);
    }
    if (material < 0) return QueueResult::Fail;
    const QueueResult q = backend::queuePolygon(r, material, rec);
    if (q != QueueResult::Ok) return q;
  }
  return QueueResult::Ok;
}

}  // namespace

namespace l3d {

PrimitiveShape primitiveShape(uint32_t command) {
  PrimitiveShape s{};
  s.command = command;
  s.type = static_cast<int32_t>(command >> 24);
  s.count = static_cast<int32_t>((command >> 16) & 255);
  s.texMode = static_cast<int32_t>((command >> 12) & 3);
  s.colourMode = static_cast<int32_t>((command >> 10) & 3);
  s.normalMode = static_cast<int32_t>((command >> 8) & 3);
  // An unknown type leaves valid false and returns before it can index past kVerticesPer.
  if (s.type < 1 || s.type > 5) return s;
  // Two quads make v = 8, so 24 position words are needed, and 6 normal words with one normal per
  // primitive or 24 with one per vertex.
  const int32_t v = kVerticesPer[s.type] * s.count;
  s.vertexLength = 3 * v;
  s.normalLength = s.normalMode == 2 ? 3 * s.count : s.normalMode == 3 ? 3 * v : 0;
  if (s.type == 5) s.texLength = s.texMode == 1 ? 8 : s.texMode >= 2 ? 8 * s.count : 0;
  else s.texLength = s.texMode == 3 ? 2 * v : 0;
  s.colourLength = s.colourMode == 1 ? 1 : s.colourMode == 2 ? s.count : s.colourMode == 3 ? v : 0;
  s.valid = true;
  return s;
}

bool drawPrimitives(Render* r, const PrimitiveShape& s, const PrimitiveArrays& a) {
  if (r->flushState != 0) emptyLists(r);
  // The count follows the caller's whole array, so vertices beyond those the command needs are
  // transformed and take slots too.
  const int32_t vertexCount = a.vertexLength / 3;
  if (vertexCount == 0) return true;
  if (!growPolygons(r, s.count) || !growVertices(r, vertexCount) || !backend::growCamera(r, vertexCount)) return false;
  if (!r->allocator || !growMaterials(r, 2)) return false;
  const uint32_t flags = primitiveFlags(r, s, backend::traits().software);
  const Atrans3i m = combinedMatrix(r);
  // Taken before pendingCount rises, so it is the first slot of this call.
  const int32_t first = r->vertexCount + r->pendingCount;
  r->pendingCount += vertexCount;
  for (int32_t i = 0; i < vertexCount; ++i) {
    r->vertices[first + i] = ScreenVertex{};
    const int32_t* p = a.vertices + i * 3;
    backend::transformVertex(r, m, p[0], p[1], p[2], first + i);
  }
  if (flags & kFlagLighting) lightPrimitives(r, s, a, first, vertexCount, (flags & kFlagSphere) != 0);
  if (queuePrimitives(r, s, a, flags, first) == QueueResult::Fail) return false;
  commitVertices(r);
  return true;
}

}  // namespace l3d

namespace {

bool arrayFits(const RenderIntArray* a, int32_t needed) {
  // An array the command does not use may be null.
  if (needed == 0) return true;
  return a && a->values && a->count >= needed;
}

}  // namespace

extern "C" {

bool Render_drawPrimitive(Render* render, uint32_t command, const RenderIntArray* vertices,
                          const RenderIntArray* normals, const RenderIntArray* texCoords,
                          const RenderIntArray* colors) {
  const PrimitiveShape s = primitiveShape(command);
  if (!s.valid) return false;
  if (!vertices || !vertices->values || vertices->count < s.vertexLength) return false;
  if (!arrayFits(normals, s.normalLength) || !arrayFits(texCoords, s.texLength) || !arrayFits(colors, s.colourLength))
    return false;
  if (s.vertexLength == 0) return true;
  PrimitiveArrays a{vertices->values,
                    vertices->count,
                    s.normalLength ? normals->values : nullptr,
                    s.texLength ? texCoords->values : nullptr,
                    s.texLength ? texCoords->count : 0,
                    s.colourLength ? colors->values : nullptr};
  PrimitiveShape shape = s;
  // The real length replaces the needed one, so the number of sprite parameter sets follows what
  // the caller passed.
  if (s.texLength) shape.texLength = texCoords->count;
  return drawPrimitives(render, shape, a);
}

bool Render_drawPrimitive_(Render* render, uint32_t typeWord, uint32_t countWord, const RenderIntArray* vertices,
                           const RenderIntArray* normals, const RenderIntArray* texCoords,
                           const RenderIntArray* colors) {
  // Type and flag bytes come from the first word, the count and mode bits from the second:
  // 0x03000001 and 0x00020C00 join to 0x03020C01.
  const uint32_t command = (typeWord & 0xFF0000FFu) | (countWord & 0x00FFFF00u);
  return Render_drawPrimitive(render, command, vertices, normals, texCoords, colors);
}

}  // extern "C"
