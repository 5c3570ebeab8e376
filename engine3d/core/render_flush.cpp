// Render_flush and the incremental Render_flush2.
#include "backend.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"

namespace l3d {
// Draws the queued polygons, in one go or in steps, after sorting them. Render_flush empties the
// lists on every path, while Render_flush2 keeps them between steps and answers 1 while drawing
// goes on, 0 when finished and -1 on failure.
bool sortPolygons(Render* r);
}

using namespace l3d;

namespace {
enum FlushState { kIdle = 0, kDrawing = 1 };
}

extern "C" {

bool Render_flush(Render* render) {
  if (!backend::ready(render)) {
    emptyLists(render);
    return false;
  }
  // Emptying also lets go of the objects an empty cycle still holds.
  if (render->vertexCount == 0) {
    emptyLists(render);
    return true;
  }
  if (!sortPolygons(render)) {
    emptyLists(render);
    return false;
  }
  backend::flush(render, render->polygonCount);
  emptyLists(render);
  return true;
}

int32_t Render_flush2(Render* render) {
  if (!backend::ready(render) || (render->flushState != kIdle && render->flushState != kDrawing)) {
    emptyLists(render);
    return -1;
  }
  if (render->vertexCount == 0) {
    render->flushState = kIdle;
    return 0;
  }
  // Sorting belongs to the first step; later ones find kDrawing and continue with the lists as
  // already sorted.
  if (render->flushState == kIdle && !sortPolygons(render)) {
    emptyLists(render);
    return -1;
  }
  const int32_t step = backend::flushStep(render, render->polygonCount);
  if (step == 1) {
    render->flushState = kDrawing;
    return 1;
  }
  emptyLists(render);
  return step == -1 ? -1 : 0;
}

}  // extern "C"
