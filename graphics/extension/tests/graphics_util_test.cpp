// The utility rules as tables: image anchors, anchor placement under the transforms,
// overlap, scaling, and the fixed-point square root, saturation and normalisation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "graphics/extension/graphics_util.h"

namespace {

// Checks the shared helpers against fixed tables and worked values, with no graphics or VM object
// involved. The first three tests cover the geometry that the region natives build on: which
// anchors are allowed, where they move a point, and how rectangles and lengths are cut and scaled.
// The last covers the 16.16 arithmetic behind the vector natives, including its behaviour at the
// int limits.
TEST(GraphicsUtilRules, ImageAnchors) {
  struct Case {
    std::int32_t anchor;
    bool image, text;
  } cases[] = {
      {0, true, true},        {4, false, false},       {20, true, true},      {3, true, false},
      {84, false, false},     {68, false, true},       {36, true, true},      {24, true, true},
      {5 | 16, false, false}, {128, false, false},     {-1, false, false},    {1 | 2 | 16, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GraphicsUtilCheckAnchor(c.anchor, 1), c.image) << c.anchor;
    EXPECT_EQ(GraphicsUtilCheckAnchor(c.anchor, 0), c.text) << c.anchor;
  }
}

// Under a quarter turn the anchor moves by the exchanged size: right|top (24) with 10 × 20 gives x
// = 100 - 20 = 80 under transform 5, but 90 under 0. A size of 0 or less returns -2 and leaves the
// point alone.
TEST(GraphicsUtilRules, AnchorsMoveByTheTurnedSize) {
  struct Case {
    std::int32_t anchor, transform, w, h, result, x, y;
  } cases[] = {
      {20, 0, 10, 20, 0, 100, 100},  {24, 5, 10, 20, 0, 80, 100}, {24, 0, 10, 20, 0, 90, 100},
      {3, 0, 10, 21, 0, 95, 90},     {3, 6, 10, 21, 0, 90, 95},   {40, 7, 10, 20, 0, 80, 90},
      {20, 0, 0, 5, -2, 100, 100},   {20, 0, 5, -1, -2, 100, 100},
  };
  for (const Case& c : cases) {
    std::int32_t x = 100, y = 100;
    EXPECT_EQ(GraphicsUtilApplyAnchor(c.anchor, c.transform, c.w, c.h, &x, &y), c.result) << c.anchor;
    EXPECT_EQ(x, c.x) << c.anchor << "/" << c.transform;
    EXPECT_EQ(y, c.y) << c.anchor << "/" << c.transform;
  }
  std::int32_t x = INT32_MIN + 5, y = 0;
  // INT32_MIN + 5 - 10 does not fit an int, which is reported as -1.
  EXPECT_EQ(GraphicsUtilApplyAnchor(8, 0, 10, 10, &x, &y), -1);
}

TEST(GraphicsUtilRules, IntersectAndScale) {
  RkRect r{0, 0, 10, 10};
  EXPECT_EQ(GraphicsUtilIntersect(&r, 5, -3, 10, 6), 0);
  EXPECT_EQ(r.x, 5);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 5);
  EXPECT_EQ(r.height, 3);
  RkRect touching{0, 0, 10, 10};
  // Sharing only the edge at x = 10 counts as no overlap.
  EXPECT_EQ(GraphicsUtilIntersect(&touching, 10, 0, 5, 5), -1);
  std::int32_t out = 0;
  EXPECT_TRUE(GraphicsUtilScale(3, 10, 7, &out));
  EXPECT_EQ(out, 23);
  EXPECT_TRUE(GraphicsUtilScale(3, 10, -7, &out));
  EXPECT_EQ(out, -23);
  // 65536 × 65536 / 1 is 2^32, too large for the result; the next call has a source length of 0.
  EXPECT_FALSE(GraphicsUtilScale(1, 65536, 65536, &out));
  EXPECT_FALSE(GraphicsUtilScale(0, 1, 1, &out));
}

TEST(GraphicsUtilRules, FixedPointSquareRootSaturationAndLength) {
  for (std::int64_t v : {std::int64_t{1}, std::int64_t{2}, std::int64_t{65536}, std::int64_t{1638400},
                         std::int64_t{123456789}, (std::int64_t{1} << 47) - 1}) {
    std::int64_t r = fixedSqrt(v);
    // floor(sqrt(v × 65536)): r² ≤ v × 65536 < (r + 1)².
    __int128 w = static_cast<__int128>(v) << 16;
    EXPECT_LE(static_cast<__int128>(r) * r, w) << v;
    EXPECT_GT(static_cast<__int128>(r + 1) * (r + 1), w) << v;
  }
  EXPECT_EQ(fixedSqrt(0), 0);
  // Starts as true so that the next check proves the flag is cleared, not just left alone.
  bool overflow = true;
  EXPECT_EQ(fixedSaturate(-5, &overflow), -5);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(fixedSaturate(std::int64_t{INT32_MAX} + 1, &overflow), INT32_MAX);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(fixedSaturate(std::int64_t{INT32_MIN} - 1, &overflow), INT32_MIN);
  EXPECT_TRUE(overflow);
  // These are 3.0 and 4.0, with length 5: 0.6 × 65536 = 39321.6 and 0.8 × 65536 = 52428.8, both
  // cut down.
  std::int32_t a = 196608, b = 262144;
  EXPECT_TRUE(fixedNormalize(&a, &b));
  EXPECT_EQ(a, 39321);
  EXPECT_EQ(b, 52428);
  a = 0, b = 0;
  EXPECT_FALSE(fixedNormalize(&a, &b));
  for (std::int32_t x : {1, 3, 200, 70000, INT32_MAX, INT32_MIN}) {
    a = x, b = -(x / 2);  // -x itself overflows for INT32_MIN
    ASSERT_TRUE(fixedNormalize(&a, &b));
    double length = std::hypot(a / 65536.0, b / 65536.0);
    EXPECT_NEAR(length, 1.0, 0.002) << x;
  }
}

}  // namespace
