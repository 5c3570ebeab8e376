// Camera projections and light properties.
#include <gtest/gtest.h>

#include <cmath>

#include "m3g/m3g_engine.h"

namespace {

TEST(CameraLight, PerspectiveMatrixAndParameters) {
  const M3gHandle c = m3gCreateCamera();
  const M3gHandle t = m3gCreateTransform();
  std::int32_t error = -1;
  EXPECT_EQ(m3gProjection(c, t, &error), M3G_GENERIC) << "a new camera is generic (identity)";
  // The angle is in degrees: 90 gives 1 / tan(45) = 1 for m[5], and dividing by the aspect of 2
  // gives 0.5 for m[0]. With near 1 and far 11, m[10] is -(11 + 1) / 10 = -1.2 and m[11] is -2 *
  // 11 * 1 / 10 = -2.2. The matrix is read row by row, so the -1 that puts the negated depth into
  // w is at m[14].
  EXPECT_EQ(m3gSetPerspective(c, 90, 2, 1, 11), M3G_NO_ERROR);
  EXPECT_EQ(m3gProjection(c, t, &error), M3G_PERSPECTIVE);
  float m[16];
  m3gTransformGet(t, m);
  EXPECT_NEAR(m[0], 0.5, 1e-6);
  EXPECT_NEAR(m[5], 1, 1e-6);
  EXPECT_NEAR(m[10], -1.2, 1e-6);
  EXPECT_NEAR(m[11], -2.2, 1e-6);
  EXPECT_EQ(m[14], -1.0f);
  EXPECT_EQ(m[15], 0.0f);
  float p[4];
  EXPECT_EQ(m3gProjectionParameters(c, p), M3G_PERSPECTIVE);
  EXPECT_EQ(p[0], 90.0f);
  EXPECT_EQ(p[3], 11.0f);
  // Transforms are given back with m3gDestroy, while scene objects such as the camera are
  // released.
  m3gDestroy(t);
  m3gRelease(c);
}

TEST(CameraLight, ProjectionRefusals) {
  const M3gHandle c = m3gCreateCamera();
  // The field a is the angle for a perspective row and the view height for a parallel one. Near
  // and far may come in reverse order, as 3 and 2 show, but may not be equal, because the matrix
  // divides by their difference. A negative near is accepted for parallel projections, not a zero
  // one for perspective.
  struct Case {
    bool perspective;
    float a, aspect, n, f;
    std::int32_t error;
  } cases[] = {
      {true, 0, 1, 1, 2, M3G_ILLEGAL_ARGUMENT},    {true, 180, 1, 1, 2, M3G_ILLEGAL_ARGUMENT},
      {true, 60, 0, 1, 2, M3G_ILLEGAL_ARGUMENT},   {true, 60, 1, 0, 2, M3G_ILLEGAL_ARGUMENT},
      {true, 60, 1, 2, 2, M3G_ILLEGAL_ARGUMENT},   {true, 60, 1, 3, 2, M3G_NO_ERROR},
      {false, 0, 1, 1, 2, M3G_ILLEGAL_ARGUMENT},   {false, 2, -1, 1, 2, M3G_ILLEGAL_ARGUMENT},
      {false, 2, 1, -5, -5, M3G_ILLEGAL_ARGUMENT}, {false, 2, 1, -5, 5, M3G_NO_ERROR},
  };
  for (const Case& k : cases) {
    const std::int32_t e =
        k.perspective ? m3gSetPerspective(c, k.a, k.aspect, k.n, k.f) : m3gSetParallel(c, k.a, k.aspect, k.n, k.f);
    EXPECT_EQ(e, k.error) << k.perspective << " " << k.a << " " << k.aspect << " " << k.n << " " << k.f;
  }
  float m[16];
  const M3gHandle t = m3gCreateTransform();
  std::int32_t error;
  // The last row of the table succeeded, so its projection is the one in force: height 2, aspect
  // 1, near -5, far 5. That gives m[0] = 2 / 2 = 1, m[10] = -2 / 10 = -0.2, and m[11] = 0 because
  // the range is centred on zero.
  EXPECT_EQ(m3gProjection(c, t, &error), M3G_PARALLEL);
  m3gTransformGet(t, m);
  EXPECT_NEAR(m[0], 1, 1e-6);
  EXPECT_NEAR(m[10], -0.2, 1e-6);
  EXPECT_NEAR(m[11], 0, 1e-6);
  EXPECT_EQ(m3gSetGeneric(c, 0), M3G_NULL_ARGUMENT);
  // The transform still holds the parallel matrix, so scaling takes m[5] from 1 to 3 and leaves
  // m[15] at 1.
  m3gTransformPostScale(t, 3, 3, 3);
  EXPECT_EQ(m3gSetGeneric(c, t), M3G_NO_ERROR);
  // Resetting the transform after the call shows that the camera took a copy of the matrix: the 3
  // is still there when it is read back.
  m3gTransformSetIdentity(t);
  EXPECT_EQ(m3gProjection(c, t, &error), M3G_GENERIC);
  m3gTransformGet(t, m);
  EXPECT_NEAR(m[15], 1, 1e-6);
  EXPECT_NEAR(m[5], 3, 1e-6);
  m3gDestroy(t);
  m3gRelease(c);
}

TEST(CameraLight, LightDefaultsSettersAndRefusals) {
  const M3gHandle l = m3gCreateLight();
  EXPECT_EQ(m3gLightMode(l), M3G_DIRECTIONAL);
  EXPECT_EQ(m3gIntensity(l), 1.0f);
  EXPECT_EQ(m3gLightColor(l), 0xFFFFFF);
  EXPECT_EQ(m3gSpotAngle(l), 45.0f);
  EXPECT_EQ(m3gSpotExponent(l), 0.0f);
  EXPECT_EQ(m3gAttenuation(l, 0), 1.0f);
  EXPECT_EQ(m3gAttenuation(l, 2), 0.0f);
  EXPECT_EQ(m3gSetLightMode(l, 127), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetLightMode(l, M3G_SPOT), M3G_NO_ERROR);
  // The top byte is dropped, so a light's colour reads back as plain RGB.
  m3gSetLightColor(l, 0x7F123456);
  EXPECT_EQ(m3gLightColor(l), 0x123456);
  m3gSetIntensity(l, -2);
  EXPECT_EQ(m3gIntensity(l), -2.0f) << "negative intensity darkens";
  EXPECT_EQ(m3gSetSpotAngle(l, 90.5f), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetSpotExponent(l, 129), M3G_ILLEGAL_ARGUMENT);
  // The attenuation terms may not all be zero, as the light would then be divided by zero, and
  // none may be negative. A zero constant term is fine when another is positive.
  EXPECT_EQ(m3gSetAttenuation(l, 0, 0, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetAttenuation(l, 1, -1, 0), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetAttenuation(l, 0, 0.5f, 2), M3G_NO_ERROR);
  EXPECT_EQ(m3gAttenuation(l, 1), 0.5f);
  m3gRelease(l);
}

TEST(CameraLight, AnimatedColourAndFieldOfView) {
  std::int32_t error = 0;
  const M3gHandle colour = m3gCreateKeyframeSequence(1, 3, M3G_STEP, &error);
  // The 0.5 becomes 127.5 of 255 and rounds up to 0x80, and the 2 clamps to 0xFF.
  const float rgb[3] = {1, 0.5f, 2};
  m3gSetKeyframe(colour, 0, 0, rgb);
  const M3gHandle fov = m3gCreateKeyframeSequence(1, 1, M3G_STEP, &error);
  const float angle = 30;
  m3gSetKeyframe(fov, 0, 0, &angle);
  const M3gHandle c = m3gCreateAnimationController();
  const M3gHandle lightTrack = m3gCreateAnimationTrack(colour, M3G_PROP_COLOR, &error);
  const M3gHandle fovTrack = m3gCreateAnimationTrack(fov, M3G_PROP_FIELD_OF_VIEW, &error);
  // One controller drives both tracks, so a single world time moves the light and the camera
  // together.
  m3gSetController(lightTrack, c);
  m3gSetController(fovTrack, c);
  const M3gHandle light = m3gCreateLight(), camera = m3gCreateCamera(), world = m3gCreateWorld();
  EXPECT_EQ(m3gAddAnimationTrack(light, lightTrack), M3G_NO_ERROR);
  EXPECT_EQ(m3gAddAnimationTrack(camera, fovTrack), M3G_NO_ERROR);
  // Field of view belongs to a perspective projection, so the camera gets one first. The track
  // then replaces its angle of 60 with 30.
  m3gSetPerspective(camera, 60, 1, 1, 10);
  m3gAddChild(world, light);
  m3gAddChild(world, camera);
  // Animating the world reaches the light and the camera as its children; neither is animated
  // directly.
  m3gAnimate(world, 0, &error);
  EXPECT_EQ(error, M3G_NO_ERROR);
  EXPECT_EQ(m3gLightColor(light), 0xFF80FF) << "components clamp to 0..1";
  float p[4];
  m3gProjectionParameters(camera, p);
  EXPECT_EQ(p[0], 30.0f);
  for (M3gHandle h : {colour, fov, c, lightTrack, fovTrack, light, camera, world}) m3gRelease(h);
}

}  // namespace
