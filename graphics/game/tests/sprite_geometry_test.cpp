// The sprite geometry of every transform in Java's int arithmetic: reference pixels and
// collision rectangles near the ends of the int range wrap as Java computes them (the
// sanitizer build stops on any signed overflow here).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "graphics/game/gfx_layer.h"

namespace {

// Java's int subtraction, computed in 64 bits and wrapped.
std::int32_t javaSub(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(a - b)); }

TEST(SpriteGeometryTest, ReferencePixelAndCollisionWrapAsInJava) {
  struct Case {
    std::int32_t frameWidth, frameHeight, refX, refY, cx, cy, cw, ch;
  };
  const Case cases[] = {
      {16, 8, 3, 2, 1, 1, 10, 5},
      {16, 8, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX},
      {1, 1, INT_MAX, INT_MIN, INT_MAX, INT_MIN, 2, 2},
  };
  for (const Case& c : cases) {
    for (std::int32_t t = 0; t < 8; ++t) {
      SCOPED_TRACE(testing::Message() << "transform " << t << " ref " << c.refX << "," << c.refY);
      GfxSpriteGeometry g = GfxSpriteGeometryOf(t, c.frameWidth, c.frameHeight, c.refX, c.refY, c.cx, c.cy, c.cw, c.ch);
      bool mirroredX = t == 2 || t == 3, mirroredY = t == 1 || t == 3;
      if (t < 4) {
        EXPECT_EQ(g.refX, mirroredX ? javaSub(c.frameWidth - 1, c.refX) : c.refX);
        EXPECT_EQ(g.refY, mirroredY ? javaSub(c.frameHeight - 1, c.refY) : c.refY);
        EXPECT_EQ(g.collisionX, mirroredX ? javaSub(javaSub(c.frameWidth, c.cx), c.cw) : c.cx);
        EXPECT_EQ(g.collisionY, mirroredY ? javaSub(javaSub(c.frameHeight, c.cy), c.ch) : c.cy);
        EXPECT_EQ(g.width, c.frameWidth);
      } else {
        // Rotated by a quarter turn: the axes swap.
        bool flipX = t == 5 || t == 7, flipY = t == 6 || t == 7;
        EXPECT_EQ(g.refX, flipX ? javaSub(c.frameHeight - 1, c.refY) : c.refY);
        EXPECT_EQ(g.refY, flipY ? javaSub(c.frameWidth - 1, c.refX) : c.refX);
        EXPECT_EQ(g.collisionX, flipX ? javaSub(javaSub(c.frameHeight, c.cy), c.ch) : c.cy);
        EXPECT_EQ(g.collisionY, flipY ? javaSub(javaSub(c.frameWidth, c.cx), c.cw) : c.cx);
        EXPECT_EQ(g.width, c.frameHeight);
      }
    }
  }
}

}  // namespace
