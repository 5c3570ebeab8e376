// Keyframe sequences and their interpolation. Only the keyframes of the valid range
// take part, in range order; a looping sequence wraps from its last keyframe to its
// first one duration later. Spline tangents follow the neighbouring keyframes and are
// scaled for uneven keyframe spacing; a non-looping sequence has zero tangents at its
// ends.
#include <cmath>
#include <cstring>

#include "objects.h"

namespace m3g {

namespace {

// A view of one sequence's valid range, built on the stack for each sample. Its methods take
// positions 0 to count - 1 in range order, not raw keyframe indexes. It holds the sequence by
// reference, so it must not outlive it.
struct Keyframes {
  const KeyframeSequence& seq;
  std::int32_t count;  // keyframes in the valid range
  bool loop;
  double duration;

  // The modulo lets a range run past the last keyframe: with 5 keyframes and validFirst 3,
  // positions 0, 1, 2 and 3 give keyframes 3, 4, 0 and 1.
  std::int32_t index(std::int32_t j) const {  // position in the range -> keyframe index
    return (seq.validFirst + j) % seq.keyframeCount;
  }
  double time(std::int32_t j) const { return seq.times[index(j)]; }
  const float* value(std::int32_t j) const { return &seq.values[std::size_t(index(j)) * seq.components]; }
  Quat quat(std::int32_t j) const {
    const float* v = value(j);
    Quat q{v[0], v[1], v[2], v[3]};
    // Stored values need not be of unit length; one that cannot be normalised is replaced by the
    // default Quat.
    if (!quatNormalize(&q)) q = Quat{};
    return q;
  }
  // Neighbours of keyframe j with their times; false at the ends of a non-looping range.
  bool previous(std::int32_t j, std::int32_t* k, double* t) const {
    if (j > 0) return *k = j - 1, *t = time(j - 1), true;
    if (!loop) return false;
    // The wrapped neighbour lies one duration earlier, so times stay increasing: a last keyframe
    // at 900 with duration 1000 counts as -100.
    return *k = count - 1, *t = time(count - 1) - duration, true;
  }
  bool next(std::int32_t j, std::int32_t* k, double* t) const {
    if (j + 1 < count) return *k = j + 1, *t = time(j + 1), true;
    if (!loop) return false;
    return *k = 0, *t = time(0) + duration, true;
  }
  // Scale factors of the outgoing and incoming tangent at keyframe j.
  bool tangentScales(std::int32_t j, std::int32_t* prev, std::int32_t* nxt, double* outgoing, double* incoming) const {
    // For keyframes at 0, 100 and 400, the middle one has before 100 and after 300, so outgoing is
    // 1.5 and incoming 0.5. Even spacing gives 1 for both. When it returns false the scales are
    // not written, so callers must not use them.
    double tp, tn;
    if (!previous(j, prev, &tp) || !next(j, nxt, &tn)) return false;
    const double before = time(j) - tp, after = tn - time(j);
    const double sum = before + after;
    *outgoing = sum > 0 ? 2 * after / sum : 1.0;
    *incoming = sum > 0 ? 2 * before / sum : 1.0;
    return true;
  }
};

// Checked on each sample because the setters accept times, range and duration in any order. Equal
// neighbouring times pass. For a loop, a last time within the duration keeps the wrapped interval
// from having negative length.
bool validRangeInOrder(const Keyframes& k) {
  for (std::int32_t j = 1; j < k.count; ++j)
    if (k.time(j) < k.time(j - 1)) return false;
  if (k.loop && (k.duration <= 0 || k.time(k.count - 1) > k.duration)) return false;
  return true;
}

// Cubic Hermite interpolation. At s = 0 only h00 is 1 and at s = 1 only h01 is, so the curve
// passes through both keyframes; at s = 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
void spline(const Keyframes& k, std::int32_t a, std::int32_t b, double s, float* out) {
  const std::int32_t n = k.seq.components;
  const double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
  const double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
  std::int32_t pa, na, pb, nb;
  double outA = 0, inA = 0, outB = 0, inB = 0;
  const bool tangentA = k.tangentScales(a, &pa, &na, &outA, &inA);
  const bool tangentB = k.tangentScales(b, &pb, &nb, &outB, &inB);
  for (std::int32_t c = 0; c < n; ++c) {
    // Half the difference of the two neighbours, scaled for spacing: neighbours 0 and 10 with
    // scale 1.5 give 7.5. The neighbour positions are read only when tangentScales succeeded, as
    // they may be unset otherwise.
    const double ta = tangentA ? outA * (double(k.value(na)[c]) - k.value(pa)[c]) / 2 : 0.0;
    const double tb = tangentB ? inB * (double(k.value(nb)[c]) - k.value(pb)[c]) / 2 : 0.0;
    out[c] = float(h00 * k.value(a)[c] + h10 * ta + h01 * k.value(b)[c] + h11 * tb);
  }
}

// Only the vector part is combined and w is set to 0, the form that quatExp is given below.
Quat addScaled(const Quat& a, const Quat& b, double s) { return Quat{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, 0}; }

// The inner control quaternions of keyframe j: toward the next (outgoing) and from the
// previous keyframe (incoming).
void squadControls(const Keyframes& k, std::int32_t j, Quat* outgoing, Quat* incoming) {
  std::int32_t p, n;
  double fOut, fIn;
  const Quat q = k.quat(j);
  // At the end of a non-looping range the keyframe serves as its own control.
  if (!k.tangentScales(j, &p, &n, &fOut, &fIn)) {
    *outgoing = *incoming = q;
    return;
  }
  // The conjugate stands in for the inverse because quat() normalises its result.
  const Quat inverse = quatConjugate(q);
  const Quat toNext = quatLog(quatMultiply(inverse, k.quat(n)));
  const Quat toPrev = quatLog(quatMultiply(inverse, k.quat(p)));
  // toPrev points backwards, hence the subtraction. With both factors at 1, each control's
  // exponent comes to -(toNext + toPrev) / 4, so the two coincide; uneven spacing makes them
  // differ.
  const Quat tangent = addScaled(toNext, toPrev, -1.0);  // twice the tangent
  *outgoing = quatMultiply(q, quatExp(addScaled(addScaled(Quat{0, 0, 0, 0}, tangent, fOut / 4), toNext, -0.5)));
  *incoming = quatMultiply(q, quatExp(addScaled(addScaled(Quat{0, 0, 0, 0}, tangent, -fIn / 4), toPrev, -0.5)));
}

void writeQuat(const Quat& q, float* out) {
  out[0] = float(q.x);
  out[1] = float(q.y);
  out[2] = float(q.z);
  out[3] = float(q.w);
}

}  // namespace

std::int32_t KeyframeSequence::sample(double t, float* out) const {
  // Both ends are inclusive. A range with first after last wraps: 5 keyframes, first 3 and last 1
  // give 5 - 3 + 1 + 1 = 4.
  const std::int32_t inRange =
      validFirst <= validLast ? validLast - validFirst + 1 : keyframeCount - validFirst + validLast + 1;
  const Keyframes k{*this, inRange, repeatMode == M3G_LOOP, double(duration)};
  if (!validRangeInOrder(k)) return M3G_ILLEGAL_STATE;
  const std::int32_t n = components;
  auto copyValue = [&](std::int32_t j) { std::memcpy(out, k.value(j), sizeof(float) * n); };
  // A single keyframe has no interval to search, so its value holds at every time.
  if (k.count == 1) {
    copyValue(0);
    return M3G_NO_ERROR;
  }
  std::int32_t a, b;
  double ta, tb;
  if (k.loop) {
    t = std::fmod(t, k.duration);
    // fmod keeps the sign of t: -250 with duration 1000 stays -250 and becomes 750 here.
    if (t < 0) t += k.duration;
    // The interval from the last keyframe round to the first. With keyframes from 100 to 900 and
    // duration 1000, t = 950 gives s = 50 / 200 = 0.25, and t = 50 is moved to 1050, giving 0.75.
    if (t < k.time(0) || t >= k.time(k.count - 1)) {
      a = k.count - 1;
      b = 0;
      ta = k.time(a);
      tb = k.time(0) + k.duration;
      if (t < k.time(0)) t += k.duration;
    } else {
      // Stops at the last keyframe not later than t, stepping over keyframes that share a time.
      for (a = 0; a + 1 < k.count && !(t < k.time(a + 1)); ++a) {
      }
      b = a + 1;
      ta = k.time(a);
      tb = k.time(b);
    }
  } else {
    if (t <= k.time(0)) {
      copyValue(0);
      return M3G_NO_ERROR;
    }
    if (t >= k.time(k.count - 1)) {
      copyValue(k.count - 1);
      return M3G_NO_ERROR;
    }
    // Needs no bound: t is below the last keyframe's time here, so the search stops in time for b
    // to be in the range.
    for (a = 0; !(t < k.time(a + 1)); ++a) {
    }
    b = a + 1;
    ta = k.time(a);
    tb = k.time(b);
  }
  // An interval without length would divide by zero below. The later keyframe is taken then, while
  // step interpolation keeps a.
  if (interpolation == M3G_STEP || tb <= ta) {
    copyValue(tb <= ta && interpolation != M3G_STEP ? b : a);
    return M3G_NO_ERROR;
  }
  const double s = (t - ta) / (tb - ta);
  switch (interpolation) {
    case M3G_LINEAR:
      for (std::int32_t c = 0; c < n; ++c) out[c] = float(k.value(a)[c] + s * (double(k.value(b)[c]) - k.value(a)[c]));
      break;
    case M3G_SPLINE: spline(k, a, b, s, out); break;
    case M3G_SLERP: writeQuat(quatSlerp(k.quat(a), k.quat(b), s), out); break;
    case M3G_SQUAD: {
      Quat outA, inA, outB, inB;
      squadControls(k, a, &outA, &inA);
      squadControls(k, b, &outB, &inB);
      // The blend weight 2s(1 - s) is 0 at both ends, so the keyframes are met exactly, and
      // reaches 0.5 midway. The interval uses the outgoing control of a and the incoming control
      // of b.
      const Quat q = quatSlerp(quatSlerp(k.quat(a), k.quat(b), s), quatSlerp(outA, inB, s), 2 * s * (1 - s));
      writeQuat(q, out);
      break;
    }
    default: copyValue(a); break;
  }
  return M3G_NO_ERROR;
}

}  // namespace m3g

