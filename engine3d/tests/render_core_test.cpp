// Render context state, draw calls, command lists and the sorted list that
// reaches the back end (the recording back end of the tests).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "lumi3d/lumi3d_api.h"
#include "mbac_writer.h"
#include "recording_backend.h"
#include "test_allocator.h"

using namespace l3dtest;

namespace {

// Gives each test a fresh Render on a TestAllocator and a 64 by 64 frame of 16-bit pixels. What a
// draw call produced is read from the recorder after a flush. Teardown finalizes the Render and
// expects no live allocation, so a test must finalize its own textures and figures, and one that
// finalizes the Render itself must initialize it again before it returns.
struct RenderTest : ::testing::Test {
  TestAllocator alloc;
  Render render;
  std::vector<uint16_t> frame = std::vector<uint16_t>(64 * 64);
  void SetUp() override {
    // The recorder is reached through a function and outlives a test, so it is reset here. Its
    // traits are copied out first and put back, which keeps them whatever the reset does to them;
    // then drawFigureV2Flushes is forced on.
    Recorder& r = recorder();
    const auto traits = r.traits;
    r.reset();
    r.traits = traits;
    r.traits.drawFigureV2Flushes = true;
    Render_initialize(&render, &alloc);
    Render_setVram(&render, 64, 64, 64, frame.data());
  }
  void TearDown() override {
    Render_finalize(&render);
    EXPECT_TRUE(alloc.live.empty());
  }
  // Builds a 4 by 4 image whose texels are index 1, the white entry of a two-entry palette, and
  // loads it as an ordinary texture (kind 0). The caller owns the result and must finalize it
  // after the Render has let go of it, or teardown finds live memory.
  Texture loadedTexture() {
    Texture t;
    Texture_initialize(&t, &alloc);
    MemoryStream s(bmp8(4, 4, {0, 0xFFFFFF}, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(4, 1))));
    EXPECT_TRUE(Texture_loadBmpData(&t, &s, 0));
    return t;
  }
  // Valid only once a flush has been recorded, because back() needs a non-empty list. The
  // reference points into that list, so take it again after another flush.
  const std::vector<FlushedPolygon>& lastFlush() { return recorder().flushes.back(); }
};

TEST_F(RenderTest, Defaults) {
  // Bit 8 is semi-transparency, so a new Render starts with blending on and with light (1), sphere
  // map (2) and toon (4) off.
  EXPECT_EQ(Render_getAttribute(&render), 8);
  EXPECT_EQ(render.clipRight, 4096);
  EXPECT_EQ(render.lightVector.z, -4096);
  EXPECT_EQ(render.perspective, 0);
}

TEST_F(RenderTest, ClampingTable) {
  // Clip edges are limited to the signed 16-bit range: -40000 becomes -32768 and 40000 becomes
  // 32767, while 10 and 20 pass unchanged.
  Render_setClipRect(&render, -40000, 10, 40000, 20);
  EXPECT_EQ(render.clipLeft, -32768);
  EXPECT_EQ(render.clipTop, 10);
  EXPECT_EQ(render.clipRight, 32767);
  EXPECT_EQ(render.clipBottom, 20);
  // Ambient light is held to 0..4096, where 4096 stands for full light.
  Render_setAmbientLight(&render, -5);
  EXPECT_EQ(render.ambient, 0);
  Render_setAmbientLight(&render, 5000);
  EXPECT_EQ(render.ambient, 4096);
  const Vec3i down{0, 0, 4096};
  // The stored vector is the direction negated and scaled by the strength. 20000 is cut to 16384,
  // so z is -16384. lightDirection64 leaves the strength out: 4096 / 64 = 64, negated.
  Render_setDirectionLight(&render, &down, 20000);
  EXPECT_EQ(render.lightVector.z, -16384);
  EXPECT_EQ(render.lightDirection64.z, -64);
  // A null direction leaves the vector as it was; the strength of 1 passed with it has no effect
  // on it either.
  Render_setDirectionLight(&render, nullptr, 1);
  EXPECT_EQ(render.lightVector.z, -16384);
  // Four attribute bits exist, so 0xFF is stored as 15. Taking away semi-transparency leaves 15 -
  // 8 = 7, and then light and sphere map take 1 and 2 away, leaving the toon bit 4.
  Render_setAttribute(&render, 0xFF);
  EXPECT_EQ(Render_getAttribute(&render), 15);
  Render_enableSemiTransparent(&render, false);
  EXPECT_EQ(Render_getAttribute(&render), 7);
  Render_enableLight(&render, false);
  Render_enableSphereMap(&render, false);
  EXPECT_EQ(Render_getAttribute(&render), 4);
}

