// Picking on a scene of known triangles: the nearest hit, its submesh and distance,
// the switches that hide nodes from picking, and picking through a camera.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "m3g/m3g_engine.h"

namespace {

// A mesh of two submeshes: a triangle around the z axis at z0 (submesh 0) and at z1 (1).
M3gHandle twoTriangles(std::int16_t z0, std::int16_t z1) {
  std::int32_t error = 0;
  const M3gHandle va = m3gCreateVertexArray(6, 3, 2, &error);
  // Each triangle has corners (-4, -4), (4, -4) and (0, 4), which the scale of 0.5 brings within 2
  // of the axis.
  const std::int16_t v[18] = {-4, -4, z0, 4, -4, z0, 0, 4, z0, -4, -4, z1, 4, -4, z1, 0, 4, z1};
  m3gVertexArraySet(va, 0, 6, v, sizeof v);
  const M3gHandle vb = m3gCreateVertexBuffer();
  const float bias[3] = {0, 0, 0};
  m3gSetPositions(vb, va, 0.5f, bias);  // positions are half the stored values
  const std::int32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5}, length = 3;
  const M3gHandle strips[2] = {m3gCreateTriangleStrips(first, 3, 0, &length, 1, &error),
                               m3gCreateTriangleStrips(second, 3, 0, &length, 1, &error)};
  const M3gHandle mesh = m3gCreateMesh(vb, strips, nullptr, 2, &error);
  // The mesh holds its parts from here on, so only the mesh is left for the caller to release.
  for (M3gHandle h : {va, vb, strips[0], strips[1]}) m3gRelease(h);
  return mesh;
}

// World and meshes with one intersection record. Along the z axis the triangles lie at 3 and 1
// (near, moved by 1) and at -3 and -4 (far), so a ray from z = 10 meets submesh 1 of either mesh
// first.
struct Scene {
  Scene() {
    world = m3gCreateWorld();
    near = twoTriangles(0, 4);   // z 0 and 2 after scaling
    far = twoTriangles(-8, -6);  // z -4 and -3
    m3gAddChild(world, near);
    m3gAddChild(world, far);
    m3gSetTranslation(near, 0, 0, 1);  // submesh 1 at z = 3
    ri = m3gCreateRayIntersection();
  }
  // The record has no reference count and is destroyed; the others are released.
  ~Scene() {
    m3gDestroy(ri);
    m3gRelease(near);
    m3gRelease(far);
    m3gRelease(world);
  }
  bool pick(std::int32_t scope, float x, float y) {
    // The direction has length 2 on purpose: distances come out in multiples of it, not in world
    // units.
    const float origin[3] = {x, y, 10}, direction[3] = {0, 0, -2};
    std::int32_t error = -1;
    const bool hit = m3gPickRay(world, scope, origin, direction, ri, &error);
    EXPECT_EQ(error, M3G_NO_ERROR);
    return hit;
  }
  M3gHandle world, near, far, ri;
};

TEST(Pick, NearestSubmeshAndTheIntersectionRecord) {
  Scene s;
  ASSERT_TRUE(s.pick(-1, 0.1f, 0.2f));
  EXPECT_EQ(m3gIntersected(s.ri), s.near);
  EXPECT_EQ(m3gSubmeshIndex(s.ri), 1);
  EXPECT_FLOAT_EQ(m3gDistance(s.ri), 3.5f) << "(10 - 3) in units of the direction's length 2";
  float ray[6];
  m3gRay(s.ri, ray);
  EXPECT_EQ(std::vector<float>(ray, ray + 6), (std::vector<float>{0.1f, 0.2f, 10, 0, 0, -2}));
  // The mesh has no normals and no texture coordinates, so these are the values the record gives
  // in their place.
  EXPECT_EQ(m3gNormal(s.ri, 2), 1.0f);
  std::int32_t error = -1;
  EXPECT_EQ(m3gTextureS(s.ri, 0, &error), 0.0f);
  EXPECT_EQ(error, M3G_NO_ERROR);
  m3gTextureT(s.ri, 2, &error);
  EXPECT_EQ(error, M3G_INDEX_OUT_OF_RANGE);
}

TEST(Pick, SwitchesScopeAndMisses) {
  Scene s;
  m3gSetPickingEnable(s.near, false);
  ASSERT_TRUE(s.pick(-1, 0, 0));
  EXPECT_EQ(m3gIntersected(s.ri), s.far);
  EXPECT_EQ(m3gSubmeshIndex(s.ri), 1);
  // The far mesh's nearer triangle is at z = -3: (10 + 3) / 2 = 6.5.
  EXPECT_FLOAT_EQ(m3gDistance(s.ri), 6.5f);
  m3gSetPickingEnable(s.near, true);
  // Scope 2 shares no bit with a pick scope of 1, while the far mesh keeps its default scope and
  // still matches.
  m3gSetScope(s.near, 2);
  ASSERT_TRUE(s.pick(1, 0, 0));
  EXPECT_EQ(m3gIntersected(s.ri), s.far) << "scopes that share no bit";
  ASSERT_TRUE(s.pick(2, 0, 0));
  EXPECT_EQ(m3gIntersected(s.ri), s.near);
  EXPECT_FALSE(s.pick(-1, 5, 5)) << "outside every triangle";
  m3gSetPickingEnable(s.world, false);
  EXPECT_FALSE(s.pick(-1, 0, 0)) << "picking off at the top";
  // A direction of zero length defines no ray and is an error, unlike a miss, which leaves the
  // error at none.
  const float origin[3] = {0, 0, 0}, none[3] = {0, 0, 0};
  std::int32_t error = 0;
  EXPECT_FALSE(m3gPickRay(s.world, -1, origin, none, s.ri, &error));
  EXPECT_EQ(error, M3G_ILLEGAL_ARGUMENT);
}

TEST(Pick, ThroughACameraFromNearToFarPlane) {
  Scene s;
  const M3gHandle camera = m3gCreateCamera();
  // From z = 10 the near plane is at z = 9 and the far plane at -90, so the ray through the centre
  // has direction z = -99. The hit at z = 3 is 6 along it, a distance of 6 / 99.
  m3gSetPerspective(camera, 90, 1, 1, 100);
  m3gSetTranslation(camera, 0, 0, 10);
  m3gAddChild(s.world, camera);
  std::int32_t error = -1;
  ASSERT_TRUE(m3gPickCamera(s.world, -1, 0.5f, 0.5f, camera, s.ri, &error));
  EXPECT_EQ(error, M3G_NO_ERROR);
  EXPECT_EQ(m3gIntersected(s.ri), s.near);
  float ray[6];
  m3gRay(s.ri, ray);
  EXPECT_NEAR(ray[2], 9, 1e-4) << "the ray starts on the near plane";
  EXPECT_NEAR(ray[5], -99, 1e-3);
  EXPECT_NEAR(m3gDistance(s.ri), 6.0 / 99.0, 1e-6);
  // Never added to the world, so no path leads from this camera to the scene.
  const M3gHandle elsewhere = m3gCreateCamera();
  EXPECT_FALSE(m3gPickCamera(s.world, -1, 0.5f, 0.5f, elsewhere, s.ri, &error));
  EXPECT_EQ(error, M3G_ILLEGAL_STATE) << "a camera of another tree";
  m3gRelease(elsewhere);
  m3gRelease(camera);
}

}  // namespace
