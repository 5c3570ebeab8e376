// Animation controllers and tracks, and animate(): every object reachable from the
// animated one takes, per animated property, the weighted sum of the values its active
// tracks sample (orientations renormalised afterwards).
#include <cmath>
#include <cstring>

#include "objects.h"

namespace m3g {

// A track may have no controller yet, so each link is tested before it is handed to the visitor.
void AnimationTrack::visitOwnReferences(const RefVisitor& visit) const {
  if (sequence) visit(sequence.get());
  if (controller) visit(controller.get());
}

namespace {

constexpr std::int32_t kForever = 0x7FFFFFFF;

// How long a track's contribution stays as it is from worldTime on.
std::int32_t trackValidity(const AnimationController& c, std::int32_t worldTime) {
  // While active, a moving sequence is stale at once, hence 0, but a stopped one holds until the
  // interval ends. For the interval 100 to 500 and speed 0, time 200 gives 300; before the start,
  // time 40 gives 60.
  if (c.activeAt(worldTime)) {
    if (c.speed != 0.0f) return 0;
    if (c.activeStart == c.activeEnd) return kForever;
    return c.activeEnd - worldTime;
  }
  if (c.activeStart != c.activeEnd && worldTime < c.activeStart) return c.activeStart - worldTime;
  return kForever;
}

// Handles one property per outer step: the first track naming it gathers all tracks of that
// property, then the sum is applied once. validity is only ever lowered, so it ends as the minimum
// over the tracks of all objects visited.
std::int32_t animateObject(Object3D* o, std::int32_t worldTime, std::int32_t* validity) {
  constexpr int kMaxComponents = 16;
  for (std::size_t i = 0; i < o->tracks.size(); ++i) {
    const std::int32_t property = o->tracks[i]->property;
    bool seenBefore = false;
    for (std::size_t j = 0; j < i; ++j)
      if (o->tracks[j]->property == property) seenBefore = true;
    // The inner loop of the first such track has already added this one in; running again from
    // here would overwrite the full sum with a partial one.
    if (seenBefore) continue;
    HVec<double> sum;
    HVec<float> sample;
    std::int32_t components = 0;
    bool any = false;
    for (std::size_t j = i; j < o->tracks.size(); ++j) {
      const AnimationTrack& t = *o->tracks[j];
      if (t.property != property || !t.controller || !t.sequence) continue;
      const AnimationController& c = *t.controller;
      // Taken before the inactive tracks are skipped, because a track that has yet to start also
      // limits how long the result holds.
      const std::int32_t v = trackValidity(c, worldTime);
      if (v < *validity) *validity = v;
      if (!c.activeAt(worldTime) || c.weight == 0.0f) continue;
      components = t.sequence->components;
      // Resizing keeps the sums of earlier tracks and fills added entries with 0.
      sum.resize(std::size_t(components), 0.0);
      sample.resize(std::size_t(components), 0.0f);
      // Leaves at once on a sampling error; properties applied earlier in the loop stay changed.
      if (std::int32_t e = t.sequence->sample(c.position(worldTime), sample.data())) return e;
      // Weights are not normalised: samples 10 and 20 with weights 1 and 0.5 give 20.
      for (std::int32_t k = 0; k < components; ++k) sum[k] += double(c.weight) * sample[k];
      any = true;
    }
    // With no contributing track the property keeps its present value instead of dropping to 0.
    // The size test protects the fixed array below.
    if (!any || components > kMaxComponents) continue;
    float value[kMaxComponents];
    for (std::int32_t k = 0; k < components; ++k) value[k] = float(sum[k]);
    o->applyProperty(property, value, components);
  }
  return M3G_NO_ERROR;
}

}  // namespace

}  // namespace m3g

using namespace m3g;

// Returns how long the result stays valid from worldTime on; 0 is also the answer for an unknown
// object or a failure, so the error value tells these apart.
std::int32_t m3gAnimate(M3gHandle object, std::int32_t worldTime, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  Object3D* o = asObject3D(object);
  if (!o) return 0;
  // Stays at this maximum when no track sets a nearer limit.
  std::int32_t validity = 0x7FFFFFFF;
  const std::int32_t e = guarded([&] {
    for (Object3D* r : reachableObjects(o))
      if (std::int32_t code = animateObject(r, worldTime, &validity)) return code;
    return std::int32_t(M3G_NO_ERROR);
  });
  // Objects animated before the failing one are not rolled back.
  if (e) {
    setError(error, e);
    return 0;
  }
  return validity;
}

