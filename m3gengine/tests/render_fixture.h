// What the rendering tests share: a 16 x 16 target of 0xAARRGGBB words behind a
// Graphics3D with a parallel camera of height 2, which maps x and y in [-1, 1] onto the
// viewport (y up), so that a quad whose edges lie on pixel boundaries covers known pixels
// exactly; builders of the objects a case draws; and the comparison of whole images.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "m3g/m3g_engine.h"

namespace m3gtest {

constexpr int W = 16, H = 16;
using Image = std::vector<std::uint32_t>;

inline std::uint32_t rgb(int r, int g, int b) {
  auto c = [](int v) { return std::uint32_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline int channel(std::uint32_t argb, int shift) { return int((argb >> shift) & 255); }

// Pixels [x1, x2) x [y1, y2) of an image, rows from the top.
inline void fill(Image& image, int x1, int y1, int x2, int y2, std::uint32_t argb) {
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) image[std::size_t(y) * W + x] = argb;
}

// The pixel column or row where an x (or y) of the camera's [-1, 1] lands.
inline int px(float x) { return int(std::lround((x + 1.0f) / 2.0f * W)); }
inline int py(float y) { return int(std::lround((1.0f - y) / 2.0f * H)); }

// Handles a case makes, released at its end.
class Objects {
 public:
  ~Objects() {
    for (auto it = counted_.rbegin(); it != counted_.rend(); ++it) m3gRelease(*it);
    for (M3gHandle h : uncounted_) m3gDestroy(h);
  }
  M3gHandle keep(M3gHandle h) {
    counted_.push_back(h);
    return h;
  }
  M3gHandle keepUncounted(M3gHandle h) {
    uncounted_.push_back(h);
    return h;
  }

  M3gHandle translation(float x, float y, float z) {
    const M3gHandle t = keepUncounted(m3gCreateTransform());
    m3gTransformPostTranslate(t, x, y, z);
    return t;
  }
  M3gHandle background(std::uint32_t argb) {
    const M3gHandle b = keep(m3gCreateBackground());
    m3gSetBackgroundColor(b, std::int32_t(argb));
    return b;
  }
  M3gHandle camera() {
    const M3gHandle c = keep(m3gCreateCamera());
    m3gSetParallel(c, 2.0f, 1.0f, -10.0f, 10.0f);
    return c;
  }
  M3gHandle array(int vertices, int components, const std::vector<std::int16_t>& values) {
    std::int32_t error = 0;
    const M3gHandle a = keep(m3gCreateVertexArray(vertices, components, 2, &error));
    m3gVertexArraySet(a, 0, vertices, values.data(), std::int32_t(values.size() * 2));
    return a;
  }
  M3gHandle byteArray(int vertices, int components, const std::vector<std::int8_t>& values) {
    std::int32_t error = 0;
    const M3gHandle a = keep(m3gCreateVertexArray(vertices, components, 1, &error));
    m3gVertexArraySet(a, 0, vertices, values.data(), std::int32_t(values.size()));
    return a;
  }
  // A quad from (x1, y1) to (x2, y2) at depth z as a four-vertex strip, counter-clockwise
  // seen from +z unless turned (its second and third vertices swapped); texture coordinates (0, 0) at its top left, (1,
  // 1) at its bottom right, scaled by texScale.
  M3gHandle quad(float x1, float y1, float x2, float y2, float z, std::uint32_t colour, bool turned = false,
                 float texScale = 1.0f) {
    auto s = [](float v) { return std::int16_t(std::lround(v * 100.0f)); };
    std::vector<std::int16_t> p = {s(x1), s(y1), s(z), s(x2), s(y1), s(z), s(x1), s(y2), s(z), s(x2), s(y2), s(z)};
    if (turned) std::swap_ranges(p.begin() + 3, p.begin() + 6, p.begin() + 6);
    const M3gHandle vb = keep(m3gCreateVertexBuffer());
    const float noBias[3] = {0, 0, 0};
    m3gSetPositions(vb, array(4, 3, p), 0.01f, noBias);
    m3gSetDefaultColor(vb, std::int32_t(colour));
    m3gSetNormals(vb, byteArray(4, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
    m3gSetTexCoords(vb, 0, array(4, 2, {0, 100, 100, 100, 0, 0, 100, 0}), 0.01f * texScale, noBias);
    return vb;
  }
  M3gHandle strip(int vertices) {
    std::int32_t error = 0;
    const std::int32_t lengths[] = {vertices};
    return keep(m3gCreateTriangleStrips(nullptr, 0, 0, lengths, 1, &error));
  }
  M3gHandle appearance() { return keep(m3gCreateAppearance()); }
  M3gHandle blended(std::int32_t mode) {
    const M3gHandle a = appearance();
    const M3gHandle c = keep(m3gCreateCompositingMode());
    m3gSetBlending(c, mode);
    m3gSetCompositingMode(a, c);
    return a;
  }
  M3gHandle texture(std::int32_t format, int width, int height, const std::vector<std::uint8_t>& pixels) {
    std::int32_t error = 0;
    const M3gHandle image = keep(m3gCreateImage2D(format, width, height, pixels.data(), &error));
    const M3gHandle t = keep(m3gCreateTexture2D(image, &error));
    m3gSetFiltering(t, M3G_FILTER_BASE_LEVEL, M3G_FILTER_NEAREST);
    m3gSetTextureBlending(t, M3G_FUNC_REPLACE);
    return t;
  }
  M3gHandle mesh(M3gHandle vb, M3gHandle ib, M3gHandle a) {
    std::int32_t error = 0;
    return keep(m3gCreateMesh(vb, &ib, &a, 1, &error));
  }

 private:
  std::vector<M3gHandle> counted_, uncounted_;
};

// A Graphics3D bound to W x H words, cleared by a background colour, with the camera set.
class Target {
 public:
  Target(Objects& o, std::uint32_t clearColour) : words(W * H, 0) {
    g_ = m3gCreateGraphics3D();
    EXPECT_EQ(M3G_NO_ERROR, m3gBindTarget(g_, words.data(), W, H, 0, 0, W, H, true, 0));
    m3gSetViewport(g_, 0, 0, W, H);
    EXPECT_EQ(M3G_NO_ERROR, m3gClear(g_, o.background(clearColour)));
    m3gSetCamera(g_, o.camera(), 0);
  }
  ~Target() {
    m3gReleaseTarget(g_);
    m3gDestroy(g_);
  }
  M3gHandle g() const { return g_; }
  std::int32_t draw(M3gHandle vb, M3gHandle ib, M3gHandle a, M3gHandle transform = 0) {
    return m3gRenderSubmesh(g_, vb, ib, a, transform, -1);
  }
  Image words;

 private:
  M3gHandle g_;
};

inline std::string describe(std::uint32_t argb) {
  char s[16];
  std::snprintf(s, sizeof s, "%08X", argb);
  return s;
}

// Every pixel's RGB within tolerance levels; the first few differences are named.
inline void expectImage(const Image& got, const Image& want, int tolerance) {
  int wrong = 0;
  std::string first;
  for (int i = 0; i < W * H; ++i)
    for (int shift : {16, 8, 0})
      if (std::abs(channel(got[i], shift) - channel(want[i], shift)) > tolerance) {
        if (++wrong <= 3)
          first += " (" + std::to_string(i % W) + "," + std::to_string(i / W) + ") got " + describe(got[i]) + " want " +
                   describe(want[i]);
        break;
      }
  EXPECT_EQ(0, wrong) << wrong << " pixels differ:" << first;
}

}  // namespace m3gtest
