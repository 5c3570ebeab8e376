// Figures: the Mbac loader's accept/refuse rules, posture, bones and world
// transforms.
#include <gtest/gtest.h>

#include "act_table_internal.h"
#include "figure_internal.h"
#include "fixture_writer.h"
#include "lumi3d/lumi3d_api.h"
#include "mbac_writer.h"
#include "recording_backend.h"
#include "test_allocator.h"

using namespace l3dtest;

namespace {

struct FigureTest : ::testing::Test {
  TestAllocator alloc;
  Figure figure;
  void SetUp() override {
    // Tests below clear this shared trait, so it is restored before each one.
    recorder().traits.readsTrailers = true;
    Figure_initialize(&figure, &alloc);
  }
  void TearDown() override { Figure_finalize(&figure); }
  bool load(const std::vector<uint8_t>& bytes) {
    MemoryStream s(bytes);
    return Figure_loadMbacData(&figure, &s);
  }
};

// Version-4 header with polygon format 3 and the given counts; no polygons.
Bytes format3Header(uint32_t vertices, uint32_t bones, uint32_t textures, uint32_t patterns, uint32_t colours,
                    int normalFormat = 0, uint32_t colouredTriangles = 0, uint32_t texturedTriangles = 0) {
  Bytes b;
  b.u16(0x424D).s16(4).u8(1).u8(normalFormat).u8(3).u8(1);
  b.u16(vertices).u16(texturedTriangles).u16(0).u16(bones);
  // These five counts follow the bone count in a version 4 header with polygon format 3; the
  // version 4 headers with format 1 built below stop after the bones.
  b.u16(colouredTriangles).u16(0).u16(textures).u16(patterns).u16(colours);
  return b;
}

Bytes withZeroVertices(Bytes b, uint32_t n) {
  // Vertex format 1 stores three 16-bit coordinates, 6 bytes per vertex.
  b.zeros(n * 6);
  return b;
}

TEST_F(FigureTest, LoadsTheQuadModel) {
  ASSERT_TRUE(load(writeMbac(quadModel())));
  EXPECT_EQ(figure.numVertices, 4);
  EXPECT_EQ(figure.numPolygons, 2);
  EXPECT_EQ(Figure_getNumPatterns(&figure), 1);
  // Both triangles fall into the one pattern group.
  EXPECT_EQ(figure.lists[FIGURE_TEXTURED_TRIANGLES].patternTable[1], 2);
  const l3d::FigurePolygon* p = l3d::figurePolygons(&figure, FIGURE_TEXTURED_TRIANGLES);
  EXPECT_EQ(p[1].index[1], 3);
  EXPECT_EQ(p[1].bytes[2], 255);
  EXPECT_EQ(p[0].flags, 0x4000);
  EXPECT_EQ(Figure_getPattern(&figure), 0u);
}

TEST_F(FigureTest, CountLimits) {
  // Each limit is tried at its last accepted value and one above. 21845 vertices make 65535
  // coordinates, the most a 16-bit count can hold, while 21846 would make 65538. With no bones and
  // no polygons, nothing but the counts can cause a refusal.
  const struct {
    uint32_t vertices, textures, patterns, colours;
    bool ok;
  } cases[] = {{21845, 1, 1, 0, true}, {21846, 1, 1, 0, false}, {0, 1, 33, 0, true},  {0, 1, 34, 0, false},
               {0, 17, 1, 0, false},   {0, 16, 1, 256, true},   {0, 1, 1, 257, false}};
  for (const auto& c : cases) {
    Bytes b = withZeroVertices(format3Header(c.vertices, 0, c.textures, c.patterns, c.colours), c.vertices);
    b.zeros(20);
    EXPECT_EQ(load(b.b), c.ok) << c.vertices << " " << c.textures << " " << c.patterns << " " << c.colours;
  }
}

TEST_F(FigureTest, VersionThreeNeedsItsTrailerInTheOpenGlBuild) {
  MbacModel m = quadModel();
  m.trailer = false;
  // Figures need the trailer from version 3 on, unlike action tables, whose version 3 loads
  // without one. Version 2 loads without it even while readsTrailers is set, and version 6 is out
  // of range.
  EXPECT_FALSE(load(writeMbac(m)));
  recorder().traits.readsTrailers = false;
  EXPECT_TRUE(load(writeMbac(m)));
  m.version = 2;
  recorder().traits.readsTrailers = true;
  EXPECT_TRUE(load(writeMbac(m)));
  m.version = 6;
  EXPECT_FALSE(load(writeMbac(m)));
}

TEST_F(FigureTest, PolygonFormatOneAttributeRules) {
  // Bit 0 must be clear for a triangle and set for a quad. Bit 1 becomes flag 0x0001 and bit 2
  // flag 0x0010, on a base of 0x4000 for triangles and 0xC000 for quads: quad attribute 7 gives
  // 0xC011. Quad attribute 9 fails on bit 3.
  const struct {
    bool quad;
    uint16_t attribute;
    bool ok;
    uint16_t flags;
  } cases[] = {{false, 0, true, 0x4000}, {false, 2, true, 0x4001}, {false, 6, true, 0x4011}, {false, 1, false, 0},
               {true, 1, true, 0xC000},  {true, 7, true, 0xC011},  {true, 2, false, 0},      {true, 9, false, 0}};
  for (const auto& c : cases) {
    MbacModel m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    if (c.quad) m.quads = {{c.attribute, {0, 1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8}}};
    else m.triangles = {{c.attribute, {0, 1, 2}, {1, 2, 3, 4, 5, 6}}};
    m.bones = {{4, -1}};
    // An assertion, not an expectation, so the polygon list is not read after an unexpected load
    // result.
    ASSERT_EQ(load(writeMbac(m)), c.ok) << c.quad << " " << c.attribute;
    if (c.ok) {
      EXPECT_EQ(l3d::figurePolygons(&figure, c.quad ? 3 : 2)[0].flags, c.flags);
    }
  }
}

TEST_F(FigureTest, VertexIndexMustBeBelowTheVertexCount) {
  MbacModel m = quadModel();
  // The model has vertices 0 to 3, so 4 is the first index out of range.
  m.triangles[0].index[2] = 4;
  EXPECT_FALSE(load(writeMbac(m)));
}

TEST_F(FigureTest, BoneRules) {
  // Each entry is a vertex count and a parent. In the accepted cases the parent is -1 for a root
  // or the index of an earlier bone, so no chain can loop; the counts of all bones together may
  // not pass the model's four vertices.
  const struct {
    std::vector<MbacBone> bones;
    bool ok;
  } cases[] = {
      {{{2, -1}, {2, 0}}, true},   {{{2, -1}, {1, 0}}, true},   // counts may stay below numVertices
      {{{2, -1}, {3, 0}}, false},                               // and may not exceed it
      {{{2, 0}, {2, -1}}, false},                               // self parent
      {{{2, 1}, {2, 0}}, false},                                // two-cycle
      {{{2, -2}, {2, -1}}, false}, {{{2, -1}, {2, 2}}, false},  // parent == numBones
  };
  for (const auto& c : cases) {
    MbacModel m = quadModel();
    m.bones = c.bones;
    EXPECT_EQ(load(writeMbac(m)), c.ok);
  }
}

TEST_F(FigureTest, LockedFigureIsNotReloaded) {
  ASSERT_TRUE(load(writeMbac(quadModel())));
  ActTable table;
  ActTable_initialize(&table, &alloc);
  // The table locks the figure it holds, and a locked figure refuses a load before its data
  // changes: vertex 0 still reads 0. Letting go of the figure makes the same bytes loadable.
  ActTable_setFigure(&table, &figure);
  MbacModel other = quadModel();
  other.vertices[0] = {9, 9, 9};
  EXPECT_FALSE(load(writeMbac(other)));
  EXPECT_EQ(figure.vertices[0], 0);
  ActTable_setFigure(&table, nullptr);
  EXPECT_TRUE(load(writeMbac(other)));
  EXPECT_EQ(figure.vertices[0], 9);
  ActTable_finalize(&table);
}

TEST_F(FigureTest, FailedLoadLeavesAnEmptyReloadableFigure) {
  ASSERT_TRUE(load(writeMbac(quadModel())));
  MbacModel broken = quadModel();
  // The lone bone names itself as parent, so the load fails late, after vertices and polygons have
  // been described. The earlier model is gone afterwards rather than restored.
  broken.bones = {{4, 0}};
  EXPECT_FALSE(load(writeMbac(broken)));
  EXPECT_EQ(figure.buffer, nullptr);
  EXPECT_EQ(Figure_getNumPatterns(&figure), 0);
  EXPECT_TRUE(load(writeMbac(quadModel())));
  auto bytes = writeMbac(quadModel());
  // Cuts the file at lengths 0, 7, 14 and so on; each of these prefixes must be refused, wherever
  // in the file the data runs out.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    EXPECT_FALSE(load(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut))) << cut;
  }
  alloc.failAfter = 0;
  EXPECT_FALSE(load(bytes));
  alloc.failAfter = -1;
  Figure_finalize(&figure);
  EXPECT_FALSE(load(bytes));  // no allocator after finalize
  // Checked while the figure is finalized, so a block leaked by one of the failed loads above
  // would show up here.
  EXPECT_TRUE(alloc.live.empty());
  // Gives TearDown an initialized figure to finalize.
  Figure_initialize(&figure, &alloc);
}

