// Picking: the nearest triangle of the meshes below a group along a ray, and the
// RayIntersection record that describes it.
#include <cmath>
#include <cstring>

#include "objects.h"

using namespace m3g;

namespace {

// Finds the nearest triangle a ray hits among the meshes reachable from a group, and records it
// for later queries. A camera pick turns a viewport point into a ray in the group's coordinates
// and hands it to the ray pick, which rejects a zero direction and runs the search under guarded.
// One Hit passes through the tests of all meshes, its null mesh meaning nothing found yet. The
// query functions read the record back without picking again.
struct Hit {
  Mesh* mesh = nullptr;
  double distance = 0;
  std::int32_t submesh = 0;
};

bool position(const Mesh& mesh, std::int32_t index, double out[3]) {
  const VertexBuffer& vb = *mesh.vertexBuffer;
  const VertexArray* va = vb.positions.get();
  if (!va || index < 0 || index >= va->vertexCount) return false;
  const std::int16_t* p = &va->values[std::size_t(index) * va->components];
  // Scale comes before bias: a stored 4 with scale 0.5 and bias 10 gives 12.
  for (int i = 0; i < 3; ++i) out[i] = double(vb.positionScale) * p[i] + vb.positionBias[i];
  return true;
}

// Ray parameter of the hit with triangle (a, b, c), both faces; false when missed.
bool intersect(const double o[3], const double d[3], const double a[3], const double b[3], const double c[3],
               double* t) {
  double e1[3], e2[3], p[3], q[3], s[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = b[i] - a[i];
    e2[i] = c[i] - a[i];
    s[i] = o[i] - a[i];
  }
  p[0] = d[1] * e2[2] - d[2] * e2[1];
  p[1] = d[2] * e2[0] - d[0] * e2[2];
  p[2] = d[0] * e2[1] - d[1] * e2[0];
  const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  // A ray parallel to the triangle's plane, or a triangle collapsed by repeated strip indices, has
  // a zero determinant; leaving here avoids dividing by it.
  if (std::fabs(det) < 1e-12) return false;
  const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
  if (u < 0 || u > 1) return false;
  q[0] = s[1] * e1[2] - s[2] * e1[1];
  q[1] = s[2] * e1[0] - s[0] * e1[2];
  q[2] = s[0] * e1[1] - s[1] * e1[0];
  const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
  if (v < 0 || u + v > 1) return false;
  *t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
  return *t >= 0;
}

void pickMesh(Mesh* mesh, const Mat4& meshToGroup, const float* origin, const float* direction, Hit* best) {
  Mat4 groupToMesh;
  if (!mesh->vertexBuffer || !inverted(meshToGroup, &groupToMesh)) return;
  float o4[4] = {origin[0], origin[1], origin[2], 1};
  // With w = 0 the direction ignores translation. It must not be normalized after the transform,
  // because t has to stay comparable between meshes: for a mesh scaled by 2, a group ray from z =
  // 10 along -1 becomes one from 5 along -0.5, and both reach z = 0 at t = 10.
  float d4[4] = {direction[0], direction[1], direction[2], 0};
  transformVector(groupToMesh, o4, o4);
  transformVector(groupToMesh, d4, d4);
  const double o[3] = {o4[0], o4[1], o4[2]}, d[3] = {d4[0], d4[1], d4[2]};
  for (std::size_t s = 0; s < mesh->submeshes.size(); ++s) {
    const TriangleStripArray& strips = *mesh->submeshes[s];
    std::size_t start = 0;
    for (std::int32_t length : strips.stripLengths) {
      // A strip of 5 indices gives triangles at k = 0, 1 and 2; one shorter than 3 gives none.
      // Winding needs no correction, since intersect accepts both faces.
      for (std::int32_t k = 0; k + 2 < length; ++k) {
        double a[3], b[3], c[3], t;
        const std::int32_t* idx = &strips.indices[start + k];
        if (!position(*mesh, idx[0], a) || !position(*mesh, idx[1], b) || !position(*mesh, idx[2], c)) continue;
        if (intersect(o, d, a, b, c, &t) && (!best->mesh || t < best->distance)) *best = Hit{mesh, t, std::int32_t(s)};
      }
      start += std::size_t(length);
    }
  }
}

// Scope is tested on the node alone, but picking must be enabled on every node up to and including
// top. A parent chain that ends without meeting top is rejected.
bool pickable(const Node* node, const Group* top, std::int32_t scope) {
  if ((node->scope & scope) == 0) return false;
  for (const Node* n = node; n; n = n->parent) {
    if (!n->pickingEnabled) return false;
    if (n == top) return true;
  }
  return false;
}

bool pickAlong(Group* g, std::int32_t scope, const float* origin, const float* direction, RayIntersectionObject* ri) {
  Hit best;
  const Node* root = nullptr;
  Mat4 groupToRoot = toRoot(g, &root), rootToGroup;
  if (!inverted(groupToRoot, &rootToGroup)) return false;
  for (Object3D* o : reachableObjects(g)) {
    auto* mesh = dynamic_cast<Mesh*>(o);
    if (!mesh || !pickable(mesh, g, scope)) continue;
    pickMesh(mesh, multiply(rootToGroup, toRoot(mesh, nullptr)), origin, direction, &best);
  }
  if (!best.mesh) return false;
  // A miss has already returned, so an earlier record stays unchanged. The direction is stored as
  // given, and distance counts in its lengths: with (0, 0, -2), a hit 10 units away is recorded as
  // 5.
  if (ri) {
    ri->intersected = best.mesh->handle;
    std::memcpy(ri->ray, origin, 3 * sizeof(float));
    std::memcpy(ri->ray + 3, direction, 3 * sizeof(float));
    ri->distance = float(best.distance);
    ri->submesh = best.submesh;
    ri->normal[0] = ri->normal[1] = 0;
    ri->normal[2] = 1;
  }
  return true;
}

}  // namespace