TEST_F(RenderTest, PerspectiveRefusalsKeepThePreviousProjection) {
  // A near distance of 0 is refused outright, so the Render stays orthographic.
  Render_setPerspectiveFov(&render, 0, 100, 512);
  EXPECT_EQ(render.perspective, 0);
  // An angle of 0 is not refused but raised to the smallest one. The projection switches on here,
  // and the call with angle 2 further down must give the same scale.
  Render_setPerspectiveFov(&render, 10, 100, 0);
  ASSERT_EQ(render.perspective, 1);
  const Atrans3i atTwo = render.projection;
  const SoftFloat16 scaleTwo = render.scaleX;
  Render_setPerspectiveFov(&render, 10, 100, 2);
  EXPECT_EQ(render.scaleX, scaleTwo);
  // The upper end works the same way: 4000 is cut to 2046, so both calls must give equal scales.
  Render_setPerspectiveFov(&render, 10, 100, 4000);
  const SoftFloat16 scaleMax = render.scaleX;
  Render_setPerspectiveFov(&render, 10, 100, 2046);
  EXPECT_EQ(render.scaleX, scaleMax);
  // Three refusals in a row: near equal to far, a zero width and a negative height. The scale must
  // still be that of the last accepted call.
  Render_setPerspectiveFov(&render, 100, 100, 512);
  Render_setPerspectiveW(&render, 10, 100, 0);
  Render_setPerspectiveWH(&render, 10, 100, 10, -1);
  EXPECT_EQ(render.scaleX, scaleMax);
  (void)atTwo;
  // depth coefficients: A - B / z is 0 at near and 32767 at far (to rounding)
  Render_setPerspectiveW(&render, 10, 1000, 4096);
  // Both conditions together give B = 10 A and A = 32767 / 0.99, about 33098. The tolerance of 40
  // leaves room for rounding in the two coefficients and in the division.
  EXPECT_NEAR(render.depthA - render.depthB / 10, 0, 40);
  EXPECT_NEAR(render.depthA - render.depthB / 1000, 32767, 40);
}

TEST_F(RenderTest, TransPointInBothModes) {
  Render_setScreenCenter(&render, 32, 32);
  Vec3i out;
  const Vec3i in{5, -3, 7};
  // In orthographic mode the centre is added and depth passes through: 5 + 32 = 37, -3 + 32 = 29,
  // z stays 7.
  ASSERT_TRUE(Render_transPoint(&render, &out, &in));
  EXPECT_EQ(out.x, 37);
  EXPECT_EQ(out.y, 29);
  EXPECT_EQ(out.z, 7);
  // Scales are in 4096 units, so 8192 doubles x: 5 * 2 + 32 = 42.
  Render_setOrthographicScale(&render, 8192, 4096);
  ASSERT_TRUE(Render_transPoint(&render, &out, &in));
  EXPECT_EQ(out.x, 42);
  // 64-pixel frame, view width 64 at the near plane 64 away: one pixel per unit there.
  Render_setPerspectiveW(&render, 64, 1000, 64 * 4096);
  // At depth 128, twice the near distance of 64, sizes halve: 10 * 64 / 128 = 5 pixels from the
  // centre.
  const Vec3i ahead{10, 0, 128};
  ASSERT_TRUE(Render_transPoint(&render, &out, &ahead));
  EXPECT_EQ(out.x, 32 + 5);
  Render_setScreenCenter(&render, 0, 0);
  ASSERT_TRUE(Render_transPoint(&render, &out, &ahead));
  EXPECT_EQ(out.x, 5);  // the centre applies at once in perspective mode
  // Depth 5 lies in front of the near plane at 64, so there is no screen point to give and the
  // call reports false. A null output is refused as well.
  const Vec3i behind{0, 0, 5};
  EXPECT_FALSE(Render_transPoint(&render, &out, &behind));
  EXPECT_FALSE(Render_transPoint(&render, nullptr, &ahead));
}

