// The vertex pipeline of builds that draw through a depth-buffered back end:
// vertices keep their full-precision screen coordinates and the depth, and
// polygons are sorted with the opaque ones first.
#pragma once

#include "backend.h"
#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"

namespace l3d::screen {

// Carries vertices into the context's screen slots and polygons into the sort queue. The vertices
// of a polygon or sprite must be transformed before the depth and size functions read their slots.
// The stored x and y keep 12 fraction bits and are not yet divided by depth, while z is rounded to
// whole units. queuePolygon turns depth and flags into the key that sortPolygons orders by, and
// figureMasks limits the flags to what the attributes and the figure allow.
inline void transformVertex(Render* r, const Atrans3i& m, int32_t x, int32_t y, int32_t z, int32_t index) {
  ScreenVertex& v = r->vertices[index];
  v.x = wadd(wadd(dot3(at(m, 0, 0), x, at(m, 0, 1), y, at(m, 0, 2), z), wshl(at(m, 0, 3), 12)), 2048);
  v.y = wadd(wadd(dot3(at(m, 1, 0), x, at(m, 1, 1), y, at(m, 1, 2), z), wshl(at(m, 1, 3), 12)), 2048);
  v.z = wadd(wadd(dot3(at(m, 2, 0), x, at(m, 2, 1), y, at(m, 2, 2), z), wshl(at(m, 2, 3), 12)), 2048) >> 12;
}

inline int32_t meanDepth(const Render* r, const PolygonRecord& rec) {
  const ScreenVertex* v = r->vertices;
  switch (rec.vertexCount) {
    // 21845 is 65536 / 3 rounded down, so a sum of 300 gives 99, not 100.
    case 3: return wmul(wadd(wadd(v[rec.index[0]].z, v[rec.index[1]].z), v[rec.index[2]].z), 21845) >> 16;
    case 4: return wadd(wadd(v[rec.index[0]].z, v[rec.index[1]].z), wadd(v[rec.index[2]].z, v[rec.index[3]].z)) >> 2;
    case 2: return wadd(v[rec.index[0]].z, v[rec.index[1]].z) >> 1;
    default: return v[rec.index[0]].z;
  }
}

inline QueueResult queuePolygon(Render* r, int32_t material, const PolygonRecord& rec) {
  int32_t depth;
  if (rec.flags & kFlagBlendMask) {
    depth = meanDepth(r, rec);
  } else {
    const Texture* t = r->materials[material].texture;
    // Opaque keys start at 0x7F000000, the limit sortPolygons tests. The low byte of the texture
    // key brings polygons with the same byte together, and untextured ones get the highest value.
    depth = t ? (0x7F00 | (backend::textureKey(t) & 0xFF)) : 0x7FFF;
  }
  // Depth fills the upper half and outweighs the flags, which only order polygons of equal depth:
  // depth 5 with flags 3 gives 0x00050003.
  return appendPolygon(r, material, rec, static_cast<int32_t>(wshl(depth, 16) | rec.flags));
}

inline bool spriteSize(Render* r, int32_t index, int32_t width, int32_t height, int32_t mode, int32_t& hw,
                       int32_t& hh) {
  const int32_t z = r->vertices[index].z;
  const Atrans3i& m = combinedMatrix(r);
  // Length of the first matrix row, so scaling in the view counts while rotation does not. It
  // serves for both width and height.
  const int32_t s = static_cast<int32_t>(Util3D_iSqrt(
      static_cast<uint32_t>(dot3(at(m, 0, 0), at(m, 0, 0), at(m, 0, 1), at(m, 0, 1), at(m, 0, 2), at(m, 0, 2)))));
  int32_t w, h;
  if (r->perspective) {
    if (z < r->nearZ || z > r->farZ) return false;
    // Mode bit 2 measures at the near plane, which makes the size independent of depth.
    const int32_t zz = (mode & 2) ? r->nearZ : z;
    if (zz == 0) return false;
    // Mode bit 1 takes the size as pixels at the near plane: width 64 with nearZ 100 and z 200
    // gives 32, so hw is 16.
    if (mode & 1) {
      w = wdiv(wmul(r->nearZ, width), zz);
      h = wdiv(wmul(r->nearZ, height), zz);
    } else {
      auto scaled = [&](int32_t size) {
        const int32_t q = wdiv(wmul(wmul(s, size), 16), zz);
        return r->projectionShift >= 0 ? sar(q, r->projectionShift) : wshl(q, -r->projectionShift);
      };
      w = scaled(width);
      h = scaled(height);
    }
  } else if (mode & 1) {
    w = width, h = height;
  } else {
    w = wmul(s, width) >> 12;
    h = wmul(s, height) >> 12;
  }
  hw = w / 2;
  hh = h / 2;
  return true;
}

inline void figureMasks(const Render* r, const Figure* f, uint32_t& andMask, uint32_t& orBits) {
  const int32_t attr = r->attribute;
  const bool lighting = (attr & 1) && f->normals;
  // Sphere mapping and toon shading both depend on lighting, which itself needs the figure's
  // normals.
  const bool sphere = lighting && (attr & 2) && r->sphereTexture;
  andMask = 0xFFFFFFFFu;
  if (!(attr & 8)) andMask &= ~kFlagBlendMask;
  if (!sphere) andMask &= ~kFlagSphere;
  if (!lighting) andMask &= ~kFlagLighting;
  orBits = ((attr & 4) && (andMask & kFlagLighting)) ? static_cast<uint32_t>(kFlagToon) : 0u;
}

}  // namespace l3d::screen
