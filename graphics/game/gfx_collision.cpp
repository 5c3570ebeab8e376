/*
 * Decides whether a sprite touches another sprite, a tiled layer or an image. GfxLayerCollides
 * checks the kinds and describes each party as a GfxCollider; a tiled layer yields one per
 * non-empty tile. GfxColliderTest has GfxColliderPlace work out the screen rectangles first,
 * because both modes read them, then either intersects the collision rectangles or walks the
 * shared area through both source images.
 */
#include "graphics/game/gfx_collision.h"

#include <algorithm>

#include "graphics/backend/gfx_blit.h"

namespace {

// Where frame pixel (px, py) lands in the on-screen frame under an engine transform.
void mapFramePixel(std::uint32_t t, std::int64_t fw, std::int64_t fh, std::int64_t px, std::int64_t py,
                   std::int64_t* x, std::int64_t* y) {
  // Odd codes exchange the axes, so x then runs over the frame height. With a 10 × 20 frame and
  // code 1, pixel (2, 3) lands at (20 - 1 - 3, 2) = (16, 2).
  switch (t & 7) {
    case 0: *x = px, *y = py; break;
    case 1: *x = fh - 1 - py, *y = px; break;
    case 2: *x = fw - 1 - px, *y = fh - 1 - py; break;
    case 3: *x = py, *y = fw - 1 - px; break;
    case 4: *x = fw - 1 - px, *y = py; break;
    case 5: *x = fh - 1 - py, *y = fw - 1 - px; break;
    case 6: *x = px, *y = fh - 1 - py; break;
    default: *x = py, *y = px; break;
  }
}

// Saturates instead of wrapping, so a rectangle pushed past the int range does not reappear on the
// opposite side.
std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool opaque(const GfxSurface* image, std::int32_t x, std::int32_t y) {
  // A point outside the image counts as transparent, so the walk never reads past its edges;
  // inside, any non-zero alpha is opaque.
  if (x < 0 || y < 0 || x >= image->width || y >= image->height) return false;
  return (GfxSurfaceGetPixel(image, x, y) >> 24) != 0;
}

// Both walks over a width × height block of the screen; 1 at the first point where both
// source pixels are opaque.
std::int32_t collidePixels(const GfxCollider& a, std::int32_t ax, std::int32_t ay, const GfxCollider& b,
                           std::int32_t bx, std::int32_t by, std::int32_t width, std::int32_t height) {
  const GfxTransform& ta = GfxTransforms[a.transform & 7];
  const GfxTransform& tb = GfxTransforms[b.transform & 7];
  for (std::int32_t j = 0; j < height; ++j) {
    // Each screen row restarts at the block's first source pixel plus j row steps; the inner loop
    // then adds column steps, so no pixel needs a full transform.
    std::int32_t pax = ax + j * ta.rowX, pay = ay + j * ta.rowY;
    std::int32_t pbx = bx + j * tb.rowX, pby = by + j * tb.rowY;
    for (std::int32_t i = 0; i < width; ++i) {
      if (opaque(a.image, pax, pay) && opaque(b.image, pbx, pby)) return 1;
      pax += ta.columnX, pay += ta.columnY;
      pbx += tb.columnX, pby += tb.columnY;
    }
  }
  return 0;
}

// The kind must already be GFX_LAYER_SPRITE; the cast relies on GfxLayer being the first member of
// GfxSpriteLayer.
GfxCollider spriteCollider(const GfxLayer* layer, std::int32_t x, std::int32_t y) {
  const auto* s = reinterpret_cast<const GfxSpriteLayer*>(layer);
  GfxCollider c{};
  c.x = x, c.y = y;
  c.frameWidth = layer->cellWidth, c.frameHeight = layer->cellHeight;
  c.sourceX = layer->frameX, c.sourceY = layer->frameY;
  c.cx = s->collisionX, c.cy = s->collisionY, c.cw = s->collisionWidth, c.ch = s->collisionHeight;
  c.image = GfxLayerImage(layer);
  c.transform = s->transform & 7;
  return c;
}

GfxCollider plainCollider(const GfxSurface* image, std::int32_t x, std::int32_t y, std::int32_t sx, std::int32_t sy,
                          std::int32_t w, std::int32_t h) {
  // The zeroed fields give transform 0 and a collision corner of (0, 0), making the whole w × h
  // area collide.
  GfxCollider c{};
  c.x = x, c.y = y;
  c.frameWidth = w, c.frameHeight = h;
  c.sourceX = sx, c.sourceY = sy;
  c.cw = w, c.ch = h;
  c.image = image;
  return c;
}

std::int32_t collidesWithTiles(const GfxCollisionQuery& q) {
  const auto* t = reinterpret_cast<const GfxTiledLayer*>(q.other);
  const GfxSurface* image = GfxLayerImage(&t->layer);
  std::int32_t tw = t->layer.cellWidth, th = t->layer.cellHeight;
  if (!image || image->width < tw) return 0;
  const std::int32_t* cells = GfxTiledLayerCells(t);
  for (std::int32_t r = 0; r < t->rows; ++r)
    for (std::int32_t c = 0; c < t->columns; ++c) {
      std::int32_t tile = GfxTiledLayerResolve(t, cells[r * t->columns + c]);
      std::int32_t sx, sy;
      // Empty cells, animated tiles showing nothing and tiles without a whole source cell are
      // skipped, even in rectangle mode.
      if (tile <= 0 || !GfxTiledLayerTileSource(t, tile, &sx, &sy)) continue;
      GfxCollider a = spriteCollider(q.sprite, q.x, q.y);
      GfxCollider b = plainCollider(image, clamp32(std::int64_t{q.otherX} + std::int64_t{c} * tw),
                                    clamp32(std::int64_t{q.otherY} + std::int64_t{r} * th), sx, sy, tw, th);
      if (GfxColliderTest(a, b, q.pixelLevel)) return 1;
    }
  return 0;
}

}  // namespace

