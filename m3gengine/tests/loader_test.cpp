// The loader over chunks written by the test: every object type once, the graph, user
// IDs and user parameters; then hostile chunks, each refused without harm.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "m3g/m3g_engine.h"
#include "m3g_chunk_writer.h"
#include "test_hooks.h"

namespace {

using m3gtest::Bytes;
using m3gtest::ChunkWriter;

// These are the type bytes written at the head of a chunk, not the tags m3gTag answers: a world is
// 22 here and 27 there.
enum Type : std::uint8_t {
  kController = 1,
  kTrack = 2,
  kCamera = 5,
  kGroup = 9,
  kStrips = 11,
  kLight = 12,
  kMesh = 14,
  kSequence = 19,
  kVertexArray = 20,
  kVertexBuffer = 21,
  kWorld = 22,
};

// Indexes: 1 header, 2 vertex array, 3 vertex buffer, 4 strips, 5 sequence, 6 controller,
// 7 track, 8 mesh, 9 camera, 10 light, 11 group, 12 world.
std::vector<Bytes> everyType() {
  // A chunk may refer only to objects already read, so parts come before their users and the order
  // fixes the indexes. Every user ID after the header equals the object's index, which lets a test
  // find an object by its index. Index 0 stands for no object.
  std::vector<Bytes> c{m3gtest::headerChunk()};
  ChunkWriter va;
  // Two-byte components, three to a vertex, stored as they are, three vertices: nine 16-bit values
  // must follow.
  va.object3d(2).u8(2).u8(3).u8(0).u16(3);
  for (int v : {0, 0, 0, 1, 0, 0, 0, 1, 0}) va.u16(std::uint32_t(v));
  c.push_back(va.chunk(kVertexArray));
  ChunkWriter vb;
  // Positions come from object 2 with bias 0 and scale 2; the zeros after them mean no normals, no
  // colours and no texture coordinates.
  vb.object3d(3).u32(0xFFFFFFFF).u32(2).floats({0, 0, 0}).f32(2).u32(0).u32(0).u32(0);
  c.push_back(vb.chunk(kVertexBuffer));
  ChunkWriter strips;
  strips.object3d(4).u8(128).u32(3).u32(0).u32(1).u32(2).u32(1).u32(3);
  c.push_back(strips.chunk(kStrips));
  ChunkWriter seq;
  // Linear, played once, 100 ms long, valid from keyframe 0 to 1, three components, two keyframes.
  // The next line gives the keys: (0, 0, 0) at 0 and (10, 0, 0) at 100.
  seq.object3d(5).u8(176).u8(192).u8(0).u32(100).u32(0).u32(1).u32(3).u32(2);
  seq.u32(0).floats({0, 0, 0}).u32(100).floats({10, 0, 0});
  c.push_back(seq.chunk(kSequence));
  ChunkWriter controller;
  // Speed and weight are 1 and both reference times 0, so sequence time equals world time. An
  // active interval from 0 to 0 means the controller is active at any time.
  controller.object3d(6).f32(1).f32(1).u32(0).u32(0).f32(0).u32(0);
  c.push_back(controller.chunk(kController));
  ChunkWriter track;
  track.object3d(7).u32(5).u32(6).u32(275);
  c.push_back(track.chunk(kTrack));
  ChunkWriter mesh;
  // Track 7 animates this mesh. It draws vertex buffer 3 through one submesh, strips 4, with no
  // appearance.
  mesh.object3d(8, {7}).plainNode().u32(3).u32(1).u32(4).u32(0);
  c.push_back(mesh.chunk(kMesh));
  ChunkWriter camera;
  camera.object3d(9).translatedNode(0, 0, 10).u8(50).floats({60, 1, 1, 100});
  c.push_back(camera.chunk(kCamera));
  ChunkWriter light;
  light.object3d(10).plainNode().floats({1, 0, 0}).u8(0x12).u8(0x34).u8(0x56).u8(130).f32(2).f32(30).f32(4);
  c.push_back(light.chunk(kLight));
  ChunkWriter group;
  group.object3d(11).plainNode().u32(2).u32(8).u32(10);
  c.push_back(group.chunk(kGroup));
  ChunkWriter world;
  // Two children, 11 and 9, then camera 9 again as the active camera, then no background. The
  // empty second parameter checks that a length of 0 is kept as a parameter.
  world.object3d(12, {}, {{5, "hello"}, {6, ""}}).plainNode().u32(2).u32(11).u32(9).u32(9).u32(0);
  c.push_back(world.chunk(kWorld));
  return c;
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creating and releasing one object first lets anything the engine sets up on first use enter
    // the baselines, so that it does not count as a leak in TearDown.
    m3gRelease(m3gCreateGroup());
    live_ = m3gLiveObjectCount();
    blocks_ = m3gtest::blocksOut();
    loader_ = m3gCreateLoader();
  }
  void TearDown() override {
    // The loader holds counts on what it read, so it must go before the totals are compared.
    m3gDestroy(loader_);
    EXPECT_EQ(m3gLiveObjectCount(), live_);
    EXPECT_EQ(m3gtest::blocksOut(), blocks_);
  }
  bool feed(const Bytes& chunk) { return m3gLoaderFeed(loader_, chunk.data(), std::int32_t(chunk.size())); }
  // Copies the engine's list and frees it, as the caller must. The handles carry no count of their
  // own: they stay valid only while the loader or another holder keeps the objects. A null list
  // with n 0 gives an empty vector.
  std::vector<M3gHandle> roots() {
    std::int32_t n = 0;
    M3gHandle* list = m3gLoaderRoots(loader_, &n);
    std::vector<M3gHandle> r(list, list + n);
    m3gHostFree(list);
    return r;
  }
  M3gHandle loader_ = 0;
  std::int32_t live_ = 0;
  std::int64_t blocks_ = 0;
};

