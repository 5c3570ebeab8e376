// Action tables: accept/refuse rules of the Mtra loader, track and pattern
// evaluation, figure holding.
#include <gtest/gtest.h>

#include "fixture_writer.h"
#include "lumi3d/lumi3d_api.h"
#include "recording_backend.h"
#include "test_allocator.h"

using namespace l3dtest;

namespace {

// One action of `frames` frames with one bone of key type 5 (direction
// track) whose keys are given, and an optional pattern block (version 5).
std::vector<uint8_t> directionTable(int version, int frames, const std::vector<Key3>& keys,
                                    const std::vector<PatternKey>& pattern = {}, bool trailer = true,
                                    int extraDataWords = 0, int declaredType5 = 1) {
  // The header's data word count covers the keys: four words for a vector key (frame, x, y, z) and
  // three for a pattern key (frame, low half, high half). One direction key and no pattern
  // therefore declare 4 words.
  uint32_t words = static_cast<uint32_t>(keys.size()) * 4 + static_cast<uint32_t>(pattern.size()) * 3;
  Bytes b =
      mtraHeader(version, 1, 1, {0, 0, 0, 0, 0, static_cast<uint32_t>(declaredType5), 0, 0}, words + extraDataWords);
  b.s16(frames).u8(5);
  putTrack3(b, keys);
  if (version == 5) {
    // Version 5 carries the pattern block even when it has no keys; the count is then 0.
    b.u16(static_cast<uint32_t>(pattern.size()));
    for (const auto& k : pattern) b.u16(k.frame).u16(k.mask & 0xFFFF).u16(k.mask >> 16);
  }
  if (trailer && version >= 4) b.zeros(20);
  return b.b;
}

struct ActTableTest : ::testing::Test {
  TestAllocator alloc;
  ActTable table;
  void SetUp() override {
    // The recorder's traits outlive a test, and one test here switches this one off, so it is set
    // again before each test.
    recorder().traits.readsTrailers = true;
    ActTable_initialize(&table, &alloc);
  }
  void TearDown() override { ActTable_finalize(&table); }
  // The bytes are taken by value, so a caller can load a vector and then alter a copy of it. Loads
  // go into the same table, which lets a test check what a failed load does to earlier contents.
  bool load(std::vector<uint8_t> bytes) {
    MemoryStream s(std::move(bytes));
    return ActTable_loadMtraData(&table, &s);
  }
};

TEST_F(ActTableTest, RefusesBadHeaders) {
  const std::vector<Key3> keys = {{0, 0, 0, 4096}};
  auto good = directionTable(4, 10, keys);
  EXPECT_TRUE(load(good));
  // Versions 1 and 6 lie just outside the accepted range of 2 to 5.
  for (int version : {1, 6}) EXPECT_FALSE(load(directionTable(version, 10, keys))) << version;
  auto reversed = good;
  std::swap(reversed[0], reversed[1]);
  EXPECT_FALSE(load(reversed));
  // The first load had put one action in the table, so 0 here shows that a refused load also drops
  // the earlier contents.
  EXPECT_EQ(ActTable_getNumActions(&table), 0);
}

TEST_F(ActTableTest, TrailerRulesDependOnTheBuild) {
  const std::vector<Key3> keys = {{0, 0, 0, 4096}};
  EXPECT_TRUE(load(directionTable(2, 10, keys, {}, false)));
  EXPECT_TRUE(load(directionTable(3, 10, keys, {}, false)));
  // From version 4 on the 20-byte trailer is required, but just while readsTrailers is set; the
  // same bytes load once it is cleared.
  EXPECT_FALSE(load(directionTable(4, 10, keys, {}, false)));
  recorder().traits.readsTrailers = false;
  EXPECT_TRUE(load(directionTable(4, 10, keys, {}, false)));
}

TEST_F(ActTableTest, RefusesTrackRuleViolations) {
  // The accepted case has a key at frame 10 of a 10-frame action: the end frame itself is allowed,
  // and 11 is the first one refused.
  const struct {
    std::vector<Key3> keys;
    bool ok;
  } cases[] = {
      {{{0, 0, 0, 1}, {10, 0, 0, 1}}, true},
      {{{1, 0, 0, 1}}, false},                 // first frame not 0
      {{{0, 0, 0, 1}, {0, 0, 0, 1}}, false},   // repeated frame
      {{{0, 0, 0, 1}, {11, 0, 0, 1}}, false},  // beyond frameCount
      {{}, false},                             // empty track
  };
  for (const auto& c : cases) EXPECT_EQ(load(directionTable(4, 10, c.keys)), c.ok);
}

TEST_F(ActTableTest, RefusesWrongDeclaredCountsAndDataWords) {
  const std::vector<Key3> keys = {{0, 0, 0, 1}};
  // The single key needs 4 data words and one bone of type 5; the first load declares 5 words, the
  // second declares two such bones.
  EXPECT_FALSE(load(directionTable(4, 10, keys, {}, true, 1)));
  EXPECT_FALSE(load(directionTable(4, 10, keys, {}, true, 0, 2)));
  // Identity keys have no body but still count.
  Bytes b = mtraHeader(4, 1, 2, {0, 1, 0, 0, 0, 0, 0, 0}, 0);
  b.s16(5).u8(1).u8(1).zeros(20);
  EXPECT_FALSE(load(b.b));
  Bytes ok = mtraHeader(4, 1, 2, {0, 2, 0, 0, 0, 0, 0, 0}, 0);
  ok.s16(5).u8(1).u8(1).zeros(20);
  EXPECT_TRUE(load(ok.b));
  // The count for type 7 matches the bone, so the refusal comes from the key type itself.
  Bytes type7 = mtraHeader(4, 1, 1, {0, 0, 0, 0, 0, 0, 0, 1}, 0);
  type7.s16(5).u8(7).zeros(20);
  EXPECT_FALSE(load(type7.b));
  Bytes negativeFrames = mtraHeader(4, 1, 1, {0, 1, 0, 0, 0, 0, 0, 0}, 0);
  negativeFrames.s16(-1).u8(1).zeros(20);
  EXPECT_FALSE(load(negativeFrames.b));
}

TEST_F(ActTableTest, RefusesCountsThatWouldOverflowTheBlock) {
  // Huge declared counts and data words: the block size is computed in 64
  // bits and refused rather than wrapped to a small block.
  Bytes b = mtraHeader(4, 65535, 65535, {0, 0, 65535, 0, 0, 0, 0, 0}, 0xFFFFFFFFu);
  // 65535 * 65535 is 4294836225, just under 2^32, so even two bytes per action and bone would wrap
  // a 32-bit size.
  EXPECT_FALSE(load(b.b));
}

TEST_F(ActTableTest, FramesAndTrackInterpolation) {
  EXPECT_TRUE(load(directionTable(4, 30, {{0, 0, 0, 4096}})));
  // Frames are 16.16 fixed point: 30 * 65536 = 1966080. Action indices outside the table answer 0.
  EXPECT_EQ(ActTable_getNumFrames(&table, 0), 1966080);
  EXPECT_EQ(ActTable_getMaxFrame(&table, 0), 1966080);
  EXPECT_EQ(ActTable_getNumFrames(&table, 1), 0);
  EXPECT_EQ(ActTable_getNumFrames(&table, -1), 0);
  EXPECT_EQ(ActTable_getNumAction(&table), 1);

  // Type 6: translation track interpolated; x of the translation is the value.
  Bytes b = mtraHeader(4, 1, 1, {0, 0, 0, 0, 0, 0, 1, 0}, 8 + 4 + 2);
  b.s16(10).u8(6);
  putTrack3(b, {{0, 0, 0, 0}, {10, 100, -32768, 32767}});
  putTrack3(b, {{0, 0, 0, 4096}});
  putTrack1(b, {{0, 0}});
  b.zeros(20);
  ASSERT_TRUE(load(b.b));
  // At frame 5.5 of 10 the fraction is 360448 / 10 = 36044. With rounding, x is (100 * 36044 +
  // 32768) >> 16 = 55, and y is -18022. Times before the first key or after the last hold that
  // key's value.
  const struct {
    int32_t frame, x, y, z;
  } cases[] = {{5 * 65536 + 32768, 55, -18022, 18021},
               {10 * 65536, 100, -32768, 32767},
               {20 * 65536, 100, -32768, 32767},
               {-5, 0, 0, 0},
               {0, 0, 0, 0}};
  for (const auto& c : cases) {
    Atrans3i m;
    ActTable_getBone(&table, 0, 0, c.frame, &m);
    EXPECT_EQ(m.m[3], c.x) << c.frame;
    EXPECT_EQ(m.m[7], c.y) << c.frame;
    EXPECT_EQ(m.m[11], c.z) << c.frame;
    EXPECT_EQ(m.m[0], 4096);
  }
}

TEST_F(ActTableTest, ExtremeKeysWrapLikeThirtyTwoBits) {
  // (k.v - p.v) * t overflows 32 bits for a 65535 difference near t = 65535.
  Bytes b = mtraHeader(4, 1, 1, {0, 0, 0, 0, 0, 0, 1, 0}, 8 + 4 + 2);
  b.s16(1).u8(6);
  putTrack3(b, {{0, -32768, 0, 0}, {1, 32767, 0, 0}});
  putTrack3(b, {{0, 0, 0, 4096}});
  putTrack1(b, {{0, 0}});
  b.zeros(20);
  ASSERT_TRUE(load(b.b));
  Atrans3i m;
  ActTable_getBone(&table, 0, 0, 65535, &m);
  // 65535 * 65535 + 0x8000 is 4294868993, which reads as -98303 in a signed 32-bit value; shifted
  // right by 16 it is -2, so x is -32770. Arithmetic in 64 bits would give 32766 and fail the
  // test.
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(65535) * 65535u + 0x8000u) >> 16;
  EXPECT_EQ(m.m[3], -32768 + wrapped);
}

