// Integer 3D points moved between world coordinates and the frame of a listener or
// camera (position, forward, up), computed in double precision. The view's x axis is
// normalize(forward x up), its y axis the normalised up vector (not made
// perpendicular), its z axis normalize(-forward): the viewer looks along -z.
#pragma once

#include <cstdint>

struct Vec3i {
  std::int32_t x, y, z;
};

struct Vec3d {
  double x, y, z;
};

void vec3dFromInt(Vec3d* out, Vec3i in);
void vec3dCross(Vec3d* out, const Vec3d& a, const Vec3d& b);
void vec3dNormalize(Vec3d* vector);
// Truncation toward zero.
void vec3dToInt(Vec3i* out, const Vec3d& in);

void vec3dWorldToView(Vec3i point, Vec3i position, Vec3i forward, Vec3i up, Vec3i* result);
void vec3dViewToWorld(Vec3i point, Vec3i position, Vec3i forward, Vec3i up, Vec3i* result);
