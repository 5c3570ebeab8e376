// Internal structures of the render core shared with the back ends.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d {

// PolygonFlags bits.
enum : uint32_t {
  kFlagTransparent = 0x0001,
  kFlagBlendMask = 0x0006,
  kFlagToon = 0x0008,
  kFlagDoubleSided = 0x0010,
  kFlagSphere = 0x0020,
  kFlagFlat = 0x0040,
  kFlagDepthFar = 0x0080,
  kFlagDepthNear = 0x0100,
  kFlagNoFilter = 0x0200,
  kFlagLighting = 0x0800,
  kFlagKindMask = 0x7000,
  kFlagQuad = 0x8000,
};
enum : uint32_t {
  kKindPoint = 1,
  kKindLine = 2,
  kKindSprite = 3,
  kKindTextured = 4,
  kKindColoured = 5,
  kKindFigureColoured = 6,
};
inline uint32_t kindOf(uint32_t flags) { return (flags >> 12) & 7; }

// One queued polygon. Vertex indices are absolute positions in the vertex
// buffer; quads hold their vertices in the order 0, 1, 3, 2 of the caller.
struct PolygonRecord {
  uint16_t flags;
  uint16_t vertexCount;  // 1 to 4
  uint32_t index[4];
  uint8_t bytes[8];  // texture u, v per vertex, or the colour-table index
  uint32_t colour;
  int16_t halfWidth, halfHeight, angle, reserved;
};

enum class QueueResult { Ok, Stop, Fail };

// Lists of one flush cycle (render_lists.cpp).
int32_t grownCapacity(int32_t count, int32_t wanted, int32_t capacity, int32_t minimum, int32_t step, int32_t limit);
void* regrow(Render* r, void* old, int32_t count, int32_t capacity, uint64_t element);
bool growVertices(Render* r, int32_t wanted);
bool growPolygons(Render* r, int32_t wanted);
int32_t addMaterial(Render* r, Texture* texture, Texture* sphere, Figure* figure, uint32_t andMask, uint32_t orBits);
bool growMaterials(Render* r, int32_t wanted);
// Copies a record into the arena and appends it with its sort key.
QueueResult appendPolygon(Render* r, int32_t material, const PolygonRecord& rec, int32_t sortKey);
void emptyLists(Render* r);
void freeLists(Render* r);
void commitVertices(Render* r);
inline int32_t materialOfKey(uint32_t key) { return static_cast<int32_t>(key >> 20); }

// Matrices and lighting (render_state.cpp, render_light.cpp).
const Atrans3i& combinedMatrix(Render* r);
// Projected screen coordinate for a perspective camera-space value.
int32_t perspectiveProject(const Render* r, int32_t center, int32_t value, int32_t z);
struct LightSetup {
  Vec3i light;  // light vector carried into the normals' space
  Atrans3i rotation;
};
void prepareLight(const Render* r, const Atrans3i& rotationSource, LightSetup& out);
void lightVertex(const Render* r, const LightSetup& l, int32_t nx, int32_t ny, int32_t nz, ScreenVertex& v,
                 bool sphere);

}  // namespace l3d
