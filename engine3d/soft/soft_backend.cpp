// The software back end: render target, clip, toon ramp, colour-ramp cache,
// the flush that rasterises the sorted polygons, and the 2D rectangles.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "backend.h"
#include "fixed_math.h"
#include "lockable.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"
#include "soft_raster.h"
#include "soft_state.h"
#include "stream_reader.h"

namespace l3d::soft {
namespace {

// A 2D rectangle cut to the clip, in 64 bits so that no pair of int arguments can
// overflow; skipX and skipY are how far its left and top moved to reach the clip.
struct ClippedRect {
  int64_t x, y, width, height, skipX, skipY;
};

// With clipLeft 0, a rectangle at x = -3 of width 10 becomes x = 0, width 7, skipX 3. A rectangle
// wholly outside comes back with a width or height of zero or less, which callers must test before
// drawing.
ClippedRect clipRect(const RasterContext& rc, int32_t x, int32_t y, int32_t width, int32_t height) {
  ClippedRect c{x, y, width, height, 0, 0};
  if (c.x < rc.clipLeft) c.skipX = rc.clipLeft - c.x, c.width -= c.skipX, c.x = rc.clipLeft;
  if (c.y < rc.clipTop) c.skipY = rc.clipTop - c.y, c.height -= c.skipY, c.y = rc.clipTop;
  // The right and bottom limits are exclusive and are measured from the corner already moved
  // above.
  c.width = std::min<int64_t>(c.width, rc.clipRight - c.x);
  c.height = std::min<int64_t>(c.height, rc.clipBottom - c.y);
  return c;
}

}  // namespace
}  // namespace l3d::soft

