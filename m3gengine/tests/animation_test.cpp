// Keyframe sequence, controller and track rules; the interpolated values themselves are
// checked against numpy (numpy_oracle.py).
#include <gtest/gtest.h>

#include "m3g/m3g_engine.h"

namespace {

// Error starts at -1 so that the check also proves the call wrote it. The caller owns the handle
// and has to release it.
M3gHandle sequence(std::int32_t n, std::int32_t components, std::int32_t interpolation) {
  std::int32_t error = -1;
  const M3gHandle s = m3gCreateKeyframeSequence(n, components, interpolation, &error);
  EXPECT_EQ(error, M3G_NO_ERROR);
  return s;
}

TEST(Animation, KeyframeSequenceArgumentChecks) {
  // Rows pair creation arguments with the error they must give. SLERP and SQUAD are refused with
  // three components, while SQUAD with four passes. The last row asks for 0x10000 * 0x10000
  // values, which is 2^32 and wraps to 0 in 32 bits, so a size worked out that narrowly would look
  // empty instead of too large.
  struct Case {
    std::int32_t n, components, interpolation, error;
  } cases[] = {
      {0, 1, M3G_LINEAR, M3G_ILLEGAL_ARGUMENT},
      {1, 0, M3G_LINEAR, M3G_ILLEGAL_ARGUMENT},
      {1, 1, 175, M3G_ILLEGAL_ARGUMENT},
      {1, 1, 181, M3G_ILLEGAL_ARGUMENT},
      {1, 3, M3G_SLERP, M3G_ILLEGAL_ARGUMENT},
      {1, 3, M3G_SQUAD, M3G_ILLEGAL_ARGUMENT},
      {2, 4, M3G_SQUAD, M3G_NO_ERROR},
      {3, 7, M3G_SPLINE, M3G_NO_ERROR},
      {0x10000, 0x10000, M3G_STEP, M3G_OUT_OF_MEMORY},
  };
  for (const Case& c : cases) {
    std::int32_t error = -1;
    const M3gHandle s = m3gCreateKeyframeSequence(c.n, c.components, c.interpolation, &error);
    EXPECT_EQ(error, c.error) << c.n << " " << c.components << " " << c.interpolation;
    // Handle and error must agree: a refused creation answers 0. The release below then gets that
    // 0 and has to accept it.
    EXPECT_EQ(s != 0, c.error == M3G_NO_ERROR);
    m3gRelease(s);
  }
}

TEST(Animation, KeyframeSequenceDefaultsAndSetters) {
  const M3gHandle s = sequence(3, 2, M3G_LINEAR);
  EXPECT_EQ(m3gRepeatMode(s), M3G_CONSTANT);
  EXPECT_EQ(m3gDuration(s), 0);
  // The valid range starts as the whole sequence, with both ends included, so three keyframes give
  // 0 to 2.
  EXPECT_EQ(m3gValidRangeFirst(s), 0);
  EXPECT_EQ(m3gValidRangeLast(s), 2);
  EXPECT_EQ(m3gKeyframeCount(s), 3);
  EXPECT_EQ(m3gComponentCount(s), 2);
  EXPECT_EQ(m3gInterpolationType(s), M3G_LINEAR);
  const float v[2] = {1.5f, -2};
  EXPECT_EQ(m3gSetKeyframe(s, 1, 40, v), M3G_NO_ERROR);
  // Three keyframes have indices 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(m3gSetKeyframe(s, 3, 40, v), M3G_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(m3gSetKeyframe(s, 0, -1, v), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetKeyframe(s, 0, 0, nullptr), M3G_NULL_ARGUMENT);
  float out[2] = {};
  std::int32_t error = -1;
  EXPECT_EQ(m3gKeyframe(s, 1, out, &error), 40);
  EXPECT_EQ(error, M3G_NO_ERROR);
  EXPECT_EQ(out[0], 1.5f);
  // A refused read answers 0, which is also a legal keyframe time, so callers have to look at the
  // error to tell the two apart.
  EXPECT_EQ(m3gKeyframe(s, -1, out, &error), 0);
  EXPECT_EQ(error, M3G_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(m3gSetDuration(s, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetRepeatMode(s, 194), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetValidRange(s, 0, 3), M3G_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(m3gSetValidRange(s, 2, 0), M3G_NO_ERROR) << "a range may wrap";
  m3gRelease(s);
}

TEST(Animation, OutOfOrderKeyframesAreAnIllegalState) {
  const M3gHandle s = sequence(2, 1, M3G_LINEAR);
  const float a = 0, b = 1;
  // The setters accept times in any order, since a sequence may pass through disorder while it is
  // being filled. The order is judged when the sequence is sampled, and here 10 follows 50.
  m3gSetKeyframe(s, 0, 50, &a);
  m3gSetKeyframe(s, 1, 10, &b);
  float out;
  EXPECT_EQ(m3gSampleKeyframes(s, 20, &out), M3G_ILLEGAL_STATE);
  m3gSetKeyframe(s, 1, 60, &b);
  m3gSetRepeatMode(s, M3G_LOOP);
  // Order is now right, 50 then 60, but the looping sequence lasts 55, so its second keyframe lies
  // outside it. A duration of 100 takes in both.
  m3gSetDuration(s, 55);
  EXPECT_EQ(m3gSampleKeyframes(s, 20, &out), M3G_ILLEGAL_STATE) << "a keyframe past the duration";
  m3gSetDuration(s, 100);
  EXPECT_EQ(m3gSampleKeyframes(s, 20, &out), M3G_NO_ERROR);

  const M3gHandle node = m3gCreateGroup();
  std::int32_t error = 0;
  const M3gHandle track = m3gCreateAnimationTrack(s, M3G_PROP_ALPHA, &error);
  const M3gHandle controller = m3gCreateAnimationController();
  m3gSetController(track, controller);
  m3gAddAnimationTrack(node, track);
  // Moving the second keyframe back to 10 breaks the order again, this time to show that
  // m3gAnimate reports the error of a sequence reached through a track and its controller.
  m3gSetKeyframe(s, 1, 10, &b);
  m3gAnimate(node, 0, &error);
  EXPECT_EQ(error, M3G_ILLEGAL_STATE);
  for (M3gHandle h : {node, track, controller, s}) m3gRelease(h);
}

TEST(Animation, ControllerTimeMapping) {
  const M3gHandle c = m3gCreateAnimationController();
  EXPECT_EQ(m3gSpeed(c), 1.0f);
  EXPECT_EQ(m3gWeight(c), 1.0f);
  EXPECT_EQ(m3gPosition(c, 250), 250.0f);
  // Sequence time is the reference position plus speed times the world time since the reference:
  // at 150 that is 10 + 1 * (150 - 100) = 60.
  m3gSetPosition(c, 10, 100);
  EXPECT_EQ(m3gRefWorldTime(c), 100);
  EXPECT_EQ(m3gPosition(c, 150), 60.0f);
  m3gSetSpeed(c, 2, 200);  // the position at 200 (110) becomes the new reference
  EXPECT_EQ(m3gRefWorldTime(c), 200);
  EXPECT_EQ(m3gPosition(c, 200), 110.0f);
  // Ten units after the new reference at double speed: 110 + 2 * 10 = 130.
  EXPECT_EQ(m3gPosition(c, 210), 130.0f);
  EXPECT_EQ(m3gSetActiveInterval(c, 5, 4), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetActiveInterval(c, 4, 9), M3G_NO_ERROR);
  EXPECT_EQ(m3gActiveIntervalStart(c), 4);
  EXPECT_EQ(m3gActiveIntervalEnd(c), 9);
  EXPECT_EQ(m3gSetWeight(c, -0.5f), M3G_ILLEGAL_ARGUMENT);
  m3gRelease(c);
}

TEST(Animation, InactiveControllersLeaveThePropertyAndGiveTheValidity) {
  const M3gHandle s = sequence(2, 3, M3G_LINEAR);
  const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
  m3gSetKeyframe(s, 0, 0, a);
  m3gSetKeyframe(s, 1, 100, b);
  std::int32_t error = 0;
  const M3gHandle track = m3gCreateAnimationTrack(s, M3G_PROP_TRANSLATION, &error);
  const M3gHandle c = m3gCreateAnimationController();
  m3gSetController(track, c);
  const M3gHandle node = m3gCreateGroup();
  m3gAddAnimationTrack(node, track);
  m3gSetTranslation(node, 7, 7, 7);
  // m3gAnimate answers how long its result stays valid. At 400 the interval starting at 1000 is
  // 600 away, and until then the translation keeps the 7 set by hand.
  m3gSetActiveInterval(c, 1000, 2000);
  EXPECT_EQ(m3gAnimate(node, 400, &error), 600) << "until the controller starts";
  float t[3];
  m3gGetTranslation(node, t);
  EXPECT_EQ(t[0], 7.0f);
  // An active, running controller gives a validity of 0, since the value may differ at the next
  // call.
  EXPECT_EQ(m3gAnimate(node, 1050, &error), 0);
  m3gGetTranslation(node, t);
  EXPECT_EQ(t[0], 10.0f) << "sequence time 1050 is past the last keyframe";
  // At speed 0 the sequence time stands still, so the value holds for 2000 - 1500 = 500, up to the
  // end of the active interval.
  m3gSetSpeed(c, 0, 1500);
  EXPECT_EQ(m3gAnimate(node, 1500, &error), 500) << "a stopped controller holds until its end";
  // Without a controller the track has nothing to drive it, and the validity becomes the largest
  // 32-bit integer.
  m3gSetController(track, 0);
  EXPECT_EQ(m3gAnimate(node, 1500, &error), 0x7FFFFFFF);
  for (M3gHandle h : {node, track, c, s}) m3gRelease(h);
}

TEST(Animation, TrackArgumentChecks) {
  std::int32_t error = -1;
  EXPECT_EQ(m3gCreateAnimationTrack(0, M3G_PROP_ALPHA, &error), 0u);
  EXPECT_EQ(error, M3G_NULL_ARGUMENT);
  const M3gHandle s = sequence(1, 1, M3G_STEP);
  EXPECT_EQ(m3gCreateAnimationTrack(s, 255, &error), 0u);
  EXPECT_EQ(error, M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gCreateAnimationTrack(s, 277, &error), 0u);
  const M3gHandle t = m3gCreateAnimationTrack(s, M3G_PROP_VISIBILITY, &error);
  EXPECT_EQ(m3gKeyframeSequence(t), s);
  EXPECT_EQ(m3gTargetProperty(t), M3G_PROP_VISIBILITY);
  EXPECT_EQ(m3gController(t), 0u);
  // This drops the test's own reference first, so the tag read below succeeds through the track's
  // hold alone.
  m3gRelease(s);
  EXPECT_EQ(m3gTag(m3gKeyframeSequence(t)), 12) << "the track keeps its sequence";
  m3gRelease(t);
}

}  // namespace