TEST_F(RenderTest, TextureArrays) {
  Texture a = loadedTexture(), b = loadedTexture(), empty;
  Texture_initialize(&empty, &alloc);
  // Has the shape that the cast to RenderTextureArray relies on, a count followed by pointers. It
  // has room for 17 entries, so that a count one above the 16 slots is still backed by real
  // storage.
  struct {
    int32_t count;
    Texture* t[17];
  } arr{};
  arr.count = 17;
  ASSERT_TRUE(Render_setTexture(&render, &a));
  // Too large a count is refused before a slot is touched, so the texture set just before stays in
  // slot 0.
  EXPECT_FALSE(Render_setTextureArray(&render, reinterpret_cast<RenderTextureArray*>(&arr)));
  EXPECT_EQ(render.textures[0], &a);
  arr.count = 3;
  arr.t[0] = &a, arr.t[1] = &empty, arr.t[2] = &b;
  // A mixed array returns false but is still applied: the two loaded textures take slots 0 and 2,
  // and the slot of the texture without an image becomes null.
  EXPECT_FALSE(Render_setTextureArray(&render, reinterpret_cast<RenderTextureArray*>(&arr)));
  EXPECT_EQ(render.textures[0], &a);
  EXPECT_EQ(render.textures[1], nullptr);
  EXPECT_EQ(render.textures[2], &b);
  // Slot 0 held this texture already. Setting it again must release the old hold as it takes the
  // new one, so the count is 1 and not 2.
  EXPECT_EQ(a.lockCount, 1);
  // The sphere slot refuses a texture loaded as an ordinary one.
  EXPECT_FALSE(Render_setSphereTexture(&render, &a));
  // A null array is a valid request to empty the slots, and it gives back their locks.
  EXPECT_TRUE(Render_setTextureArray(&render, nullptr));
  EXPECT_EQ(a.lockCount, 0);
  // Slots run from 0 to 15, so index 16 is ignored and the old index stays.
  Render_setTextureIndex(&render, 16);
  EXPECT_EQ(render.textureIndex, 0);
  Texture_finalize(&a), Texture_finalize(&b), Texture_finalize(&empty);
}

TEST_F(RenderTest, CommandListResults) {
  // Result 0 means the list ran to its end, 1 that it does not begin with the start word
  // 0xFE000001, 2 that it breaks off or holds that kind of word out of place, and 3 an unknown
  // command. For example, 0x81000002 passes over two words and succeeds, while 0x81000003 with two
  // words left gives 2. The 99 after 0x80000000 is not reached, since that word ends the list.
  const struct {
    std::vector<int32_t> words;
    int32_t result;
  } cases[] = {
      {{static_cast<int32_t>(0xFE000001)}, 0},
      {{static_cast<int32_t>(0xFE000002)}, 1},
      {{}, 1},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0x84000000), 1, 2}, 2},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0x83000003), static_cast<int32_t>(0x80000000), 99}, 0},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0x83000001), static_cast<int32_t>(0x77000000)}, 3},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0xFE000002)}, 2},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0x81000002), 5, 5}, 0},
      {{static_cast<int32_t>(0xFE000001), static_cast<int32_t>(0x81000003), 5, 5}, 2},
      {{static_cast<int32_t>(0xFE000001), 0x03010000, 0, 0, 0, 1, 0, 0}, 2},
  };
  // The cases share one Render, so state set by one list is still there for the next.
  for (const auto& c : cases) {
    RenderIntArray list{static_cast<int32_t>(c.words.size()), c.words.data()};
    EXPECT_EQ(Render_drawCommandList(&render, &list), c.result);
  }
  // The last list to set attributes was the one that then met an unknown command. Its 0x83000001
  // still counts: commands before the failure are not undone.
  EXPECT_EQ(Render_getAttribute(&render), 1);
  EXPECT_EQ(Render_drawCommandList(&render, nullptr), 1);
}

