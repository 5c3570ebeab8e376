// Fixed-point math: tables of inputs and exact outputs.
#include <gtest/gtest.h>

#include <cmath>

#include "fixed_math.h"
#include "lumi3d/lumi3d_api.h"

using namespace l3d;

namespace {

// Fills the 3 by 4 matrix row by row, which puts the translation at indices 3, 7 and 11. Takes at
// most 12 values; entries not given stay zero.
Atrans3i make(std::initializer_list<int32_t> v) {
  Atrans3i m{};
  int i = 0;
  for (int32_t x : v) m.m[i++] = x;
  return m;
}

// A full turn is 4096 steps and 4096 stands for one. Angles wrap by their low 12 bits: -1 and
// 0x7FFFFFFF both land on 4095 and give -6. At 1023 the exact value is just under 4096 and rounds
// up to it.
TEST(FixedMath, SineAtChosenAngles) {
  const struct {
    int32_t angle, sin;
  } cases[] = {{0, 0},     {512, 2896}, {1023, 4096}, {1024, 4096}, {2048, 0},       {3072, -4096},
               {4095, -6}, {4096, 0},   {-1, -6},     {1, 6},       {0x7FFFFFFF, -6}};
  for (const auto& c : cases) EXPECT_EQ(Util3D_sin12(c.angle), c.sin) << c.angle;
  EXPECT_EQ(Util3D_cos12(0), 4096);
  EXPECT_EQ(Util3D_cos12(2048), -4096);
  // Cosine is sine a quarter turn on. INT32_MAX + 1024 wraps to INT32_MIN + 1023, so the shift
  // must not depend on signed overflow.
  EXPECT_EQ(Util3D_cos12(INT32_MAX), Util3D_sin12(INT32_MIN + 1023));
}

TEST(FixedMath, SineIsTheNearestIntegerForEveryAngle) {
  for (int a = 0; a < 4096; ++a) {
    // Worked out in long double so that the reference's own error does not decide which integer is
    // nearest.
    const long double exact = 4096.0L * std::sin(2.0L * 3.141592653589793238462643383279502884L * a / 4096.0L);
    EXPECT_EQ(Util3D_sin12(a), std::llround(exact)) << a;
  }
}

// Roots are rounded, not truncated: 3 gives 2. Two rows pin exceptions: the largest input gives
// 65535 rather than 65536, and 2215444399, whose root is about 47068.51, gives 47068, one below
// the nearest.
TEST(FixedMath, IntegerSquareRoot) {
  const struct {
    uint32_t n, root;
  } cases[] = {{0, 0},
               {1, 1},
               {2, 1},
               {3, 2},
               {4095, 64},
               {65536, 256},
               {2147483647, 46341},
               {4294967295u, 65535},
               {2215444399u, 47068},
               {100, 10}};
  for (const auto& c : cases) EXPECT_EQ(Util3D_iSqrt(c.n), c.root) << c.n;
}

TEST(FixedMath, SquareRootIsNearOrOneBelowEverywhere) {
  // Tripling steps spread 19 samples over the whole 32-bit range. The counter is 64 bits wide so
  // that it can pass the limit and end the loop instead of wrapping.
  for (uint64_t n = 1; n < (1ull << 32); n = n * 3 + 7) {
    const double exact = std::round(std::sqrt(static_cast<double>(n)));
    const double got = Util3D_iSqrt(static_cast<uint32_t>(n));
    EXPECT_LE(std::fabs(got - std::min(exact, 65535.0)), 1.0) << n;
  }
}

TEST(FixedMath, Normalize12) {
  const struct {
    Vec3i in, out;
  } cases[] = {{{0, 0, 0}, {0, 0, 4096}},
               {{0, 0, -7}, {0, 0, -4096}},
               {{3, 4, 0}, {2457, 3276, 0}},
               {{INT32_MIN, 0, 0}, {-4096, 0, 0}},
               {{100000, 0, 0}, {4096, 0, 0}}};
  for (const auto& c : cases) {
    Vec3i out;
    Vec3i_normalize12(&out, &c.in);
    EXPECT_EQ(out.x, c.out.x);
    EXPECT_EQ(out.y, c.out.y);
    EXPECT_EQ(out.z, c.out.z);
  }
  Vec3i v{3, 4, 0};
  // Input and output may be the same vector.
  Util3D_getUnitVector12(&v, &v);
  EXPECT_EQ(v.x, 2457);
}

TEST(FixedMath, DotAndCrossWrapAround) {
  const Vec3i a{0x40000000, 2, 3}, b{4, 5, 6};
  // 0x40000000 * 4 is 2^32, which wraps to 0, leaving 2 * 5 + 3 * 6 = 28.
  EXPECT_EQ(Vec3i_dot(&a, &b), static_cast<int32_t>(0x00000000u + 10 + 18));
  Vec3i c = Vec3i{1, 0, 0};
  const Vec3i y{0, 1, 0};
  // Works in place, with the first argument as the left operand: x cross y gives +z.
  Vec3i_cross(&c, &y);
  EXPECT_EQ(c.z, 1);
  Vec3i out;
  Vec3i_cross2(&out, &y, &y);
  EXPECT_EQ(out.x | out.y | out.z, 0);
}

TEST(FixedMath, RotateXKeepsTranslation) {
  Atrans3i m = make({1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 3});
  // Only the nine rotation entries are rewritten; 1, 2 and 3 in the last column must survive. At
  // 1024, a quarter turn, cosine is 0 and sine 4096.
  Atrans3i_setRotateX(&m, 1024);
  const Atrans3i want = make({4096, 0, 0, 1, 0, 0, -4096, 2, 0, 4096, 0, 3});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], want.m[i]) << i;
  Atrans3i z;
  Util3D_getRotateZ(512, &z);
  EXPECT_EQ(z.m[0], 2896);
  EXPECT_EQ(z.m[1], -2896);
  EXPECT_EQ(z.m[4], 2896);
  Util3D_getRotateY(512, &z);
  // About y the positive sine sits in the top row and the negative one in the bottom row, the
  // reverse of the z rotation above.
  EXPECT_EQ(z.m[2], 2896);
  EXPECT_EQ(z.m[8], -2896);
}