namespace l3d::backend {

using namespace l3d::soft;

namespace {

// The clip is held to the target's size, so it has to be worked out again whenever the target
// changes.
void bindSurface(Render* r, const Lumi3DSurface& s) {
  stateOf(r)->raster.target = s;
  stateChanged(r);
}

void dropTarget(Render* r) {
  unlockObject(r->targetTexture);
  r->targetTexture = nullptr;
}

// Finds or builds the 32-step ramp of an RGB555 colour among 256 slots and leaves its slot number
// in raster.rampIndex. Counters act as ages: a new ramp gets 16, a hit adds 3 and listsEmptied
// takes 1 off, so ramps in steady use outlast the others. Null means that the block could not be
// allocated.
uint16_t* cacheRamp(Render* r, uint16_t colour) {
  SoftState* st = stateOf(r);
  RampCache& c = st->cache;
  // The block is made on first use. Cleared counters mark all slots as free.
  if (!c.ramps) {
    c.ramps = static_cast<uint16_t*>(allocBlock(r->allocator, 256 * 32 * 2));
    if (!c.ramps) return nullptr;
    std::memset(c.ramps, 0, 256 * 32 * 2);
    std::memset(c.keys, 0, sizeof c.keys);
    std::memset(c.counters, 0, sizeof c.counters);
    bindExternalPixels(&st->cacheTexture, c.ramps, 32, 32, 256, 2);
  }
  const uint32_t R = (colour >> 10) & 31, G = (colour >> 5) & 31, B = colour & 31;
  // The unsigned sum may wrap, and the mask still yields a slot: R 0, G 0, B 1 gives -63, which
  // becomes 193.
  const uint32_t start = (G * 31 + R - B * 63) & 255;
  int32_t victim = -1;
  for (uint32_t n = 0; n < 256; ++n) {
    const uint32_t slot = (start + n) & 255;
    // The counter is tested too, because a cleared key of 0 would otherwise pass for a cached
    // black. The search does not stop at a free slot, since counters run down in place and the
    // colour may sit further along.
    if (c.keys[slot] == colour && c.counters[slot] != 0) {
      // No hit counts past 4095, so the counter ends at 4098 at most and cannot overflow its 16
      // bits.
      if (c.counters[slot] <= 4095) c.counters[slot] = static_cast<uint16_t>(c.counters[slot] + 3);
      st->raster.rampIndex = static_cast<uint8_t>(slot);
      return c.ramps + slot * 32;
    }
    // The lowest counter is replaced; among equals the slot nearest to the start wins.
    if (victim < 0 || c.counters[slot] < c.counters[victim]) victim = static_cast<int32_t>(slot);
  }
  uint16_t* ramp = c.ramps + victim * 32;
  // Step 0 is black, and a component of 31 reaches 31 * 31 >> 5 = 30 at step 31.
  for (uint32_t j = 0; j < 32; ++j)
    ramp[j] = static_cast<uint16_t>((((j * R) >> 5) << 10) | (((j * G) >> 5) << 5) | ((j * B) >> 5));
  c.keys[victim] = colour;
  c.counters[victim] = 16;
  st->raster.rampIndex = static_cast<uint8_t>(victim);
  return ramp;
}

// The five interpolated values are u, v, intensity, sphere u and sphere v, in that order. Without
// uv the first two stay 0.
RasterVertex cornerOf(const Render* r, uint32_t index, const uint8_t* uv, uint8_t intensity) {
  const ScreenVertex& v = r->vertices[index];
  RasterVertex out{static_cast<int16_t>(v.x), static_cast<int16_t>(v.y), {0, 0, intensity, v.sphereU, v.sphereV}};
  if (uv) out.value[0] = uv[0], out.value[1] = uv[1];
  return out;
}

// Picks the intensity per corner: 0 when unlit, the first corner's for all when flat, otherwise
// each corner's own. A negative filler means that nothing is drawn.
void drawSurface(Render* r, const PolygonRecord& rec, uint32_t c, SurfaceKind kind, bool textured) {
  const RasterContext& rc = stateOf(r)->raster;
  const int32_t filler = chooseFiller(kind, c);
  if (filler < 0) return;
  const bool lit = (c & kFlagLighting) != 0;
  const uint8_t flatIntensity = r->vertices[rec.index[0]].intensity;
  RasterVertex v[4];
  for (int k = 0; k < rec.vertexCount; ++k) {
    const uint8_t i = !lit ? 0 : (c & kFlagFlat) ? flatIntensity : r->vertices[rec.index[k]].intensity;
    v[k] = cornerOf(r, rec.index[k], textured ? rec.bytes + k * 2 : nullptr, i);
  }
  drawTriangle(rc, filler, v[0], v[1], v[2]);
  // Corners run in strip order, so the two triangles share the edge from corner 1 to corner 2.
  if (rec.vertexCount == 4) drawTriangle(rc, filler, v[1], v[2], v[3]);
}

// Turns the half extents about the centre with 12-bit sine and cosine. With cs = 4096, sn = 0, w =
// 10 and h = 5, the corners lie at x - 10 and x + 10, y - 5 and y + 5. p0 to p3 are in strip
// order, as in drawSurface.
void drawSprite(Render* r, const PolygonRecord& rec, uint32_t c) {
  const ScreenVertex& v = r->vertices[rec.index[0]];
  const int32_t x = static_cast<int16_t>(v.x), y = static_cast<int16_t>(v.y);
  const int32_t w = rec.halfWidth, h = rec.halfHeight;
  const int32_t cs = Util3D_cos12(rec.angle), sn = Util3D_sin12(rec.angle);
  const int32_t wc = (w * cs) >> 12, hs = (h * sn) >> 12, ws = (w * sn) >> 12, hc = (h * cs) >> 12;
  const int32_t uA = rec.bytes[0], vA = rec.bytes[1], uB = rec.bytes[2], vB = rec.bytes[3];
  const RasterVertex p0{x - wc + hs, y - ws - hc, {uA, vA, 0, 0, 0}};
  const RasterVertex p1{x - wc - hs, y - ws + hc, {uA, vB, 0, 0, 0}};
  const RasterVertex p2{x + wc + hs, y + ws - hc, {uB, vA, 0, 0, 0}};
  const RasterVertex p3{x + wc - hs, y + ws + hc, {uB, vB, 0, 0, 0}};
  const int32_t filler = chooseFiller(SurfaceKind::Textured, c);
  drawTriangle(stateOf(r)->raster, filler, p0, p1, p2);
  drawTriangle(stateOf(r)->raster, filler, p1, p2, p3);
}

// Bits 11 to 15 of c select the kind of drawing and bits 1 to 2 the mode for points and lines.
// rebind tells flush that texture0 no longer belongs to the current material.
void drawPolygon(Render* r, const PolygonRecord& rec, uint32_t c, bool& rebind) {
  RasterContext& rc = stateOf(r)->raster;
  const uint32_t d = (c >> 11) & 31;
  const int mode = static_cast<int>((c >> 1) & 3);
  const uint16_t colour = static_cast<uint16_t>(rec.colour);
  switch (d & 0xF) {
    case 2:
    case 3:
      drawPoint(rc, static_cast<int16_t>(r->vertices[rec.index[0]].x),
                static_cast<int16_t>(r->vertices[rec.index[0]].y), colour, mode);
      return;
    case 4:
    case 5: {
      const ScreenVertex& a = r->vertices[rec.index[0]];
      const ScreenVertex& b = r->vertices[rec.index[1]];
      drawLine(rc, static_cast<int16_t>(a.x), static_cast<int16_t>(a.y), static_cast<int16_t>(b.x),
               static_cast<int16_t>(b.y), colour, mode);
      return;
    }
    case 6:
    case 7: drawSprite(r, rec, c); return;
    default: break;
  }
  // Only 8 to 13 and 24 to 29 go on; both ranges have the same low four bits, so they share the
  // cases below.
  if (d & 0x10 ? (d < 24 || d > 29) : (d < 8 || d > 13)) return;
  switch (d & 0xF) {
    case 8: drawSurface(r, rec, c, SurfaceKind::Textured, true); break;
    case 9: drawSurface(r, rec, c, SurfaceKind::LitTextured, true); break;
    case 10:
      rc.flatColour = colour;
      drawSurface(r, rec, c, SurfaceKind::FlatColour, false);
      break;
    case 11:
      if (!cacheRamp(r, colour)) return;
      // The ramp cache takes the place of the material's texture here. Without rebind, the next
      // polygon with the same key would read its texels from the cache.
      rc.texture0 = &stateOf(r)->cacheTexture;
      drawSurface(r, rec, c, SurfaceKind::LitColour, false);
      rebind = true;
      break;
    case 12:
      // The record names the ramp row itself, so the texture bound by flush stays in place.
      rc.rampIndex = rec.bytes[0];
      drawSurface(r, rec, c, SurfaceKind::FigureColour, false);
      break;
    case 13:
      rc.rampIndex = rec.bytes[0];
      drawSurface(r, rec, c, SurfaceKind::LitColour, false);
      break;
    default: break;
  }
}

}  // namespace

const Traits& traits() {
  static const Traits t = [] {
    Traits x{};
    x.version = 0x302;
    x.figureColourRamps = true;
    x.masksInMaterial = true;
    x.textureOversizeKeepsOld = true;
    x.fixedTextureShapes = true;
    x.software = true;
    x.polygonMin = 512, x.polygonStep = 256, x.vertexMin = 1024, x.vertexStep = 512;
    return x;
  }();
  return t;
}

// If the allocation fails, backend is not set, and the entry points that test stateOf then do
// nothing or report failure.
void create(Render* r) {
  if (!r->allocator) return;
  auto* st = static_cast<SoftState*>(allocBlock(r->allocator, sizeof(SoftState)));
  if (!st) return;
  std::memset(st, 0, sizeof *st);
  // Until setToon is called, levels 0 to 15 map to 15 and the upper half to 31.
  for (int i = 0; i < 32; ++i) st->raster.toonRamp[i] = i < 16 ? 15 : 31;
  Texture_initialize(&st->cacheTexture, nullptr);
  r->backend = st;
}

void destroy(Render* r) {
  SoftState* st = stateOf(r);
  if (!st) return;
  // The ramps go first, because their address is stored in the state block. cacheTexture only
  // points at them and has nothing of its own to release.
  freeBlock(r->allocator, st->cache.ramps);
  freeBlock(r->allocator, st);
  r->backend = nullptr;
}

bool ready(Render* r) { return r && stateOf(r) && usableSurface(stateOf(r)->raster.target); }

void setFrame(Render* r) {
  if (!stateOf(r)) return;
  dropTarget(r);
  bindSurface(r, Lumi3DSurface{r->framePixels, r->frameWidth, r->frameHeight, r->framePitch, 2});
}

bool setTargetTexture(Render* r, Texture* t) {
  if (!t || !stateOf(r)) return false;
  // A texture that is already a render target is reused as it is. If it cannot be made into one,
  // the function returns before the present target is dropped.
  if (!usableSurface(t->texels) || t->kind != 8) {
    if (!makeRenderTarget(t)) return false;
  }
  // Dropping before locking keeps the lock count even when the same texture is set again.
  dropTarget(r);
  lockObject(t);
  r->targetTexture = t;
  bindSurface(r, t->texels);
  emptyLists(r);
  return true;
}

// Cuts the requested clip to the target: on a target 240 wide, 200 to 300 becomes 200 to 240.
// Right and bottom may stay negative, which leaves an empty area.
void stateChanged(Render* r) {
  SoftState* st = stateOf(r);
  if (!st) return;
  RasterContext& rc = st->raster;
  const int32_t w = rc.target.width, h = rc.target.height;
  rc.clipLeft = r->clipLeft < 0 ? 0 : std::min(r->clipLeft, w);
  rc.clipTop = r->clipTop < 0 ? 0 : std::min(r->clipTop, h);
  rc.clipRight = std::min(r->clipRight, w);
  rc.clipBottom = std::min(r->clipBottom, h);
}

// Levels up to the scaled threshold get low and the rest high. A threshold of 128 scales to 15, so
// 0 to 15 are low and 16 to 31 high; one that scales below 0 makes every level high.
void setToon(Render* r, int32_t threshold, int32_t high, int32_t low) {
  SoftState* st = stateOf(r);
  if (!st) return;
  // 0..255 scaled to the ramp's 0..31, in 64 bits: any int argument is a valid level.
  auto level31 = [](int32_t v) { return int64_t{v} * 31 / 255; };
  const int64_t c = std::min<int64_t>(level31(threshold), 31);
  const int64_t h = std::clamp<int64_t>(level31(high), 0, 31), l = std::clamp<int64_t>(level31(low), 0, 31);
  for (int32_t level = 0; level < 32; ++level)
    st->raster.toonRamp[level] = static_cast<uint8_t>(c >= 0 && level <= c ? l : h);
}

// Draws count polygons in the order given by sortIndex. The texture kinds are first merged into
// each material's orBits, in bits 16 to 23 and 24 to 31, where drawPolygon and chooseFiller
// receive them; a sphere texture of any kind but 6 turns sphere mapping off.
void flush(Render* r, int32_t count) {
  RasterContext& rc = stateOf(r)->raster;
  for (int32_t i = 0; i < r->materialCount; ++i) {
    RenderMaterial& m = r->materials[i];
    const uint32_t textureKind = m.texture ? m.texture->kind : 0, sphereKind = m.sphere ? m.sphere->kind : 0;
    m.orBits |= (textureKind << 16) | (sphereKind << 24);
    if (sphereKind != 6) m.andMask &= ~kFlagSphere;
  }
  // This value stands for no material bound, so that the first polygon binds its textures.
  uint32_t currentKey = 0xFFFFFFFFu;
  for (int32_t i = 0; i < count; ++i) {
    const RenderPolygonRef& ref = r->polygons[r->sortIndex[i]];
    const RenderMaterial& m = r->materials[materialOfKey(ref.materialKey)];
    if (ref.materialKey != currentKey) {
      rc.texture0 = m.texture;
      rc.texture1 = m.sphere;
      currentKey = ref.materialKey;
    }
    PolygonRecord rec;
    std::memcpy(&rec, ref.record, sizeof rec);
    // The mask acts on the polygon's own flags only; the material's bits are added afterwards and
    // cannot be masked away.
    const uint32_t c = m.orBits | (rec.flags & m.andMask);
    bool rebind = false;
    drawPolygon(r, rec, c, rebind);
    if (rebind) currentKey = 0xFFFFFFFFu;
  }
  // The textures are not owned here and may be gone before the next flush, so no pointer to them
  // is kept.
  rc.texture0 = rc.texture1 = nullptr;
}

int32_t flushStep(Render* r, int32_t count) {
  flush(r, count);
  return 0;
}

// Ages the ramps by one step. A ramp that is never hit again reaches 0 after 16 calls and its slot
// is free once more.
void listsEmptied(Render* r) {
  SoftState* st = stateOf(r);
  if (!st || !st->cache.ramps) return;
  for (auto& counter : st->cache.counters)
    if (counter) --counter;
}

// Copies texels from texture slot 0, whatever textureIndex says. False means that there is no
// state or no usable texture; a rectangle that is clipped away still counts as drawn.
bool drawRect(Render* r, int32_t x, int32_t y, int32_t u, int32_t v, int32_t width, int32_t height) {
  SoftState* st = stateOf(r);
  if (!st) return false;
  RasterContext& rc = st->raster;
  const Texture* t = r->textures[0];
  if (!t || t->kind == 0) {
    rc.texture0 = nullptr;
    return false;
  }
  if (!usableSurface(rc.target)) return true;
  ClippedRect c = clipRect(rc, x, y, width, height);
  // The source start moves with the clipped corner: u = 10 with 3 columns cut off on the left
  // starts at 13.
  const int64_t u0 = int64_t{u} + c.skipX, v0 = int64_t{v} + c.skipY;
  if (u0 < 0 || v0 < 0) return true;
  // Texels beyond the texture's own surface are not there to copy.
  c.width = std::min({c.width, 256 - u0, t->texels.width - u0});
  c.height = std::min({c.height, 256 - v0, t->texels.height - v0});
  if (c.width <= 0 || c.height <= 0) return true;
  auto* dst = static_cast<uint16_t*>(rc.target.pixels);
  const bool indexed = (t->kind & 0x80) != 0;
  for (int64_t j = 0; j < c.height; ++j) {
    uint16_t* row = dst + (c.y + j) * rc.target.pitch + c.x;
    for (int64_t i = 0; i < c.width; ++i) {
      // Each texel is copied, index 0 included, so nothing is transparent here. Indexed texels
      // take their colour from shade row 31: index 5 reads entry 31 * 256 + 5 = 7941.
      const int64_t at = (v0 + j) * t->texels.pitch + (u0 + i);
      row[i] = indexed ? static_cast<const uint16_t*>(
                             t->shades.pixels)[31 * 256 + static_cast<const uint8_t*>(t->texels.pixels)[at]]
                       : static_cast<const uint16_t*>(t->texels.pixels)[at];
    }
  }
  return true;
}

void fillRect(Render* r, uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  Render_fillRectRaw(r, toRgb555(colour), x, y, w, h);
}

}  // namespace l3d::backend

// Writes the low 16 bits of color as they are, without conversion or blending; fillRect converts
// to RGB555 before it calls this.
extern "C" void Render_fillRectRaw(Render* render, uint32_t color, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
  using namespace l3d::soft;
  SoftState* st = stateOf(render);
  if (!st || !usableSurface(st->raster.target)) return;
  const RasterContext& rc = st->raster;
  const ClippedRect c = clipRect(rc, x, y, width, height);
  if (c.width <= 0 || c.height <= 0) return;
  for (int64_t j = 0; j < c.height; ++j) {
    // The pitch counts pixels, not bytes, since it is added to a 16-bit pointer.
    uint16_t* row = static_cast<uint16_t*>(rc.target.pixels) + (c.y + j) * rc.target.pitch + c.x;
    for (int64_t i = 0; i < c.width; ++i) row[i] = static_cast<uint16_t>(color);
  }
}