TEST_F(Loader, EveryObjectTypeComesBackAsAGraph) {
  for (const Bytes& c : everyType()) ASSERT_TRUE(feed(c)) << m3gLoaderError(loader_);
  EXPECT_EQ(m3gLoaderObjectCount(loader_), 12);
  const std::vector<M3gHandle> r = roots();
  // Only the world is a root, because every other object is referred to by a later one.
  ASSERT_EQ(r.size(), 1u);
  const M3gHandle world = r[0];
  EXPECT_EQ(m3gTag(world), M3G_TAG_WORLD);
  // Indexed by user ID; the two leading zeros are fillers, as the loop starts at 2.
  const std::int32_t tags[] = {0, 0, 25, 26, 24, 12, 2, 3, 15, 6, 13, 10, 27};
  for (std::int32_t id = 2; id <= 12; ++id) EXPECT_EQ(m3gTag(m3gFind(world, id)), tags[id]) << id;

  const M3gHandle camera = m3gFind(world, 9);
  EXPECT_EQ(m3gActiveCamera(world), camera);
  EXPECT_EQ(m3gParent(camera), world);
  float p[4];
  EXPECT_EQ(m3gProjectionParameters(camera, p), M3G_PERSPECTIVE);
  EXPECT_EQ(p[3], 100.0f);
  m3gGetTranslation(camera, p);
  EXPECT_EQ(p[2], 10.0f);
  const M3gHandle light = m3gFind(world, 10);
  EXPECT_EQ(m3gLightColor(light), 0x123456);
  EXPECT_EQ(m3gLightMode(light), M3G_OMNI);
  EXPECT_EQ(m3gSpotExponent(light), 4.0f);

  ASSERT_EQ(m3gUserParameterCount(world), 2);
  std::int32_t id = 0, length = -1;
  const std::uint8_t* bytes = nullptr;
  ASSERT_TRUE(m3gUserParameter(world, 0, &id, &length, &bytes));
  EXPECT_EQ(id, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), std::size_t(length)), "hello");
  ASSERT_TRUE(m3gUserParameter(world, 1, &id, &length, &bytes));
  EXPECT_EQ(id, 6);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(m3gUserParameter(world, 2, &id, &length, &bytes));

  // The mesh's translation track runs from 0 to 10 over 100 ms.
  const M3gHandle mesh = m3gFind(world, 8);
  std::int32_t error = -1;
  // Time 50 is halfway between the keys at 0 and 100, so x is 0 + 0.5 * 10 = 5.
  m3gAnimate(world, 50, &error);
  EXPECT_EQ(error, M3G_NO_ERROR);
  m3gGetTranslation(mesh, p);
  EXPECT_FLOAT_EQ(p[0], 5.0f);

  // The graph outlives the loader while someone holds it.
  m3gRetain(world);
  // The retain must come first: until then the loader's count is what keeps the world alive. The
  // new loader gives TearDown one to destroy.
  m3gDestroy(loader_);
  loader_ = m3gCreateLoader();
  EXPECT_EQ(m3gTag(mesh), M3G_TAG_MESH);
  m3gRelease(world);
  // The world's last count is gone, and the mesh, held only through the graph, goes with it.
  EXPECT_EQ(m3gTag(mesh), 0);
}

