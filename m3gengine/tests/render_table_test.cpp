// The rendering table: each case draws a small scene and compares every pixel with an
// image built here from JSR 184's rules. Pixels the rules fix are compared exactly; those
// that blending, fog or lighting arithmetic decides within one level a channel.
#include <functional>

#include "render_fixture.h"

namespace {

using namespace m3gtest;

// Runs small scenes through immediate-mode drawing and checks each against an image painted by
// hand. A case's run function draws into the target and paints the same shapes into want, which
// starts as the colour the target was cleared to, so pixels that neither side touches have to
// match as well. The test body then compares the two within the case's tolerance. Objects is made
// before Target and so outlives it, which keeps the case's handles until the target is released.
struct RenderCase {
  const char* name;
  int tolerance;
  // Draws into the target and builds the image the rules give.
  std::function<void(Objects&, Target&, Image& want)> run;
};

constexpr std::uint32_t kBack = 0xFF204060u;

// Blending of a source colour with alpha over the background, by the mode's rule.
std::uint32_t blend(std::int32_t mode, std::uint32_t src, std::uint32_t dst) {
  // An alpha of 0x99 is 153 / 255 = 0.6, so M3G_ALPHA with red 0xC0 over 0x20 gives 192 * 0.6 + 32
  // * 0.4 = 128.
  const double a = double(src >> 24) / 255.0;
  int out[3];
  for (int k = 0; k < 3; ++k) {
    const int shift = 16 - 8 * k;
    const double s = channel(src, shift), d = channel(dst, shift);
    double v = s;
    // M3G_REPLACE falls to the default and keeps the source, whatever its alpha.
    switch (mode) {
      case M3G_ALPHA: v = s * a + d * (1 - a); break;
      case M3G_ALPHA_ADD: v = s * a + d; break;
      case M3G_MODULATE: v = s * d / 255.0; break;
      case M3G_MODULATE_X2: v = 2 * s * d / 255.0; break;
      default: break;
    }
    out[k] = int(std::lround(v));
  }
  // rgb clamps a result above 255, which adding or doubling can give, and sets alpha to 255, which
  // the comparison ignores.
  return rgb(out[0], out[1], out[2]);
}

// The lambda captures mode by value because it runs after this call has returned. The quad covers
// the middle 8 x 8 pixels and leaves the background around it to be checked too.
RenderCase blendingCase(const char* name, std::int32_t mode) {
  return {name, 1, [mode](Objects& o, Target& t, Image& want) {
            const std::uint32_t src = 0x99C08040u;
            ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-0.5f, -0.5f, 0.5f, 0.5f, -1, src), o.strip(4), o.blended(mode)));
            fill(want, px(-0.5f), py(0.5f), px(0.5f), py(-0.5f), blend(mode, src, kBack));
          }};
}