std::int32_t GfxRectIntersect(const GfxIntRect& a, const GfxIntRect& b, GfxIntRect* out) {
  if (a.width < 1 || a.height < 1 || b.width < 1 || b.height < 1) return 0;
  // Edges are inclusive, and 64-bit so that x + width cannot overflow. A rectangle at x 0 with
  // width 10 ends at 9 and misses one starting at 10.
  std::int64_t ar = std::int64_t{a.x} + a.width - 1, ab = std::int64_t{a.y} + a.height - 1;
  std::int64_t br = std::int64_t{b.x} + b.width - 1, bb = std::int64_t{b.y} + b.height - 1;
  if (br < a.x || bb < a.y || ar < b.x || ab < b.y) return 0;
  if (out) {
    std::int64_t x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    *out = GfxIntRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                      static_cast<std::int32_t>(std::min(ar, br) - x + 1), static_cast<std::int32_t>(std::min(ab, bb) - y + 1)};
  }
  return 1;
}

void GfxColliderPlace(GfxCollider& c) {
  bool swaps = GfxTransforms[c.transform & 7].swapsSize != 0;
  c.screenWidth = swaps ? c.frameHeight : c.frameWidth;
  c.screenHeight = swaps ? c.frameWidth : c.frameHeight;
  // An empty collision rectangle gets zero size, which GfxRectIntersect rejects, so it collides
  // with nothing.
  if (c.cw < 1 || c.ch < 1) {
    c.screenCx = c.x, c.screenCy = c.y, c.screenCw = 0, c.screenCh = 0;
    return;
  }
  std::int64_t x1, y1, x2, y2;
  // Two opposite corner pixels fix the rectangle. With a 10 × 20 frame, code 1 and rectangle (2,
  // 3, 4, 5), corners (2, 3) and (5, 7) map to (16, 2) and (12, 5); sorted, they span x 12 to 16
  // and y 2 to 5, a 5 × 4 rectangle.
  mapFramePixel(c.transform, c.frameWidth, c.frameHeight, c.cx, c.cy, &x1, &y1);
  mapFramePixel(c.transform, c.frameWidth, c.frameHeight, std::int64_t{c.cx} + c.cw - 1, std::int64_t{c.cy} + c.ch - 1,
                &x2, &y2);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  c.screenCx = clamp32(c.x + x1);
  c.screenCy = clamp32(c.y + y1);
  c.screenCw = clamp32(x2 - x1 + 1);
  c.screenCh = clamp32(y2 - y1 + 1);
}