TEST_F(ActTableTest, PatternSteps) {
  ASSERT_TRUE(load(directionTable(5, 20, {{0, 0, 0, 4096}}, {{0, 1}, {10, 6}})));
  EXPECT_EQ(ActTable_getPattern(&table, 0, 0), 1u);
  // Patterns step rather than interpolate: the first mask holds up to the last fraction before
  // frame 10. Negative times also take the first key.
  EXPECT_EQ(ActTable_getPattern(&table, 0, 9 * 65536 + 65535), 1u);
  EXPECT_EQ(ActTable_getPattern(&table, 0, 10 * 65536), 6u);
  EXPECT_EQ(ActTable_getPattern(&table, 0, 100 * 65536), 6u);
  EXPECT_EQ(ActTable_getPattern(&table, 0, -100), 1u);
  EXPECT_EQ(ActTable_getPattern(&table, 1, 0), 0u);
  ASSERT_TRUE(load(directionTable(5, 20, {{0, 0, 0, 4096}}, {{0, 0x12345678}})));
  EXPECT_EQ(ActTable_getPattern(&table, 0, 15 * 65536), 0x12345678u);
  // Version 4 has no pattern block, so the mask is 0 and nothing remains of the version 5 table
  // loaded before it.
  ASSERT_TRUE(load(directionTable(4, 20, {{0, 0, 0, 4096}})));
  EXPECT_EQ(ActTable_getPattern(&table, 0, 0), 0u);
}

