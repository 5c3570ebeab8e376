// The render context: defaults, projections, view, lights, textures and
// attribute bits.
#include <cstring>

#include "backend.h"
#include "fixed_math.h"
#include "lockable.h"
#include "lumi3d/lumi3d_api.h"
#include "render_internal.h"

using namespace l3d;

namespace {

// Keeps the drawing settings of a render context and turns them into matrices, depth factors and
// light vectors. Projection setters check their input, then go through selectPerspective or
// selectOrthographic to updateProjection, which rebuilds the matrix and marks the combined one
// stale; combinedMatrix multiplies it again on the next request. Objects stored in the context are
// locked while it refers to them and unlocked when replaced. Render_setVram has to come before the
// setters that derive a scale from the frame size.
struct SuspendOps {
  bool (*first)(void*);
};
bool suspendAnswersFalse(void*) { return false; }
const SuspendOps kDefaultSuspendOps = {suspendAnswersFalse};
// Shared fallback with its ops pointer first, the layout Render_setSuspend assumes when it casts a
// caller's object.
struct DefaultSuspend {
  const SuspendOps* ops;
} kDefaultSuspend = {&kDefaultSuspendOps};

// Keeps the low 16 bits with their sign, so 40000 becomes -25536.
int32_t toInt16(int32_t v) { return static_cast<int16_t>(v); }

void invalidateCombined(Render* r) { r->combinedValid = 0; }

// Orthographic mode puts scale and screen centre into the matrix. Perspective mode stores the
// scales only, because the division by z and the centre are applied later in perspectiveProject.
void updateProjection(Render* r) {
  Atrans3i_setIdentity(&r->projection);
  Atrans3i& m = r->projection;
  if (!r->perspective) {
    at(m, 0, 0) = r->orthoScaleX;
    at(m, 1, 1) = r->orthoScaleY;
    at(m, 0, 3) = r->centerX;
    at(m, 1, 3) = r->centerY;
  } else {
    const int32_t mx = sfMantissa(r->scaleX), ex = sfExponent(r->scaleX);
    const int32_t my = sfMantissa(r->scaleY), ey = sfExponent(r->scaleY);
    // Both axes share one shift, taken from the larger exponent; the mantissa of the other axis
    // moves further right to match. The shift by 3 here and the factor 16 in perspectiveProject
    // leave a factor of 2, which the 1 in the shift removes.
    if (ex < ey) {
      r->projectionShift = 1 - ey;
      at(m, 0, 0) = sar(mx, 3 + (ey - ex));
      at(m, 1, 1) = sar(my, 3);
    } else {
      r->projectionShift = 1 - ex;
      at(m, 0, 0) = sar(mx, 3);
      at(m, 1, 1) = sar(my, 3 + (ex - ey));
    }
  }
  invalidateCombined(r);
}

// Tests the 16-bit values that setNearFar will store, so a farZ of 40000 counts as -25536 and is
// refused. The strict order keeps the divisor in setNearFar above zero.
bool validNearFar(int32_t nearZ, int32_t farZ) {
  nearZ = toInt16(nearZ), farZ = toInt16(farZ);
  return nearZ >= 1 && farZ >= 1 && nearZ < farZ;
}

void setNearFar(Render* r, int32_t nearZ, int32_t farZ) {
  r->nearZ = toInt16(nearZ);
  r->farZ = toInt16(farZ);
  // With these factors depthA - depthB / z runs from about 0 at nearZ to about 32767 at farZ.
  const SoftFloat16 k = SoftFloat16_divIntInt(32767, r->farZ - r->nearZ);
  r->depthA = SoftFloat16_toInt(SoftFloat16_mulInt(k, r->farZ));
  r->depthB = SoftFloat16_toInt(SoftFloat16_mulInt(k, r->nearZ * r->farZ));
}

void selectPerspective(Render* r, int32_t nearZ, int32_t farZ, SoftFloat16 sx, SoftFloat16 sy) {
  setNearFar(r, nearZ, farZ);
  r->scaleX = sx;
  r->scaleY = sy;
  r->perspective = 1;
  updateProjection(r);
}

void selectOrthographic(Render* r, int32_t sx, int32_t sy) {
  r->orthoScaleX = sx;
  r->orthoScaleY = sy;
  r->perspective = 0;
  updateProjection(r);
}

void emptyTextureSlots(Render* r) {
  for (auto& slot : r->textures) {
    unlockObject(slot);
    slot = nullptr;
  }
  // The index falls back to 0 as well, so a caller must choose it after setting the textures.
  r->textureIndex = 0;
}

// Expects an empty slot: an earlier entry would be overwritten without its unlock, hence the call
// to emptyTextureSlots in the setters.
void holdInSlot(Render* r, int i, Texture* t) {
  lockObject(t);
  r->textures[i] = t;
}

void setDefaults(Render* r) {
  r->clipLeft = r->clipTop = 0;
  r->clipRight = r->clipBottom = 4096;
  Atrans3i_setIdentity(&r->view);
  Atrans3i_setIdentity(&r->projection);
  Atrans3i_setIdentity(&r->combined);
  r->orthoScaleX = r->orthoScaleY = 4096;
  r->attribute = 8;
  // Matches what Render_setDirectionLight computes for direction (0, 0, 4096) at intensity 4096.
  r->lightVector = Vec3i{0, 0, -4096};
  r->lightDirection64 = Vec3i{0, 0, -64};
  r->suspend = &kDefaultSuspend;
  r->cachedTexturedMaterial = r->cachedPlainMaterial = -1;
}

}  // namespace

