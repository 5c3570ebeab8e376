#include "vm/platform/Vec3d.h"

#include <cmath>

namespace {

struct ViewFrame {
  Vec3d right, up, back;
};

ViewFrame makeFrame(Vec3i forward, Vec3i up) {
  Vec3d f, u;
  vec3dFromInt(&f, forward);
  vec3dFromInt(&u, up);
  ViewFrame frame;
  vec3dCross(&frame.right, f, u);
  vec3dNormalize(&frame.right);
  frame.up = u;
  vec3dNormalize(&frame.up);
  frame.back = {-f.x, -f.y, -f.z};
  vec3dNormalize(&frame.back);
  return frame;
}

double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A conversion that leaves the int range (a degenerate frame gives NaN) would be
// undefined; such components become 0.
std::int32_t truncate(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return 0;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void vec3dFromInt(Vec3d* out, Vec3i in) { *out = {double(in.x), double(in.y), double(in.z)}; }

void vec3dCross(Vec3d* out, const Vec3d& a, const Vec3d& b) {
  *out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void vec3dNormalize(Vec3d* vector) {
  double length = std::sqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
  vector->x /= length;
  vector->y /= length;
  vector->z /= length;
}

void vec3dToInt(Vec3i* out, const Vec3d& in) { *out = {truncate(in.x), truncate(in.y), truncate(in.z)}; }

void vec3dWorldToView(Vec3i point, Vec3i position, Vec3i forward, Vec3i up, Vec3i* result) {
  Vec3d p, o;
  vec3dFromInt(&p, point);
  vec3dFromInt(&o, position);
  ViewFrame frame = makeFrame(forward, up);
  Vec3d d{p.x - o.x, p.y - o.y, p.z - o.z};
  vec3dToInt(result, {dot(d, frame.right), dot(d, frame.up), dot(d, frame.back)});
}

void vec3dViewToWorld(Vec3i point, Vec3i position, Vec3i forward, Vec3i up, Vec3i* result) {
  Vec3d p, o;
  vec3dFromInt(&p, point);
  vec3dFromInt(&o, position);
  ViewFrame frame = makeFrame(forward, up);
  Vec3d w{o.x + p.x * frame.right.x + p.y * frame.up.x + p.z * frame.back.x,
          o.y + p.x * frame.right.y + p.y * frame.up.y + p.z * frame.back.y,
          o.z + p.x * frame.right.z + p.y * frame.up.z + p.z * frame.back.z};
  vec3dToInt(result, w);
}
