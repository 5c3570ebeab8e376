// The vertex data of one draw as GL takes it: floats after scale and bias, with morph
// targets blended in and skin bones applied.
#pragma once

#include "objects.h"

namespace m3g {

struct Vertices {
  static constexpr int kUnits = Appearance::kTextureUnits;
  std::int32_t count = 0;
  HVec<float> positions;          // 3 a vertex
  HVec<float> normals;            // 3 a vertex, or empty
  HVec<float> colors;             // 4 a vertex (0 to 1), or empty
  HVec<float> texCoords[kUnits];  // texComponents[u] a vertex, or empty
  std::int32_t texComponents[kUnits] = {0, 0};
};

// False when the buffer cannot be drawn: no 3-component positions, or an array shorter
// than the positions.
bool drawable(const VertexBuffer& vb);
// The buffer's first count vertices.
void readVertices(const VertexBuffer& vb, std::int32_t count, Vertices* out);
// Adds weight times each target's difference from the base, attribute by attribute
// where the target has it.
void morph(const MorphingMesh& mesh, Vertices* v);
// Positions and normals moved by the bones' current transforms against their rest
// poses, weighted; a vertex no bone affects stays where it is.
void skin(const SkinnedMesh& mesh, Vertices* v);

}  // namespace m3g