const std::vector<RenderCase>& renderCases() {
  static const std::vector<RenderCase> cases = {
      {"FlatUnlitQuad", 0,
       [](Objects& o, Target& t, Image& want) {
         // No material is attached, so lighting is off and the quad's default colour arrives
         // unchanged. Its edges fall on columns 4 and 14 and rows 4 and 10.
         ASSERT_EQ(M3G_NO_ERROR,
                   t.draw(o.quad(-0.5f, -0.25f, 0.75f, 0.5f, -1, 0xFFFF8000u), o.strip(4), o.appearance()));
         fill(want, px(-0.5f), py(0.5f), px(0.75f), py(-0.25f), 0xFFFF8000u);
       }},
      {"DepthTestKeepsTheNearerOfTwo", 0,
       [](Objects& o, Target& t, Image& want) {
         // The near quad first: the far one drawn after it stays behind it.
         ASSERT_EQ(M3G_NO_ERROR,
                   t.draw(o.quad(-0.75f, -0.75f, 0.25f, 0.25f, -1, 0xFFFF0000u), o.strip(4), o.appearance()));
         ASSERT_EQ(M3G_NO_ERROR,
                   t.draw(o.quad(-0.25f, -0.25f, 0.75f, 0.75f, -3, 0xFF00FF00u), o.strip(4), o.appearance()));
         // Painted in the opposite order to the drawing: the near quad goes last and so owns the 4
         // x 4 overlap in columns and rows 6 to 9.
         fill(want, px(-0.25f), py(0.75f), px(0.75f), py(-0.25f), 0xFF00FF00u);
         fill(want, px(-0.75f), py(0.25f), px(0.25f), py(-0.75f), 0xFFFF0000u);
       }},
      blendingCase("BlendReplace", M3G_REPLACE),
      blendingCase("BlendAlpha", M3G_ALPHA),
      blendingCase("BlendAlphaAdd", M3G_ALPHA_ADD),
      blendingCase("BlendModulate", M3G_MODULATE),
      blendingCase("BlendModulateX2", M3G_MODULATE_X2),
      {"AlphaThresholdPassesAlphaAtOrAboveIt", 0,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         const M3gHandle c = o.keep(m3gCreateCompositingMode());
         m3gSetAlphaThreshold(c, 0.5f);
         m3gSetCompositingMode(a, c);
         // Alpha 127/255 lies below one half and is dropped; 129/255 passes.
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -0.5f, 0, 0.5f, -1, 0x7FFF0000u), o.strip(4), a));
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(0, -0.5f, 1, 0.5f, -1, 0x81FF0000u), o.strip(4), a));
         fill(want, px(0), py(0.5f), px(1), py(-0.5f), 0xFFFF0000u);
       }},
      {"NearestSamplingOfATwoByTwoTexture", 0,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         // Three bytes a texel, rows from the top: red, green, then blue, yellow. Coordinates run
         // from 0 to 1 over the viewport, so each texel covers 8 x 8 pixels.
         m3gSetTexture(a, 0, o.texture(M3G_IMAGE_RGB, 2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}));
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 1, 1, -1, 0xFFFFFFFFu), o.strip(4), a));
         // The image's first row is the top of the texture.
         fill(want, 0, 0, W / 2, H / 2, rgb(255, 0, 0));
         fill(want, W / 2, 0, W, H / 2, rgb(0, 255, 0));
         fill(want, 0, H / 2, W / 2, H, rgb(0, 0, 255));
         fill(want, W / 2, H / 2, W, H, rgb(255, 255, 0));
       }},
      {"RepeatWrappingTilesTheTexture", 0,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         m3gSetTexture(a, 0, o.texture(M3G_IMAGE_LUMINANCE, 2, 2, {255, 0, 0, 255}));
         // A texScale of 2 runs the coordinates from 0 to 2, so a texel covers 4 x 4 pixels. Pixel
         // column 8 has s = 8.5 / 16 * 2 = 1.0625, which wraps to 0.0625, the left texel again.
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 1, 1, -1, 0xFFFFFFFFu, false, 2.0f), o.strip(4), a));
         for (int y = 0; y < 4; ++y)
           for (int x = 0; x < 4; ++x)
             fill(want, x * 4, y * 4, x * 4 + 4, y * 4 + 4, (x + y) % 2 ? rgb(0, 0, 0) : rgb(255, 255, 255));
       }},
      {"TextureTransformMovesTheImage", 0,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         const M3gHandle tex = o.texture(M3G_IMAGE_LUMINANCE, 2, 2, {255, 0, 0, 255});
         m3gSetTranslation(tex, 0.5f, 0.0f, 0.0f);
         m3gSetTexture(a, 0, tex);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 1, 1, -1, 0xFFFFFFFFu), o.strip(4), a));
         // s + 0.5: the left half shows the image's right column, the right half wraps to its left.
         fill(want, 0, 0, W / 2, H / 2, rgb(0, 0, 0));
         fill(want, W / 2, 0, W, H / 2, rgb(255, 255, 255));
         fill(want, 0, H / 2, W / 2, H, rgb(255, 255, 255));
         fill(want, W / 2, H / 2, W, H, rgb(0, 0, 0));
       }},
      {"ModulateTextureBlendingTimesTheColour", 1,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         const M3gHandle tex = o.texture(M3G_IMAGE_RGB, 1, 1, {200, 100, 50});
         // Overrides the M3G_FUNC_REPLACE that texture() sets, under which the quad's colour would
         // not count.
         m3gSetTextureBlending(tex, M3G_FUNC_MODULATE);
         m3gSetTexture(a, 0, tex);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 1, 1, -1, 0xFF8080FFu), o.strip(4), a));
         // Red is 200 * 128 / 255 = 100 and green 50 in whole-number division; blue meets 255 and
         // stays 50. The tolerance of one level takes up the rounding.
         fill(want, 0, 0, W, H, rgb(200 * 128 / 255, 100 * 128 / 255, 50));
       }},
      {"BackFacesAreCulled", 0,
       [](Objects& o, Target& t, Image& want) {
         ASSERT_EQ(M3G_NO_ERROR,
                   t.draw(o.quad(-0.5f, -0.5f, 0.5f, 0.5f, -1, 0xFFFF0000u, true), o.strip(4), o.appearance()));
         // The same clockwise quad with culling off shows.
         const M3gHandle a = o.appearance();
         const M3gHandle p = o.keep(m3gCreatePolygonMode());
         m3gSetCulling(p, M3G_CULL_NONE);
         m3gSetPolygonMode(a, p);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(0.5f, 0.5f, 1, 1, -1, 0xFF00FF00u, true), o.strip(4), a));
         fill(want, px(0.5f), py(1), px(1), py(0.5f), 0xFF00FF00u);
       }},
      {"LinearFogAtKnownDepths", 1,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         const M3gHandle f = o.keep(m3gCreateFog());
         m3gSetFogMode(f, M3G_FOG_LINEAR);
         // Fog starts at depth 1 and is full at depth 9. Depth is the distance in front of the
         // camera, so the quads at z = -3 and -7 lie at 3 and 7.
         m3gSetFogLinear(f, 1.0f, 9.0f);
         m3gSetFogColor(f, 0xFFFFFF);
         m3gSetFog(a, f);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 0, 1, -3, 0xFF000000u), o.strip(4), a));
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(0, -1, 1, 1, -7, 0xFF000000u), o.strip(4), a));
         // f = (far - z) / (far - near); the colour is f times black plus (1 - f) times white.
         auto fogged = [](double z) { return int(std::lround((1 - (9 - z) / 8) * 255)); };
         // Depth 3 gives f = 6 / 8, so 0.25 * 255 = 63.75 rounds to 64; depth 7 gives f = 2 / 8
         // and 191.
         fill(want, 0, 0, W / 2, H, rgb(fogged(3), fogged(3), fogged(3)));
         fill(want, W / 2, 0, W, H, rgb(fogged(7), fogged(7), fogged(7)));
       }},
      {"ExponentialFog", 1,
       [](Objects& o, Target& t, Image& want) {
         const M3gHandle a = o.appearance();
         const M3gHandle f = o.keep(m3gCreateFog());
         m3gSetFogMode(f, M3G_FOG_EXPONENTIAL);
         m3gSetFogDensity(f, 0.25f);
         m3gSetFogColor(f, 0x00FF00);
         m3gSetFog(a, f);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(o.quad(-1, -1, 1, 1, -2, 0xFF0000FFu), o.strip(4), a));
         // The exponent is density times depth, and exp(-0.5) is about 0.607: blue keeps 155 of
         // its 255 and the fog's green brings in 100.
         const double fv = std::exp(-0.25 * 2);
         fill(want, 0, 0, W, H, rgb(0, int(std::lround((1 - fv) * 255)), int(std::lround(fv * 255))));
       }},
      {"PointLightDiffuseAtTheCentreVertex", 1,
       [](Objects& o, Target& t, Image& want) {
         // Four triangles about a centre vertex, each ending on it: flat shading gives
         // every pixel the centre vertex's colour.
         const M3gHandle vb = o.keep(m3gCreateVertexBuffer());
         const float noBias[3] = {0, 0, 0};
         m3gSetPositions(
             vb, o.array(5, 3, {0, 0, -100, -100, -100, -100, 100, -100, -100, 100, 100, -100, -100, 100, -100}), 0.01f,
             noBias);
         m3gSetNormals(vb, o.byteArray(5, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
         std::int32_t error = 0;
         // Each strip of three is one counter-clockwise triangle, which the default culling keeps,
         // and ends on vertex 0, from which flat shading takes its colour.
         const std::int32_t indices[] = {1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 0}, lengths[] = {3, 3, 3, 3};
         const M3gHandle ib = o.keep(m3gCreateTriangleStrips(indices, 12, 0, lengths, 4, &error));
         const M3gHandle a = o.appearance();
         const M3gHandle m = o.keep(m3gCreateMaterial());
         m3gSetMaterialColor(m, M3G_MATERIAL_AMBIENT, 0);
         m3gSetMaterialColor(m, M3G_MATERIAL_DIFFUSE, std::int32_t(0xFFC08040u));
         m3gSetMaterial(a, m);
         const M3gHandle p = o.keep(m3gCreatePolygonMode());
         m3gSetShading(p, M3G_SHADE_FLAT);
         m3gSetPolygonMode(a, p);
         const M3gHandle light = o.keep(m3gCreateLight());
         m3gSetLightMode(light, M3G_OMNI);
         m3gSetAttenuation(light, 0.5f, 0.25f, 0.0f);
         m3gAddLight(t.g(), light, o.translation(0.6f, 0.8f, 0.0f), &error);
         ASSERT_EQ(M3G_NO_ERROR, t.draw(vb, ib, a));
         // The centre (0, 0, -1) sees the light at distance sqrt(0.36 + 0.64 + 1).
         const double d = std::sqrt(2.0), cosine = 1.0 / d, attenuation = 1.0 / (0.5 + 0.25 * d);
         // The normal is +z and the light lies one unit along it out of sqrt(2), so cosine is
         // about 0.707. The attenuation is 1 / (0.5 + 0.354) = 1.172, and red becomes 192 * 0.828
         // = 159.
         auto lit = [&](int c) { return int(std::lround(c * cosine * attenuation)); };
         fill(want, px(-1), py(1), px(1), py(-1), rgb(lit(0xC0), lit(0x80), lit(0x40)));
       }},
  };
  return cases;
}

class RenderTable : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderTable, MatchesTheImageOfTheRules) {
  Objects o;
  Target t(o, kBack);
  Image want(W * H, kBack);
  // A fatal assertion inside run returns from the case alone, so the images are compared even
  // then.
  GetParam().run(o, t, want);
  expectImage(t.words, want, GetParam().tolerance);
}

// The name becomes part of the test's name, so googletest needs it unique among the cases and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RenderTable, testing::ValuesIn(renderCases()),
                         [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

}  // namespace