TEST(FixedMath, TransPointRoundsAndTranslates) {
  const Atrans3i m = make({2048, 0, 0, 10, 0, 4096, 0, 20, 0, 0, -4096, 30});
  const Vec3i in{3, 5, 7};
  Vec3i out;
  Atrans3i_transPoint(&m, &in, &out);
  EXPECT_EQ(out.x, 12);  // round12(3 * 2048) = 2 (1.5 rounds up), + 10
  EXPECT_EQ(out.y, 25);
  EXPECT_EQ(out.z, 23);
}

TEST(FixedMath, MultiplyIsTheSameWithAliasedOutput) {
  Atrans3i a, b;
  Util3D_getRotateX(300, &a);
  // Non-zero translations and uneven angles make most entries matter, so a product that overwrites
  // an operand too early shows up.
  a.m[3] = 100, a.m[7] = -50, a.m[11] = 7;
  Util3D_getRotateZ(1000, &b);
  b.m[3] = 33, b.m[7] = 44, b.m[11] = -55;
  // The copies serve as both operand and output, once on the left and once on the right; a and b
  // stay intact for the later checks.
  Atrans3i separate, intoA = a, intoB = b;
  Atrans3i_multiply2(&separate, &a, &b);
  Atrans3i_multiply2(&intoA, &intoA, &b);
  Atrans3i_multiply2(&intoB, &a, &intoB);
  Atrans3i viaMultiply = a;
  Atrans3i_multiply(&viaMultiply, &b);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(intoA.m[i], separate.m[i]);
    EXPECT_EQ(intoB.m[i], separate.m[i]);
    EXPECT_EQ(viaMultiply.m[i], separate.m[i]);
  }
  // translation = round12(linear(a) . t(b)) + t(a)
  const Vec3i tb{33, 44, -55};
  Vec3i moved;
  Atrans3i_transPoint(&a, &tb, &moved);
  EXPECT_EQ(separate.m[3], moved.x);
  EXPECT_EQ(separate.m[7], moved.y);
  EXPECT_EQ(separate.m[11], moved.z);
}

