// Cameras (parallel, perspective and generic projections) and lights.
#include <cmath>

#include "objects.h"

namespace m3g {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Clamps each channel to 0..1, scales it to 0..255 with rounding and shifts it in with red first,
// so {1, 0.5, 0} gives 0xFF8000.
std::int32_t colorFrom(const float* rgb) {
  std::int32_t c = 0;
  for (int i = 0; i < 3; ++i) {
    const float v = rgb[i] < 0 ? 0.0f : rgb[i] > 1 ? 1.0f : rgb[i];
    c = (c << 8) | std::int32_t(std::lround(v * 255.0f));
  }
  return c;
}
}  // namespace

// Rebuilds the matrix from params, which hold field of view or height, aspect, near and far in
// that order. Whoever changes params must call this afterwards, or the matrix stays stale.
void Camera::updateProjection() {
  const double fovy = params[0], aspect = params[1], n = params[2], f = params[3];
  Mat4 p{};
  if (projectionType == M3G_PERSPECTIVE) {
    // The field of view is a full angle in degrees; dividing by 360 halves it and converts it to
    // radians in one step. 90 degrees gives h = 1.
    const double h = std::tan(fovy * kPi / 360.0);
    p.at(0, 0) = float(1.0 / (aspect * h));
    p.at(1, 1) = float(1.0 / h);
    // Depth runs from -1 at the near plane to 1 at the far one. With near 1 and far 3 the terms
    // are -2 and -3, so z = -3 gives 3, divided by w = 3.
    p.at(2, 2) = float(-(n + f) / (f - n));
    p.at(2, 3) = float(-2.0 * n * f / (f - n));
    // Makes w equal to -z, so that the later division shrinks distant things.
    p.at(3, 2) = -1.0f;
  } else if (projectionType == M3G_PARALLEL) {
    // Here params[0] is the height of the view, not an angle: height 2 and aspect 2 scale x by 0.5
    // and y by 1.
    p.at(0, 0) = float(2.0 / (aspect * fovy));
    p.at(1, 1) = float(2.0 / fovy);
    p.at(2, 2) = float(-2.0 / (f - n));
    p.at(2, 3) = float(-(n + f) / (f - n));
    p.at(3, 3) = 1.0f;
  } else {
    // A generic camera keeps the matrix that m3gSetGeneric stored; params play no part in it.
    return;
  }
  projection = p;
}

bool Camera::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_FAR_DISTANCE:
    case M3G_PROP_FIELD_OF_VIEW:
    case M3G_PROP_NEAR_DISTANCE: return components == 1;
    default: return Node::acceptsProperty(property, components);
  }
}

// A camera property changes one parameter and then rebuilds the matrix. Node properties return
// early because the projection doesn't depend on them. On a generic camera the parameter is stored
// but the matrix stays.
void Camera::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    case M3G_PROP_FIELD_OF_VIEW: params[0] = v[0]; break;
    case M3G_PROP_NEAR_DISTANCE: params[2] = v[0]; break;
    case M3G_PROP_FAR_DISTANCE: params[3] = v[0]; break;
    default: Node::applyProperty(property, v, components); return;
  }
  updateProjection();
}

bool Light::acceptsProperty(std::int32_t property, std::int32_t components) const {
  switch (property) {
    case M3G_PROP_COLOR: return components == 3;
    case M3G_PROP_INTENSITY:
    case M3G_PROP_SPOT_ANGLE:
    case M3G_PROP_SPOT_EXPONENT: return components == 1;
    default: return Node::acceptsProperty(property, components);
  }
}

// Animated spot values are clamped to the ranges outside which m3gSetSpotAngle and
// m3gSetSpotExponent refuse a value, because an animation has no error code to answer here.
void Light::applyProperty(std::int32_t property, const float* v, std::int32_t components) {
  switch (property) {
    case M3G_PROP_COLOR: color = colorFrom(v); break;
    case M3G_PROP_INTENSITY: intensity = v[0]; break;
    case M3G_PROP_SPOT_ANGLE: spotAngle = v[0] < 0 ? 0.0f : v[0] > 90 ? 90.0f : v[0]; break;
    case M3G_PROP_SPOT_EXPONENT: spotExponent = v[0] < 0 ? 0.0f : v[0] > 128 ? 128.0f : v[0]; break;
    default: Node::applyProperty(property, v, components); break;
  }
}

}  // namespace m3g

using namespace m3g;

