// Vec3i, Atrans3i and Atrans3iArray operations and their Util3D forwarders.
#include <cstring>

#include "fixed_math.h"
#include "lockable.h"
#include "lumi3d/lumi3d_api.h"

using namespace l3d;

namespace l3d {

// Does vector and matrix arithmetic in fixed point, with 4096 as 1.0 and matrices of three rows by
// four columns, the last being the translation. This function applies the 3x3 part alone;
// Atrans3i_transPoint adds the translation. Products are rounded or shifted back by 12 bits,
// except in the dot and cross products, which return them unscaled. The rotation setters leave the
// translation column as it was, and the Util3D functions forward with the output argument last.
void transVector(const Atrans3i& m, const Vec3i& in, Vec3i& out) {
  Vec3i r;
  r.x = round12(dot3(at(m, 0, 0), in.x, at(m, 0, 1), in.y, at(m, 0, 2), in.z));
  r.y = round12(dot3(at(m, 1, 0), in.x, at(m, 1, 1), in.y, at(m, 1, 2), in.z));
  r.z = round12(dot3(at(m, 2, 0), in.x, at(m, 2, 1), in.y, at(m, 2, 2), in.z));
  out = r;
}

// Inverts by transposing, which holds only for a pure rotation without scale. The new translation
// is the old one turned back and negated: identity rotation with translation (10, 0, 0) gives
// (-10, 0, 0). The local result allows dst and src to be the same matrix.
void invertRigidTransform(Atrans3i& dst, const Atrans3i& src) {
  Atrans3i r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) at(r, i, j) = at(src, j, i);
  for (int j = 0; j < 3; ++j)
    at(r, j, 3) =
        wneg(dot3(at(src, 0, j), at(src, 0, 3), at(src, 1, j), at(src, 1, 3), at(src, 2, j), at(src, 2, 3)) >> 12);
  dst = r;
}

// Builds the rotation that turns the z axis onto d, which must have length 4096 and becomes the
// third column. For d = (4096, 0, 0), k is 4096 and the x axis ends up on negative z.
void rotationFromDirection(Atrans3i& m, const Vec3i& d, int32_t roll) {
  int32_t x = d.x, y = d.y, z = d.z;
  int32_t xx = wmul(x, x) >> 12, yy = wmul(y, y) >> 12;
  // Guards the division by xx + yy. Components below 64 in size square to 0 after the shift, so
  // directions that close to the z axis take the other branch.
  if (xx > 0 || yy > 0) {
    int32_t k = wdiv(wshl(wsub(4096, z), 12), wadd(xx, yy));
    int32_t off = wmul(wneg(wmul(x, y)) >> 12, k) >> 12;
    at(m, 0, 1) = at(m, 1, 0) = off;
    at(m, 0, 0) = wadd(wmul(k, yy) >> 12, z);
    at(m, 1, 1) = wadd(wmul(k, xx) >> 12, z);
    at(m, 0, 2) = x;
    at(m, 1, 2) = y;
    at(m, 2, 0) = wneg(x);
    at(m, 2, 1) = wneg(y);
    at(m, 2, 2) = z;
  } else {
    at(m, 0, 0) = 4096;
    at(m, 0, 1) = at(m, 0, 2) = at(m, 1, 0) = at(m, 1, 2) = at(m, 2, 0) = at(m, 2, 1) = 0;
    // With z = -4096 both y and z flip, a half turn about x, so the matrix stays a rotation and
    // does not mirror.
    at(m, 1, 1) = z;
    at(m, 2, 2) = z;
  }
  if (roll != 0) {
    int32_t c = Util3D_cos12(roll), s = Util3D_sin12(roll);
    for (int i = 0; i < 3; ++i) {
      // Both old values are needed for both new ones. This multiplies by a z rotation on the
      // right, so the roll takes place before the tilt onto d.
      int32_t m0 = at(m, i, 0), m1 = at(m, i, 1);
      at(m, i, 0) = round12(wadd(wmul(m1, s), wmul(m0, c)));
      at(m, i, 1) = round12(wsub(wmul(m1, c), wmul(m0, s)));
    }
  }
}

void rotationFromDirectionScaled(Atrans3i& m, const Vec3i& scale, const Vec3i& direction, int32_t roll) {
  rotationFromDirection(m, direction, roll);
  const int32_t s[3] = {scale.x, scale.y, scale.z};
  // Scales whole columns, so the scale acts along the axes before the rotation.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) at(m, i, j) = round12(wmul(at(m, i, j), s[j]));
}

}  // namespace l3d

namespace {

// The local result lets Vec3i_cross write over its own first operand.
void crossInto(Vec3i& out, const Vec3i& a, const Vec3i& b) {
  Vec3i r;
  r.x = wsub(wmul(a.y, b.z), wmul(a.z, b.y));
  r.y = wsub(wmul(a.z, b.x), wmul(a.x, b.z));
  r.z = wsub(wmul(a.x, b.y), wmul(a.y, b.x));
  out = r;
}

void setRotation(Atrans3i* m, const int32_t (&linear)[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) at(*m, i, j) = linear[i * 3 + j];
}

Vec3i column(const Atrans3i& m, int c) { return Vec3i{at(m, 0, c), at(m, 1, c), at(m, 2, c)}; }

}  // namespace