// The list sets the clip from four operands (1, 2, 30, 40), draws one triangle from nine
// coordinates and one colour, and closes with 0x82000000. The test makes no flush call of its own,
// so the single recorded flush comes from running the list.
TEST_F(RenderTest, CommandListDrawsAndSetsState) {
  const std::vector<int32_t> words = {static_cast<int32_t>(0xFE000001),
                                      static_cast<int32_t>(0x84000000),
                                      1,
                                      2,
                                      30,
                                      40,
                                      static_cast<int32_t>(0x03010400),
                                      0,
                                      0,
                                      0,
                                      10,
                                      0,
                                      0,
                                      0,
                                      10,
                                      0,
                                      0xFF0000,
                                      static_cast<int32_t>(0x82000000)};
  RenderIntArray list{static_cast<int32_t>(words.size()), words.data()};
  EXPECT_EQ(Render_drawCommandList(&render, &list), 0);
  EXPECT_EQ(render.clipRight, 30);
  ASSERT_EQ(recorder().flushes.size(), 1u);
  ASSERT_EQ(lastFlush().size(), 1u);
  EXPECT_EQ(lastFlush()[0].record.colour, 0xFF0000u);
  EXPECT_EQ(lastFlush()[0].record.flags, 0x5010);
}

TEST_F(RenderTest, PrimitiveArrayChecksAndColourModes) {
  // Only the first 27 values are passed on: nine vertices, enough for three triangles.
  const int32_t v[36] = {0, 0, 0, 4, 0, 0, 0, 4, 0, 1, 1, 0, 5, 1, 0, 1, 5, 0, 2, 2, 0, 6, 2, 0, 2, 6, 0};
  const int32_t colours[9] = {0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9};
  const int32_t tex[6] = {1, 2, 3, 4, 5, 6};
  RenderIntArray verts{27, v}, cols{9, colours}, tex5{5, tex}, tex6{6, tex};
  // A primitive count of zero succeeds without drawing, even though no other array is given.
  EXPECT_TRUE(Render_drawPrimitive(&render, 0x03000000, &verts, nullptr, nullptr, nullptr));
  // A textured triangle needs three coordinate pairs, so five values are one short. The next two
  // calls are refused for an unknown primitive type and for missing vertices.
  EXPECT_FALSE(Render_drawPrimitive(&render, 0x03013000, &verts, nullptr, &tex5, nullptr));
  EXPECT_FALSE(Render_drawPrimitive(&render, 0x06010000, &verts, nullptr, nullptr, nullptr));
  EXPECT_FALSE(Render_drawPrimitive(&render, 0x03010000, nullptr, nullptr, nullptr, nullptr));
  // textured wins over coloured
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03013C00, &verts, nullptr, &tex6, &cols));
  ASSERT_TRUE(Render_flush(&render));
  // One record in the flush also shows that none of the refused calls left anything in the queue.
  ASSERT_EQ(lastFlush().size(), 1u);
  EXPECT_EQ(l3d::kindOf(lastFlush()[0].record.flags), l3d::kKindTextured);
  EXPECT_EQ(lastFlush()[0].record.bytes[5], 6);
  // three points with one colour
  RenderIntArray three{9, v};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x01030400, &three, nullptr, nullptr, &cols));
  // three triangles with a colour per vertex take the first three colours
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03030C00, &verts, nullptr, nullptr, &cols));
  ASSERT_TRUE(Render_flush(&render));
  // The colours are sorted before they are compared, so the check does not depend on the order of
  // the records. Three points give 1, 1, 1 and the three triangles give 1, 2, 3.
  std::vector<uint32_t> got;
  for (const auto& p : lastFlush()) got.push_back(p.record.colour);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<uint32_t>{1, 1, 1, 1, 2, 3}));
}

// Corners arrive in order around the quad, while the record wants them as 0, 1, 3, 2, so that two
// triangles can share the middle edge. Vertex indices and texture bytes must be swapped together:
// byte 4 is 6, the u of corner 3, and byte 6 is 4, the u of corner 2.
TEST_F(RenderTest, QuadRecordsTakeTheStripOrder) {
  const int32_t v[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
  const int32_t tex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  RenderIntArray verts{12, v}, uv{8, tex};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x04013000, &verts, nullptr, &uv, nullptr));
  ASSERT_TRUE(Render_flush(&render));
  const auto& r = lastFlush()[0].record;
  EXPECT_EQ(r.flags, 0xC010);
  EXPECT_EQ(r.index[2] - r.index[0], 3u);
  EXPECT_EQ(r.index[3] - r.index[0], 2u);
  EXPECT_EQ(r.bytes[4], 6);
  EXPECT_EQ(r.bytes[6], 4);
}

