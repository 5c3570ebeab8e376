/*
 * Cuts a byte string into loader chunks, feeds them one by one, then puts each root object through
 * the engine's main operations. Errors from those calls are ignored, since a refusal is a valid
 * answer to malformed input. The verdict rests on two counters, live objects and host memory
 * blocks, which must return to their starting values, so everything created on the way is released
 * or destroyed here.
 */
#include "loader_checks.h"

#include <vector>

#include "m3g/m3g_engine.h"
#include "m3g_chunk_writer.h"
#include "test_hooks.h"

namespace m3gfuzz {

namespace {

// Drawing reads every part of the graph that a render can reach: a world through its own
// camera, any other node through one of ours, into a small target of our own.
void render(M3gHandle root) {
  const std::int32_t tag = m3gTag(root);
  const bool node = tag == M3G_TAG_GROUP || tag == M3G_TAG_MESH || tag == M3G_TAG_MORPHING_MESH ||
                    tag == M3G_TAG_SKINNED_MESH || tag == M3G_TAG_SPRITE3D;
  if (tag != M3G_TAG_WORLD && !node) return;
  constexpr std::int32_t kSide = 16;
  // Drawn on in place while bound, so it must outlive m3gReleaseTarget.
  std::vector<std::uint32_t> pixels(kSide * kSide);
  const M3gHandle g = m3gCreateGraphics3D();
  if (m3gBindTarget(g, pixels.data(), kSide, kSide, 0, 0, kSide, kSide, true, 0) == M3G_NO_ERROR) {
    if (tag == M3G_TAG_WORLD) {
      m3gRenderWorld(g, root);
    } else {
      const M3gHandle camera = m3gCreateCamera();
      m3gSetPerspective(camera, 60.0f, 1.0f, 0.1f, 100.0f);
      const M3gHandle away = m3gCreateTransform();
      // Placed at z = 10 and looking down -z, the camera has the node, drawn at the origin, within
      // its 0.1 to 100 depth range.
      m3gTransformPostTranslate(away, 0.0f, 0.0f, 10.0f);
      m3gSetCamera(g, camera, away);
      m3gRenderNode(g, root, 0);
      m3gSetCamera(g, 0, 0);
      m3gDestroy(away);
      m3gRelease(camera);
    }
    m3gReleaseTarget(g);
  }
  m3gDestroy(g);
}

void exercise(M3gHandle root) {
  std::int32_t error = 0;
  m3gAnimate(root, 0, &error);
  m3gAnimate(root, 1000, &error);
  m3gFind(root, 1);
  // The first call only counts, which sizes the buffer for the second.
  const std::int32_t n = m3gReferences(root, nullptr);
  std::vector<M3gHandle> refs(std::size_t(n > 0 ? n : 0));
  m3gReferences(root, refs.data());
  const M3gHandle copy = m3gDuplicate(root);
  m3gRelease(copy);
  const M3gHandle ri = m3gCreateRayIntersection();
  const float origin[3] = {0, 0, 10}, direction[3] = {0, 0, -1};
  m3gPickRay(root, -1, origin, direction, ri, &error);
  m3gDestroy(ri);
  render(root);
}

}  // namespace

bool FeedChunks(const std::uint8_t* data, std::size_t size) {
  m3gRelease(m3gCreateGroup());  // the handle table exists before the count is taken
  const std::int32_t liveBefore = m3gLiveObjectCount();
  const std::int64_t blocksBefore = m3gtest::blocksOut();
  const M3gHandle loader = m3gCreateLoader();
  const m3gtest::Bytes header = m3gtest::headerChunk();
  m3gLoaderFeed(loader, header.data(), std::int32_t(header.size()));
  std::size_t at = 0;
  while (size - at >= 5) {
    std::size_t length = std::size_t(data[at + 1]) | std::size_t(data[at + 2]) << 8 | std::size_t(data[at + 3]) << 16 |
                         std::size_t(data[at + 4]) << 24;
    // Clamping keeps at from passing size, so size - at cannot wrap. With 12 bytes left and a
    // declared length of 300, length becomes 7.
    if (length > size - at - 5) length = size - at - 5;
    std::vector<std::uint8_t> chunk(data + at, data + at + 5 + length);
    // The copied length field must agree with the clamped length.
    chunk[1] = std::uint8_t(length);
    chunk[2] = std::uint8_t(length >> 8);
    chunk[3] = std::uint8_t(length >> 16);
    chunk[4] = std::uint8_t(length >> 24);
    // The loader expects a 4-byte trailer after each chunk's data.
    chunk.insert(chunk.end(), 4, 0);
    m3gLoaderFeed(loader, chunk.data(), std::int32_t(chunk.size()));
    at += 5 + length;
  }
  std::int32_t count = 0;
  M3gHandle* roots = m3gLoaderRoots(loader, &count);
  for (std::int32_t i = 0; i < count; ++i) exercise(roots[i]);
  // The root list and the loader hold host memory themselves, so both go before the counters are
  // compared.
  m3gHostFree(roots);
  m3gDestroy(loader);
  return m3gLiveObjectCount() == liveBefore && m3gtest::blocksOut() == blocksBefore;
}

}  // namespace m3gfuzz
