// Group rules, node properties, transformables, alignment and node-to-node transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "m3g/m3g_engine.h"

namespace {

struct Matrix {
  float m[16];
};

// Each call copies all sixteen floats out of the engine, so a Matrix fetched before a later change
// keeps the old values, and a test can index the result in place, as in get(out).m[7].
Matrix get(M3gHandle t) {
  Matrix r;
  m3gTransformGet(t, r.m);
  return r;
}

TEST(SceneGraph, AddChildRefusesWorldsSecondParentsAndLoops) {
  const M3gHandle a = m3gCreateGroup(), b = m3gCreateGroup(), w = m3gCreateWorld();
  // b stays under a until the removal further down. The refused calls in between have to leave
  // that link alone, which the later m3gChild and m3gParent checks rely on.
  EXPECT_EQ(m3gAddChild(a, b), M3G_NO_ERROR);
  EXPECT_EQ(m3gParent(b), a);
  EXPECT_EQ(m3gAddChild(w, b), M3G_ILLEGAL_ARGUMENT) << "already has a parent";
  EXPECT_EQ(m3gAddChild(b, a), M3G_ILLEGAL_ARGUMENT) << "an ancestor";
  EXPECT_EQ(m3gAddChild(a, a), M3G_ILLEGAL_ARGUMENT) << "itself";
  EXPECT_EQ(m3gAddChild(a, w), M3G_ILLEGAL_ARGUMENT) << "a world";
  EXPECT_EQ(m3gAddChild(a, 0), M3G_NULL_ARGUMENT);
  const M3gHandle controller = m3gCreateAnimationController();
  EXPECT_EQ(m3gAddChild(a, controller), M3G_NULL_ARGUMENT) << "not a node";
  m3gRelease(controller);
  std::int32_t error = 0;
  EXPECT_EQ(m3gChild(a, 0, &error), b);
  // a has one child, so index 1 is the first past the end. The handle answer is 0, and the reason
  // comes only through error.
  EXPECT_EQ(m3gChild(a, 1, &error), 0u);
  EXPECT_EQ(error, M3G_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(m3gRemoveChild(w, b), M3G_NO_ERROR) << "not its child: ignored";
  EXPECT_EQ(m3gParent(b), a);
  EXPECT_EQ(m3gRemoveChild(a, b), M3G_NO_ERROR);
  EXPECT_EQ(m3gParent(b), 0u);
  // The same call was refused above while a was still the parent. It passes now because the
  // removal freed b, so a node can move to another parent only after leaving the old one.
  EXPECT_EQ(m3gAddChild(w, b), M3G_NO_ERROR);
  for (M3gHandle h : {a, b, w}) m3gRelease(h);
}

TEST(SceneGraph, NodePropertiesAndTheirDefaults) {
  const M3gHandle n = m3gCreateLight();
  EXPECT_TRUE(m3gIsRenderingEnabled(n));
  EXPECT_TRUE(m3gIsPickingEnabled(n));
  EXPECT_EQ(m3gScope(n), -1);
  EXPECT_EQ(m3gAlphaFactor(n), 1.0f);
  m3gSetRenderingEnable(n, false);
  m3gSetPickingEnable(n, false);
  m3gSetScope(n, 6);
  m3gSetAlphaFactor(n, 0.25f);
  EXPECT_FALSE(m3gIsRenderingEnabled(n));
  EXPECT_FALSE(m3gIsPickingEnabled(n));
  EXPECT_EQ(m3gScope(n), 6);
  // 0.25 has an exact binary form, so it can be compared without a tolerance after the round trip.
  EXPECT_EQ(m3gAlphaFactor(n), 0.25f);
  m3gRelease(n);
}

TEST(SceneGraph, TransformableKeepsItsComponents) {
  const M3gHandle n = m3gCreateGroup();
  float v[4];
  m3gGetOrientation(n, v);
  EXPECT_EQ(v[0], 0.0f);
  // The axis (0,0,2) has length 2 and is stored as (0,0,1). The getter puts the angle in v[0] and
  // the axis in v[1] to v[3], so v[3] reads 1.
  EXPECT_EQ(m3gSetOrientation(n, 90, 0, 0, 2), M3G_NO_ERROR);
  m3gGetOrientation(n, v);
  EXPECT_NEAR(v[0], 90, 1e-4);
  EXPECT_NEAR(v[3], 1, 1e-6) << "the axis comes back of unit length";
  // An axis of length 0 cannot be brought to unit length, so it is refused with an angle of 10 and
  // accepted only with an angle of 0.
  EXPECT_EQ(m3gSetOrientation(n, 10, 0, 0, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetOrientation(n, 0, 0, 0, 0), M3G_NO_ERROR) << "no rotation needs no axis";
  m3gSetScale(n, 2, 3, 4);
  // m3gScale multiplies the present scale instead of replacing it: 2*2 = 4, 3*2 = 6 and 4*0.5 = 2.
  m3gScale(n, 2, 2, 0.5f);
  m3gGetScale(n, v);
  EXPECT_EQ(v[0], 4.0f);
  EXPECT_EQ(v[1], 6.0f);
  EXPECT_EQ(v[2], 2.0f);
  m3gSetTranslation(n, 1, 2, 3);
  // m3gTranslate adds to the present translation: x is 1+1 = 2 and z is 3+1 = 4.
  m3gTranslate(n, 1, 1, 1);
  m3gGetTranslation(n, v);
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[2], 4.0f);
  m3gRelease(n);
}

TEST(SceneGraph, CompositeIsTranslationRotationScaleThenTheGenericMatrix) {
  const M3gHandle n = m3gCreateGroup();
  const M3gHandle generic = m3gCreateTransform();
  // The offset along z shows where the generic matrix stands in the order. Applied after the
  // scale, it would leave z at 5 instead of 10.
  m3gTransformPostTranslate(generic, 0, 0, 5);
  m3gSetTransform(n, generic);
  m3gSetTranslation(n, 1, 0, 0);
  m3gSetOrientation(n, 90, 0, 0, 1);
  m3gSetScale(n, 2, 2, 2);
  const M3gHandle out = m3gCreateTransform();
  m3gGetCompositeTransform(n, out);
  // The fourth component is 1, so the translations act on the vector as on a point.
  float p[4] = {1, 0, 0, 1};
  m3gTransformVectors(out, p, 1);
  // (1,0,0) -> generic (1,0,5) -> scale (2,0,10) -> rotate (0,2,10) -> translate (1,2,10)
  EXPECT_NEAR(p[0], 1, 1e-5);
  EXPECT_NEAR(p[1], 2, 1e-5);
  EXPECT_NEAR(p[2], 10, 1e-5);
  m3gDestroy(generic);
  m3gDestroy(out);
  m3gRelease(n);
}

TEST(SceneGraph, TransformToNeedsOneTree) {
  const M3gHandle a = m3gCreateGroup(), b = m3gCreateGroup(), lone = m3gCreateLight();
  m3gAddChild(a, b);
  m3gSetTranslation(b, 0, 3, 0);
  const M3gHandle out = m3gCreateTransform();
  // Starting at -1 shows that the successful call stores M3G_NO_ERROR itself and does not leave
  // error alone.
  std::int32_t error = -1;
  EXPECT_TRUE(m3gTransformTo(b, a, out, &error));
  EXPECT_EQ(error, M3G_NO_ERROR);
  // Matrices are laid out row by row with the translation in the last column, so the y offset of b
  // is at 1*4+3 = 7.
  EXPECT_EQ(get(out).m[7], 3.0f);
  // Nodes in separate trees give false without an error. A caller has to read error to tell this
  // answer from a real failure such as the null target below.
  EXPECT_FALSE(m3gTransformTo(b, lone, out, &error));
  EXPECT_EQ(error, M3G_NO_ERROR);
  EXPECT_FALSE(m3gTransformTo(b, 0, out, &error));
  EXPECT_EQ(error, M3G_NULL_ARGUMENT);
  // A zero x scale leaves the transform of a without an inverse, so the call fails although a is
  // still the parent of b.
  m3gSetScale(a, 0, 1, 1);
  EXPECT_FALSE(m3gTransformTo(b, a, out, &error)) << "a singular target";
  EXPECT_EQ(error, M3G_ARITHMETIC);
  m3gDestroy(out);
  for (M3gHandle h : {a, b, lone}) m3gRelease(h);
}

TEST(SceneGraph, AlignmentTurnsZTowardTheReferenceOrigin) {
  const M3gHandle world = m3gCreateWorld();
  const M3gHandle node = m3gCreateGroup();
  const M3gHandle camera = m3gCreateCamera();
  m3gAddChild(world, node);
  m3gAddChild(world, camera);
  m3gSetTranslation(camera, 10, 0, 0);
  // A null reference is accepted here and is filled in by the node later given to m3gAlign. The
  // two refused calls that follow must leave this setting in place, since the alignment below uses
  // it.
  EXPECT_EQ(m3gSetAlignment(node, 0, M3G_ORIGIN, 0, M3G_NONE), M3G_NO_ERROR);
  EXPECT_EQ(m3gSetAlignment(node, node, M3G_ORIGIN, 0, M3G_NONE), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetAlignment(node, 0, 99, 0, M3G_NONE), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gAlign(node, camera), M3G_NO_ERROR);
  const M3gHandle t = m3gCreateTransform();
  m3gGetCompositeTransform(node, t);
  // The fourth component is 0, so only the turn acts on this direction. The node is at the origin
  // and the camera at (10,0,0), so (0,0,1) has to come out as (1,0,0).
  float z[4] = {0, 0, 1, 0};
  m3gTransformVectors(t, z, 1);
  EXPECT_NEAR(z[0], 1, 1e-5);
  EXPECT_NEAR(z[1], 0, 1e-5);
  EXPECT_NEAR(z[2], 0, 1e-5);
  std::int32_t error = 0;
  EXPECT_EQ(m3gAlignmentTarget(node, M3G_Z_AXIS, &error), M3G_ORIGIN);
  EXPECT_EQ(m3gAlignmentTarget(node, M3G_X_AXIS, &error), 0);
  EXPECT_EQ(error, M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gAlign(node, 0), M3G_ILLEGAL_STATE) << "no reference for the null one";
  m3gDestroy(t);
  for (M3gHandle h : {node, camera, world}) m3gRelease(h);
}

TEST(SceneGraph, TransformInvertAndRefusals) {
  const M3gHandle t = m3gCreateTransform();
  EXPECT_EQ(m3gTransformInvert(t), M3G_NO_ERROR);
  const float zeros[16] = {};
  m3gTransformSet(t, zeros);
  EXPECT_EQ(m3gTransformInvert(t), M3G_ARITHMETIC);
  EXPECT_EQ(get(t).m[0], 0.0f) << "left unchanged";
  // A null source leaves the matrix as it was. A reset to the identity would have made m[0] equal
  // to 1.
  m3gTransformSet(t, nullptr);
  EXPECT_EQ(get(t).m[0], 0.0f);
  EXPECT_EQ(m3gTransformPostRotate(t, 30, 0, 0, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gTransformPostRotateQuat(t, 0, 0, 0, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gTransformCopy(t, 0), M3G_NULL_ARGUMENT);
  m3gDestroy(t);
}

}  // namespace
