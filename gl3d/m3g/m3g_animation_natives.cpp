// Natives of AnimationController, AnimationTrack, KeyframeSequence, Camera, Light and
// Util3D.
#include "gl3d/m3g/m3g_natives.h"

using quor::M3gErrors;
using quor::M3gNativeCall;
using quor::OmHandle;
using namespace quor;

// AnimationController.
M3G_NATIVE(AnimationController, makeI) {
  // The engine needs no arguments and reports no error here, so the new handle goes straight to
  // m3gReturnNew, which registers the collector's finalizers and hands it to Java as an int.
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateAnimationController());
}
// The last argument of the property macros is an expression in s, the receiver's engine handle,
// and c, the call object. The macro supplies both names, so the expression must use exactly these.
M3G_DISPOSERS(AnimationController, m3gRelease)
M3G_VOID_ON_SELF(AnimationController, NTVsetActiveInterval, m3gSetActiveInterval(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(AnimationController, NTVgetActiveIntervalStart, m3gActiveIntervalStart(s))
M3G_INT_OF_SELF(AnimationController, NTVgetActiveIntervalEnd, m3gActiveIntervalEnd(s))
M3G_VOID_ON_SELF(AnimationController, NTVsetSpeed, m3gSetSpeed(s, c.floatParam(1), c.intParam(2)))
M3G_FLOAT_OF_SELF(AnimationController, NTVgetSpeed, m3gSpeed(s))
M3G_VOID_ON_SELF(AnimationController, NTVsetPosition, m3gSetPosition(s, c.floatParam(1), c.intParam(2)))
M3G_FLOAT_OF_SELF(AnimationController, NTVgetPosition, m3gPosition(s, c.intParam(1)))
M3G_VOID_ON_SELF(AnimationController, NTVsetWeight, m3gSetWeight(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(AnimationController, NTVgetWeight, m3gWeight(s))
M3G_INT_OF_SELF(AnimationController, NTVgetRefWorldTime, m3gRefWorldTime(s))

// AnimationTrack.
M3G_NATIVE(AnimationTrack, makeI) {
  M3gNativeCall c;
  // The sequence arrives as a Java object and is turned into its engine handle by peerParam, while
  // the target property is a plain int.
  const M3gHandle sequence = c.peerParam(1);
  std::int32_t error = 0;
  const M3gHandle t = m3gCreateAnimationTrack(sequence, c.intParam(2), &error);
  // Called without a test, since error stays 0 unless the engine sets it. The return below is
  // reached in either case, so Java also gets a value for the handle.
  c.raise(error, M3gErrors::kMapped);
  quor::m3gReturnNew(c, t);
}
M3G_DISPOSERS(AnimationTrack, m3gRelease)
M3G_VOID_ON_SELF(AnimationTrack, NTVsetController, m3gSetController(s, c.peerParam(1)))
M3G_INT_OF_SELF(AnimationTrack, NTVgetController, m3gController(s))
M3G_INT_OF_SELF(AnimationTrack, NTVgetKeyframeSequence, m3gKeyframeSequence(s))
M3G_INT_OF_SELF(AnimationTrack, NTVgetTargetProperty, m3gTargetProperty(s))

// KeyframeSequence.
M3G_NATIVE(KeyframeSequence, makeI) {
  M3gNativeCall c;
  std::int32_t error = 0;
  const M3gHandle s = m3gCreateKeyframeSequence(c.intParam(1), c.intParam(2), c.intParam(3), &error);
  // Arguments the engine refuses surface here as a Java exception, as in the AnimationTrack
  // constructor; this native checks nothing itself.
  c.raise(error, M3gErrors::kMapped);
  quor::m3gReturnNew(c, s);
}
M3G_DISPOSERS(KeyframeSequence, m3gRelease)

M3G_NATIVE(KeyframeSequence, NTVsetKeyframe) {
  // Reports by its result instead of raising: 1 when the keyframe was not passed on, 0 once the
  // engine has been called.
  M3gNativeCall c;
  const M3gHandle s = c.self();
  const std::int32_t index = c.intParam(1), time = c.intParam(2);
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(3, &length);
  if (!s || length < 0) return c.returnInt(1);
  // Lengths count floats and lend takes bytes: an array of 3 floats is lent as 12 bytes.
  const auto* b = static_cast<const float*>(c.lend(array, length * 4));
  if (!b) return c.returnInt(1);
  // The engine reads a keyframe's components; a shorter array is lent padded with 0.
  if (length < m3gComponentCount(s)) return c.returnInt(1);
  // The array now covers a whole keyframe: with 4 components a length of 4 or more gets here,
  // while 3 has already answered 1.
  m3gSetKeyframe(s, index, time, b);
  c.returnInt(0);
}

// Returns the keyframe's time and, if there is an array with room, fills it with the components.
M3G_NATIVE(KeyframeSequence, NTVgetKeyframe) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  const std::int32_t index = c.intParam(1);
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(2, &length);
  std::int32_t time = 0;
  if (s) {
    float* b = nullptr;
    if (length > 0) {
      b = static_cast<float*>(c.buffer(length * 4));
      if (!b) {
        // Raising does not end the native, so it still has to return an int.
        c.raiseOutOfMemory();
        return c.returnInt(0);
      }
    }
    // The engine writes a keyframe's components: never into a shorter buffer.
    if (b && length < m3gComponentCount(s)) return c.returnInt(0);
    std::int32_t error = 0;
    // With no array, or an empty one, b is still null and the call yields the time alone.
    time = m3gKeyframe(s, index, b, &error);
    c.raise(error, M3gErrors::kMapped);
    if (b) c.copyBack(array, b, length * 4);
  }
  c.returnInt(time);
}

// The component count, which both keyframe natives compare array lengths with, has a getter below
// but no setter among these natives.
M3G_VOID_ON_SELF(KeyframeSequence, NTVsetValidRange, m3gSetValidRange(s, c.intParam(1), c.intParam(2)))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetValidRangeFirst, m3gValidRangeFirst(s))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetValidRangeLast, m3gValidRangeLast(s))
M3G_VOID_ON_SELF(KeyframeSequence, NTVsetDuration, m3gSetDuration(s, c.intParam(1)))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetDuration, m3gDuration(s))
M3G_VOID_ON_SELF(KeyframeSequence, NTVsetRepeatMode, m3gSetRepeatMode(s, c.intParam(1)))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetRepeatMode, m3gRepeatMode(s))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetComponentCount, m3gComponentCount(s))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetInterpolationType, m3gInterpolationType(s))
M3G_INT_OF_SELF(KeyframeSequence, NTVgetKeyframeCount, m3gKeyframeCount(s))