bool m3gPickRay(M3gHandle group, std::int32_t scope, const float* origin, const float* direction,
                M3gHandle rayIntersection, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  Group* g = asGroup(group);
  if (!g || !origin || !direction) return false;
  if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return false;
  }
  bool hit = false;
  const std::int32_t e = guarded([&] {
    hit = pickAlong(g, scope, origin, direction, as<RayIntersectionObject>(rayIntersection));
    return std::int32_t(M3G_NO_ERROR);
  });
  setError(error, e);
  return hit && !e;
}

bool m3gPickCamera(M3gHandle group, std::int32_t scope, float x, float y, M3gHandle camera, M3gHandle rayIntersection,
                   std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  Group* g = asGroup(group);
  if (!g) return false;
  Camera* c = as<Camera>(camera);
  if (!c) {
    setError(error, M3G_NULL_ARGUMENT);
    return false;
  }
  const Node* rootCamera = nullptr;
  const Node* rootGroup = nullptr;
  const Mat4 cameraToRoot = toRoot(c, &rootCamera);
  const Mat4 groupToRoot = toRoot(g, &rootGroup);
  Mat4 rootToGroup, unproject;
  // Both matrices lead to a root, so they can be combined only when that root is the same node.
  if (rootCamera != rootGroup) {
    setError(error, M3G_ILLEGAL_STATE);
    return false;
  }
  if (!inverted(groupToRoot, &rootToGroup) || !inverted(c->projection, &unproject)) {
    setError(error, M3G_ARITHMETIC);
    return false;
  }
  const Mat4 toGroup = multiply(rootToGroup, multiply(cameraToRoot, unproject));
  // x and y run from 0 to 1 with y downwards, so (0.25, 0.25) becomes (-0.5, 0.5) in clip space; z
  // = -1 and 1 pick the near and far planes.
  float nearPoint[4] = {2 * x - 1, 1 - 2 * y, -1, 1};
  float farPoint[4] = {2 * x - 1, 1 - 2 * y, 1, 1};
  transformVector(toGroup, nearPoint, nearPoint);
  transformVector(toGroup, farPoint, farPoint);
  if (nearPoint[3] == 0 || farPoint[3] == 0) return false;
  float origin[3], direction[3];
  for (int i = 0; i < 3; ++i) {
    origin[i] = nearPoint[i] / nearPoint[3];
    // The direction spans near to far, so distance 0 lies on the near plane and 1 on the far
    // plane. Hits beyond 1 still count, as intersect sets no upper limit.
    direction[i] = farPoint[i] / farPoint[3] - origin[i];
  }
  return m3gPickRay(group, scope, origin, direction, rayIntersection, error);
}

M3gHandle m3gCreateRayIntersection() {
  try {
    return allocObject<RayIntersectionObject>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

M3gHandle m3gIntersected(M3gHandle ri) {
  auto* r = as<RayIntersectionObject>(ri);
  // The record holds a handle, not a pointer, so it is looked up again on each call and gives 0
  // when it no longer resolves to a node.
  return r && asNode(r->intersected) ? r->intersected : 0;
}

void m3gRay(M3gHandle ri, float* ray6) {
  auto* r = as<RayIntersectionObject>(ri);
  if (r && ray6) std::memcpy(ray6, r->ray, sizeof r->ray);
}

float m3gDistance(M3gHandle ri) {
  auto* r = as<RayIntersectionObject>(ri);
  return r ? r->distance : 0.0f;
}

std::int32_t m3gSubmeshIndex(M3gHandle ri) {
  auto* r = as<RayIntersectionObject>(ri);
  return r ? r->submesh : 0;
}

namespace {
constexpr std::int32_t kTextureUnits = 2;

float textureCoordinate(M3gHandle ri, std::int32_t unit, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  if (!as<RayIntersectionObject>(ri)) return 0.0f;
  // Only units 0 and 1 are accepted. An invalid ri returns earlier, so it reports no error
  // whatever the unit.
  if (unit < 0 || unit >= kTextureUnits) setError(error, M3G_INDEX_OUT_OF_RANGE);
  return 0.0f;  // the picked geometry carries no texture coordinates
}
}  // namespace

float m3gTextureS(M3gHandle ri, std::int32_t unit, std::int32_t* error) { return textureCoordinate(ri, unit, error); }
float m3gTextureT(M3gHandle ri, std::int32_t unit, std::int32_t* error) { return textureCoordinate(ri, unit, error); }

float m3gNormal(M3gHandle ri, std::int32_t axis) {
  auto* r = as<RayIntersectionObject>(ri);
  return r && axis >= 0 && axis < 3 ? r->normal[axis] : 0.0f;
}
