// The loader's whole-section feed and its roots among a list, the palettes of loaded
// images, and the life of skinned meshes: their skeleton goes with them, and a copy's
// bones are the copied skeleton's nodes.
#include <gtest/gtest.h>

#include <vector>

#include "m3g/m3g_engine.h"
#include "m3g_chunk_writer.h"
#include "test_hooks.h"

namespace {

using m3gtest::Bytes;
using m3gtest::ChunkWriter;

constexpr std::uint8_t kGroupChunk = 9, kImageChunk = 10;

Bytes group(std::uint32_t userId, std::initializer_list<std::uint32_t> children) {
  ChunkWriter w;
  w.object3d(userId).plainNode().u32(std::uint32_t(children.size()));
  for (std::uint32_t c : children) w.u32(c);
  return w.chunk(kGroupChunk);
}

// A section's object data as the feed takes it: chunks without trailers, then one.
Bytes section(std::initializer_list<Bytes> chunks) {
  Bytes out;
  for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end() - 4);
  out.insert(out.end(), 4, 0);
  return out;
}

struct Loaded {
  M3gHandle loader = m3gCreateLoader();
  ~Loaded() { m3gDestroy(loader); }
  void feed(const Bytes& chunk) { ASSERT_TRUE(m3gLoaderFeed(loader, chunk.data(), std::int32_t(chunk.size()))); }
};

// The list an engine call answered, freed; count is read once the call has filled it.
std::vector<M3gHandle> take(M3gHandle* list, const std::int32_t* count) {
  std::vector<M3gHandle> v(list, list + (list ? *count : 0));
  m3gHostFree(list);
  return v;
}

TEST(LoaderSection, FeedsEveryChunkOfASectionAndHandsOutAllObjects) {
  const std::int64_t blocks = m3gtest::blocksOut();
  {
    Loaded l;
    l.feed(m3gtest::headerChunk());
    const Bytes data = section({group(2, {}), group(3, {2})});
    std::int32_t count = 0;
    auto all =
        take(m3gLoaderParseSection(l.loader, data.data(), std::int32_t(data.size()), nullptr, 0, &count), &count);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(m3gUserId(all[0]), 2);
    EXPECT_EQ(m3gUserId(all[1]), 3);
    EXPECT_EQ(m3gParent(all[0]), all[1]);
    // Externals must be the loader's first objects in order.
    const M3gHandle wrongOrder[] = {all[1], all[0]};
    const Bytes more = section({group(4, {})});
    EXPECT_EQ(m3gLoaderParseSection(l.loader, more.data(), std::int32_t(more.size()), wrongOrder, 2, &count), nullptr);
    EXPECT_EQ(m3gLoaderError(l.loader), M3G_ILLEGAL_ARGUMENT);
    EXPECT_EQ(
        take(m3gLoaderParseSection(l.loader, more.data(), std::int32_t(more.size()), all.data(), 2, &count), &count)
            .size(),
        3u);
    // A chunk whose length passes the section's end is refused.
    Bytes cut = section({group(5, {})});
    cut[1] += 1;
    EXPECT_EQ(m3gLoaderParseSection(l.loader, cut.data(), std::int32_t(cut.size()), nullptr, 0, &count), nullptr);
    EXPECT_EQ(m3gLoaderObjectCount(l.loader), 4);  // the header's slot and three groups
  }
  EXPECT_EQ(m3gtest::blocksOut(), blocks);
}

TEST(LoaderSection, RootsAmongAListAreTheListedObjectsNoOtherListedOneHolds) {
  Loaded l;
  l.feed(m3gtest::headerChunk());
  l.feed(group(2, {}));
  l.feed(group(3, {2}));
  l.feed(group(4, {}));
  std::int32_t count = 0;
  auto all = take(m3gLoaderRoots(l.loader, &count), &count);
  ASSERT_EQ(all.size(), 2u);  // 3 holds 2
  const M3gHandle child = m3gChild(all[0], 0, nullptr);
  // Listed alone, the child is a root; listed with its parent, it is not.
  const M3gHandle childAlone[] = {child, all[1]};
  EXPECT_EQ(take(m3gRootsAmong(l.loader, childAlone, 2, &count), &count), std::vector<M3gHandle>({child, all[1]}));
  const M3gHandle withParent[] = {child, all[0], child};
  EXPECT_EQ(take(m3gRootsAmong(l.loader, withParent, 3, &count), &count), std::vector<M3gHandle>({all[0]}));
  const M3gHandle stale[] = {child, 0x7FFFFFFF};
  EXPECT_EQ(m3gRootsAmong(l.loader, stale, 2, &count), nullptr);
  EXPECT_EQ(m3gLoaderError(l.loader), M3G_ILLEGAL_ARGUMENT);
}