M3gHandle m3gCreateCamera() {
  try {
    return allocObject<Camera>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {

// Checks everything before the first write, so a refused call leaves the camera as it was. A
// handle that yields no camera is ignored without an error.
std::int32_t setProjection(M3gHandle camera, std::int32_t type, float a, float aspect, float n, float f) {
  Camera* c = as<Camera>(camera);
  if (!c) return M3G_NO_ERROR;
  // The comparisons are negated so that NaN fails them too. Equal near and far would make the
  // divisor f - n zero. Only perspective needs both distances positive; a parallel view may start
  // at or behind the camera.
  const bool bad = type == M3G_PERSPECTIVE ? !(a > 0 && a < 180) || !(aspect > 0) || !(n > 0) || !(f > 0) || n == f
                                           : !(a > 0) || !(aspect > 0) || n == f;
  if (bad) return M3G_ILLEGAL_ARGUMENT;
  c->projectionType = type;
  c->params[0] = a;
  c->params[1] = aspect;
  c->params[2] = n;
  c->params[3] = f;
  c->updateProjection();
  return M3G_NO_ERROR;
}

}  // namespace

std::int32_t m3gSetParallel(M3gHandle camera, float height, float aspect, float near, float far) {
  return setProjection(camera, M3G_PARALLEL, height, aspect, near, far);
}

std::int32_t m3gSetPerspective(M3gHandle camera, float fovy, float aspect, float near, float far) {
  return setProjection(camera, M3G_PERSPECTIVE, fovy, aspect, near, far);
}

// Takes the matrix from the transform and leaves params untouched; m3gProjectionParameters
// withholds them while the type is generic.
std::int32_t m3gSetGeneric(M3gHandle camera, M3gHandle transform) {
  Camera* c = as<Camera>(camera);
  if (!c) return M3G_NO_ERROR;
  auto* t = as<TransformObject>(transform);
  if (!t) return M3G_NULL_ARGUMENT;
  c->projectionType = M3G_GENERIC;
  c->projection = t->matrix;
  return M3G_NO_ERROR;
}

// The transform is optional: without one, only the projection type is answered.
std::int32_t m3gProjection(M3gHandle camera, M3gHandle transform, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  Camera* c = as<Camera>(camera);
  if (!c) return 0;
  if (auto* t = as<TransformObject>(transform)) t->matrix = c->projection;
  return c->projectionType;
}

// For a generic camera params4 is left unwritten, so check the returned type before reading it.
std::int32_t m3gProjectionParameters(M3gHandle camera, float* params4) {
  Camera* c = as<Camera>(camera);
  if (!c) return 0;
  if (params4 && c->projectionType != M3G_GENERIC)
    for (int i = 0; i < 4; ++i) params4[i] = c->params[i];
  return c->projectionType;
}

M3gHandle m3gCreateLight() {
  try {
    return allocObject<Light>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::int32_t m3gSetLightMode(M3gHandle light, std::int32_t mode) {
  Light* l = as<Light>(light);
  if (!l) return M3G_NO_ERROR;
  // A range test, which relies on the light modes being numbered consecutively from ambient to
  // spot.
  if (mode < M3G_AMBIENT || mode > M3G_SPOT) return M3G_ILLEGAL_ARGUMENT;
  l->mode = mode;
  return M3G_NO_ERROR;
}

std::int32_t m3gLightMode(M3gHandle light) {
  Light* l = as<Light>(light);
  return l ? l->mode : 0;
}

void m3gSetIntensity(M3gHandle light, float intensity) {
  if (Light* l = as<Light>(light)) l->intensity = intensity;
}

float m3gIntensity(M3gHandle light) {
  Light* l = as<Light>(light);
  return l ? l->intensity : 0.0f;
}

void m3gSetLightColor(M3gHandle light, std::int32_t rgb) {
  // Drops the top byte, keeping the 0xRRGGBB form that colorFrom also produces.
  if (Light* l = as<Light>(light)) l->color = rgb & 0xFFFFFF;
}

std::int32_t m3gLightColor(M3gHandle light) {
  Light* l = as<Light>(light);
  return l ? l->color : 0;
}

std::int32_t m3gSetSpotAngle(M3gHandle light, float angle) {
  Light* l = as<Light>(light);
  if (!l) return M3G_NO_ERROR;
  // Written as a negated range so that NaN is refused as well.
  if (!(angle >= 0 && angle <= 90)) return M3G_ILLEGAL_ARGUMENT;
  l->spotAngle = angle;
  return M3G_NO_ERROR;
}

float m3gSpotAngle(M3gHandle light) {
  Light* l = as<Light>(light);
  return l ? l->spotAngle : 0.0f;
}

std::int32_t m3gSetSpotExponent(M3gHandle light, float exponent) {
  Light* l = as<Light>(light);
  if (!l) return M3G_NO_ERROR;
  if (!(exponent >= 0 && exponent <= 128)) return M3G_ILLEGAL_ARGUMENT;
  l->spotExponent = exponent;
  return M3G_NO_ERROR;
}

float m3gSpotExponent(M3gHandle light) {
  Light* l = as<Light>(light);
  return l ? l->spotExponent : 0.0f;
}

std::int32_t m3gSetAttenuation(M3gHandle light, float constant, float linear, float quadratic) {
  Light* l = as<Light>(light);
  if (!l) return M3G_NO_ERROR;
  // Each coefficient may be zero, but not all three at once; NaN fails the first test.
  if (!(constant >= 0 && linear >= 0 && quadratic >= 0) || (constant == 0 && linear == 0 && quadratic == 0))
    return M3G_ILLEGAL_ARGUMENT;
  l->attenuation[0] = constant;
  l->attenuation[1] = linear;
  l->attenuation[2] = quadratic;
  return M3G_NO_ERROR;
}

float m3gAttenuation(M3gHandle light, std::int32_t which) {
  Light* l = as<Light>(light);
  return l && which >= 0 && which < 3 ? l->attenuation[which] : 0.0f;
}
