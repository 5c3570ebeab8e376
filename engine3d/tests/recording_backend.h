// A back end for the core tests: it draws nothing and records what reaches it.
#pragma once

#include <string>
#include <vector>

#include "backend.h"
#include "render_internal.h"

namespace l3dtest {

struct FlushedPolygon {
  l3d::PolygonRecord record;
  int32_t material;
  int32_t sortKey;
  RenderMaterial materialEntry;
};

struct Recorder {
  l3d::backend::Traits traits;
  std::vector<std::vector<FlushedPolygon>> flushes;
  std::vector<ScreenVertex> lastVertices;
  std::vector<std::string> calls;
  bool ready = true;
  bool createFails = false;
  int32_t toon[3] = {};
  // texture rows handed to the back end, by row number
  std::vector<std::vector<uint8_t>> rows;
  std::vector<uint32_t> palette;
  void reset();
};

Recorder& recorder();

}  // namespace l3dtest
