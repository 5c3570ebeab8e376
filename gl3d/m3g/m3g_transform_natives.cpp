// Natives of Transform and RayIntersection.
#include "gl3d/m3g/m3g_natives.h"

using quor::M3gNativeCall;
using quor::OmHandle;
using namespace quor;

M3G_NATIVE(Transform, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateTransform());
}

M3G_NATIVE(Transform, makeI2) {
  M3gNativeCall c;
  const M3gHandle other = c.peerParam(1);
  const M3gHandle t = m3gCreateTransform();
  // If creation failed there is nothing to copy into, and the 0 goes on to m3gReturnNew()
  // unchanged.
  if (t) m3gTransformCopy(t, other);  // null passes 0, which the copy refuses
  quor::m3gReturnNew(c, t);
}

// Transforms are not counted, unlike the scene objects: disposing destroys the engine object
// outright, so its handle must not be used afterwards.
M3G_DISPOSERS(Transform, m3gDestroy)

M3G_VOID_ON_SELF(Transform, NTVsetIdentity, m3gTransformSetIdentity(s))
M3G_VOID_ON_SELF(Transform, NTVset, m3gTransformCopy(s, c.peerParam(1)))
M3G_INT_OF_SELF(Transform, NTVinvert, m3gTransformInvert(s))
M3G_VOID_ON_SELF(Transform, NTVtranspose, m3gTransformTranspose(s))
M3G_VOID_ON_SELF(Transform, NTVpostMultiply, m3gTransformPostMultiply(s, c.peerParam(1)))
M3G_VOID_ON_SELF(Transform, NTVpostScale, m3gTransformPostScale(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_VOID_ON_SELF(Transform, NTVpostRotate,
                 m3gTransformPostRotate(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Transform, NTVpostRotateQuat,
                 m3gTransformPostRotateQuat(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Transform, NTVpostTranslate,
                 m3gTransformPostTranslate(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))

M3G_NATIVE(Transform, NTVset2) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  if (s && length > 0) {
    // The whole array is lent, not just one matrix, and nothing is copied back because the engine
    // only reads it.
    if (const auto* b = static_cast<const float*>(c.lend(array, length * 4))) m3gTransformSet(s, b);
    else c.raiseOutOfMemory();
  } else if (s) {
    // A null or empty array still reaches the engine, as a null pointer, whereas NTVget skips the
    // engine call for such an array.
    m3gTransformSet(s, nullptr);
  }
  c.returnVoid();
}

M3G_NATIVE(Transform, NTVget) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  if (s && length > 0) {
    // A matrix is 16 floats, so 64 bytes. The old contents of the array are not needed, so a plain
    // buffer does and lend() would only add a copy.
    if (auto* b = static_cast<float*>(c.buffer(16 * 4))) {
      m3gTransformGet(s, b);
      c.copyBack(array, b, 16 * 4);
    } else {
      c.raiseOutOfMemory();
    }
  }
  c.returnVoid();
}

M3G_NATIVE(Transform, NTVtransform) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  const M3gHandle vertices = c.peerParam(1);
  std::int32_t n = 0;
  OmHandle array = c.arrayParam(2, &n);
  const bool w = c.boolParam(3);
  if (s && n > 0) {
    if (auto* b = static_cast<float*>(c.lend(array, n * 4))) {
      // The engine works on the copy, and the copy goes back only on success, so a refused call
      // leaves the Java array as it was. No code is raised here.
      if (m3gTransformVertexArray(s, vertices, b, n, w) == M3G_NO_ERROR) c.copyBack(array, b, n * 4);
    } else {
      c.raiseOutOfMemory();
    }
  }
  c.returnVoid();
}

M3G_NATIVE(Transform, NTVtransform2) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  if (s && length > 0) {
    if (auto* b = static_cast<float*>(c.lend(array, length * 4))) {
      // The engine counts vectors of four floats and the division rounds down: an array of 10
      // floats gives 2 vectors, with the last two floats outside the count.
      m3gTransformVectors(s, b, length / 4);
      c.copyBack(array, b, length * 4);
    } else {
      c.raiseOutOfMemory();
    }
  } else if (s) {
    // Null and empty arrays are passed on as no vectors at all, so the engine call is made
    // whenever there is a receiver.
    m3gTransformVectors(s, nullptr, 0);
  }
  c.returnVoid();
}

// RayIntersection.
M3G_NATIVE(RayIntersection, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateRayIntersection());
}

// Ray intersections are uncounted like transforms, so they are destroyed and not released. The
// getters below read what a pick stored in the object.
M3G_DISPOSERS(RayIntersection, m3gDestroy)

M3G_INT_OF_SELF(RayIntersection, NTVgetIntersected, m3gIntersected(s))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetDistance, m3gDistance(s))
M3G_INT_OF_SELF(RayIntersection, NTVgetSubmeshIndex, m3gSubmeshIndex(s))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetTextureS, m3gTextureS(s, c.intParam(1), nullptr))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetTextureT, m3gTextureT(s, c.intParam(1), nullptr))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetNormalX, m3gNormal(s, 0))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetNormalY, m3gNormal(s, 1))
M3G_FLOAT_OF_SELF(RayIntersection, NTVgetNormalZ, m3gNormal(s, 2))

M3G_NATIVE(RayIntersection, NTVgetRay) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  if (s && length > 0) {
    // The ray is six floats, so 24 bytes, fetched in one engine call and copied to the start of
    // the array.
    if (auto* b = static_cast<float*>(c.buffer(6 * 4))) {
      m3gRay(s, b);
      c.copyBack(array, b, 6 * 4);
    } else {
      c.raiseOutOfMemory();
    }
  }
  c.returnVoid();
}