M3gHandle m3gCreateAnimationController() {
  try {
    return allocObject<AnimationController>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::int32_t m3gSetActiveInterval(M3gHandle controller, std::int32_t start, std::int32_t end) {
  auto* c = as<AnimationController>(controller);
  if (!c) return M3G_NO_ERROR;
  // Equal start and end are accepted; trackValidity treats such an interval as having no end.
  if (start > end) return M3G_ILLEGAL_ARGUMENT;
  c->activeStart = start;
  c->activeEnd = end;
  return M3G_NO_ERROR;
}

std::int32_t m3gActiveIntervalStart(M3gHandle controller) {
  auto* c = as<AnimationController>(controller);
  return c ? c->activeStart : 0;
}

std::int32_t m3gActiveIntervalEnd(M3gHandle controller) {
  auto* c = as<AnimationController>(controller);
  return c ? c->activeEnd : 0;
}

void m3gSetSpeed(M3gHandle controller, float speed, std::int32_t worldTime) {
  auto* c = as<AnimationController>(controller);
  if (!c) return;
  // The position must be read while the old speed is still set. It becomes the new reference
  // point, so the sequence does not jump: a position of 300 at worldTime remains the starting
  // point for the new speed.
  c->refSequenceTime = float(c->position(worldTime));
  c->refWorldTime = worldTime;
  c->speed = speed;
}

float m3gSpeed(M3gHandle controller) {
  auto* c = as<AnimationController>(controller);
  return c ? c->speed : 0.0f;
}

void m3gSetPosition(M3gHandle controller, float sequenceTime, std::int32_t worldTime) {
  auto* c = as<AnimationController>(controller);
  if (!c) return;
  c->refSequenceTime = sequenceTime;
  c->refWorldTime = worldTime;
}

float m3gPosition(M3gHandle controller, std::int32_t worldTime) {
  auto* c = as<AnimationController>(controller);
  return c ? float(c->position(worldTime)) : 0.0f;
}

std::int32_t m3gSetWeight(M3gHandle controller, float weight) {
  auto* c = as<AnimationController>(controller);
  if (!c) return M3G_NO_ERROR;
  // Written as a negated comparison so that NaN is refused along with negative weights.
  if (!(weight >= 0.0f)) return M3G_ILLEGAL_ARGUMENT;
  c->weight = weight;
  return M3G_NO_ERROR;
}

float m3gWeight(M3gHandle controller) {
  auto* c = as<AnimationController>(controller);
  return c ? c->weight : 0.0f;
}

std::int32_t m3gRefWorldTime(M3gHandle controller) {
  auto* c = as<AnimationController>(controller);
  return c ? c->refWorldTime : 0;
}

M3gHandle m3gCreateAnimationTrack(M3gHandle sequence, std::int32_t property, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  auto* s = as<KeyframeSequence>(sequence);
  if (!s) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  // The range test relies on the property constants being consecutive between these two.
  if (property < M3G_PROP_ALPHA || property > M3G_PROP_VISIBILITY) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  try {
    auto* t = allocObject<AnimationTrack>();
    t->sequence.reset(s);
    t->property = property;
    return t->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

void m3gSetController(M3gHandle track, M3gHandle controller) {
  // A controller handle that does not resolve clears the link, after which animateObject passes
  // over the track.
  if (auto* t = as<AnimationTrack>(track)) t->controller.reset(as<AnimationController>(controller));
}

M3gHandle m3gController(M3gHandle track) {
  auto* t = as<AnimationTrack>(track);
  return t && t->controller ? t->controller->handle : 0;
}

M3gHandle m3gKeyframeSequence(M3gHandle track) {
  auto* t = as<AnimationTrack>(track);
  return t && t->sequence ? t->sequence->handle : 0;
}

std::int32_t m3gTargetProperty(M3gHandle track) {
  auto* t = as<AnimationTrack>(track);
  return t ? t->property : 0;
}