TEST_F(FigureTest, PackedVerticesAndNormals) {
  BitWriter bits;
  // The low six bits of a run header hold the vertex count minus one and the top two bits select
  // the value width.
  bits.put((1u << 6) | 1, 8);  // run of 2 vertices, 10-bit values
  // -512 and 511 are the ends of the signed 10-bit range; masking keeps the low 10 bits, which the
  // loader has to sign-extend.
  for (int32_t v : {-512, 511, 3, -1, 0, 100}) bits.put(static_cast<uint32_t>(v) & 0x3FF, 10);
  BitWriter normals;
  // An x of 64 is the escape for an axis-aligned normal, followed by a 3-bit axis code in place of
  // y and the sign of z.
  normals.put(64, 7).put(5, 3);                                            // (0, 0, -64)
  normals.put(63, 7).put(static_cast<uint32_t>(-63) & 0x7F, 7).put(0, 1);  // 4096 - 63^2 - 63^2 < 0
  Bytes b;
  b.u16(0x424D).s16(4).u8(2).u8(2).u8(1).u8(1).u16(2).u16(0).u16(0).u16(1);
  // Vertices and normals are separate bit streams appended as whole bytes, so the normals start on
  // a byte boundary.
  b.append(bits.out).append(normals.out);
  b.u16(2).s16(-1);
  for (int v : {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0}) b.s16(v);
  b.zeros(20);
  ASSERT_TRUE(load(b.b));
  const int16_t want[] = {-512, 511, 3, -1, 0, 100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(figure.vertices[i], want[i]);
  EXPECT_EQ(figure.normals[2], -64);
  EXPECT_EQ(figure.normals[3], 63);
  EXPECT_EQ(figure.normals[4], -63);
  // 4096 - 3969 - 3969 = -3842 wraps to 4294963454, whose integer root is 65535; its low 8 bits
  // are 0xFF, or -1 as a signed byte.
  EXPECT_EQ(figure.normals[5], -1);  // iSqrt of a wrapped negative, low 8 bits kept

  // Three bits can encode eight axes but codes 6 and 7 name none. The second normal uses code 0,
  // so the refusal is due to the first.
  for (uint32_t axis : {6u, 7u}) {
    BitWriter bad;
    bad.put(64, 7).put(axis, 3).put(64, 7).put(0, 3);
    Bytes c;
    c.u16(0x424D).s16(4).u8(1).u8(2).u8(1).u8(1).u16(2).u16(0).u16(0).u16(0);
    c.zeros(12).append(bad.out).zeros(20);
    EXPECT_FALSE(load(c.b)) << axis;
  }
}

TEST_F(FigureTest, RunOfPackedVerticesBeyondTheCountIsRefused) {
  BitWriter bits;
  bits.put(2, 8);  // three vertices, 8-bit
  // All nine values are supplied, so the data does not run short; the run is refused because it
  // would write a third vertex into a figure of two.
  for (int i = 0; i < 9; ++i) bits.put(0, 8);
  Bytes b;
  b.u16(0x424D).s16(4).u8(2).u8(0).u8(1).u8(1).u16(2).u16(0).u16(0).u16(0);
  b.append(bits.out).zeros(20);
  EXPECT_FALSE(load(b.b));
}

std::vector<uint8_t> colouredFigure(uint32_t attrWidth, uint32_t depth, uint32_t colourIndex, uint32_t attribute = 0,
                                    uint32_t textures = 1) {
  Bytes b = format3Header(3, 1, textures, 1, 2, 0, 1, 0);
  b.zeros(18);
  BitWriter bits;
  // Five 8-bit fields open the polygon block. The first four are the widths in bits of the
  // attribute, the vertex index, a colour channel and the colour index.
  bits.put(attrWidth, 8).put(2, 8).put(depth, 8).put(1, 8).put(0, 8);
  // Channels come in the order red, green, blue.
  bits.put(1, depth).put(0, depth).put(3, depth);  // colour 0
  bits.put(0, depth).put(3, depth).put(0, depth);  // colour 1
  bits.put(attribute, attrWidth).put(0, 2).put(1, 2).put(2, 2).put(colourIndex, 1);
  b.append(bits.out);
  b.u16(3).s16(-1);
  for (int v : {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0}) b.s16(v);
  b.zeros(20);
  return b.b;
}

TEST_F(FigureTest, ColouredPolygonsOfFormatThree) {
  ASSERT_TRUE(load(colouredFigure(9, 2, 1, 0x1F1)));
  // A 2-bit channel is stretched to 8 bits: 1 becomes 1 * 255 / 3 = 85 (0x55) and 3 becomes 255,
  // so (1, 0, 3) reads 0x5500FF.
  EXPECT_EQ(figure.colors[0], 0x5500FFu);
  EXPECT_EQ(figure.colors[1], 0x00FF00u);
  const l3d::FigurePolygon& p = l3d::figurePolygons(&figure, FIGURE_COLORED_TRIANGLES)[0];
  EXPECT_EQ(p.bytes[0], 1);
  // 1 <- 0; 4 <- 4 set? file bits 0,4,5,6,7,8: 1<-0, 11<-4, 5<-5, 6<-6, 9<-(7 & 8)
  EXPECT_EQ(p.flags, 0x6000 | 0x0002 | 0x0800 | 0x0020 | 0x0040 | 0x0200);
  // Coloured polygons of versions below 5 belong to no group.
  EXPECT_EQ(figure.lists[FIGURE_COLORED_TRIANGLES].patternTable[1], 0);
}

TEST_F(FigureTest, FormatThreeFieldChecks) {
  EXPECT_FALSE(load(colouredFigure(9, 2, 1, 0x004)));  // bit 2 not allowed for coloured polygons
  EXPECT_FALSE(load(colouredFigure(0, 2, 1)));         // widths must be at least 1
  EXPECT_FALSE(load(colouredFigure(9, 0, 1)));
  EXPECT_FALSE(load(colouredFigure(40, 2, 1)));  // wider than a word
  Bytes wide = format3Header(3, 0, 1, 1, 1, 0, 1, 0);
  wide.zeros(18);
  BitWriter bits;
  bits.put(1, 8).put(2, 8).put(33, 8).put(1, 8).put(0, 8);  // colour depth 33 would divide by zero
  // The zero bytes are more than the colour and polygon need, so the refusal does not come from
  // the stream ending early.
  wide.append(bits.out).zeros(40);
  EXPECT_FALSE(load(wide.b));
}

TEST_F(FigureTest, VersionFivePatternTotalsMustMatch) {
  auto build = [](uint32_t patternTriangles) {
    Bytes b;
    b.u16(0x424D).s16(5).u8(1).u8(0).u8(1).u8(1).u16(3).u16(2).u16(0).u16(1);
    b.u16(0).u16(0).u16(patternTriangles).u16(0);  // one group, one texture
    b.zeros(18);
    // The file holds two textured triangles whatever the group table claims, so a table total of 1
    // leaves one triangle in no group and the load is refused.
    for (int t = 0; t < 2; ++t) b.u16(0).u16(0).u16(1).u16(2).zeros(6);
    b.u16(3).s16(-1);
    for (int v : {4096, 0, 0, 0, 0, 4096, 0, 0, 0, 0, 4096, 0}) b.s16(v);
    b.zeros(20);
    return b.b;
  };
  EXPECT_TRUE(load(build(2)));
  EXPECT_FALSE(load(build(1)));
}

TEST_F(FigureTest, PostureFromAnActionTable) {
  MbacModel m = quadModel();
  // Five bones with one vertex apiece need five vertices; the model has four.
  m.vertices.resize(5, {0, 0, 0});
  m.bones = {{1, -1}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
  for (auto& b : m.bones) b.m[3] = 10;
  ASSERT_TRUE(load(writeMbac(m)));
  // The three data words are the single pattern key; the matrices of type 0 are not counted.
  Bytes t = mtraHeader(5, 1, 3, {3, 0, 0, 0, 0, 0, 0, 0}, 3);
  t.s16(10);
  for (int b = 0; b < 3; ++b) {
    t.u8(0);
    for (int v : {4096, 0, 0, 5, 0, 4096, 0, 0, 0, 0, 4096, 0}) t.s16(v);
  }
  t.u16(1).u16(0).u16(0x0003).u16(0);
  t.zeros(20);
  MemoryStream s(t.b);
  ActTable table;
  ActTable_initialize(&table, &alloc);
  ASSERT_TRUE(ActTable_loadMtraData(&table, &s));
  Atrans3i moved;
  Atrans3i_setIdentity(&moved);
  moved.m[3] = 99;
  Figure_setBone(&figure, 4, &moved);
  ActTable_setFigure(&table, &figure);
  // The action's matrix is combined with the bone's loaded one rather than replacing it. With
  // identity rotations the offsets add: 10 + 5 = 15.
  ActTable_figPosture(&table, 0, 0);
  Atrans3i bone;
  for (int b = 0; b < 3; ++b) {
    Figure_getBone(&figure, b, &bone);
    EXPECT_EQ(bone.m[3], 15) << b;
  }
  Figure_getBone(&figure, 3, &bone);
  // The action has three bones and the figure five, so bones 3 and 4 keep what they had: the
  // loaded 10 and the 99 set by hand.
  EXPECT_EQ(bone.m[3], 10);
  Figure_getBone(&figure, 4, &bone);
  EXPECT_EQ(bone.m[3], 99);
  EXPECT_EQ(Figure_getPattern(&figure), 3u);
  EXPECT_EQ(Figure_getNumBones(&figure), 5);
  // Reset brings back the transform from the file, not the last one set.
  Figure_resetBone(&figure, 4);
  Figure_getBone(&figure, 4, &bone);
  EXPECT_EQ(bone.m[3], 10);
  ActTable_setFigure(&table, nullptr);
  ActTable_finalize(&table);
}

TEST_F(FigureTest, WorldTransformsFollowDirtyChains) {
  MbacModel m = quadModel();
  m.vertices.resize(3, {0, 0, 0});
  // The triangles refer to vertex 3, which the resize removed, so they would make the load fail.
  m.triangles.clear();
  m.bones = {{1, -1}, {1, 0}, {1, 1}};
  // Offsets 1, 2 and 4 make the sum show which bones took part: 7 means the whole chain.
  for (int i = 0; i < 3; ++i) m.bones[i].m[3] = static_cast<int16_t>(1 << i);
  ASSERT_TRUE(load(writeMbac(m)));
  Atrans3i w;
  l3d::computeBoneWorldTransform(&figure, 2, w);
  EXPECT_EQ(w.m[3], 7);
  EXPECT_EQ(figure.bones[0].dirty + figure.bones[1].dirty + figure.bones[2].dirty, 0);
  Atrans3i t;
  Atrans3i_setIdentity(&t);
  t.m[3] = 100;
  Figure_setBone(&figure, 1, &t);
  // Bone 2 was not changed itself, yet asking for it picks up the new offset of its parent.
  l3d::computeBoneWorldTransform(&figure, 2, w);
  EXPECT_EQ(w.m[3], 1 + 100 + 4);
  Figure_setBone(&figure, 0, &t);
  // Bone 1 is refreshed here before bone 2, giving 100 + 100. Bone 2 then still answers 1 + 100 +
  // 4 = 105 and not 204, so the order of requests along a chain affects the result.
  l3d::computeBoneWorldTransform(&figure, 1, w);
  EXPECT_EQ(w.m[3], 200);
  // Bone 2's own flag is clear, so it keeps its stored world transform.
  l3d::computeBoneWorldTransform(&figure, 2, w);
  EXPECT_EQ(w.m[3], 105);
}

TEST_F(FigureTest, QueriesOnEmptyFiguresAnswerZero) {
  EXPECT_EQ(Figure_getNumPatterns(&figure), 0);
  EXPECT_EQ(Figure_getNumBones(&figure), 0);
  EXPECT_EQ(Figure_getNumBones(nullptr), 0);
  Atrans3i out{};
  // A marker value: asking for a bone that does not exist must leave the output untouched.
  out.m[0] = 5;
  Figure_getBone(&figure, 0, &out);
  EXPECT_EQ(out.m[0], 5);
  EXPECT_FALSE(Figure_isLocked(&figure));
  EXPECT_FALSE(Figure_loadMbacData(&figure, nullptr));
}

}  // namespace
