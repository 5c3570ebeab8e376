// Decoded PrimitiveCommand words, shared by the primitive draw call, the
// immediate mode and the command lists.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d {

struct PrimitiveShape {
  uint32_t command;
  int32_t type, count, texMode, colourMode, normalMode;
  int32_t vertexLength, normalLength, texLength, colourLength;  // needed words
  bool valid;
};

struct PrimitiveArrays {
  const int32_t* vertices;
  int32_t vertexLength;
  const int32_t* normals;
  const int32_t* texCoords;
  int32_t texLength;
  const int32_t* colours;
};

PrimitiveShape primitiveShape(uint32_t command);
// Queues checked primitives.
bool drawPrimitives(Render* r, const PrimitiveShape& s, const PrimitiveArrays& a);

}  // namespace l3d
