// Retained mode and the other targets, each against an image built from JSR 184's rules:
// a World through its active camera, the order of layers and of blended submeshes,
// scopes, alpha factors, Background images with crop and modes, sprites, morphing and
// skinning, and an RGBA Image2D as the target.
#include <cstdint>

#include "render_fixture.h"

namespace {

using namespace m3gtest;

// Renders whole scene trees and compares the target with an image painted by hand. The shared
// fixture holds a target and a world with its camera and background; a test adds or changes nodes,
// calls render, paints what should show into want and calls expect. Derived fixtures put an image
// background or a sprite into the same world. The last tests bind a target of their own, draw
// submeshes directly and release the target before they read its pixels.
constexpr std::uint32_t kBack = 0xFF102030u;

// A world with a camera at its origin and a background; meshes are added by the case.
struct Scene {
  // A World renders only through a camera that belongs to it, so the camera is added as a child as
  // well as made active.
  explicit Scene(Objects& o) : o(o), world(o.keep(m3gCreateWorld())), camera(o.camera()) {
    m3gAddChild(world, camera);
    m3gSetActiveCamera(world, camera);
    m3gSetBackground(world, o.background(kBack));
  }
  M3gHandle add(M3gHandle node) {
    m3gAddChild(world, node);
    return node;
  }
  // A mesh of a quad at z = 0, moved to z by the node's translation, which is the depth
  // that orders blended meshes.
  M3gHandle quadMesh(float x1, float y1, float x2, float y2, float z, std::uint32_t colour, M3gHandle a) {
    const M3gHandle mesh = add(o.mesh(o.quad(x1, y1, x2, y2, 0, colour), o.strip(4), a));
    m3gSetTranslation(mesh, 0, 0, z);
    return mesh;
  }
  Objects& o;
  M3gHandle world, camera;
};

class Retained : public testing::Test {
 protected:
  // o is declared first, since target and scene make their objects through it, and is therefore
  // destroyed last. The target is cleared to black but want to kBack, so a pixel the world's
  // background fails to reach shows as a difference.
  Retained() : target(o, 0xFF000000u), scene(o), want(W * H, kBack) {}
  void render() { ASSERT_EQ(M3G_NO_ERROR, m3gRenderWorld(target.g(), scene.world)); }
  void expect(int tolerance = 0) { expectImage(target.words, want, tolerance); }
  Objects o;
  Target target;
  Scene scene;
  Image want;
};

TEST_F(Retained, WorldIsClearedByItsBackgroundAndDrawnThroughItsCamera) {
  scene.quadMesh(-0.5f, -0.5f, 0.25f, 0.75f, -1, 0xFFFF0000u, o.appearance());
  // The camera moved right by half a unit sees the quad half a unit to the left.
  m3gSetTranslation(scene.camera, 0.5f, 0.0f, 0.0f);
  render();
  fill(want, px(-1.0f), py(0.75f), px(-0.25f), py(-0.5f), 0xFFFF0000u);
  expect();
}

TEST_F(Retained, WorldWithoutAnActiveCameraInItIsRefused) {
  m3gSetActiveCamera(scene.world, 0);
  EXPECT_EQ(M3G_ILLEGAL_STATE, m3gRenderWorld(target.g(), scene.world));
  const M3gHandle outside = o.camera();
  m3gSetActiveCamera(scene.world, outside);
  EXPECT_EQ(M3G_ILLEGAL_STATE, m3gRenderWorld(target.g(), scene.world));
}

TEST_F(Retained, BlendedSubmeshesAreDrawnFarthestFirst) {
  // The near one comes first in the tree; drawn in tree order the far one would cover it.
  scene.quadMesh(-1, -1, 1, 1, -1, 0x80FF0000u, o.blended(M3G_ALPHA));
  scene.quadMesh(-1, -1, 1, 1, -5, 0x8000FF00u, o.blended(M3G_ALPHA));
  render();
  const double a = 128.0 / 255.0;
  auto over = [a](double src, double dst) { return src * a + dst * (1 - a); };
  // The inner call is the far green quad over the background, the outer the near red one over
  // that. With a = 128 / 255, red goes 16, 8, 132, green 32, 144, 72 and blue 48, 24, 12.
  const double r = over(255, over(0, 0x10)), g = over(0, over(255, 0x20)), b = over(0, over(0, 0x30));
  fill(want, 0, 0, W, H, rgb(int(std::lround(r)), int(std::lround(g)), int(std::lround(b))));
  expect(1);
}

TEST_F(Retained, HigherLayersAreDrawnLater) {
  const M3gHandle top = o.appearance();
  m3gSetLayer(top, 1);
  scene.quadMesh(-0.5f, -0.5f, 0.5f, 0.5f, -1, 0xFF0000FFu, top);
  // Drawn first although it comes second in the tree, because its layer is the default 0. Both
  // quads lie at the same depth, and equal depth passes the depth test, so the order of drawing
  // alone decides which one shows.
  scene.quadMesh(-1, -1, 1, 1, -1, 0xFFFFFF00u, o.appearance());
  render();
  fill(want, 0, 0, W, H, 0xFFFFFF00u);
  fill(want, px(-0.5f), py(0.5f), px(0.5f), py(-0.5f), 0xFF0000FFu);
  expect();
}

TEST_F(Retained, ScopesAndDisabledGroupsHideNodes) {
  const M3gHandle outOfScope = scene.quadMesh(-1, -1, 0, 0, -1, 0xFFFF0000u, o.appearance());
  m3gSetScope(scene.camera, 1);
  // A node is drawn if its scope and the camera's share a bit: 1 & 2 is 0, so the red quad is
  // skipped. The white quad keeps the default scope, all bits set, and passes.
  m3gSetScope(outOfScope, 2);
  const M3gHandle group = scene.add(o.keep(m3gCreateGroup()));
  m3gAddChild(group, o.mesh(o.quad(0, 0, 1, 1, -1, 0xFF00FF00u), o.strip(4), o.appearance()));
  m3gSetRenderingEnable(group, false);
  scene.quadMesh(0, -1, 1, 0, -1, 0xFFFFFFFFu, o.appearance());
  render();
  fill(want, px(0), py(0), px(1), py(-1), 0xFFFFFFFFu);
  expect();
}

TEST_F(Retained, AlphaFactorOfTheGroupScalesTheAlpha) {
  const M3gHandle group = scene.add(o.keep(m3gCreateGroup()));
  m3gSetAlphaFactor(group, 0.5f);
  // The quad itself is opaque, so the half coverage comes from the group's factor alone: red is
  // 127.5 + 16 * 0.5 = 135.5, rounded to 136.
  m3gAddChild(group, o.mesh(o.quad(-1, -1, 1, 1, -1, 0xFFFFFFFFu), o.strip(4), o.blended(M3G_ALPHA)));
  render();
  auto half = [](int back) { return int(std::lround(255 * 0.5 + back * 0.5)); };
  fill(want, 0, 0, W, H, rgb(half(0x10), half(0x20), half(0x30)));
  expect(1);
}

class BackgroundImage : public Retained {
 protected:
  M3gHandle background() {
    std::int32_t error = 0;
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    const M3gHandle image = o.keep(m3gCreateImage2D(M3G_IMAGE_RGB, 2, 2, pixels.data(), &error));
    const M3gHandle b = o.background(kBack);
    EXPECT_EQ(M3G_NO_ERROR, m3gSetBackgroundImage(b, image));
    m3gSetBackground(scene.world, b);
    return b;
  }
};

TEST_F(BackgroundImage, TheCropIsStretchedOverTheViewport) {
  background();
  render();
  fill(want, 0, 0, W / 2, H / 2, rgb(255, 0, 0));
  fill(want, W / 2, 0, W, H / 2, rgb(0, 255, 0));
  fill(want, 0, H / 2, W / 2, H, rgb(0, 0, 255));
  fill(want, W / 2, H / 2, W, H, rgb(255, 255, 255));
  expect();
}

TEST_F(BackgroundImage, BorderModeShowsTheColourWhereTheCropLeavesTheImage) {
  const M3gHandle b = background();
  // The crop takes columns 1 and 2 of an image that has columns 0 and 1. The left half shows
  // column 1; the right half lies outside and keeps kBack, since border is the default mode.
  m3gSetBackgroundCrop(b, 1, 0, 2, 2);
  render();
  fill(want, 0, 0, W / 2, H / 2, rgb(0, 255, 0));
  fill(want, 0, H / 2, W / 2, H, rgb(255, 255, 255));
  expect();
}

TEST_F(BackgroundImage, RepeatModeWrapsTheImage) {
  const M3gHandle b = background();
  m3gSetBackgroundCrop(b, 1, 0, 2, 2);
  // Only x repeats: column 2 wraps to column 0, red over blue. The crop's rows 0 and 1 lie inside
  // the image, so the mode for y has no effect.
  m3gSetBackgroundImageMode(b, M3G_REPEAT, M3G_BORDER);
  render();
  fill(want, 0, 0, W / 2, H / 2, rgb(0, 255, 0));
  fill(want, W / 2, 0, W, H / 2, rgb(255, 0, 0));
  fill(want, 0, H / 2, W / 2, H, rgb(255, 255, 255));
  fill(want, W / 2, H / 2, W, H, rgb(0, 0, 255));
  expect();
}

class Sprites : public Retained {
 protected:
  M3gHandle sprite(bool scaled) {
    std::int32_t error = 0;
    // Red, green / blue, transparent.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0};
    const M3gHandle image = o.keep(m3gCreateImage2D(M3G_IMAGE_RGBA, 2, 2, pixels.data(), &error));
    const M3gHandle a = o.appearance();
    const M3gHandle c = o.keep(m3gCreateCompositingMode());
    // The transparent texel fails this threshold and leaves the background to be seen; without it,
    // the default replace blending would draw its white.
    m3gSetAlphaThreshold(c, 0.5f);
    m3gSetCompositingMode(a, c);
    const M3gHandle s = scene.add(o.keep(m3gCreateSprite3D(scaled, image, a, &error)));
    m3gSetTranslation(s, 0.0f, 0.0f, -2.0f);
    return s;
  }
  void quadrants(int x1, int y1, int size) {
    const int h = size / 2;
    fill(want, x1, y1, x1 + h, y1 + h, rgb(255, 0, 0));
    fill(want, x1 + h, y1, x1 + size, y1 + h, rgb(0, 255, 0));
    fill(want, x1, y1 + h, x1 + h, y1 + size, rgb(0, 0, 255));
  }
};

TEST_F(Sprites, AnUnscaledSpriteShowsItsCropPixelForPixel) {
  sprite(false);
  render();
  // Two texels are two pixels, centred on the pixel corner (8, 8), so the sprite takes columns and
  // rows 7 and 8.
  quadrants(W / 2 - 1, H / 2 - 1, 2);
  expect();
}

TEST_F(Sprites, AScaledSpriteIsAsLargeAsItsTransformedAxes) {
  const M3gHandle s = sprite(true);
  m3gSetScale(s, 1.0f, 1.0f, 1.0f);
  render();
  // One unit of the camera's height of two is half the viewport.
  quadrants(W / 4, H / 4, W / 2);
  expect();
}

TEST_F(Sprites, ACropPastTheImageIsTransparent) {
  const M3gHandle s = sprite(false);
  m3gSetSpriteCrop(s, 1, 0, 2, 2);
  render();
  fill(want, W / 2 - 1, H / 2 - 1, W / 2, H / 2, rgb(0, 255, 0));
  expect();
}

// With the default compositing every texel of the image is drawn, and none from outside it.
class OpaqueSprites : public Sprites {
 protected:
  M3gHandle opaqueSprite() {
    const M3gHandle s = sprite(false);
    // Removing the compositing mode brings back the default, which has no alpha threshold. The
    // white texel of alpha 0 is then drawn, so inside the sprite only a place outside the image
    // may show background.
    m3gSetCompositingMode(m3gSpriteAppearance(s), 0);
    return s;
  }
};

TEST_F(OpaqueSprites, ACropPastTheRightEdgeDrawsOnlyTheImagesColumn) {
  m3gSetSpriteCrop(opaqueSprite(), 1, 0, 2, 2);
  render();
  fill(want, W / 2 - 1, H / 2 - 1, W / 2, H / 2, rgb(0, 255, 0));
  fill(want, W / 2 - 1, H / 2, W / 2, H / 2 + 1, rgb(255, 255, 255));
  expect();
}

TEST_F(OpaqueSprites, ACropPastTheTopLeftCornerDrawsOnlyTheImagesCorner) {
  m3gSetSpriteCrop(opaqueSprite(), -1, -1, 2, 2);
  render();
  // The crop covers columns and rows -1 and 0, so the image's texel (0, 0) is its last and lands
  // on pixel (8, 8); the other three lie outside.
  fill(want, W / 2, H / 2, W / 2 + 1, H / 2 + 1, rgb(255, 0, 0));
  expect();
}

TEST_F(OpaqueSprites, AScaledSpriteDrawsOnlyThePartOfItsCropOnTheImage) {
  const M3gHandle s = sprite(true);
  m3gSetCompositingMode(m3gSpriteAppearance(s), 0);
  m3gSetScale(s, 1.0f, 1.0f, 1.0f);
  m3gSetSpriteCrop(s, 1, 0, 2, 2);
  render();
  fill(want, W / 4, H / 4, W / 2, H / 2, rgb(0, 255, 0));
  fill(want, W / 4, H / 2, W / 2, 3 * H / 4, rgb(255, 255, 255));
  expect();
}

TEST_F(OpaqueSprites, AMirroredCropOffTheImageDrawsNothing) {
  // A negative width runs the crop leftwards from x: here columns -1 and -2, both off the image,
  // so want stays all background.
  m3gSetSpriteCrop(opaqueSprite(), 0, 0, -2, 2);
  render();
  expect();
}

TEST_F(OpaqueSprites, AMirroredCropOnTheImageShowsItFlipped) {
  m3gSetSpriteCrop(opaqueSprite(), 2, 0, -2, 2);
  render();
  fill(want, W / 2 - 1, H / 2 - 1, W / 2, H / 2, rgb(0, 255, 0));
  fill(want, W / 2, H / 2 - 1, W / 2 + 1, H / 2, rgb(255, 0, 0));
  fill(want, W / 2 - 1, H / 2, W / 2, H / 2 + 1, rgb(255, 255, 255));
  fill(want, W / 2, H / 2, W / 2 + 1, H / 2 + 1, rgb(0, 0, 255));
  expect();
}

TEST_F(Retained, MorphingBlendsTheTargetsByWeight) {
  const M3gHandle base = o.quad(-1, -1, 0, 0, -1, 0xFFFFFFFFu);
  // Hides the fixture's target within this test; render and expect still use the member.
  const M3gHandle target = o.quad(0, 0, 1, 1, -1, 0xFFFFFFFFu);
  const M3gHandle ib = o.strip(4), a = o.appearance();
  std::int32_t error = 0;
  const M3gHandle mesh = scene.add(o.keep(m3gCreateMorphingMesh(base, &target, &ib, &a, 1, 1, &error)));
  const float weight = 0.5f;
  m3gSetWeights(mesh, &weight, 1);
  render();
  // Each vertex is base + weight * (target - base): the corner at -1 moves halfway towards 0, to
  // -0.5, and the one at 0 to 0.5.
  fill(want, px(-0.5f), py(0.5f), px(0.5f), py(-0.5f), 0xFFFFFFFFu);
  expect();
}

TEST_F(Retained, SkinningMovesVerticesWithTheirBone) {
  const M3gHandle skeleton = o.keep(m3gCreateGroup());
  const M3gHandle bone = o.keep(m3gCreateGroup());
  m3gAddChild(skeleton, bone);
  const M3gHandle ib = o.strip(4), a = o.appearance();
  std::int32_t error = 0;
  const M3gHandle mesh = scene.add(
      o.keep(m3gCreateSkinnedMesh(o.quad(-0.5f, -0.5f, 0.25f, 0.5f, -1, 0xFF00FFFFu), &ib, &a, skeleton, 1, &error)));
  // The bone's rest pose is taken when it is attached, so the translation has to come after; set
  // before, it would count as the rest position and move nothing. All four vertices follow the
  // bone with weight 1.
  ASSERT_EQ(M3G_NO_ERROR, m3gAddTransform(mesh, bone, 1, 0, 4));
  m3gSetTranslation(bone, 0.5f, -0.25f, 0.0f);
  render();
  fill(want, px(0.0f), py(0.25f), px(0.75f), py(-0.75f), 0xFF00FFFFu);
  expect();
}

TEST(ImageTarget, AnRgbaImageReceivesColourAndAlpha) {
  Objects o;
  std::int32_t error = 0;
  const M3gHandle image = o.keep(m3gCreateMutableImage2D(M3G_IMAGE_RGBA, W, H, &error));
  const M3gHandle g = m3gCreateGraphics3D();
  ASSERT_EQ(M3G_NO_ERROR, m3gBindImage(g, image, true, 0));
  ASSERT_EQ(M3G_NO_ERROR, m3gClear(g, o.background(0x40102030u)));
  // No viewport is set here: binding gives one that covers the whole image.
  m3gSetCamera(g, o.camera(), 0);
  ASSERT_EQ(M3G_NO_ERROR,
            m3gRenderSubmesh(g, o.quad(-1, -1, 0, 0, -1, 0xC0FF8000u), o.strip(4), o.appearance(), 0, -1));
  m3gReleaseTarget(g);
  m3gDestroy(g);
  const std::uint8_t* p = m3gImagePixels(image);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // The quad from (-1, -1) to (0, 0) is the lower left quarter, as rows count from the top.
      // Replacing, not blending, stores the quad's alpha 0xC0 as it is.
      const bool inside = x < W / 2 && y >= H / 2;
      const std::uint8_t want[4] = {std::uint8_t(inside ? 0xFF : 0x10), std::uint8_t(inside ? 0x80 : 0x20),
                                    std::uint8_t(inside ? 0x00 : 0x30), std::uint8_t(inside ? 0xC0 : 0x40)};
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(want[k], p[(y * W + x) * 4 + k]) << "pixel (" << x << ", " << y << ") byte " << k;
    }
}