extern "C" {

int32_t Vec3i_dot(const Vec3i* a, const Vec3i* b) { return dot3(a->x, b->x, a->y, b->y, a->z, b->z); }
void Vec3i_cross2(Vec3i* out, const Vec3i* a, const Vec3i* b) { crossInto(*out, *a, *b); }
void Vec3i_cross(Vec3i* a, const Vec3i* b) { crossInto(*a, *a, *b); }

// Brings the largest component to 15 bits, takes the length and divides. (3, 4, 0) is shifted by
// 12 to (12288, 16384, 0) with length 20480, giving (2457, 3276, 0), as the division cuts the
// fraction.
void Vec3i_normalize12(Vec3i* out, const Vec3i* in) {
  int32_t x = in->x, y = in->y, z = in->z;
  int32_t t = countLeadingZeros32(magnitude(x) | magnitude(y) | magnitude(z)) - 17;
  if (t > 0) {
    x = wshl(x, t), y = wshl(y, t), z = wshl(z, t);
  } else {
    x >>= -t, y >>= -t, z >>= -t;
  }
  // Three squares of 15-bit values stay below 2^32, so the unsigned sum cannot wrap.
  uint32_t sum = static_cast<uint32_t>(x) * static_cast<uint32_t>(x) +
                 static_cast<uint32_t>(y) * static_cast<uint32_t>(y) +
                 static_cast<uint32_t>(z) * static_cast<uint32_t>(z);
  int32_t len = static_cast<int32_t>(Util3D_iSqrt(sum));
  // A zero vector has no direction; it gives the z axis, so callers still get a unit vector.
  if (len == 0) {
    *out = Vec3i{0, 0, 4096};
    return;
  }
  *out = Vec3i{wdiv(wshl(x, 12), len), wdiv(wshl(y, 12), len), wdiv(wshl(z, 12), len)};
}

void Atrans3i_set(Atrans3i* m, int32_t m00, int32_t m01, int32_t m02, int32_t m03, int32_t m10, int32_t m11,
                  int32_t m12, int32_t m13, int32_t m20, int32_t m21, int32_t m22, int32_t m23) {
  const int32_t v[12] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23};
  std::memcpy(m->m, v, sizeof v);
}

void Atrans3i_setIdentity(Atrans3i* m) {
  std::memset(m->m, 0, sizeof m->m);
  // With four entries per row these are the diagonal elements.
  m->m[0] = m->m[5] = m->m[10] = 4096;
}

// Reads the input completely before writing, so in and out may be the same vector.
void Atrans3i_transPoint(const Atrans3i* m, const Vec3i* in, Vec3i* out) {
  Vec3i r;
  transVector(*m, *in, r);
  *out = Vec3i{wadd(r.x, at(*m, 0, 3)), wadd(r.y, at(*m, 1, 3)), wadd(r.z, at(*m, 2, 3))};
}

void Atrans3i_multiply2(Atrans3i* dst, const Atrans3i* pa, const Atrans3i* pb) {
  // The copies let dst be either operand, as Atrans3i_multiply relies on.
  const Atrans3i a = *pa, b = *pb;
  Atrans3i r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j)
      at(r, i, j) = round12(dot3(at(a, i, 0), at(b, 0, j), at(a, i, 1), at(b, 1, j), at(a, i, 2), at(b, 2, j)));
    // The missing fourth row counts as 0, 0, 0, 1, so the translation of a is added to the last
    // column alone.
    at(r, i, 3) = wadd(at(r, i, 3), at(a, i, 3));
  }
  *dst = r;
}

void Atrans3i_multiply(Atrans3i* a, const Atrans3i* b) { Atrans3i_multiply2(a, a, b); }

void Atrans3i_setRotateX(Atrans3i* m, int32_t angle) {
  int32_t c = Util3D_cos12(angle), s = Util3D_sin12(angle);
  setRotation(m, {4096, 0, 0, 0, c, -s, 0, s, c});
}
void Atrans3i_setRotateY(Atrans3i* m, int32_t angle) {
  int32_t c = Util3D_cos12(angle), s = Util3D_sin12(angle);
  setRotation(m, {c, 0, s, 0, 4096, 0, -s, 0, c});
}
void Atrans3i_setRotateZ(Atrans3i* m, int32_t angle) {
  int32_t c = Util3D_cos12(angle), s = Util3D_sin12(angle);
  setRotation(m, {c, -s, 0, s, c, 0, 0, 0, 4096});
}