using namespace m3g;

M3gHandle m3gCreateKeyframeSequence(std::int32_t keyframes, std::int32_t components, std::int32_t interpolation,
                                    std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  // Relies on the interpolation constants being consecutive from M3G_LINEAR to M3G_STEP.
  const bool knownInterpolation = interpolation >= M3G_LINEAR && interpolation <= M3G_STEP;
  const bool quaternion = interpolation == M3G_SLERP || interpolation == M3G_SQUAD;
  if (keyframes < 1 || components < 1 || !knownInterpolation || (quaternion && components != 4)) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  // Both sizes are checked against the 32-bit limit of one host block.
  if (std::int64_t(keyframes) * components > 0x7FFFFFFF / 4) {
    // The product is formed in 64 bits: 65536 keyframes of 65536 components would wrap to 0 in 32
    // bits.
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
  try {
    auto* s = allocObject<KeyframeSequence>();
    // hold lets go when the block is left, so a throwing resize does not leak the object. The
    // retain before the return keeps it alive for the caller.
    Ref<KeyframeSequence> hold = Ref<KeyframeSequence>::adopt(s);
    s->keyframeCount = keyframes;
    s->components = components;
    s->interpolation = interpolation;
    s->validLast = keyframes - 1;
    s->times.resize(std::size_t(keyframes));
    s->values.resize(std::size_t(keyframes) * components);
    retainObject(s);
    return s->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

// Time order is not judged here, so keyframes can be set in any sequence; sample() reports a range
// out of order. The value must supply one float per component.
std::int32_t m3gSetKeyframe(M3gHandle seq, std::int32_t index, std::int32_t time, const float* value) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return M3G_NO_ERROR;
  if (!value) return M3G_NULL_ARGUMENT;
  if (index < 0 || index >= s->keyframeCount) return M3G_INDEX_OUT_OF_RANGE;
  if (time < 0) return M3G_ILLEGAL_ARGUMENT;
  s->times[index] = time;
  std::memcpy(&s->values[std::size_t(index) * s->components], value, sizeof(float) * s->components);
  return M3G_NO_ERROR;
}

std::int32_t m3gKeyframe(M3gHandle seq, std::int32_t index, float* value, std::int32_t* error) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return 0;
  if (index < 0 || index >= s->keyframeCount) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  // A null value asks for the time alone.
  if (value) std::memcpy(value, &s->values[std::size_t(index) * s->components], sizeof(float) * s->components);
  return s->times[index];
}

// first may be greater than last, which selects a range that wraps past the last keyframe.
std::int32_t m3gSetValidRange(M3gHandle seq, std::int32_t first, std::int32_t last) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return M3G_NO_ERROR;
  if (first < 0 || last < 0 || first >= s->keyframeCount || last >= s->keyframeCount) return M3G_INDEX_OUT_OF_RANGE;
  s->validFirst = first;
  s->validLast = last;
  return M3G_NO_ERROR;
}