namespace l3d {

// The view is applied first, then the projection. The reference points into the context, so its
// content changes when this is called again after a setter.
const Atrans3i& combinedMatrix(Render* r) {
  if (!r->combinedValid) {
    Atrans3i_multiply2(&r->combined, &r->projection, &r->view);
    r->combinedValid = 1;
  }
  return r->combined;
}

// Takes value with the scale of the matrix still in it. A scale of 240 is stored as mantissa 30720
// and exponent -7, giving a matrix entry of 3840 and a shift of 8; x = 100 at z = 200 then gives
// 386048 with rounding, a quotient of 30883 and an offset of 120 from the centre.
int32_t perspectiveProject(const Render* r, int32_t center, int32_t value, int32_t z) {
  const int32_t q = wdiv(wmul(value, 16), z);
  const int32_t shifted = r->projectionShift >= 0 ? sar(q, r->projectionShift) : wshl(q, -r->projectionShift);
  return wadd(center, shifted);
}

}  // namespace l3d

extern "C" {

void Render_initialize(Render* render, Lumi3DAllocator* allocator) {
  // Clears the struct without unlocking or freeing, so a context in use must go through
  // Render_finalize first.
  std::memset(render, 0, sizeof *render);
  render->allocator = allocator;
  setDefaults(render);
  backend::create(render);
  backend::stateChanged(render);
}

// The back end and the lists are released while the allocator is still set; the final
// initialization then replaces it with null, after which allocBlock returns null.
void Render_finalize(Render* render) {
  emptyLists(render);
  emptyTextureSlots(render);
  unlockObject(render->sphereTexture);
  render->sphereTexture = nullptr;
  unlockObject(render->viewArray);
  render->viewArray = nullptr;
  unlockObject(render->targetTexture);
  render->targetTexture = nullptr;
  backend::destroy(render);
  freeLists(render);
  Render_initialize(render, nullptr);
}

void Render_setVram(Render* render, int32_t width, int32_t height, int32_t pitch, uint16_t* pixels) {
  // Only a software back end turns down a null pixel pointer; the old frame then stays.
  if (!pixels && backend::traits().software) return;
  // Scales already derived from the frame size are not recomputed, so their setters must run again
  // after a change of size.
  render->frameWidth = width;
  render->frameHeight = height;
  render->framePitch = pitch;
  render->framePixels = pixels;
  backend::setFrame(render);
  emptyLists(render);
}

bool Render_setTargetTexture(Render* render, Texture* texture) { return backend::setTargetTexture(render, texture); }

void Render_setClipRect(Render* render, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  render->clipLeft = clamp(left, -32768, 32767);
  render->clipTop = clamp(top, -32768, 32767);
  render->clipRight = clamp(right, -32768, 32767);
  render->clipBottom = clamp(bottom, -32768, 32767);
  backend::stateChanged(render);
}

void Render_setViewTrans(Render* render, const Atrans3i* view) {
  if (!view) return;
  render->view = *view;
  invalidateCombined(render);
}

void Render_setViewTransArray(Render* render, Atrans3iArray* array) {
  unlockObject(render->viewArray);
  lockObject(array);
  render->viewArray = array;
}

// Copies the chosen transform into the view. Installing an array, or changing its contents, leaves
// the view alone until an index is picked here; an index out of range is ignored.
void Render_setViewTransIndex(Render* render, int32_t index) {
  const Atrans3iArray* a = render->viewArray;
  if (a && index >= 0 && index < a->count && a->transforms) Render_setViewTrans(render, &a->transforms[index]);
}

void Render_setScreenCenter(Render* render, int32_t x, int32_t y) {
  render->centerX = toInt16(x);
  render->centerY = toInt16(y);
  // In perspective mode the centre is read directly at projection time, so the matrix needs no
  // rebuild.
  if (!render->perspective) updateProjection(render);
}

void Render_setPerspectiveFov(Render* render, int32_t nearZ, int32_t farZ, int32_t fov) {
  if (!validNearFar(nearZ, farZ)) return;
  // A full turn is 4096. The clamp keeps the half angle within 1 to 1023, below a quarter turn, so
  // sine and cosine both stay positive. A fov of 1024 gives h = 512, equal sine and cosine, and
  // thus a scale of half the frame width.
  const int32_t h = clamp(fov, 2, 2046) / 2;
  const SoftFloat16 scale = SoftFloat16_divFixed12(
      SoftFloat16_mulFixed12(SoftFloat16_fromInt(render->frameWidth), Util3D_cos12(h)), 2 * Util3D_sin12(h));
  selectPerspective(render, nearZ, farZ, scale, scale);
}

void Render_setPerspectiveW(Render* render, int32_t nearZ, int32_t farZ, int32_t width) {
  if (!validNearFar(nearZ, farZ) || width <= 0) return;
  // Here width has 12 fraction bits: with nearZ 100 and a 240 pixel frame, a width of 409600
  // (100.0) gives a scale of 240.
  const SoftFloat16 scale = SoftFloat16_divFixed12(SoftFloat16_mulIntInt(toInt16(nearZ), render->frameWidth), width);
  selectPerspective(render, nearZ, farZ, scale, scale);
}

void Render_setPerspectiveWH(Render* render, int32_t nearZ, int32_t farZ, int32_t width, int32_t height) {
  if (!validNearFar(nearZ, farZ) || width <= 0 || height <= 0) return;
  const SoftFloat16 sx = SoftFloat16_divFixed12(SoftFloat16_mulIntInt(toInt16(nearZ), render->frameWidth), width);
  const SoftFloat16 sy = SoftFloat16_divFixed12(SoftFloat16_mulIntInt(toInt16(nearZ), render->frameHeight), height);
  selectPerspective(render, nearZ, farZ, sx, sy);
}

void Render_setOrthographicScale(Render* render, int32_t scaleX, int32_t scaleY) {
  selectOrthographic(render, scaleX, scaleY);
}

void Render_setOrthographicW(Render* render, int32_t width) {
  if (width <= 0) return;
  // Unlike in the perspective setters, width counts whole units: 480 units across a 240 pixel
  // frame give 2048, half a pixel per unit.
  const int32_t s = wdiv(wmul(render->frameWidth, 4096), width);
  selectOrthographic(render, s, s);
}

void Render_setOrthographicWH(Render* render, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  selectOrthographic(render, wdiv(wmul(render->frameWidth, 4096), width),
                     wdiv(wmul(render->frameHeight, 4096), height));
}

void Render_setAttribute(Render* render, int32_t bits) { render->attribute = bits & 15; }
int32_t Render_getAttribute(const Render* render) { return render->attribute; }

void Render_setAmbientLight(Render* render, int32_t level) { render->ambient = clamp(level, 0, 4096); }

void Render_setDirectionLight(Render* render, const Vec3i* direction, int32_t intensity) {
  if (!direction) return;
  const int32_t i = clamp(intensity, 0, 16384);
  Vec3i n;
  Vec3i_normalize12(&n, direction);
  // Both vectors point against the given direction. This one also carries the intensity, while
  // lightDirection64 has length 64 whatever the intensity: direction (0, 0, 1) at 2048 gives z =
  // -2048 here and -64 there.
  render->lightVector = Vec3i{wneg(wmul(n.x, i)) >> 12, wneg(wmul(n.y, i)) >> 12, wneg(wmul(n.z, i)) >> 12};
  render->lightDirection64 = Vec3i{-(n.x >> 6), -(n.y >> 6), -(n.z >> 6)};
}

void Render_setToonParam(Render* render, int32_t threshold, int32_t high, int32_t low) {
  backend::setToon(render, threshold, high, low);
}

bool Render_setTexture(Render* render, Texture* texture) {
  // The old textures go even when the new one is then refused.
  emptyTextureSlots(render);
  if (!backend::checkTexture(texture)) return false;
  holdInSlot(render, 0, texture);
  return true;
}

bool Render_setTextureArray(Render* render, const RenderTextureArray* array) {
  if (!array) {
    emptyTextureSlots(render);
    return true;
  }
  // Too long an array changes nothing. Otherwise a refused texture leaves its own slot empty, the
  // others are still held, and the result is false.
  if (array->count > 16) return false;
  emptyTextureSlots(render);
  bool all = true;
  for (int32_t i = 0; i < array->count; ++i) {
    Texture* t = array->textures[i];
    if (backend::checkTexture(t)) holdInSlot(render, i, t);
    else all = false;
  }
  return all;
}

bool Render_setSphereTexture(Render* render, Texture* texture) {
  unlockObject(render->sphereTexture);
  render->sphereTexture = nullptr;
  if (!backend::checkSphereTexture(texture)) return false;
  lockObject(texture);
  render->sphereTexture = texture;
  return true;
}

void Render_setTextureIndex(Render* render, int32_t index) {
  if (index >= 0 && index < 16) render->textureIndex = index;
}

bool Render_transPoint(Render* render, Vec3i* out, const Vec3i* in) {
  if (!render || !out || !in) return false;
  const Atrans3i& m = combinedMatrix(render);
  const int32_t x = in->x, y = in->y, z = in->z;
  // Adding 2048 makes the later shift by 12 round to nearest. X and Y keep their fraction until
  // after the perspective division, while Z is reduced at once because it is the divisor.
  const int32_t X = wadd(wadd(dot3(at(m, 0, 0), x, at(m, 0, 1), y, at(m, 0, 2), z), wshl(at(m, 0, 3), 12)), 2048);
  const int32_t Y = wadd(wadd(dot3(at(m, 1, 0), x, at(m, 1, 1), y, at(m, 1, 2), z), wshl(at(m, 1, 3), 12)), 2048);
  const int32_t Z = wadd(wadd(dot3(at(m, 2, 0), x, at(m, 2, 1), y, at(m, 2, 2), z), wshl(at(m, 2, 3), 12)), 2048) >> 12;
  if (!render->perspective) {
    *out = Vec3i{X >> 12, Y >> 12, Z};
    return true;
  }
  // Outside the near and far range the output is left unwritten.
  if (Z < render->nearZ || Z > render->farZ) return false;
  *out = Vec3i{perspectiveProject(render, render->centerX, X, Z), perspectiveProject(render, render->centerY, Y, Z), Z};
  return true;
}

}  // extern "C"

extern "C" {

void Render_setSuspend(Render* render, void* suspend) {
  auto* object = static_cast<DefaultSuspend*>(suspend);
  // An object lacking its table or the first entry is replaced by the default, which answers
  // false.
  const bool usable = object && object->ops && object->ops->first;
  render->suspend = usable ? suspend : &kDefaultSuspend;
}

// Swaps the pixel pointer alone; size, pitch and queued lists stay, so the new buffer needs the
// same layout.
void Render_changeVram(Render* render, uint16_t* pixels) { render->framePixels = pixels; }

}  // extern "C"
