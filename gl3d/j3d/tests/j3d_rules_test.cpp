// The rules of the j3d module that need no VM run: the rectangle routines' saturated
// edges, the byte-array stream's sticky errors, and the library binding without a
// library on the search path.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "gl3d/j3d/dmx3d_module.h"
#include "gl3d/j3d/lumi3d_binding.h"
#include "gl3d/j3d/rectangle.h"

namespace {

struct Rect {
  std::int32_t x, y, w, h;
};

TEST(Rectangles, OverlapCountsTouchingEdgesAsApartAndLinesAsLines) {
  struct Case {
    Rect a, b;
    std::int32_t overlap;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, 0},  // touching edges
      {{0, 0, 10, 10}, {9, 9, 5, 5}, 1},
      {{5, 5, 0, 0}, {5, 5, 0, 0}, 1},     // two lines at one coordinate
      {{5, 5, 0, 0}, {6, 5, 0, 0}, 0},
      {{0, 0, 10, 10}, {3, 3, 0, 0}, 1},   // a point inside
      {{0x7ffffff0, 0, 0x100, 10}, {0, 0, 10, 10}, 0},  // the right edge wraps below x2: apart
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectanglesOverlap(c.a.x, c.a.y, c.a.w, c.a.h, c.b.x, c.b.y, c.b.w, c.b.h), c.overlap)
        << c.a.x << "," << c.a.y << " " << c.a.w << "x" << c.a.h << " against " << c.b.x << "," << c.b.y;
}

TEST(Rectangles, IntersectionSaturatesTheFarEdges) {
  struct Case {
    Rect r, area, result;
  } cases[] = {
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
      {{10, 0, 0x7fffffff, 10}, {5, 0, 10, 10}, {10, 0, 5, 10}},
      {{0, 0, -5, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}},
      {{-100, 0, 0x7fffffff, 10}, {-200, 0, 0x7fffffff, 10}, {-100, 0, 0x7fffff9b, 10}},  // near INT_MAX
      // The area's edge wraps to INT_MIN + 99, and so does the difference, as Java's ints do.
      {{-100, 0, 50, 10}, {100, 0, 0x7fffffff, 10}, {100, 0, 0x7fffffff, 10}},
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    clipRectangleToArea(&r.x, &r.y, &r.w, &r.h, c.area.x, c.area.y, c.area.w, c.area.h);
    EXPECT_EQ((std::array<std::int32_t, 4>{r.x, r.y, r.w, r.h}),
              (std::array<std::int32_t, 4>{c.result.x, c.result.y, c.result.w, c.result.h}));
  }
}

TEST(Rectangles, UnionReplacesANegativeFirstAndIgnoresANegativeSecond) {
  struct Case {
    Rect r, other, result;
  } cases[] = {
      {{0, 0, -1, 5}, {3, 4, 5, 6}, {3, 4, 5, 6}},
      {{0, 0, 10, 10}, {3, 4, 5, -6}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {20, 5, 5, 10}, {0, 0, 25, 15}},
      {{10, 0, 0x7fffffff, 1}, {0, 0, 1, 1}, {0, 0, 0x7fffffff, 1}},
      // Near INT_MAX and with negative origins the width is the 32-bit difference, 0 when
      // it wraps negative.
      {{-100, 0, 10, 10}, {0, 0, 0x7fffffff, 10}, {-100, 0, 0, 10}},
      {{0, -100, 10, 10}, {0, 0, 10, 0x7fffffff}, {0, -100, 10, 0}},
      {{-1, 0, 0, 1}, {0, 0, 0x7fffffff, 1}, {-1, 0, 0, 1}},
      {{0, 0, 1, 1}, {0, 0, 0x7fffffff, 1}, {0, 0, 0x7fffffff, 1}},
      {{-0x7fffffff - 1, 0, 1, 1}, {0x7ffffff0, 0, 5, 1}, {-0x7fffffff - 1, 0, 0, 1}},
      {{-5, -5, 10, 10}, {-20, -30, 5, 5}, {-20, -30, 25, 35}},
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    uniteRectangles(&r.x, &r.y, &r.w, &r.h, c.other.x, c.other.y, c.other.w, c.other.h);
    EXPECT_EQ((std::array<std::int32_t, 4>{r.x, r.y, r.w, r.h}),
              (std::array<std::int32_t, 4>{c.result.x, c.result.y, c.result.w, c.result.h}));
  }
}