TEST_F(RenderTest, OpaqueByKeyInQueueOrderThenBlendedFarToNear) {
  // Blending must be on in the Render as well as in the command; with this bit off, the order
  // tested here would not arise.
  Render_setAttribute(&render, 8);
  const int32_t near3[9] = {0, 0, 10, 1, 0, 10, 0, 1, 10};
  const int32_t far3[9] = {0, 0, 90, 1, 0, 90, 0, 1, 90};
  const int32_t colour = 0x00FF00;
  RenderIntArray n{9, near3}, f{9, far3}, c{1, &colour};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010400, &n, nullptr, nullptr, &c));  // opaque 1
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010420, &n, nullptr, nullptr, &c));  // half, near
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010440, &f, nullptr, nullptr, &c));  // add, far
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010400, &f, nullptr, nullptr, &c));  // opaque 2
  ASSERT_TRUE(Render_flush(&render));
  const auto& out = lastFlush();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].sortKey, out[1].sortKey);
  EXPECT_LT(out[0].record.index[0], out[1].record.index[0]);  // equal keys keep queue order
  // Opaque polygons carry 0x7FFF in the upper half of the key, above the depths used here, so a
  // descending sort puts them in front.
  EXPECT_EQ(out[0].sortKey >> 16, 0x7FFF);
  // 21845 is 65536 / 3 rounded down, so the average depth comes out slightly low: 270 * 21845 >>
  // 16 is 89, and for the near triangle 30 * 21845 >> 16 is 9.
  EXPECT_EQ(out[2].sortKey >> 16, 89);  // (90 * 3) * 21845 >> 16
  EXPECT_EQ(out[3].sortKey >> 16, 9);
}

TEST_F(RenderTest, ManyBlendedPolygonsSortDescending) {
  std::vector<int32_t> v;
  for (int i = 0; i < 300; ++i) {
    // 7919 has no factor in common with 1000, so the 300 depths are distinct and arrive in
    // scattered order, which gives the sort real work.
    const int z = (i * 7919) % 1000;
    for (int k = 0; k < 3; ++k) v.insert(v.end(), {k, k == 2, z});
  }
  std::vector<int32_t> colours(300, 5);
  RenderIntArray verts{static_cast<int32_t>(v.size()), v.data()}, c{300, colours.data()};
  // The count field of a command is eight bits wide, so 300 triangles need three calls of 100
  // (0x64). Each part starts i * 9 values in, as a triangle has nine coordinates.
  for (int i = 0; i < 300; i += 100) {
    RenderIntArray part{300 * 3, v.data() + i * 9};
    ASSERT_TRUE(Render_drawPrimitive(&render, 0x03640820, &part, nullptr, nullptr, &c));
  }
  ASSERT_TRUE(Render_flush(&render));
  const auto& out = lastFlush();
  ASSERT_EQ(out.size(), 300u);
  for (size_t i = 1; i < out.size(); ++i) EXPECT_GE(out[i - 1].sortKey, out[i].sortKey);
  (void)verts;
}

TEST_F(RenderTest, FigureGroupsAndLocks) {
  Figure figure;
  Figure_initialize(&figure, &alloc);
  MemoryStream s(writeMbac(quadModel()));
  ASSERT_TRUE(Figure_loadMbacData(&figure, &s));
  Texture t = loadedTexture();
  ASSERT_TRUE(Render_setTexture(&render, &t));
  Figure_setPattern(&figure, 1);
  ASSERT_TRUE(Render_drawFigure(&render, &figure));
  EXPECT_TRUE(Figure_isLocked(&figure));
  // One lock belongs to the texture slot and one to the queued figure. The flush returns the
  // second, and finalizing the Render returns the first.
  EXPECT_EQ(t.lockCount, 2);
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_FALSE(Figure_isLocked(&figure));
  EXPECT_EQ(lastFlush().size(), 4u);  // group 0 queued twice
  EXPECT_EQ(lastFlush()[0].materialEntry.texture, &t);
  // Vertices reach the back end with 12 fraction bits and half a unit added: 100 * 4096 + 2048.
  EXPECT_EQ(recorder().lastVertices[3].x, 100 * 4096 + 2048);
  Render_finalize(&render);
  EXPECT_EQ(t.lockCount, 0);
  // Teardown finalizes the Render once more, so it has to be a valid one again.
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
  Figure_finalize(&figure);
}

