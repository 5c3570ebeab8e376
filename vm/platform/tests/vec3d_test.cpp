/*
 * Checks the change between world and view coordinates for a frame given by position, forward and
 * up, along with the vector helpers. One table drives both directions.
 */
#include <gtest/gtest.h>

#include "vm/platform/Vec3d.h"

namespace {

struct TransformCase {
  const char* name;
  Vec3i position, forward, up;
  Vec3i world, view;
  bool inverse;  // viewToWorld(view) gives world back
};

bool same(Vec3i a, Vec3i b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The view looks along -z, so with forward along x a point 5 ahead lands at z = -5. In the last
// row up is normalised to about (0, 0.707, 0.707): y = 10 gives 7.07, cut to 7, and the way back
// misses the start.
const TransformCase kCases[] = {
    {"identity frame", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, -4, 5}, {3, -4, 5}, true},
    {"shifted listener", {10, 0, 0}, {0, 0, -1}, {0, 1, 0}, {10, 0, 0}, {0, 0, 0}, true},
    {"looking along x", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {0, 0, -5}, true},
    {"scaled axes are normalised", {0, 0, 0}, {0, 0, -7}, {0, 3, 0}, {1, 2, 3}, {1, 2, 3}, true},
    {"up not perpendicular", {0, 0, 0}, {0, 0, -1}, {0, 1, 1}, {0, 10, 0}, {0, 7, 0}, false},
};

TEST(Vec3dTransform, Table) {
  for (const TransformCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Vec3i view{}, world{};
    vec3dWorldToView(c.world, c.position, c.forward, c.up, &view);
    EXPECT_TRUE(same(view, c.view)) << view.x << "," << view.y << "," << view.z;
    vec3dViewToWorld(c.view, c.position, c.forward, c.up, &world);
    // Compared with c.inverse and not with true, so a case marked false must really miss the
    // start.
    EXPECT_EQ(same(world, c.world), c.inverse) << world.x << "," << world.y << "," << world.z;
  }
}

TEST(Vec3dTransform, TruncatesTowardZero) {
  Vec3i out{};
  // -0.5 becomes 0, where rounding down would give -1.
  vec3dToInt(&out, {-2.7, 2.7, -0.5});
  EXPECT_TRUE(same(out, {-2, 2, 0}));
}

TEST(Vec3dTransform, DegenerateFrameGivesZeroInsteadOfUndefinedConversion) {
  // Starts at 1, so the 0 has to be written.
  Vec3i view{1, 1, 1};
  vec3dWorldToView({1, 2, 3}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, &view);  // parallel: right axis 0/0
  EXPECT_EQ(view.x, 0);
}

TEST(Vec3dTransform, CrossProduct) {
  Vec3d out{};
  vec3dCross(&out, {1, 0, 0}, {0, 1, 0});
  EXPECT_DOUBLE_EQ(out.z, 1.0);
  vec3dCross(&out, {0, 1, 0}, {1, 0, 0});
  EXPECT_DOUBLE_EQ(out.z, -1.0);
}

}  // namespace