TEST(Rectangles, ContainsComparesAgainstThe32BitEdges) {
  struct Case {
    Rect r;
    std::int32_t px, py, inside;
  } cases[] = {
      {{0, 0, 10, 10}, 10, 10, 1},  // the far edges belong to the rectangle
      {{0, 0, 10, 10}, 11, 5, 0},
      {{-10, -10, 5, 5}, -5, -5, 1},
      {{-10, -10, 5, 5}, -11, -5, 0},
      {{0x7ffffff0, 0, 0x100, 10}, 0x7ffffff8, 5, 0},  // x + width wraps negative
      {{0, 0x7ffffff0, 10, 0x100}, 5, 0x7ffffff8, 0},
      {{0x7ffffff0, 0, 0xf, 10}, 0x7fffffff, 5, 1},
      {{0, 0, -1, 10}, 0, 5, 0},  // a negative width holds nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectangleContainsPoint(c.r.x, c.r.y, c.r.w, c.r.h, c.px, c.py), c.inside)
        << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h << " point " << c.px << "," << c.py;
  // The second corner of the inner rectangle is a 32-bit sum too.
  EXPECT_EQ(rectangleContainsRectangle(0, 0, 0x7fffffff, 10, 10, 0, 0x7fffffff, 5), 0);
  EXPECT_EQ(rectangleContainsRectangle(0, 0, 0x7fffffff, 10, 10, 0, 0x7ffffff0, 5), 1);
  EXPECT_EQ(rectangleContainsRectangle(-10, -10, 20, 20, -10, -10, 20, 21), 0);
}

TEST(ByteStream, ShortReadsSetAStickyErrorAndConsumeNothing) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03};
  Lumi3DInputStream* s = Dmx3d_openByteStream(bytes, 3);
  EXPECT_EQ(s->ops->readU32(s), 0u);
  EXPECT_TRUE(s->ops->hasError(s));
  EXPECT_EQ(s->ops->readByte(s), 0) << "3 bytes remain, but the error is sticky";
  s = Dmx3d_openByteStream(bytes, 3);
  EXPECT_EQ(s->ops->readU16(s), 0x0201);
  EXPECT_EQ(s->ops->readByte(s), 0x03);
  EXPECT_FALSE(s->ops->hasError(s));
  std::uint8_t out[4] = {9, 9, 9, 9};
  s = Dmx3d_openByteStream(bytes, 3);
  EXPECT_EQ(s->ops->readBytes(s, out, 4), 0u);
  EXPECT_EQ(out[0], 9) << "a short bulk read copies nothing";
  EXPECT_EQ(s->ops->skip(s, 1), 0u) << "nothing after an error";
  s = Dmx3d_openByteStream(bytes, 3);
  EXPECT_EQ(s->ops->skip(s, 0xFFFFFFFFu), 0u) << "counts compare unsigned";
  EXPECT_TRUE(s->ops->hasError(s));
}

TEST(Binding, MapsTheLogicalNamesToSharedObjects) {
  char out[64];
  Lumi3DBinding::hostLibraryName("lumi3d_v4_rgb555.dll", out, sizeof out);
  EXPECT_STREQ(out, "lumi3d_v4_rgb555.so");
  Lumi3DBinding::hostLibraryName("lumi3d_v3_rgb555.dll", out, sizeof out);
  EXPECT_STREQ(out, "lumi3d_v3_rgb555.so");
}

// This program is not given the library's folder: no project, so the version-4 name is
// tried, and every forwarder answers 0, false or nothing, at every call.
TEST(Binding, WithoutTheLibraryEveryCallAnswersNothingAndTheStartFails) {
  EXPECT_EQ(Lumi3DBinding::generation(), 0) << "nothing is loaded before the first call";
  Vec3i a{1, 2, 3}, b{4, 5, 6};
  EXPECT_EQ(Lumi3DBinding::Vec3i_dot(&a, &b), 0);
  EXPECT_EQ(Lumi3DBinding::generation(), 4);
  EXPECT_EQ(Lumi3DBinding::Util3D_sin12(1024), 0);
  EXPECT_FALSE(Lumi3DBinding::Render_flush(nullptr));
  EXPECT_FALSE(Lumi3DBinding::l3d_start(0));
  Lumi3DBinding::l3d_end();
  Figure figure{};
  figure.numTextures = 3;
  EXPECT_EQ(Lumi3DBinding::figureTextureCount(&figure), 3) << "read from the object by the generation's layout";
}

}  // namespace
