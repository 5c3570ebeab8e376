// Attribute shortcuts, the toon-aware figure draw and the 2D rectangles.
#include "backend.h"
#include "lumi3d/lumi3d_api.h"

using namespace l3d;

namespace {
// Switches attribute bits, draws a figure with toon shading matched to the first texture, and
// hands rectangles to the back end. The bits are read when figures and primitives are queued, so
// they must be set before the draw call they are meant for.
void setBit(Render* r, int32_t bit, bool on) { r->attribute = on ? (r->attribute | bit) : (r->attribute & ~bit); }
}  // namespace

extern "C" {

void Render_enableLight(Render* render, bool on) { setBit(render, 1, on); }
void Render_enableSphereMap(Render* render, bool on) { setBit(render, 2, on); }
void Render_enableSemiTransparent(Render* render, bool on) { setBit(render, 8, on); }

bool Render_drawFigure_v2(Render* render, Figure* figure) {
  if (backend::traits().drawFigureV2Flushes && !Render_flush(render)) return false;
  // With no texture in slot 0, the toon bit and its parameters stay as they were.
  if (const Texture* t = render->textures[0]) {
    if (t->toon) {
      setBit(render, 4, true);
      Render_setToonParam(render, t->toonThreshold, t->toonHigh, t->toonLow);
    } else {
      setBit(render, 4, false);
    }
  }
  // A failed draw returns without flushing.
  if (!Render_drawFigure(render, figure)) return false;
  return Render_flush(render);
}

bool Render_drawRect(Render* render, int32_t x, int32_t y, int32_t u, int32_t v, int32_t width, int32_t height) {
  return backend::drawRect(render, x, y, u, v, width, height);
}

void Render_fillRect(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width, int32_t height) {
  backend::fillRect(render, color, x, y, width, height);
}

}  // extern "C"