TEST(FixedMath, RotateAboutAxis) {
  const Vec3i z{0, 0, 4096};
  Atrans3i m{}, ref{};
  Atrans3i_setRotateV(&m, &z, 512);
  Atrans3i_setRotateZ(&ref, 512);
  // Leaves out 3, 7 and 11, the translation entries, as only the rotation is compared.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(m.m[i], ref.m[i]) << i;
  // A diagonal axis by hand: x = y = 2896, angle 1024 (c = 0, s = 4096).
  const Vec3i d{2896, 2896, 0};
  Util3D_getRotateV(&d, 1024, &m);
  EXPECT_EQ(m.m[0], 2048);   // round12(round12(2896*2896) * 4096) + 0
  EXPECT_EQ(m.m[1], 2048);   // txy - zs
  EXPECT_EQ(m.m[2], 2896);   // txz + ys
  EXPECT_EQ(m.m[8], -2896);  // txz - ys
  EXPECT_EQ(m.m[10], 0);
}

TEST(FixedMath, ViewTransform) {
  // With up along -y the result has no rotation, so the view's y axis runs against the up vector.
  // The eye at z = -100 becomes a translation of +100: the world origin ends up 100 in front of
  // it.
  const Vec3i position{0, 0, -100}, look{0, 0, 4096}, up{0, -4096, 0};
  Atrans3i m;
  Atrans3i_setViewTrans(&m, &position, &look, &up);
  const Atrans3i want = make({4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 100});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], want.m[i]) << i;
  Atrans3i viaUtil;
  Util3D_getViewTrans(&position, &look, &up, &viaUtil);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(viaUtil.m[i], m.m[i]);
}

TEST(FixedMath, OrthonormalFrameKeepsDestinationTranslation) {
  // The rows have lengths 8192, 3 and 9, and each must come out as 4096. The source's translation
  // 1, 2, 3 is ignored and the destination's own is kept.
  const Atrans3i src = make({8192, 0, 0, 1, 0, 3, 0, 2, 0, 0, 9, 3});
  Atrans3i dst = make({0, 0, 0, 77, 0, 0, 0, 88, 0, 0, 0, 99});
  Util3D_getUnitTrans(&src, &dst);
  const Atrans3i want = make({4096, 0, 0, 77, 0, 4096, 0, 88, 0, 0, 4096, 99});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(dst.m[i], want.m[i]) << i;
}

TEST(FixedMath, RotationFromDirection) {
  Atrans3i m{};
  // The direction becomes the third column. Pointing straight back along z must give a half turn
  // about x, a true rotation, and not a mirrored frame.
  rotationFromDirection(m, Vec3i{0, 0, -4096}, 0);
  EXPECT_EQ(at(m, 0, 0), 4096);
  EXPECT_EQ(at(m, 1, 1), -4096);
  EXPECT_EQ(at(m, 2, 2), -4096);
  rotationFromDirection(m, Vec3i{4096, 0, 0}, 0);
  // k = (4096 << 12) / 4096 = 4096; m00 = z = 0, m11 = k*xx >> 12 = 4096
  EXPECT_EQ(at(m, 0, 0), 0);
  EXPECT_EQ(at(m, 1, 1), 4096);
  EXPECT_EQ(at(m, 0, 2), 4096);
  EXPECT_EQ(at(m, 2, 0), -4096);
  // With the direction already on +z, the last argument alone is left, a quarter turn about z.
  rotationFromDirection(m, Vec3i{0, 0, 4096}, 1024);
  EXPECT_EQ(at(m, 0, 0), 0);  // round12(m01*s + m00*c) with m00 = 4096, c = 0
  EXPECT_EQ(at(m, 0, 1), -4096);
  EXPECT_EQ(at(m, 1, 0), 4096);
  // Scale factors also use 4096 as one: 2048 halves and 8192 doubles.
  rotationFromDirectionScaled(m, Vec3i{2048, 4096, 8192}, Vec3i{0, 0, 4096}, 0);
  EXPECT_EQ(at(m, 0, 0), 2048);
  EXPECT_EQ(at(m, 2, 2), 8192);
}

