// Node alignment: turns aligned nodes so that their Z axis points along a reference
// node's origin or axis, and their Y axis as near as possible along another.
#include <cmath>

#include "objects.h"

using namespace m3g;

namespace {

// Double-precision working vector, so the dot and cross products below add little error to the
// float results of transformVector.
struct Vec3 {
  double x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 scaled(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// Scales in place. A vector shorter than 1e-12 or not finite is left untouched and gives false,
// which callers take as "no usable direction".
bool normalized(Vec3* a) {
  const double len = std::sqrt(dot(*a, *a));
  if (len < 1e-12 || !std::isfinite(len)) return false;
  *a = scaled(*a, 1.0 / len);
  return true;
}

// The alignment target of one axis as a direction in the node's parent space.
std::int32_t targetDirection(const Node* n, const Node* ref, std::int32_t target, Vec3* out) {
  const Node* rootRef = nullptr;
  const Node* rootParent = nullptr;
  const Mat4 refToRoot = toRoot(ref, &rootRef);
  Mat4 parentToRoot = Mat4::identity();
  // A parentless node is its own root and its parent space is the identity, so a reference must
  // then lie in the tree below it.
  if (n->parent) parentToRoot = toRoot(n->parent, &rootParent);
  else rootParent = n;
  if (rootRef != rootParent) return M3G_ILLEGAL_STATE;
  Mat4 rootToParent;
  // A parent chain that flattens space, such as a zero scale, has no inverse.
  if (!inverted(parentToRoot, &rootToParent)) return M3G_ARITHMETIC;
  const Mat4 m = multiply(rootToParent, refToRoot);
  // With w = 1 the translation part of m counts, giving a point; with w = 0 an axis is only turned
  // and scaled.
  float v[4] = {0, 0, 0, target == M3G_ORIGIN ? 1.0f : 0.0f};
  if (target == M3G_X_AXIS) v[0] = 1;
  if (target == M3G_Y_AXIS) v[1] = 1;
  if (target == M3G_Z_AXIS) v[2] = 1;
  transformVector(m, v, v);
  Vec3 d{v[0], v[1], v[2]};
  // The origin came out as a point, so the node's own position is taken off: (5,0,0) seen from
  // (2,0,0) gives (3,0,0).
  if (target == M3G_ORIGIN) d = sub(d, Vec3{n->translation[0], n->translation[1], n->translation[2]});
  *out = d;
  return M3G_NO_ERROR;
}

// Expects a right-handed orthonormal basis. The branches pick a large quaternion component to
// divide by, so s stays away from 0: the identity has trace 3, s = 4 and w = 1, while a half turn
// about X has trace -1 and takes the m00 branch with x = 1.
Quat quatFromBasis(Vec3 x, Vec3 y, Vec3 z) {
  // Columns x, y, z of a rotation matrix.
  const double m00 = x.x, m11 = y.y, m22 = z.z;
  Quat q;
  const double trace = m00 + m11 + m22;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    q = Quat{(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    q = Quat{0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    q = Quat{(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    q = Quat{(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
  }
  quatNormalize(&q);
  return q;
}

// The shortest rotation taking unit vector a onto unit vector b.
Quat quatBetween(Vec3 a, Vec3 b) {
  const double c = dot(a, b);
  // For opposite vectors both the cross product and 1 + c vanish, so a half turn (w = 0) about
  // some axis perpendicular to a is used instead.
  if (c < -1.0 + 1e-12) {
    Vec3 axis = cross(Vec3{1, 0, 0}, a);
    if (!normalized(&axis)) axis = {0, 1, 0};
    return Quat{axis.x, axis.y, axis.z, 0};
  }
  const Vec3 v = cross(a, b);
  // (sin, 1 + cos) is parallel to (sin, cos) of the half angle: at 90 degrees both parts are 1 and
  // normalise to 0.7071.
  Quat q{v.x, v.y, v.z, 1.0 + c};
  quatNormalize(&q);
  return q;
}

std::int32_t alignNode(Node* n, Node* reference) {
  if (n->zTarget == M3G_NONE && n->yTarget == M3G_NONE) return M3G_NO_ERROR;
  Vec3 z{0, 0, 1}, y{0, 1, 0};
  const bool hasZ = n->zTarget != M3G_NONE;
  const bool hasY = n->yTarget != M3G_NONE;
  if (hasZ) {
    Node* ref = n->zReference ? asNode(n->zReference) : reference;
    if (!ref) return M3G_ILLEGAL_STATE;
    if (std::int32_t e = targetDirection(n, ref, n->zTarget, &z)) return e;
    // A node sitting on its target's origin has no direction to face and keeps its orientation.
    if (!normalized(&z)) return M3G_NO_ERROR;
  }
  if (hasY) {
    Node* ref = n->yReference ? asNode(n->yReference) : reference;
    if (!ref) return M3G_ILLEGAL_STATE;
    if (std::int32_t e = targetDirection(n, ref, n->yTarget, &y)) return e;
  }
  if (hasZ && !hasY) {
    n->orientation = quatBetween(Vec3{0, 0, 1}, z);
    return M3G_NO_ERROR;
  }
  if (!hasZ) {
    if (!normalized(&y)) return M3G_NO_ERROR;
    n->orientation = quatBetween(Vec3{0, 1, 0}, y);
    return M3G_NO_ERROR;
  }
  // Removes the part of y along z, since Z has priority: z = (0,0,1) and y = (0,3,4) leave
  // (0,3,0).
  y = sub(y, scaled(z, dot(y, z)));
  // Y parallel to Z says nothing about the roll, so Z alone decides.
  if (!normalized(&y)) {
    n->orientation = quatBetween(Vec3{0, 0, 1}, z);
    return M3G_NO_ERROR;
  }
  n->orientation = quatFromBasis(cross(y, z), y, z);
  return M3G_NO_ERROR;
}

}  // namespace

std::int32_t m3gAlign(M3gHandle node, M3gHandle reference) {
  Node* n = asNode(node);
  if (!n) return M3G_NO_ERROR;
  Node* ref = asNode(reference);
  return guarded([&] {
    for (Object3D* o : reachableObjects(n)) {
      Node* target = dynamic_cast<Node*>(o);
      if (!target) continue;
      // Only the node and its descendants are aligned.
      bool below = false;
      for (const Node* p = target; p; p = p->parent)
        if (p == n) below = true;
      if (!below) continue;
      // The first failure ends the walk; nodes aligned before it keep their new orientation.
      if (std::int32_t e = alignNode(target, ref)) return e;
    }
    return std::int32_t(M3G_NO_ERROR);
  });
}