TEST(LoaderImages, PalettesResolveAndAnIndexPastThePaletteReadsZero) {
  Loaded l;
  l.feed(m3gtest::headerChunk());
  ChunkWriter w;
  // LUMINANCE_ALPHA, 3 x 1, a palette of two entries, the last index past it.
  w.object3d(2).u8(98).u8(0).u32(3).u32(1).u32(4).u8(10).u8(11).u8(20).u8(21).u32(3).u8(1).u8(0).u8(2);
  l.feed(w.chunk(kImageChunk));
  std::int32_t count = 0;
  auto roots = take(m3gLoaderRoots(l.loader, &count), &count);
  ASSERT_EQ(roots.size(), 1u);
  const std::uint8_t* p = m3gImagePixels(roots[0]);
  EXPECT_EQ(std::vector<std::uint8_t>(p, p + 6), std::vector<std::uint8_t>({20, 21, 10, 11, 0, 0}));
  EXPECT_FALSE(m3gImageIsMutable(roots[0]));
}

struct Skinned {
  M3gHandle array, buffer, strips, skeleton, bone, mesh;
  Skinned() {
    std::int32_t error = 0;
    array = m3gCreateVertexArray(4, 3, 2, &error);
    buffer = m3gCreateVertexBuffer();
    m3gSetPositions(buffer, array, 1, nullptr);
    const std::int32_t lengths[] = {4};
    strips = m3gCreateTriangleStrips(nullptr, 0, 0, lengths, 1, &error);
    skeleton = m3gCreateGroup();
    bone = m3gCreateGroup();
    m3gAddChild(skeleton, bone);
    m3gSetTranslation(bone, 0, 0, 3);
    mesh = m3gCreateSkinnedMesh(buffer, &strips, nullptr, skeleton, 1, &error);
    EXPECT_EQ(error, M3G_NO_ERROR);
  }
  void releaseAllButMesh() {
    for (M3gHandle h : {array, buffer, strips, skeleton, bone}) m3gRelease(h);
  }
};

TEST(SkinnedMeshes, TheSkeletonLivesAsLongAsTheMeshAndCopiesMapTheirBones) {
  const std::int32_t live = m3gLiveObjectCount();
  Skinned s;
  EXPECT_EQ(m3gParent(s.skeleton), s.mesh);
  EXPECT_EQ(m3gAddTransform(s.mesh, s.bone, 2, 1, 2), M3G_NO_ERROR);
  const M3gHandle outside = m3gCreateGroup();
  EXPECT_EQ(m3gAddTransform(s.mesh, outside, 1, 0, 1), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gAddTransform(s.mesh, s.bone, 0, 0, 1), M3G_ILLEGAL_ARGUMENT);
  EXPECT_EQ(m3gAddTransform(s.mesh, s.bone, 1, 65535, 2), M3G_INDEX_OUT_OF_RANGE);
  m3gRelease(outside);
  s.releaseAllButMesh();

  const M3gHandle copy = m3gDuplicate(s.mesh);
  const M3gHandle copiedSkeleton = m3gSkeleton(copy);
  ASSERT_NE(copiedSkeleton, s.skeleton);
  const M3gHandle copiedBone = m3gChild(copiedSkeleton, 0, nullptr);
  std::int32_t indices[4], error = 0;
  float weights[4];
  EXPECT_EQ(m3gBoneVertices(copy, copiedBone, indices, weights, &error), 2);
  EXPECT_EQ(indices[0], 1);
  EXPECT_EQ(indices[1], 2);
  EXPECT_FLOAT_EQ(weights[0], 1.0f);
  const M3gHandle rest = m3gCreateTransform();
  EXPECT_EQ(m3gBoneTransform(copy, copiedBone, rest), M3G_NO_ERROR);
  float m[16];
  m3gTransformGet(rest, m);
  EXPECT_FLOAT_EQ(m[11], -3.0f);
  m3gDestroy(rest);
  // Releasing the meshes frees their skeletons and everything they hold.
  m3gRelease(copy);
  m3gRelease(s.mesh);
  EXPECT_EQ(m3gLiveObjectCount(), live);
}

}  // namespace