TEST_F(RenderTest, FigureMasksFollowTheAttributes) {
  MbacModel m = quadModel();
  m.triangles[0].attribute = 6;  // transparent + double-sided
  m.triangles.resize(1);
  Figure figure;
  Figure_initialize(&figure, &alloc);
  MemoryStream s(writeMbac(m));
  ASSERT_TRUE(Figure_loadMbacData(&figure, &s));
  // With light, sphere map, toon and blending switched off, nothing from the Render's switches is
  // let through to the flags of the polygon.
  Render_setAttribute(&render, 0);
  ASSERT_TRUE(Render_drawFigure(&render, &figure));
  ASSERT_TRUE(Render_flush(&render));
  EXPECT_EQ(lastFlush()[0].record.flags, 0x4011);
  Figure_finalize(&figure);
}

// The call takes its toon setting from the texture in slot 0 and writes it back to the Render's
// attributes: a toon texture sets bit 4 and hands its parameters to the back end, a normal one
// clears the bit.
TEST_F(RenderTest, DrawFigureV2AppliesTheToonOfSlotZero) {
  Figure figure;
  Figure_initialize(&figure, &alloc);
  MemoryStream s(writeMbac(quadModel()));
  ASSERT_TRUE(Figure_loadMbacData(&figure, &s));
  Render_setAttribute(&render, 4);
  ASSERT_TRUE(Render_drawFigure_v2(&render, &figure));
  EXPECT_EQ(Render_getAttribute(&render), 4);  // empty slot keeps the bit
  Texture t = loadedTexture();
  Texture_setToonShader(&t, 11, 22, 33);
  ASSERT_TRUE(Render_setTexture(&render, &t));
  Render_setAttribute(&render, 0);
  ASSERT_TRUE(Render_drawFigure_v2(&render, &figure));
  EXPECT_EQ(Render_getAttribute(&render), 4);
  EXPECT_EQ(recorder().toon[1], 22);
  Texture_setNormalShader(&t);
  ASSERT_TRUE(Render_drawFigure_v2(&render, &figure));
  EXPECT_EQ(Render_getAttribute(&render), 0);
  // With the back end not ready, the call must report failure. The flag is put back straight
  // after, before cleanup, because the recorder is shared between tests.
  recorder().ready = false;
  EXPECT_FALSE(Render_drawFigure_v2(&render, &figure));
  recorder().ready = true;
  Render_finalize(&render);
  Render_initialize(&render, &alloc);
  Texture_finalize(&t);
  Figure_finalize(&figure);
}

// Draws 255 points a call until one is refused. The bounds allow 254 to 257 successful calls, as
// 254 * 255 = 64770 and 257 * 255 = 65535. The refused call empties the whole queue, not just its
// own points, so the same call then succeeds.
TEST_F(RenderTest, CycleAbovePolygonLimitFailsAndIsDropped) {
  std::vector<int32_t> v(255 * 3, 0);
  const int32_t colour = 1;
  RenderIntArray verts{static_cast<int32_t>(v.size()), v.data()}, c{1, &colour};
  int calls = 0;
  while (Render_drawPrimitive(&render, 0x01FF0400, &verts, nullptr, nullptr, &c)) ++calls;
  EXPECT_GE(calls * 255, 65024 - 255);
  EXPECT_LE(calls * 255, 65536);
  EXPECT_EQ(render.polygonCount, 0);
  EXPECT_EQ(render.vertexCount, 0);
  EXPECT_TRUE(Render_drawPrimitive(&render, 0x01FF0400, &verts, nullptr, nullptr, &c));
}