void GfxTransformStartCorner(std::uint32_t transform, const GfxCollider& c, std::int32_t* sx, std::int32_t* sy) {
  const GfxTransform& t = GfxTransforms[transform & 7];
  *sx = c.sourceX + t.startRight * (c.frameWidth - 1);
  *sy = c.sourceY + t.startBottom * (c.frameHeight - 1);
}

// Adds to the position already in sx and sy, so GfxTransformStartCorner has to fill them first.
void GfxTransformAdvance(std::uint32_t transform, std::int32_t dx, std::int32_t dy, std::int32_t* sx, std::int32_t* sy) {
  const GfxTransform& t = GfxTransforms[transform & 7];
  *sx += dx * t.columnX + dy * t.rowX;
  *sy += dx * t.columnY + dy * t.rowY;
}

std::int32_t GfxColliderTest(GfxCollider& a, GfxCollider& b, std::int32_t pixelLevel) {
  GfxColliderPlace(a);
  GfxColliderPlace(b);
  GfxIntRect ca{a.screenCx, a.screenCy, a.screenCw, a.screenCh}, cb{b.screenCx, b.screenCy, b.screenCw, b.screenCh};
  // Rectangle mode needs no image and keeps the parts of a collision rectangle that reach beyond
  // the frame.
  if (!pixelLevel) return GfxRectIntersect(ca, cb, nullptr);
  if (!a.image || !b.image) return 0;
  GfxIntRect ia, ib, i;
  // Pixel mode cuts each collision rectangle to its frame, so the walk cannot stray into
  // neighbouring image areas and the offsets from a.x and b.x below are never negative.
  if (!GfxRectIntersect(GfxIntRect{a.x, a.y, a.screenWidth, a.screenHeight}, ca, &ia) ||
      !GfxRectIntersect(GfxIntRect{b.x, b.y, b.screenWidth, b.screenHeight}, cb, &ib) ||
      !GfxRectIntersect(ia, ib, &i))
    return 0;
  std::int32_t ax, ay, bx, by;
  GfxTransformStartCorner(a.transform, a, &ax, &ay);
  GfxTransformAdvance(a.transform, i.x - a.x, i.y - a.y, &ax, &ay);
  GfxTransformStartCorner(b.transform, b, &bx, &by);
  GfxTransformAdvance(b.transform, i.x - b.x, i.y - b.y, &bx, &by);
  return collidePixels(a, ax, ay, b, bx, by, i.width, i.height);
}

std::int32_t GfxLayerCollides(const GfxCollisionQuery& q) {
  if (!q.sprite || !q.other || q.sprite->kind != GFX_LAYER_SPRITE) return 0;
  switch (q.otherKind) {
    case GFX_COLLIDE_SPRITE: {
      const auto* other = static_cast<const GfxLayer*>(q.other);
      if (other->kind != GFX_LAYER_SPRITE) return 0;
      GfxCollider a = spriteCollider(q.sprite, q.x, q.y), b = spriteCollider(other, q.otherX, q.otherY);
      return GfxColliderTest(a, b, q.pixelLevel);
    }
    case GFX_COLLIDE_TILED:
      if (static_cast<const GfxLayer*>(q.other)->kind != GFX_LAYER_TILED) return 0;
      return collidesWithTiles(q);
    case GFX_COLLIDE_MUTABLE_IMAGE:
    case GFX_COLLIDE_IMMUTABLE_IMAGE: {
      // Here otherKind alone decides how the pointer is read, so the caller must pass a GfxSurface
      // with the image kinds.
      const auto* image = static_cast<const GfxSurface*>(q.other);
      GfxCollider a = spriteCollider(q.sprite, q.x, q.y);
      GfxCollider b = plainCollider(image, q.otherX, q.otherY, 0, 0, image->width, image->height);
      return GfxColliderTest(a, b, q.pixelLevel);
    }
    default:
      return 0;
  }
}
