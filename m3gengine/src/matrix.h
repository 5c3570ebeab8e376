// 4x4 matrices (row-major, column vectors: p' = M p) and quaternions. Values are kept
// in single precision, as the interface carries them; products and inverses are worked
// out in double precision so that a chain of operations loses little.
#pragma once

#include <cstdint>

namespace m3g {

struct Mat4 {
  float m[16];
  static Mat4 identity();
  float& at(int row, int col) { return m[row * 4 + col]; }
  float at(int row, int col) const { return m[row * 4 + col]; }
};

struct Quat {
  double x = 0, y = 0, z = 0, w = 1;
};

Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 transposed(const Mat4& a);
// False (and out untouched) when the matrix has no inverse.
bool inverted(const Mat4& a, Mat4* out);
Mat4 scaleMatrix(double sx, double sy, double sz);
Mat4 translationMatrix(double tx, double ty, double tz);
Mat4 rotationMatrix(const Quat& q);
void transformVector(const Mat4& a, const float in[4], float out[4]);

// Rotation by angle degrees about an axis; false for a zero axis with a non-zero angle.
bool quatFromAngleAxis(double degrees, double ax, double ay, double az, Quat* out);
// Angle in degrees and unit axis; angle 0 gives axis (0, 0, 0).
void quatToAngleAxis(const Quat& q, float out[4]);
Quat quatMultiply(const Quat& a, const Quat& b);
// False for the zero quaternion.
bool quatNormalize(Quat* q);
Quat quatSlerp(const Quat& a, const Quat& b, double s);
Quat quatLog(const Quat& q);  // of a unit quaternion: (v, 0)
Quat quatExp(const Quat& v);  // of a pure quaternion
Quat quatConjugate(const Quat& q);

}  // namespace m3g