TEST(TargetClip, NothingIsDrawnOutsideTheClip) {
  Objects o;
  // A colour that neither the clear nor the quad uses, so a write outside the clip shows,
  // whichever of the two made it.
  Image words(W * H, 0xFF123456u);
  const M3gHandle g = m3gCreateGraphics3D();
  // The clip is x 4, y 2, width 8, height 6: columns 4 to 11 and rows 2 to 7. The viewport stays
  // the whole target, so the clip alone limits the drawing.
  ASSERT_EQ(M3G_NO_ERROR, m3gBindTarget(g, words.data(), W, H, 4, 2, 8, 6, true, 0));
  m3gSetViewport(g, 0, 0, W, H);
  ASSERT_EQ(M3G_NO_ERROR, m3gClear(g, o.background(0xFF000000u)));
  m3gSetCamera(g, o.camera(), 0);
  ASSERT_EQ(M3G_NO_ERROR,
            m3gRenderSubmesh(g, o.quad(-1, -1, 1, 1, -1, 0xFFFFFFFFu), o.strip(4), o.appearance(), 0, -1));
  m3gReleaseTarget(g);
  m3gDestroy(g);
  Image want(W * H, 0xFF123456u);
  fill(want, 4, 2, 12, 8, 0xFFFFFFFFu);
  expectImage(words, want, 0);
}

}  // namespace

