// Collisions of a sprite with another sprite, a tiled layer or an image: by collision
// rectangles, or by opaque pixels inside them, under all eight transforms.
#pragma once

#include <cstdint>

#include "graphics/context/gfx_context.h"
#include "graphics/game/gfx_layer.h"

enum GfxCollisionPartyKind : std::int32_t {
  GFX_COLLIDE_SPRITE = 0,
  GFX_COLLIDE_TILED = 1,
  GFX_COLLIDE_MUTABLE_IMAGE = 2,
  GFX_COLLIDE_IMMUTABLE_IMAGE = 3,
};

struct GfxCollisionQuery {
  std::int32_t pixelLevel;
  const GfxLayer* sprite;
  std::int32_t x, y;
  std::int32_t otherKind;
  const void* other;          // a GfxLayer, or a GfxSurface for the image kinds
  std::int32_t otherX, otherY;
};

// One party of a pairwise test. Rectangles are x, y, width, height; the collision
// rectangle is in untransformed frame coordinates.
struct GfxCollider {
  std::int32_t x, y;                      // top-left of the transformed frame on the screen
  std::int32_t frameWidth, frameHeight;   // untransformed frame size
  std::int32_t sourceX, sourceY;          // frame corner in the image
  std::int32_t cx, cy, cw, ch;
  const GfxSurface* image;
  std::uint32_t transform;                // engine code
  // Filled by GfxColliderPlace.
  std::int32_t screenWidth, screenHeight;
  std::int32_t screenCx, screenCy, screenCw, screenCh;
};

struct GfxIntRect {
  std::int32_t x, y, width, height;
};

std::int32_t GfxLayerCollides(const GfxCollisionQuery& query);
std::int32_t GfxColliderTest(GfxCollider& a, GfxCollider& b, std::int32_t pixelLevel);
void GfxColliderPlace(GfxCollider& c);
// 1 when the rectangles share a pixel; the shared part in out when given.
std::int32_t GfxRectIntersect(const GfxIntRect& a, const GfxIntRect& b, GfxIntRect* out);
// Where the walk of an untransformed frame starts for an on-screen transformed frame, and
// the source step for dx columns and dy rows on the screen.
void GfxTransformStartCorner(std::uint32_t transform, const GfxCollider& c, std::int32_t* sx, std::int32_t* sy);
void GfxTransformAdvance(std::uint32_t transform, std::int32_t dx, std::int32_t dy, std::int32_t* sx, std::int32_t* sy);