TEST_F(ActTableTest, KeyTypesGiveTheirTransforms) {
  // Five bones use key types 0 to 4 in order. The 24 data words are the track keys alone: 14 for
  // type 2, 4 for type 3 and 6 for type 4. The matrix of type 0 and the fixed values of type 3 are
  // not counted.
  Bytes b = mtraHeader(4, 1, 5, {1, 1, 1, 1, 1, 0, 0, 0}, 3 * 4 + 2 + 4 + 4 + 2);
  b.s16(10);
  b.u8(0);
  for (int i = 0; i < 12; ++i) b.s16(i - 6);
  b.u8(1);
  b.u8(2);
  putTrack3(b, {{0, 1, 2, 3}});
  putTrack3(b, {{0, 4096, 8192, 4096}});
  putTrack3(b, {{0, 0, 0, 4096}});
  putTrack1(b, {{0, 0}});
  b.u8(3).s16(7).s16(8).s16(9);
  putTrack3(b, {{0, 0, 0, -4096}});
  b.s16(0);
  b.u8(4);
  putTrack3(b, {{0, 0, 0, 4096}});
  // An angle of 1024 is a quarter turn, 4096 being a full one, hence m[1] = -4096 below.
  putTrack1(b, {{0, 1024}});
  b.zeros(20);
  ASSERT_TRUE(load(b.b));
  Atrans3i m;
  ActTable_getBone(&table, 0, 0, 0, &m);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(m.m[i], i - 6);
  ActTable_getBone(&table, 0, 1, 0, &m);
  EXPECT_EQ(m.m[0], 4096);
  EXPECT_EQ(m.m[3], 0);
  ActTable_getBone(&table, 0, 2, 0, &m);
  // Type 2 combines translation (1, 2, 3) with scale (4096, 8192, 4096), where 4096 stands for
  // 1.0: m[5] shows the doubled y axis and m[11] the z offset.
  EXPECT_EQ(m.m[5], 8192);
  EXPECT_EQ(m.m[11], 3);
  ActTable_getBone(&table, 0, 3, 0, &m);
  // Type 3 has a fixed translation (7, 8, 9); its direction along negative z turns the y axis
  // over.
  EXPECT_EQ(m.m[5], -4096);
  EXPECT_EQ(m.m[3], 7);
  ActTable_getBone(&table, 0, 4, 0, &m);
  EXPECT_EQ(m.m[1], -4096);
  EXPECT_EQ(m.m[3], 0);
  m.m[0] = 12345;
  ActTable_getBone(&table, 0, 5, 0, &m);  // bone == numBones writes nothing
  EXPECT_EQ(m.m[0], 12345);
}

