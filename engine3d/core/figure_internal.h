// Figure data as the loader lays it out, shared with the renderer.
#pragma once

#include <cstdint>

#include "lumi3d/lumi3d_types.h"

namespace l3d {

// A figure polygon in file order of its vertices. bytes: texture
// coordinates (u, v per vertex) or, for coloured polygons, the colour index.
struct FigurePolygon {
  uint16_t flags;
  uint16_t index[4];
  uint8_t bytes[8];
  uint16_t reserved;
};

inline const FigurePolygon* figurePolygons(const Figure* f, int list) {
  return static_cast<const FigurePolygon*>(f->lists[list].records);
}

void computeBoneWorldTransform(Figure* f, int32_t bone, Atrans3i& out);

}  // namespace l3d
