// The rendering-state, image and sprite objects: what animation tracks set on each, the
// kinds a link refuses, and the reference counts their links keep.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "m3g/m3g_engine.h"

namespace {

// Animates one property of an object with a one-keyframe sequence and answers the
// animate call's error.
std::int32_t animateOnce(M3gHandle object, std::int32_t property, const std::vector<float>& value) {
  std::int32_t error = 0;
  const M3gHandle s = m3gCreateKeyframeSequence(1, std::int32_t(value.size()), M3G_STEP, &error);
  m3gSetKeyframe(s, 0, 0, value.data());
  m3gSetDuration(s, 10);
  const M3gHandle c = m3gCreateAnimationController();
  const M3gHandle t = m3gCreateAnimationTrack(s, property, &error);
  m3gSetController(t, c);
  // A kind without the property may refuse the track here. That error is then the answer and
  // m3gAnimate is skipped, so it cannot overwrite the refusal.
  std::int32_t result = m3gAddAnimationTrack(object, t);
  if (result == M3G_NO_ERROR) m3gAnimate(object, 0, &result);
  // These are the helper's own references. The value has been applied by now, so the readers in
  // the tests do not depend on them.
  for (M3gHandle h : {s, c, t}) m3gRelease(h);
  return result;
}

// The creation error is dropped, so a failure shows up in the caller's later checks. The caller
// releases the handle.
M3gHandle image(std::int32_t format, std::int32_t width, std::int32_t height) {
  std::int32_t error = 0;
  return m3gCreateMutableImage2D(format, width, height, &error);
}

// One row of the table: make builds a fresh object, and read packs the state of interest into a
// single integer to compare with expected.
struct AnimatedCase {
  const char* what;
  std::function<M3gHandle()> make;
  std::int32_t property;
  std::vector<float> value;
  std::function<std::int32_t(M3gHandle)> read;
  std::int32_t expected;
};

TEST(AnimatedState, EachKindTakesItsPropertiesAndClampsThem) {
  // Colour components scale to bytes: 0.2, 0.4 and 0.6 times 255 give 51, 102 and 153, or
  // 0x336699, under the untouched alpha of 0xFF. The fog's 2 and -1 clamp to 0xFF and 0. Alpha
  // tracks change the top byte and leave the colour below it. The background crop rounds its y of
  // 2.6 to 3, so with height 40 the reader gives 3 * 10000 + 40 = 30040.
  const AnimatedCase cases[] = {
      {"material diffuse",
       m3gCreateMaterial,
       M3G_PROP_DIFFUSE_COLOR,
       {0.2f, 0.4f, 0.6f},
       [](M3gHandle m) { return m3gMaterialColor(m, M3G_MATERIAL_DIFFUSE); },
       std::int32_t(0xFF336699)},
      {"material alpha",
       m3gCreateMaterial,
       M3G_PROP_ALPHA,
       {0.0f},
       [](M3gHandle m) { return m3gMaterialColor(m, M3G_MATERIAL_DIFFUSE); },
       0x00CCCCCC},
      {"material shininess above 128",
       m3gCreateMaterial,
       M3G_PROP_SHININESS,
       {200.0f},
       [](M3gHandle m) { return std::int32_t(m3gShininess(m)); },
       128},
      {"fog colour clamped",
       m3gCreateFog,
       M3G_PROP_COLOR,
       {2.0f, -1.0f, 1.0f},
       [](M3gHandle f) { return m3gFogColor(f); },
       0xFF00FF},
      {"fog far",
       m3gCreateFog,
       M3G_PROP_FAR_DISTANCE,
       {42.0f},
       [](M3gHandle f) { return std::int32_t(m3gFogFar(f)); },
       42},
      {"background crop",
       m3gCreateBackground,
       M3G_PROP_CROP,
       {1.4f, 2.6f, 30.0f, 40.0f},
       [](M3gHandle b) { return m3gBackgroundCrop(b, 1) * 10000 + m3gBackgroundCrop(b, 3); },
       30040},
      {"background alpha",
       m3gCreateBackground,
       M3G_PROP_ALPHA,
       {1.0f},
       [](M3gHandle b) { return m3gBackgroundColor(b); },
       std::int32_t(0xFF000000)},
      {"texture blend colour",
       [] {
         // The texture holds its image, so the local reference can go before the texture is handed
         // back.
         const M3gHandle i = image(M3G_IMAGE_RGB, 8, 8);
         std::int32_t error = 0;
         const M3gHandle t = m3gCreateTexture2D(i, &error);
         m3gRelease(i);
         return t;
       },
       M3G_PROP_COLOR,
       {1.0f, 0.0f, 0.0f},
       [](M3gHandle t) { return m3gBlendColor(t); },
       0xFF0000},
      {"vertex buffer default alpha",
       m3gCreateVertexBuffer,
       M3G_PROP_ALPHA,
       {0.0f},
       [](M3gHandle v) { return m3gDefaultColor(v); },
       0x00FFFFFF},
      {"sprite crop x and y only",
       [] {
         // The track's two values move the crop's corner and leave its size alone: x becomes 3 and
         // the width stays at the image's 16, so the reader gives 3 * 100 + 16 = 316.
         const M3gHandle i = image(M3G_IMAGE_ALPHA, 16, 4);
         std::int32_t error = 0;
         const M3gHandle s = m3gCreateSprite3D(true, i, 0, &error);
         m3gRelease(i);
         return s;
       },
       M3G_PROP_CROP,
       {3.0f, 1.0f},
       [](M3gHandle s) { return m3gSpriteCrop(s, 0) * 100 + m3gSpriteCrop(s, 2); },
       316},
  };
  for (const AnimatedCase& c : cases) {
    const M3gHandle o = c.make();
    // A failed creation ends the test here, since the calls below need a real object.
    ASSERT_NE(o, 0u) << c.what;
    EXPECT_EQ(animateOnce(o, c.property, c.value), M3G_NO_ERROR) << c.what;
    EXPECT_EQ(c.read(o), c.expected) << c.what;
    m3gRelease(o);
  }
  // Kinds without the property refuse the track.
  const M3gHandle appearance = m3gCreateAppearance();
  EXPECT_EQ(animateOnce(appearance, M3G_PROP_COLOR, {1, 1, 1}), M3G_ILLEGAL_ARGUMENT);
  m3gRelease(appearance);
  const M3gHandle material = m3gCreateMaterial();
  EXPECT_EQ(animateOnce(material, M3G_PROP_CROP, {1, 1}), M3G_ILLEGAL_ARGUMENT);
  m3gRelease(material);
}

TEST(AppearanceLinks, LinksRefuseOtherKindsAndHoldWhatTheyLink) {
  // Taken before anything is created and compared at the end, so a reference left over on any link
  // shows as an extra live object.
  const std::int32_t live = m3gLiveObjectCount();
  const M3gHandle a = m3gCreateAppearance();
  const M3gHandle fog = m3gCreateFog();
  const M3gHandle material = m3gCreateMaterial();
  // A refused link must leave the slot as it was, here empty.
  EXPECT_EQ(m3gSetMaterial(a, fog), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gMaterial(a), 0u);
  EXPECT_EQ(m3gSetFog(a, fog), M3G_NO_ERROR);
  EXPECT_EQ(m3gSetMaterial(a, material), M3G_NO_ERROR);
  // The index is checked even though the handle is 0 and there is no texture to link.
  EXPECT_EQ(m3gSetTexture(a, 2, 0), M3G_INDEX_OUT_OF_RANGE);
  // The appearance's holds keep the linked objects after their creators let go.
  m3gRelease(fog);
  m3gRelease(material);
  EXPECT_EQ(m3gTag(m3gFog(a)), M3G_TAG_FOG);
  // Fog and material make two references. Unlinking the fog leaves one and drops the last hold on
  // it, as the test has already released its own.
  EXPECT_EQ(m3gReferences(a, nullptr), 2);
  EXPECT_EQ(m3gSetFog(a, 0), M3G_NO_ERROR);
  EXPECT_EQ(m3gReferences(a, nullptr), 1);
  // The copy shares the material instead of cloning it, so both answer the same handle. It also
  // has a hold of its own, which keeps the material alive once the first appearance is gone.
  const M3gHandle copy = m3gDuplicate(a);
  EXPECT_EQ(m3gMaterial(copy), m3gMaterial(a));
  m3gRelease(a);
  EXPECT_EQ(m3gTag(m3gMaterial(copy)), M3G_TAG_MATERIAL);
  m3gRelease(copy);
  EXPECT_EQ(m3gLiveObjectCount(), live);
}

TEST(Images, TexturesNeedPowerOfTwoSidesAndBackgroundsColourImages) {
  struct Side {
    std::int32_t width, height, expected;
  };
  // 512 is a power of two, so its refusal comes from a size limit, while 256 still passes. The 3
  // and the 6 fail as sides that are not powers of two, whichever side it is.
  for (const Side& s : {Side{1, 1, M3G_NO_ERROR}, Side{256, 2, M3G_NO_ERROR}, Side{512, 2, M3G_ILLEGAL_ARGUMENT},
                        Side{3, 4, M3G_ILLEGAL_ARGUMENT}, Side{4, 6, M3G_ILLEGAL_ARGUMENT}}) {
    const M3gHandle i = image(M3G_IMAGE_RGB, s.width, s.height);
    std::int32_t error = -1;
    const M3gHandle t = m3gCreateTexture2D(i, &error);
    EXPECT_EQ(error, s.expected) << s.width << "x" << s.height;
    EXPECT_EQ(t != 0, s.expected == M3G_NO_ERROR);
    // For a refused size this releases handle 0.
    m3gRelease(t);
    m3gRelease(i);
  }
  const M3gHandle b = m3gCreateBackground();
  // Background images are free of the power-of-two rule, so 3 x 5 is accepted, and setting the
  // image makes the crop cover all of it. The alpha-only image is refused because it carries no
  // colour.
  const M3gHandle alpha = image(M3G_IMAGE_ALPHA, 2, 2), rgba = image(M3G_IMAGE_RGBA, 3, 5);
  EXPECT_EQ(m3gSetBackgroundImage(b, alpha), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gSetBackgroundImage(b, rgba), M3G_NO_ERROR);
  EXPECT_EQ(m3gBackgroundCrop(b, 2), 3);
  EXPECT_EQ(m3gBackgroundCrop(b, 3), 5);
  // A mutable image takes updates inside it; an immutable one refuses them.
  const std::uint8_t pixels[4] = {1, 2, 3, 4};
  // An alpha image has one byte a pixel, so the pixel at (1, 1) of a 2 x 2 image is byte 1 * 2 + 1
  // = 3.
  EXPECT_EQ(m3gImageSet(alpha, 1, 1, 1, 1, pixels), M3G_NO_ERROR);
  EXPECT_EQ(m3gImagePixels(alpha)[3], 1);
  // Starting at x = 1, a width of 2 ends at 3, past the image's side of 2.
  EXPECT_EQ(m3gImageSet(alpha, 1, 1, 2, 1, pixels), M3G_ILLEGAL_ARGUMENT);
  std::int32_t error = 0;
  const M3gHandle fixed = m3gCreateImage2D(M3G_IMAGE_ALPHA, 2, 2, pixels, &error);
  EXPECT_EQ(m3gImageSet(fixed, 0, 0, 1, 1, pixels), M3G_ILLEGAL_STATE);
  for (M3gHandle h : {b, alpha, rgba, fixed}) m3gRelease(h);
}

}  // namespace