std::int32_t m3gValidRangeFirst(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->validFirst : 0;
}

std::int32_t m3gValidRangeLast(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->validLast : 0;
}

std::int32_t m3gSetDuration(M3gHandle seq, std::int32_t duration) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return M3G_NO_ERROR;
  if (duration <= 0) return M3G_ILLEGAL_ARGUMENT;
  s->duration = duration;
  return M3G_NO_ERROR;
}

std::int32_t m3gDuration(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->duration : 0;
}

std::int32_t m3gSetRepeatMode(M3gHandle seq, std::int32_t mode) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return M3G_NO_ERROR;
  if (mode != M3G_CONSTANT && mode != M3G_LOOP) return M3G_ILLEGAL_ARGUMENT;
  s->repeatMode = mode;
  return M3G_NO_ERROR;
}

std::int32_t m3gRepeatMode(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->repeatMode : 0;
}

// A live sequence has at least one component, so 0 here means the handle named none.
std::int32_t m3gComponentCount(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->components : 0;
}

std::int32_t m3gInterpolationType(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->interpolation : 0;
}

std::int32_t m3gKeyframeCount(M3gHandle seq) {
  auto* s = as<KeyframeSequence>(seq);
  return s ? s->keyframeCount : 0;
}

// The buffer must have room for one float per component. Order errors in the range surface here as
// M3G_ILLEGAL_STATE.
std::int32_t m3gSampleKeyframes(M3gHandle seq, float sequenceTime, float* value) {
  auto* s = as<KeyframeSequence>(seq);
  if (!s) return M3G_NO_ERROR;
  if (!value) return M3G_NULL_ARGUMENT;
  return s->sample(sequenceTime, value);
}