// Viewports anywhere setViewport accepts an x and y, on an RGBA image target: the clear
// (by colour and by a background image) and an immediate render of a quad over the whole
// viewport reach exactly the target's pixels the viewport covers, none for one that lies
// far outside.
TEST(ViewportExtremes, OnlyThePixelsTheViewportCoversAreDrawn) {
  constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  // The first eight lie far outside the target. Of the last four, W - 4 leaves the bottom right 4
  // x 4 pixels and -12 the top left ones, while -W ends and W begins just off the target.
  const struct Case {
    std::int32_t x, y, width, height;
  } cases[] = {
      {kMin, kMin, 16, 16}, {kMax - 1, kMax - 1, 16, 16}, {kMax, kMax, 16, 16},     {kMin, 0, W, H},
      {0, kMin, W, H},      {kMax - 8, 0, W, H},          {0, kMax - 8, W, H},      {kMin + 1, kMax, 2048, 2048},
      {W - 4, H - 4, W, H}, {-12, -12, W, H},             {-W, -H, W, H},           {W, H, W, H},
  };
  for (const Case& c : cases) {
    for (bool withImage : {false, true}) {
      SCOPED_TRACE(testing::Message() << "viewport " << c.x << ", " << c.y << ", " << c.width << " x " << c.height
                                      << (withImage ? " with a background image" : ""));
      Objects o;
      std::int32_t error = 0;
      const M3gHandle image = o.keep(m3gCreateMutableImage2D(M3G_IMAGE_RGBA, W, H, &error));
      const M3gHandle g = m3gCreateGraphics3D();
      ASSERT_EQ(M3G_NO_ERROR, m3gBindImage(g, image, true, 0));
      // Comes before m3gSetViewport so that it blackens the whole image; the clear below reaches
      // the viewport alone.
      ASSERT_EQ(M3G_NO_ERROR, m3gClear(g, o.background(0xFF000000u)));
      m3gSetViewport(g, c.x, c.y, c.width, c.height);
      const M3gHandle background = o.background(0xFF0000FFu);
      if (withImage) {
        std::vector<std::uint8_t> pixels(2 * 2 * 3, 0);
        for (std::size_t i = 2; i < pixels.size(); i += 3) pixels[i] = 255;  // blue
        ASSERT_EQ(M3G_NO_ERROR, m3gSetBackgroundImage(background, o.keep(m3gCreateImage2D(M3G_IMAGE_RGB, 2, 2,
                                                                                        pixels.data(), &error))));
      }
      ASSERT_EQ(M3G_NO_ERROR, m3gClear(g, background));
      m3gSetCamera(g, o.camera(), 0);
      ASSERT_EQ(M3G_NO_ERROR,
                m3gRenderSubmesh(g, o.quad(-1, -1, 1, 1, -1, 0xFFFF0000u), o.strip(4), o.appearance(), 0, -1));
      m3gReleaseTarget(g);
      m3gDestroy(g);
      const std::uint8_t* p = m3gImagePixels(image);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // The sums are 64-bit because c.x + c.width passes INT32_MAX for the viewports near
          // kMax.
          const bool covered = std::int64_t(x) >= c.x && std::int64_t(x) < std::int64_t(c.x) + c.width &&
                               std::int64_t(y) >= c.y && std::int64_t(y) < std::int64_t(c.y) + c.height;
          ASSERT_EQ(covered ? 0xFF : 0x00, p[(y * W + x) * 4]) << "red of pixel (" << x << ", " << y << ")";
          // Blue has to be absent everywhere: inside the viewport the red quad replaces it, and
          // outside it would mean that the clear went past the viewport.
          ASSERT_EQ(0x00, p[(y * W + x) * 4 + 2]) << "blue of pixel (" << x << ", " << y << ")";
        }
    }
  }
}