// Camera.
M3G_NATIVE(Camera, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateCamera());
}
M3G_DISPOSERS(Camera, m3gRelease)
M3G_VOID_ON_SELF(Camera, NTVsetParallel,
                 m3gSetParallel(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Camera, NTVsetPerspective,
                 m3gSetPerspective(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Camera, NTVsetGeneric, m3gSetGeneric(s, c.peerParam(1)))

M3G_NATIVE(Camera, NTVgetProjection) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t type = 0;
  if (s) {
    std::int32_t error = 0;
    // The result is the projection type; the matrix goes into the engine object of the Transform
    // at parameter 1. Without an engine object of its own the camera answers 0.
    type = m3gProjection(s, c.peerParam(1), &error);
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnInt(type);
}

M3G_NATIVE(Camera, NTVgetProjection2) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  std::int32_t type = 0;
  if (s) {
    // Four parameters are exchanged or none: an array of 3 is left alone and only the type is
    // returned.
    if (length >= 4) {
      float block[4];
      // Loaded before the call so that a value the engine does not write goes back to Java as it
      // was. Elements from index 4 on are never touched, and the block on the stack needs no
      // allocation that could fail.
      for (int i = 0; i < 4; ++i) block[i] = omHandleIF_getFloatArrayElement(array, i);
      type = m3gProjectionParameters(s, block);
      for (int i = 0; i < 4; ++i) omHandleIF_setFloatArrayElement(array, i, block[i]);
    } else {
      type = m3gProjectionParameters(s, nullptr);
    }
  }
  c.returnInt(type);
}

// Light.
M3G_NATIVE(Light, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateLight());
}
// The engine has one attenuation getter for three Java ones; the index picks the coefficient, 0
// for constant, 1 for linear and 2 for quadratic.
M3G_DISPOSERS(Light, m3gRelease)
M3G_VOID_ON_SELF(Light, NTVsetMode, m3gSetLightMode(s, c.intParam(1)))
M3G_INT_OF_SELF(Light, NTVgetMode, m3gLightMode(s))
M3G_VOID_ON_SELF(Light, NTVsetIntensity, m3gSetIntensity(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Light, NTVgetIntensity, m3gIntensity(s))
M3G_VOID_ON_SELF(Light, NTVsetColor, m3gSetLightColor(s, c.intParam(1)))
M3G_INT_OF_SELF(Light, NTVgetColor, m3gLightColor(s))
M3G_VOID_ON_SELF(Light, NTVsetSpotAngle, m3gSetSpotAngle(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Light, NTVgetSpotAngle, m3gSpotAngle(s))
M3G_VOID_ON_SELF(Light, NTVsetSpotExponent, m3gSetSpotExponent(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Light, NTVgetSpotExponent, m3gSpotExponent(s))
M3G_VOID_ON_SELF(Light, NTVsetAttenuation, m3gSetAttenuation(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_FLOAT_OF_SELF(Light, NTVgetConstantAttenuation, m3gAttenuation(s, 0))
M3G_FLOAT_OF_SELF(Light, NTVgetLinearAttenuation, m3gAttenuation(s, 1))
M3G_FLOAT_OF_SELF(Light, NTVgetQuadraticAttenuation, m3gAttenuation(s, 2))

// Util3D.
M3G_NATIVE(Util3D, NTVgetClassId) {
  M3gNativeCall c;
  // The parameter is an engine handle held in an int, not a Java object, hence the cast in place
  // of peerParam. It therefore works on the bare handles the getters return.
  c.returnInt(m3gTag(static_cast<M3gHandle>(c.intParam(1))));
}

// The arguments are not read, but the call object is still made and the return still goes through
// it, as in the other natives.
#define M3G_EMPTY_NATIVE(name) \
  M3G_NATIVE(Util3D, name) {   \
    M3gNativeCall c;           \
    c.returnVoid();            \
  }
M3G_EMPTY_NATIVE(NTVdebugM)
M3G_EMPTY_NATIVE(NTVdebugB)
M3G_EMPTY_NATIVE(NTVdebugI)
M3G_EMPTY_NATIVE(NTVdebugIH)
M3G_EMPTY_NATIVE(NTVdebugF)
M3G_EMPTY_NATIVE(NTVdebugO)
M3G_EMPTY_NATIVE(NTVdebugAF)
M3G_EMPTY_NATIVE(NTVdebugOX)