TEST_F(Loader, ExternalObjectsTakeTheNextIndexes) {
  ASSERT_TRUE(feed(m3gtest::headerChunk()));
  const M3gHandle external = m3gCreateCamera();
  EXPECT_EQ(m3gLoaderAddExternal(loader_, external), M3G_NO_ERROR);
  EXPECT_EQ(m3gLoaderAddExternal(loader_, 0), M3G_NULL_ARGUMENT);
  // The loader keeps its own count, so the camera survives this. The header is index 1 and the
  // camera took 2, which is the child the group names.
  m3gRelease(external);
  ChunkWriter group;
  group.object3d(1).plainNode().u32(1).u32(2);
  ASSERT_TRUE(feed(group.chunk(kGroup)));
  const std::vector<M3gHandle> r = roots();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(m3gParent(external), r[0]);
}

TEST_F(Loader, RootsAreNoneWhenNothingLoaded) {
  // Starts at 7 so that the 0 below must have been written by the call.
  std::int32_t n = 7;
  EXPECT_EQ(m3gLoaderRoots(loader_, &n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m3gLoaderSetFileType(loader_, 6), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gLoaderSetFileType(loader_, 2), M3G_NO_ERROR);
}

// Overwrites the length field, bytes 1 to 4 after the type byte, and leaves data and trailer as
// they were. The chunk must hold at least five bytes.
Bytes withLength(Bytes chunk, std::uint32_t length) {
  std::memcpy(&chunk[1], &length, 4);
  return chunk;
}

struct Hostile {
  const char* name;
  Bytes chunk;  // fed after the header and a plain group (index 2)
};

std::vector<Hostile> hostileChunks() {
  std::vector<Hostile> h;
  // The count is passed apart from the indexes so that the two can disagree. The writer is
  // returned, not the chunk, so a case can append more fields.
  auto group = [](std::uint32_t children, std::initializer_list<std::uint32_t> indexes) {
    ChunkWriter w;
    w.object3d(0).plainNode().u32(children);
    for (std::uint32_t i : indexes) w.u32(i);
    return w;
  };
  // The hostile chunk would itself become index 3, so 4 names nothing and 3, in the next case,
  // would make the group its own child.
  h.push_back({"index past the objects read", group(1, {4}).chunk(kGroup)});
  h.push_back({"index of the chunk itself", group(1, {3}).chunk(kGroup)});
  h.push_back({"index of the header", group(1, {1}).chunk(kGroup)});
  // At four bytes an index this count needs 0x100000000 bytes, which is 0 in 32 bits: a size check
  // done in 32 bits would let it through.
  h.push_back({"child count beyond the chunk", group(0x40000000, {2}).chunk(kGroup)});
  ChunkWriter t;
  t.object3d(0).u32(2).u32(0).u32(275);
  h.push_back({"reference of the wrong kind", t.chunk(kTrack)});
  ChunkWriter va;
  // Three vertices of three two-byte values need 18 bytes, and only 4 follow.
  va.object3d(0).u8(2).u8(3).u8(0).u16(3).u16(1).u16(2);
  h.push_back({"vertex values cut short", va.chunk(kVertexArray)});
  // The chunk's length includes the extra byte, so only a check that the object used up all its
  // data can notice it.
  Bytes trailing = group(0, {}).u8(0).chunk(kGroup);
  h.push_back({"bytes after the object", trailing});
  ChunkWriter badBool;
  badBool.object3d(0).u8(2);
  h.push_back({"a boolean of 2", badBool.chunk(kGroup)});
  // The group's data is 26 bytes, so 1000 runs past the end and 3 stops inside the first field.
  h.push_back({"length longer than the chunk", withLength(group(0, {}).chunk(kGroup), 1000)});
  h.push_back({"length shorter than the chunk", withLength(group(0, {}).chunk(kGroup), 3)});
  h.push_back({"a second header", m3gtest::headerChunk()});
  h.push_back({"an unknown object type", group(0, {}).chunk(99)});
  ChunkWriter seq;
  seq.object3d(0).u8(176).u8(192).u8(0).u32(100).u32(0).u32(0).u32(3).u32(0x7FFFFFFF).u32(0);
  h.push_back({"keyframe count beyond the chunk", seq.chunk(kSequence)});
  ChunkWriter nan;
  // The value is written as raw bits, 0x7FC00000 being a quiet NaN.
  nan.object3d(0).u8(176).u8(192).u8(0).u32(100).u32(0).u32(0).u32(1).u32(1).u32(0).u32(0x7FC00000);
  h.push_back({"a NaN keyframe value", nan.chunk(kSequence)});
  ChunkWriter params;
  params.object3d(0, {}, {{1, "a"}, {1, "b"}}).plainNode().u32(0);
  h.push_back({"one user parameter ID twice", params.chunk(kGroup)});
  ChunkWriter paramLength;
  // Written by hand because object3d always writes a value's true length. The value would start at
  // offset 20, and 20 + 0xFFFFFFF0 wraps to 4 in 32 bits, which looks in range.
  paramLength.u32(0).u32(0).u32(1).u32(1).u32(0xFFFFFFF0);
  h.push_back({"user parameter longer than the chunk", paramLength.chunk(kGroup)});
  ChunkWriter camera;
  camera.object3d(0).plainNode().u8(50).floats({200, 1, 1, 10});
  h.push_back({"a perspective of 200 degrees", camera.chunk(kCamera)});
  ChunkWriter strips;
  // One strip of length 2, while a triangle needs three indices.
  strips.object3d(0).u8(0).u32(0).u32(1).u32(2);
  h.push_back({"a strip of two indices", strips.chunk(kStrips)});
  // Too short even for the type byte and the four-byte length.
  h.push_back({"a chunk of four bytes", Bytes{9, 0, 0, 0}});
  return h;
}

TEST_F(Loader, HostileChunksAreRefusedAndLeaveTheLoadedObjects) {
  // Each case gets a fresh loader, so one refusal cannot affect the next. The count must stay at
  // 2, header and plain group, and a good chunk must still load afterwards.
  for (const Hostile& h : hostileChunks()) {
    SCOPED_TRACE(h.name);
    M3gHandle loader = m3gCreateLoader();
    ASSERT_TRUE(m3gLoaderFeed(loader, m3gtest::headerChunk().data(), std::int32_t(m3gtest::headerChunk().size())));
    ChunkWriter plain;
    plain.object3d(0).plainNode().u32(0);
    const Bytes g = plain.chunk(kGroup);
    ASSERT_TRUE(m3gLoaderFeed(loader, g.data(), std::int32_t(g.size())));
    EXPECT_FALSE(m3gLoaderFeed(loader, h.chunk.data(), std::int32_t(h.chunk.size())));
    EXPECT_EQ(m3gLoaderError(loader), M3G_ILLEGAL_ARGUMENT);
    EXPECT_EQ(m3gLoaderObjectCount(loader), 2);
    EXPECT_TRUE(m3gLoaderFeed(loader, g.data(), std::int32_t(g.size()))) << "the loader goes on";
    m3gDestroy(loader);
  }
}

TEST_F(Loader, AChildClaimedTwiceIsRefused) {
  ASSERT_TRUE(feed(m3gtest::headerChunk()));
  ChunkWriter light;
  light.object3d(0).plainNode().floats({1, 0, 0}).u8(0).u8(0).u8(0).u8(129).f32(1).f32(45).f32(0);
  ASSERT_TRUE(feed(light.chunk(kLight)));
  ChunkWriter group;
  group.object3d(0).plainNode().u32(1).u32(2);
  ASSERT_TRUE(feed(group.chunk(kGroup)));
  // The same bytes were accepted a moment ago; now the light at index 2 already has a parent, and
  // a node can have only one.
  EXPECT_FALSE(feed(group.chunk(kGroup)));
}

TEST_F(Loader, AChunkBeforeTheHeaderIsRefused) {
  ChunkWriter group;
  group.object3d(0).plainNode().u32(0);
  EXPECT_FALSE(feed(group.chunk(kGroup)));
  EXPECT_EQ(m3gLoaderObjectCount(loader_), 0);
}

TEST_F(Loader, OutOfMemoryDuringAFeedFailsItCleanly) {
  const std::vector<Bytes> chunks = everyType();
  // Budgets 0, 3, 6 up to 57 make the feeds fail at different depths. The loader is created before
  // the limit is set, so only the feeds run short, and TearDown checks that nothing leaked.
  for (std::int64_t budget = 0; budget < 60; budget += 3) {
    M3gHandle loader = m3gCreateLoader();
    m3gtest::setAllocationBudget(budget);
    for (const Bytes& c : chunks)
      if (!m3gLoaderFeed(loader, c.data(), std::int32_t(c.size()))) {
        EXPECT_EQ(m3gLoaderError(loader), M3G_OUT_OF_MEMORY);
        // Later chunks refer by index to the one that failed, so feeding on would fail for another
        // reason than memory.
        break;
      }
    m3gtest::setAllocationBudget(-1);
    m3gDestroy(loader);
  }
}

}  // namespace