TEST(FixedMath, InvertRigidTransformAndTransVector) {
  Atrans3i r{}, inv{};
  Util3D_getRotateZ(1024, &r);
  r.m[3] = 10, r.m[7] = 20, r.m[11] = 30;
  // The rotation part is transposed, and the translation is turned by that transpose and negated.
  // This is an inverse only for a matrix without scale.
  invertRigidTransform(inv, r);
  EXPECT_EQ(inv.m[1], r.m[4]);
  EXPECT_EQ(inv.m[3], -20);  // -((0*10 + 4096*20 + 0*30) >> 12)
  EXPECT_EQ(inv.m[7], 10);
  EXPECT_EQ(inv.m[11], -30);
  Vec3i out;
  // A vector is turned but not moved: the translation 10, 20, 30 leaves no trace in the result.
  transVector(r, Vec3i{4096, 0, 0}, out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 4096);
}

// Zero has no set bit, so it answers the full width, 16 or 32. ceilLog2 gives the smallest k with
// 2^k >= v, so 256 gives 8 and 257 gives 9; zero answers -1.
TEST(FixedMath, LeadingZerosAndCeilLog2) {
  EXPECT_EQ(countLeadingZeros16(0), 16);
  EXPECT_EQ(countLeadingZeros16(1), 15);
  EXPECT_EQ(countLeadingZeros32(0), 32);
  EXPECT_EQ(countLeadingZeros32(0x80000000u), 0);
  const struct {
    uint32_t v;
    int32_t k;
  } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {241, 8}, {256, 8}, {257, 9}};
  for (const auto& c : cases) EXPECT_EQ(ceilLog2(c.v), c.k) << c.v;
}

TEST(FixedMath, SoftFloat16) {
  // Packs a signed mantissa in the low half and an exponent in the high half, for a value of m *
  // 2^e: one is 16384 * 2^-14 and 65536 is 16384 * 2^2. The mask keeps a negative mantissa's sign
  // bits out of the exponent.
  auto word = [](int32_t m, int32_t e) {
    return (static_cast<uint32_t>(m) & 0xFFFF) | (static_cast<uint32_t>(e) << 16);
  };
  EXPECT_EQ(SoftFloat16_fromInt(1), word(16384, -14));
  EXPECT_EQ(SoftFloat16_fromInt(0), word(0, -15));
  EXPECT_EQ(SoftFloat16_fromInt(32767), word(32767, 0));
  EXPECT_EQ(SoftFloat16_fromInt(65536), word(16384, 2));
  EXPECT_EQ(SoftFloat16_fromInt(-1), word(-16384, -14));
  EXPECT_EQ(SoftFloat16_fromFixed12(4096), word(16384, -14));
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_fromInt(1000)), 1000);
  // The product is too large for 16 bits but still exact, being 30000 * 2^2.
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_mulIntInt(300, 400)), 120000);
  // Conversion back to an integer drops the fraction: 327.67 gives 327.
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_divIntInt(32767, 100)), 327);
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_mulFixed12(SoftFloat16_fromInt(240), 2048)), 120);
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_divFixed12(SoftFloat16_fromInt(240), 8192)), 120);
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_addInt(SoftFloat16_fromInt(1000), 24)), 1024);
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_add(SoftFloat16_fromInt(3), SoftFloat16_fromInt(5000))), 5003);
  // A zero divisor answers zero rather than trapping.
  EXPECT_EQ(SoftFloat16_toInt(SoftFloat16_div(SoftFloat16_fromInt(5), SoftFloat16_fromInt(0))), 0);
}

// The list refers to the caller's array and does not copy it. While lockCount is not zero a set is
// refused and changes nothing; finalize clears the count and the lock together.
TEST(FixedMath, TransformListsLock) {
  Atrans3iArray list;
  Atrans3iArray_initialize(&list);
  Atrans3i items[2];
  EXPECT_FALSE(Atrans3iArray_isLocked(&list));
  EXPECT_TRUE(Atrans3iArray_set(&list, items, 2));
  list.lockCount = 1;
  EXPECT_TRUE(Atrans3iArray_isLocked(&list));
  EXPECT_FALSE(Atrans3iArray_set(&list, nullptr, 5));
  EXPECT_EQ(list.transforms, items);
  EXPECT_EQ(list.count, 2);
  Atrans3iArray_finalize(&list);
  EXPECT_EQ(list.count, 0);
  EXPECT_FALSE(Atrans3iArray_isLocked(&list));
}

}  // namespace