// Expects an axis of length 4096. The terms with t = 1 - cos come from the axis products, those
// with s from the cross product part: axis (0, 0, 4096) and angle 1024 give the same rotation as
// Atrans3i_setRotateZ.
void Atrans3i_setRotateV(Atrans3i* m, const Vec3i* axis, int32_t angle) {
  int32_t x = axis->x, y = axis->y, z = axis->z;
  int32_t c = Util3D_cos12(angle), s = Util3D_sin12(angle), t = 4096 - c;
  int32_t txy = round12(wmul(t, round12(wmul(y, x))));
  int32_t txz = round12(wmul(t, round12(wmul(z, x))));
  int32_t tyz = round12(wmul(t, round12(wmul(z, y))));
  int32_t xs = round12(wmul(x, s)), ys = round12(wmul(y, s)), zs = round12(wmul(z, s));
  setRotation(m, {wadd(round12(wmul(round12(wmul(x, x)), t)), c), wsub(txy, zs), wadd(txz, ys), wadd(txy, zs),
                  wadd(round12(wmul(round12(wmul(y, y)), t)), c), wsub(tyz, xs), wsub(txz, ys), wadd(tyz, xs),
                  wadd(round12(wmul(round12(wmul(z, z)), t)), c)});
}

// look is a direction, not a target point. The rows become look x up, look x row 0, and look, so y
// grows against up: look (0, 0, 4096) with up (0, -4096, 0) gives an identity rotation. up must
// not be parallel to look, or the zero cross product makes row 0 the z axis.
void Atrans3i_setViewTrans(Atrans3i* m, const Vec3i* position, const Vec3i* look, const Vec3i* up) {
  const Vec3i p = *position, l = *look, u = *up;
  Vec3i rows[3], tmp;
  Vec3i_normalize12(&rows[2], &l);
  crossInto(tmp, l, u);
  Vec3i_normalize12(&rows[0], &tmp);
  crossInto(tmp, l, rows[0]);
  Vec3i_normalize12(&rows[1], &tmp);
  for (int i = 0; i < 3; ++i) {
    at(*m, i, 0) = rows[i].x, at(*m, i, 1) = rows[i].y, at(*m, i, 2) = rows[i].z;
    // The translation is the negated position seen along each row, which moves the position to the
    // origin.
    at(*m, i, 3) = round12(wneg(dot3(rows[i].x, p.x, rows[i].y, p.y, rows[i].z, p.z)));
  }
}

// Keeps the direction of column 0, makes column 2 perpendicular to columns 0 and 1, and rebuilds
// column 1 from these two. The source's third column is never read, so a mirrored matrix comes out
// unmirrored. The translation is not copied to dst.
void Atrans3i_normalize(Atrans3i* dst, const Atrans3i* src) {
  const Vec3i c0 = column(*src, 0), c1 = column(*src, 1);
  Vec3i n0, n2, tmp, n1;
  Vec3i_normalize12(&n0, &c0);
  crossInto(tmp, n0, c1);
  Vec3i_normalize12(&n2, &tmp);
  crossInto(n1, n2, n0);
  // Two perpendicular unit vectors give a product of unit length, so a shift by 12 is enough in
  // place of a normalization.
  n1 = Vec3i{n1.x >> 12, n1.y >> 12, n1.z >> 12};
  const Vec3i cols[3] = {n0, n1, n2};
  for (int j = 0; j < 3; ++j) at(*dst, 0, j) = cols[j].x, at(*dst, 1, j) = cols[j].y, at(*dst, 2, j) = cols[j].z;
}

void Util3D_getUnitVector12(const Vec3i* in, Vec3i* out) { Vec3i_normalize12(out, in); }
void Util3D_getRotateX(int32_t angle, Atrans3i* out) { Atrans3i_setRotateX(out, angle); }
void Util3D_getRotateY(int32_t angle, Atrans3i* out) { Atrans3i_setRotateY(out, angle); }
void Util3D_getRotateZ(int32_t angle, Atrans3i* out) { Atrans3i_setRotateZ(out, angle); }
void Util3D_getRotateV(const Vec3i* axis, int32_t angle, Atrans3i* out) { Atrans3i_setRotateV(out, axis, angle); }
void Util3D_getViewTrans(const Vec3i* position, const Vec3i* look, const Vec3i* up, Atrans3i* out) {
  Atrans3i_setViewTrans(out, position, look, up);
}
void Util3D_getUnitTrans(const Atrans3i* src, Atrans3i* dst) { Atrans3i_normalize(dst, src); }

void Atrans3iArray_initialize(Atrans3iArray* list) {
  list->lockCount = 0;
  list->count = 0;
  list->transforms = nullptr;
}
// Frees nothing: the transforms belong to the caller, and just the pointer is dropped.
void Atrans3iArray_finalize(Atrans3iArray* list) { Atrans3iArray_initialize(list); }
bool Atrans3iArray_set(Atrans3iArray* list, Atrans3i* transforms, int32_t count) {
  // A locked array is in use by a holder such as a render context, so its contents may not be
  // exchanged.
  if (list->lockCount != 0) return false;
  // Stores the pointer without copying, so the transforms must outlive their use through this
  // array.
  list->transforms = transforms;
  list->count = count;
  return true;
}

// One operation behind the four isLocked exports: every lockable object
// starts with its lock count.
bool Atrans3iArray_isLocked(const void* object) { return isLockedObject(object); }
bool ActTable_isLocked(const void* object) { return isLockedObject(object); }
bool Figure_isLocked(const void* object) { return isLockedObject(object); }
bool Texture_isLocked(const void* object) { return isLockedObject(object); }

}  // extern "C"