TEST_F(RenderTest, AllocatorFailuresFailDrawCallsWithoutLeaks) {
  const int32_t v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int32_t colour = 1;
  RenderIntArray verts{9, v}, c{1, &colour};
  // Lets the allocator give out a few more blocks each round before it fails, so the failure moves
  // to a later step. Results are ignored inside the loop, since a round may succeed; leaks show up
  // at teardown.
  for (int64_t budget = 0; budget < 6; ++budget) {
    alloc.failAfter = budget;
    Render_drawPrimitive(&render, 0x03010400, &verts, nullptr, nullptr, &c);
    Render_flush(&render);
  }
  alloc.failAfter = -1;
  EXPECT_TRUE(Render_drawPrimitive(&render, 0x03010400, &verts, nullptr, nullptr, &c));
  EXPECT_TRUE(Render_flush(&render));
}

TEST_F(RenderTest, ImmediateModeDrawsCompletePrimitives) {
  EXPECT_EQ(Render_beginPrimitive(&render, 0x03000000), 3);
  Render_setColor(&render, 1, 2, 3);
  // Seven vertices make two triangles, and the seventh is dropped when the primitive ends.
  for (int i = 0; i < 7; ++i) Render_setVertex(&render, i, i * 2, 5);
  Render_endPrimitive(&render);
  Render_setVertex(&render, 1, 1, 1);  // no primitive open
  ASSERT_TRUE(Render_flush(&render));
  ASSERT_EQ(lastFlush().size(), 2u);
  EXPECT_EQ(lastFlush()[0].record.colour, 0x010203u);
  // The return value is the type asked for, not a sign of success: type 9 comes back as 9, yet
  // immType stays 0 and nothing is open.
  EXPECT_EQ(Render_beginPrimitive(&render, 0x09000000), 9);
  EXPECT_EQ(render.immType, 0);
}

TEST_F(RenderTest, Flush2RunsToTheEnd) {
  // An empty queue is a finished one, so the result is 0 and the back end receives no flush; the
  // count of 1 below depends on that.
  EXPECT_EQ(Render_flush2(&render), 0);
  const int32_t v[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int32_t colour = 1;
  RenderIntArray verts{9, v}, c{1, &colour};
  ASSERT_TRUE(Render_drawPrimitive(&render, 0x03010400, &verts, nullptr, nullptr, &c));
  EXPECT_EQ(Render_flush2(&render), 0);
  EXPECT_EQ(recorder().flushes.size(), 1u);
  recorder().ready = false;
  EXPECT_EQ(Render_flush2(&render), -1);
  EXPECT_FALSE(Render_flush(&render));
  recorder().ready = true;
}

}  // namespace

namespace {

// The intensity byte of the lighting rule for a light straight down the view axis
// (light vector (0,0,-4096) after Render_setDirectionLight((0,0,4096), 4096)) and a
// primitive normal in 4096 units: d = (nz >> 6) * ((-4096 * 255) >> 2).
int expectedIntensity(int32_t ambient, int32_t nz) {
  // The light term is positive for normals that face the viewer. A normal of -4096 gives -64 *
  // -261120 = 0xFF0000, which is intensity 255. The shift rounds down, so -63 and -64 both become
  // -1 and light alike.
  const int64_t d = static_cast<int64_t>(nz >> 6) * ((-4096 * 255) >> 2);
  // A normal turned away adds nothing and takes nothing from the ambient part. Ambient 4096 alone
  // gives 4096 * 4080 = 0xFF0000, already full intensity.
  const int64_t s = static_cast<int64_t>(ambient) * 4080 + (d > 0 ? d : 0);
  return s >= 0xFF0000 ? 255 : static_cast<int>(s >> 16);
}

// Command word of a lit triangle list: per-vertex (3) or per-triangle (2) normals,
// one colour, the lighting bit of the command.
uint32_t litTriangles(int32_t count, int normalMode) {
  // The count sits in bits 16 to 23 and must stay below 256, or it would spill into the type. One
  // triangle with a normal per vertex gives 0x03010701.
  return 0x03000000u | static_cast<uint32_t>(count) << 16 | 1u << 10 | static_cast<uint32_t>(normalMode) << 8 | 1u;
}

}  // namespace

