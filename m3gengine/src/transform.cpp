// Transform objects: 4x4 matrices that are not counted.
#include <cstring>

#include "objects.h"

using namespace m3g;

M3gHandle m3gCreateTransform() {
  try {
    return allocObject<TransformObject>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void m3gTransformSetIdentity(M3gHandle t) {
  if (auto* o = as<TransformObject>(t)) o->matrix = Mat4::identity();
}

std::int32_t m3gTransformCopy(M3gHandle t, M3gHandle from) {
  auto* o = as<TransformObject>(t);
  auto* f = as<TransformObject>(from);
  // The target is checked first, so two bad handles give M3G_ILLEGAL_STATE.
  if (!o) return M3G_ILLEGAL_STATE;
  if (!f) return M3G_NULL_ARGUMENT;
  o->matrix = f->matrix;
  return M3G_NO_ERROR;
}

void m3gTransformSet(M3gHandle t, const float* matrix) {
  auto* o = as<TransformObject>(t);
  // Copies the floats in Mat4's own row order, without a transpose; the caller must supply the
  // full matrix.
  if (o && matrix) std::memcpy(o->matrix.m, matrix, sizeof o->matrix.m);
}

void m3gTransformGet(M3gHandle t, float* matrix) {
  auto* o = as<TransformObject>(t);
  if (o && matrix) std::memcpy(matrix, o->matrix.m, sizeof o->matrix.m);
}

std::int32_t m3gTransformInvert(M3gHandle t) {
  auto* o = as<TransformObject>(t);
  if (!o) return M3G_NO_ERROR;
  Mat4 inverse;
  // The inverse goes into a separate matrix, so a singular one is reported and left unchanged.
  if (!inverted(o->matrix, &inverse)) return M3G_ARITHMETIC;
  o->matrix = inverse;
  return M3G_NO_ERROR;
}

void m3gTransformTranspose(M3gHandle t) {
  if (auto* o = as<TransformObject>(t)) o->matrix = transposed(o->matrix);
}

void m3gTransformPostMultiply(M3gHandle t, M3gHandle other) {
  auto* o = as<TransformObject>(t);
  auto* b = as<TransformObject>(other);
  // The product is complete before it is assigned, so a transform may be multiplied by itself.
  if (o && b) o->matrix = multiply(o->matrix, b->matrix);
}

void m3gTransformPostScale(M3gHandle t, float sx, float sy, float sz) {
  if (auto* o = as<TransformObject>(t)) o->matrix = multiply(o->matrix, scaleMatrix(sx, sy, sz));
}

std::int32_t m3gTransformPostRotate(M3gHandle t, float angle, float ax, float ay, float az) {
  auto* o = as<TransformObject>(t);
  if (!o) return M3G_NO_ERROR;
  Quat q;
  if (!quatFromAngleAxis(angle, ax, ay, az, &q)) return M3G_ILLEGAL_ARGUMENT;
  o->matrix = multiply(o->matrix, rotationMatrix(q));
  return M3G_NO_ERROR;
}

std::int32_t m3gTransformPostRotateQuat(M3gHandle t, float qx, float qy, float qz, float qw) {
  auto* o = as<TransformObject>(t);
  if (!o) return M3G_NO_ERROR;
  Quat q{qx, qy, qz, qw};
  // Scales the input to unit length first; one that cannot be normalised is refused and the matrix
  // stays as it was.
  if (!quatNormalize(&q)) return M3G_ILLEGAL_ARGUMENT;
  o->matrix = multiply(o->matrix, rotationMatrix(q));
  return M3G_NO_ERROR;
}

void m3gTransformPostTranslate(M3gHandle t, float tx, float ty, float tz) {
  if (auto* o = as<TransformObject>(t)) o->matrix = multiply(o->matrix, translationMatrix(tx, ty, tz));
}

std::int32_t m3gTransformVertexArray(M3gHandle t, M3gHandle vertexArray, float* out, std::int32_t n, bool w) {
  auto* o = as<TransformObject>(t);
  auto* va = as<VertexArray>(vertexArray);
  if (!o) return M3G_NO_ERROR;
  if (!va || !out) return M3G_NULL_ARGUMENT;
  if (va->components < 3) return M3G_ILLEGAL_ARGUMENT;
  // Each vertex writes four floats. Dividing n avoids overflow in vertexCount * 4: for 3 vertices,
  // 12 / 4 = 3 is enough, while 11 / 4 = 2 is refused.
  if (n < 0 || n / 4 < va->vertexCount) return M3G_ILLEGAL_ARGUMENT;
  for (std::int32_t v = 0; v < va->vertexCount; ++v) {
    const std::int16_t* p = &va->values[std::size_t(v) * va->components];
    // With three components, w supplies the fourth: 1 treats them as points that translation
    // moves, 0 as directions it leaves alone. A stored fourth component takes precedence over the
    // flag.
    float in[4] = {float(p[0]), float(p[1]), float(p[2]), va->components == 4 ? float(p[3]) : (w ? 1.0f : 0.0f)};
    transformVector(o->matrix, in, out + 4 * v);
  }
  return M3G_NO_ERROR;
}

void m3gTransformVectors(M3gHandle t, float* vectors, std::int32_t count) {
  auto* o = as<TransformObject>(t);
  if (!o || !vectors) return;
  // Works in place on groups of four floats, so transformVector must accept the same address for
  // input and output. A count of zero or less does nothing.
  for (std::int32_t i = 0; i < count; ++i) transformVector(o->matrix, vectors + 4 * i, vectors + 4 * i);
}
