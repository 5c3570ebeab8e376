/*
 * Builds, combines, inverts and applies 4x4 transforms, and converts, multiplies and interpolates
 * quaternions. The functions share no state. An angle and axis become a unit quaternion in
 * quatFromAngleAxis and a matrix in rotationMatrix, which needs unit length; quatNormalize
 * restores it. Functions that can fail return false and leave their target as it was.
 */
#include "matrix.h"

#include <cmath>

namespace m3g {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

Mat4 Mat4::identity() {
  Mat4 r{};
  r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
  return r;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(a.at(i, k)) * double(b.at(k, j));
      r.at(i, j) = static_cast<float>(sum);
    }
  return r;
}

Mat4 transposed(const Mat4& a) {
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.at(i, j) = a.at(j, i);
  return r;
}

// Row operations that turn the left half of w into the identity turn the right half into the
// inverse. out is written last, so it may point at a itself.
bool inverted(const Mat4& a, Mat4* out) {
  // Gauss-Jordan elimination with partial pivoting on an augmented copy.
  double w[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      w[i][j] = a.at(i, j);
      w[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(w[r][col]) > std::fabs(w[pivot][col])) pivot = r;
    // A zero as the column's largest entry means dependent rows; the test is exact, with no
    // tolerance.
    if (w[pivot][col] == 0.0 || !std::isfinite(w[pivot][col])) return false;
    if (pivot != col)
      for (int j = 0; j < 8; ++j) std::swap(w[pivot][j], w[col][j]);
    const double p = w[col][col];
    for (int j = 0; j < 8; ++j) w[col][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const double f = w[r][col];
      if (f == 0.0) continue;
      for (int j = 0; j < 8; ++j) w[r][j] -= f * w[col][j];
    }
  }
  Mat4 r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (!std::isfinite(w[i][j + 4])) return false;
      r.at(i, j) = static_cast<float>(w[i][j + 4]);
    }
  *out = r;
  return true;
}

Mat4 scaleMatrix(double sx, double sy, double sz) {
  Mat4 r = Mat4::identity();
  r.m[0] = float(sx);
  r.m[5] = float(sy);
  r.m[10] = float(sz);
  return r;
}

Mat4 translationMatrix(double tx, double ty, double tz) {
  Mat4 r = Mat4::identity();
  r.m[3] = float(tx);
  r.m[7] = float(ty);
  r.m[11] = float(tz);
  return r;
}

// Holds for a unit quaternion only. A quarter turn about z has z = w = 0.7071, which gives m[0] =
// 0, m[1] = -1 and m[4] = 1, so (1, 0, 0) goes to (0, 1, 0).
Mat4 rotationMatrix(const Quat& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  Mat4 r = Mat4::identity();
  r.m[0] = float(1 - 2 * (y * y + z * z));
  r.m[1] = float(2 * (x * y - z * w));
  r.m[2] = float(2 * (x * z + y * w));
  r.m[4] = float(2 * (x * y + z * w));
  r.m[5] = float(1 - 2 * (x * x + z * z));
  r.m[6] = float(2 * (y * z - x * w));
  r.m[8] = float(2 * (x * z - y * w));
  r.m[9] = float(2 * (y * z + x * w));
  r.m[10] = float(1 - 2 * (x * x + y * y));
  return r;
}

void transformVector(const Mat4& a, const float in[4], float out[4]) {
  // Collected apart from out so that in and out may be the same array.
  float r[4];
  for (int i = 0; i < 4; ++i) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += double(a.at(i, k)) * double(in[k]);
    r[i] = float(sum);
  }
  for (int i = 0; i < 4; ++i) out[i] = r[i];
}

bool quatFromAngleAxis(double degrees, double ax, double ay, double az, Quat* out) {
  if (degrees == 0.0) {
    *out = Quat{};
    return true;
  }
  const double len = std::sqrt(ax * ax + ay * ay + az * az);
  if (len == 0.0 || !std::isfinite(len)) return false;
  // Half the angle in radians: 90 degrees gives pi/4. Dividing the sine by len normalises the
  // axis, so (0, 0, 2) ends as z = w = 0.7071.
  const double half = degrees * kPi / 360.0;
  const double s = std::sin(half) / len;
  *out = Quat{ax * s, ay * s, az * s, std::cos(half)};
  return true;
}

void quatToAngleAxis(const Quat& q, float out[4]) {
  const double sinHalf = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  // Too short a vector part has no axis; a full turn (w = -1) lands here too and reads as angle 0.
  if (sinHalf < 1e-12) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    return;
  }
  out[0] = float(2.0 * std::atan2(sinHalf, q.w) * 180.0 / kPi);
  out[1] = float(q.x / sinHalf);
  out[2] = float(q.y / sinHalf);
  out[3] = float(q.z / sinHalf);
}

Quat quatMultiply(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

bool quatNormalize(Quat* q) {
  const double len = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
  if (len == 0.0 || !std::isfinite(len)) return false;
  q->x /= len;
  q->y /= len;
  q->z /= len;
  q->w /= len;
  return true;
}

Quat quatConjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

Quat quatLog(const Quat& q) {
  const double v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (v < 1e-12) return Quat{0, 0, 0, 0};
  const double angle = std::atan2(v, q.w);
  // angle is half the turn, so a quarter turn about z gives (0, 0, pi/4, 0), which quatExp maps
  // back.
  return Quat{q.x / v * angle, q.y / v * angle, q.z / v * angle, 0};
}

Quat quatExp(const Quat& p) {
  const double angle = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // sin(angle) / angle tends to 1 here, so p passes unscaled and 0 / 0 is avoided.
  if (angle < 1e-12) return Quat{p.x, p.y, p.z, 1.0};
  const double s = std::sin(angle) / angle;
  return Quat{p.x * s, p.y * s, p.z * s, std::cos(angle)};
}

Quat quatSlerp(const Quat& a, const Quat& b, double s) {
  double cosTheta = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Rounding can carry the dot product of two unit quaternions just past 1, where acos would
  // return NaN.
  if (cosTheta > 1.0) cosTheta = 1.0;
  if (cosTheta < -1.0) cosTheta = -1.0;
  const double theta = std::acos(cosTheta);
  double wa, wb;
  // Both weights divide by sin(theta), which vanishes when a and b nearly coincide or are
  // opposite; linear weights take over there.
  if (std::sin(theta) < 1e-9) {
    wa = 1.0 - s;
    wb = s;
  } else {
    wa = std::sin((1.0 - s) * theta) / std::sin(theta);
    wb = std::sin(s * theta) / std::sin(theta);
  }
  return Quat{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

}  // namespace m3g