TEST_F(RenderTest, LitPrimitiveIntensitiesFollowTheLightingRule) {
  Render_enableLight(&render, true);
  const Vec3i down{0, 0, 4096};
  Render_setDirectionLight(&render, &down, 4096);
  const int32_t verts[9] = {0, 0, 0, 8, 0, 0, 0, 8, 0};
  const int32_t colour = 0xFFFFFF;
  RenderIntArray va{9, verts}, ca{1, &colour};
  // The cases cover full, half and no direct light, ambient light that saturates by itself, and
  // normals around the step of 64. With ambient 2000, -63 gives (8160000 + 261120) >> 16 = 128,
  // and -3000 goes past the top and is held at 255.
  struct Case {
    int32_t ambient;
    int32_t nz[3];
  } cases[] = {
      {0, {-4096, -2048, 4096}},
      {1024, {0, -1024, -4095}},
      {4096, {-4096, 0, 64}},
      {2000, {-63, -64, -3000}},
  };
  for (const Case& c : cases) {
    Render_setAmbientLight(&render, c.ambient);
    // The light runs along z, so x and y stay 0 and the z values need not form unit vectors.
    const int32_t normals[9] = {0, 0, c.nz[0], 0, 0, c.nz[1], 0, 0, c.nz[2]};
    RenderIntArray na{9, normals};
    ASSERT_TRUE(Render_drawPrimitive(&render, litTriangles(1, 3), &va, &na, nullptr, &ca));
    ASSERT_TRUE(Render_flush(&render));
    ASSERT_EQ(recorder().lastVertices.size(), 3u);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(recorder().lastVertices[k].intensity, expectedIntensity(c.ambient, c.nz[k]))
          << "ambient " << c.ambient << " nz " << c.nz[k];
    // One normal per triangle lights its three vertices alike.
    const int32_t one[3] = {0, 0, c.nz[1]};
    RenderIntArray oa{3, one};
    ASSERT_TRUE(Render_drawPrimitive(&render, litTriangles(1, 2), &va, &oa, nullptr, &ca));
    ASSERT_TRUE(Render_flush(&render));
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(recorder().lastVertices[k].intensity, expectedIntensity(c.ambient, c.nz[1])) << c.ambient;
  }
}

// A vertex array longer than the command needs: only the normals the command asks for
// are read, even when the vertex array holds a hundred times more vertices. The normals
// end at a page that cannot be read.
TEST_F(RenderTest, LitPrimitiveWithALongVertexArrayReadsOnlyItsNormals) {
  Render_enableLight(&render, true);
  const long page = sysconf(_SC_PAGESIZE);
  // Maps two pages and takes all access from the second, so a read one value past the normals
  // stops the test instead of going unnoticed.
  void* pages = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(pages, MAP_FAILED);
  ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
  for (int normalMode : {3, 2}) {
    const int32_t needed = normalMode == 3 ? 9 : 3;
    // Counts back from the page boundary so that the last normal ends exactly on it: nine values
    // for normals per vertex, three for one per triangle.
    int32_t* normals = reinterpret_cast<int32_t*>(static_cast<char*>(pages) + page) - needed;
    for (int32_t i = 0; i < needed; ++i) normals[i] = i % 3 == 2 ? -4096 : 0;
    // The command asks for one triangle of three vertices; the other 300 are there to tempt a loop
    // that runs over the vertex array.
    std::vector<int32_t> verts(303 * 3, 0);
    for (int32_t i = 0; i < 303; ++i) verts[i * 3] = i % 8, verts[i * 3 + 1] = (i / 8) % 8;
    const int32_t colour = 0xFFFFFF;
    RenderIntArray va{static_cast<int32_t>(verts.size()), verts.data()}, na{needed, normals}, ca{1, &colour};
    ASSERT_TRUE(Render_drawPrimitive(&render, litTriangles(1, normalMode), &va, &na, nullptr, &ca));
    ASSERT_TRUE(Render_flush(&render));
    // Only a lower bound is checked, since the vertices beyond the triangle may reach the back end
    // too.
    ASSERT_GE(recorder().lastVertices.size(), 3u);
    // Per-triangle normals spread over the triangle only when the array holds
    // exactly its vertices; otherwise vertex i takes normal i and the rest stay dark.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(recorder().lastVertices[k].intensity, normalMode == 3 || k == 0 ? 255 : 0) << normalMode;
  }
  munmap(pages, 2 * page);
}