TEST_F(ActTableTest, FailedLoadReleasesTheHeldFigureAndCanBeRetried) {
  Figure figure;
  Figure_initialize(&figure, &alloc);
  ActTable_setFigure(&table, &figure);
  EXPECT_TRUE(Figure_isLocked(&figure));
  // Version 1 is refused at the header, yet the figure is let go all the same, so after a failed
  // load the caller must set the figure again.
  EXPECT_FALSE(load(directionTable(1, 10, {{0, 0, 0, 1}})));
  EXPECT_FALSE(Figure_isLocked(&figure));
  EXPECT_TRUE(load(directionTable(4, 10, {{0, 0, 0, 1}})));
  ActTable_setFigure(&table, &figure);
  // TearDown finalizes this table once more, so a second finalize has to be accepted.
  ActTable_finalize(&table);
  EXPECT_FALSE(Figure_isLocked(&figure));
  EXPECT_FALSE(load(directionTable(4, 10, {{0, 0, 0, 1}})));  // no allocator after finalize
  Figure_finalize(&figure);
}

TEST_F(ActTableTest, EveryAllocatorFailureLeavesAnEmptyTable) {
  alloc.failAfter = 0;
  EXPECT_FALSE(load(directionTable(4, 10, {{0, 0, 0, 1}})));
  alloc.failAfter = -1;
  EXPECT_TRUE(load(directionTable(4, 10, {{0, 0, 0, 1}})));
  // A null stream counts as a failed load: it also discards the table loaded just above, which is
  // why no block is left alive at the end.
  EXPECT_FALSE(ActTable_loadMtraData(&table, nullptr));
  EXPECT_EQ(ActTable_getNumActions(&table), 0);
  EXPECT_TRUE(alloc.live.empty());
}

}  // namespace
