// Natives of the geometry classes: VertexArray, VertexBuffer, IndexBuffer,
// TriangleStripArray, Mesh, MorphingMesh, SkinnedMesh and Sprite3D. Most of a scene's
// data passes here, always through temporary buffers the engine may read and fill.
#include <algorithm>
#include <cstring>

#include "gl3d/m3g/m3g_natives.h"

using quor::M3gErrors;
using quor::M3gNativeCall;
using quor::OmHandle;
using namespace quor;

namespace {

// Bytes in a Java float: array lengths count elements, while buffers and region copies are
// measured in bytes.
constexpr std::int32_t kFloat = 4;

// A float array lent with room for at least minimum floats (zero beyond the array), so
// the engine may read or write its fixed count whatever the array's length.
float* lendFloats(M3gNativeCall& c, OmHandle array, std::int32_t length, std::int32_t minimum) {
  // The larger count decides the size: a bias of 2 floats with a minimum of 3 gets 12 bytes, of
  // which the copy below fills the first 8.
  auto* b = static_cast<float*>(c.buffer(std::max(length, minimum) * kFloat));
  // An empty or absent array skips the copy but still yields a buffer of the minimum size. Null
  // comes back only when the buffer could not be had, and the callers turn that into an
  // out-of-memory error.
  if (b && length > 0) omHandleIF_getRawArrayRegion(array, 0, length * kFloat, b);
  return b;
}

// VertexArray set and get: elements of elementSize bytes; values crossing is
// count × components elements.
void vertexValues(bool set, std::int32_t elementSize) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  if (s) {
    const std::int32_t first = c.intParam(1), count = c.intParam(2);
    std::int32_t length = 0;
    OmHandle array = c.arrayParam(3, &length);
    // A set needs the array's contents, a get only room of the same size. Six shorts make 12 bytes
    // either way.
    void* b = length >= 0 ? (set ? c.lend(array, length * elementSize) : c.buffer(length * elementSize)) : nullptr;
    if (!b) {
      c.raiseOutOfMemory();
    } else if (set) {
      m3gVertexArraySet(s, first, count, b, length * elementSize);
    } else if (m3gVertexArrayGet(s, first, count, b, length * elementSize) == M3G_NO_ERROR) {
      // Only the requested vertices go back: 2 vertices of 3 shorts copy 12 bytes, and the rest of
      // a longer array keeps its values. If the engine reports an error, the array is not written
      // at all.
      c.copyBack(array, b, count * m3gVertexComponentCount(s) * elementSize);
    }
  }
  c.returnVoid();
}

// Mesh constructors: the vertex buffer at parameter 1, then the object lists.
struct MeshLists {
  // The two lists are obtained from the call object and not freed by the natives, so use them only
  // while that object lives.
  M3gHandle vertexBuffer = 0;
  M3gHandle* submeshes = nullptr;
  M3gHandle* appearances = nullptr;
  std::int32_t submeshCount = 0;
  // Tells only that memory did not run out. The appearances can still be null when this is true.
  bool complete = false;
};

// The appearances must directly follow the submeshes: parameters 2 and 3 for Mesh and SkinnedMesh,
// 3 and 4 for MorphingMesh, which has its targets at 2.
MeshLists readMeshLists(M3gNativeCall& c, std::int32_t submeshParam) {
  MeshLists m;
  m.vertexBuffer = c.peerParam(1);
  std::int32_t submeshes = 0, appearances = 0;
  m.submeshes = c.peerList(submeshParam, &submeshes);
  m.appearances = c.peerList(submeshParam + 1, &appearances);
  // A negative count must not reach the engine, so it becomes 0.
  m.submeshCount = std::max(submeshes, 0);
  // The engine reads one appearance a submesh: a shorter list cannot be passed.
  if (m.appearances && appearances < m.submeshCount) m.appearances = nullptr;
  // The state belongs to the whole call, so it also covers a list fetched from c before this
  // function ran.
  m.complete = !c.outOfMemory();
  return m;
}

}  // namespace

// VertexArray.
M3G_NATIVE(VertexArray, makeI) {
  M3gNativeCall c;
  std::int32_t error = 0;
  quor::m3gReturnNew(c, m3gCreateVertexArray(c.intParam(1), c.intParam(2), c.intParam(3), &error));
}
M3G_DISPOSERS(VertexArray, m3gRelease)
M3G_INT_OF_SELF(VertexArray, NTVgetnumVertices, m3gVertexCount(s))
M3G_INT_OF_SELF(VertexArray, NTVgetnumComponents, m3gVertexComponentCount(s))
M3G_INT_OF_SELF(VertexArray, NTVgetcomponentSize, m3gVertexComponentSize(s))
M3G_NATIVE(VertexArray, NTVset) { vertexValues(true, 2); }
// The 2 in the name is not the element size: NTVset takes elements of 2 bytes and NTVset2 elements
// of 1.
M3G_NATIVE(VertexArray, NTVset2) { vertexValues(true, 1); }
M3G_NATIVE(VertexArray, NTVgets) { vertexValues(false, 2); }
M3G_NATIVE(VertexArray, NTVgetb) { vertexValues(false, 1); }

// VertexBuffer.
M3G_NATIVE(VertexBuffer, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateVertexBuffer());
}
M3G_DISPOSERS(VertexBuffer, m3gRelease)
M3G_INT_OF_SELF(VertexBuffer, NTVgetVertexCount, m3gVertexBufferVertexCount(s))

M3G_NATIVE(VertexBuffer, NTVsetPositions) {
  M3gNativeCall c;
  if (const M3gHandle s = c.self()) {
    const M3gHandle array = c.peerParam(1);
    const float scale = c.floatParam(2);
    std::int32_t length = 0;
    OmHandle bias = c.arrayParam(3, &length);
    const float* b = nullptr;
    // An absent or empty bias leaves b null and is passed on that way. The else pairs with the
    // failed allocation, so the positions are set with or without a bias.
    if (length > 0 && !(b = lendFloats(c, bias, length, 3))) c.raiseOutOfMemory();
    else m3gSetPositions(s, array, scale, b);
  }
  c.returnVoid();
}

M3G_NATIVE(VertexBuffer, NTVsetTexCoords) {
  M3gNativeCall c;
  if (const M3gHandle s = c.self()) {
    const std::int32_t unit = c.intParam(1);
    const M3gHandle array = c.peerParam(2);
    const float scale = c.floatParam(3);
    std::int32_t length = 0;
    OmHandle bias = c.arrayParam(4, &length);
    const float* b = nullptr;
    // Here an empty bias counts as given: a length of 0 yields a buffer of 3 floats, where
    // NTVsetPositions would pass null.
    if (length >= 0 && !(b = lendFloats(c, bias, length, 3))) c.raiseOutOfMemory();
    else m3gSetTexCoords(s, unit, array, scale, b);
  }
  c.returnVoid();
}

M3G_VOID_ON_SELF(VertexBuffer, NTVsetNormals, m3gSetNormals(s, c.peerParam(1)))
M3G_VOID_ON_SELF(VertexBuffer, NTVsetColors, m3gSetColors(s, c.peerParam(1)))

namespace {

// The getters of an array and its scale and bias: 4 floats written into the buffer.
template <class Get>
void arrayWithScaleBias(std::int32_t arrayParam, Get get) {
  // The getter receives the call object too, so it can read further parameters, as the texture
  // coordinates do for their unit.
  M3gNativeCall c;
  M3gHandle result = 0;
  if (const M3gHandle s = c.self()) {
    std::int32_t length = 0;
    OmHandle array = c.arrayParam(arrayParam, &length);
    float* b = nullptr;
    // The engine writes 4 floats whatever the array's length, so an array of 2 still gets a buffer
    // of 16 bytes.
    if (length >= 0 && !(b = lendFloats(c, array, length, 4))) {
      c.raiseOutOfMemory();
    } else {
      result = get(c, s, b);
      // Limited to the array's own length: for 2 elements, 8 of the 16 bytes go back. As
      // lendFloats loaded the array first, elements beyond the fourth return with their old
      // values.
      if (b) c.copyBack(array, b, length * kFloat);
    }
  }
  c.returnInt(static_cast<std::int32_t>(result));
}

}  // namespace

M3G_NATIVE(VertexBuffer, NTVgetPositions) {
  arrayWithScaleBias(1, [](M3gNativeCall&, M3gHandle s, float* b) { return m3gPositions(s, b); });
}

M3G_NATIVE(VertexBuffer, NTVgetTexCoords) {
  arrayWithScaleBias(
      2, [](M3gNativeCall& c, M3gHandle s, float* b) { return m3gTexCoords(s, c.intParam(1), b, nullptr); });
}

M3G_INT_OF_SELF(VertexBuffer, NTVgetNormals, m3gNormals(s))
M3G_INT_OF_SELF(VertexBuffer, NTVgetColors, m3gColors(s))
M3G_VOID_ON_SELF(VertexBuffer, NTVsetDefaultColor, m3gSetDefaultColor(s, c.intParam(1)))
M3G_INT_OF_SELF(VertexBuffer, NTVgetDefaultColor, m3gDefaultColor(s))

// IndexBuffer and TriangleStripArray.
M3G_INT_OF_SELF(IndexBuffer, NTVgetIndexCount, m3gIndexCount(s))

M3G_NATIVE(IndexBuffer, NTVgetIndices) {
  M3gNativeCall c;
  if (const M3gHandle s = c.self()) {
    std::int32_t length = 0;
    OmHandle array = c.arrayParam(1, &length);
    // An absent or empty array has no room for an index, so the engine is not asked.
    if (length > 0) {
      auto* b = static_cast<std::int32_t*>(c.buffer(length * 4));
      if (!b) {
        c.raiseOutOfMemory();
      } else {
        m3gIndices(s, b, length);
        c.copyBack(array, b, length * 4);
      }
    }
  }
  c.returnVoid();
}

// Implicit form: the engine gets no index list, a count of 0 and the first index. Its counterpart
// makeI2 passes a list and 0 as the first index.
M3G_NATIVE(TriangleStripArray, makeI) {
  M3gNativeCall c;
  const std::int32_t first = c.intParam(1);
  std::int32_t count = 0;
  OmHandle lengths = c.arrayParam(2, &count);
  const auto* l = count >= 0 ? static_cast<const std::int32_t*>(c.lend(lengths, count * 4)) : nullptr;
  std::int32_t error = 0;
  // If the strip lengths could not be lent, the engine is not called and Java receives the handle
  // 0.
  quor::m3gReturnNew(c, l ? m3gCreateTriangleStrips(nullptr, 0, first, l, count, &error) : 0);
}

M3G_NATIVE(TriangleStripArray, makeI2) {
  M3gNativeCall c;
  std::int32_t indexCount = 0, count = 0;
  OmHandle indices = c.arrayParam(1, &indexCount);
  OmHandle lengths = c.arrayParam(2, &count);
  const auto* i = indexCount >= 0 ? static_cast<const std::int32_t*>(c.lend(indices, indexCount * 4)) : nullptr;
  const auto* l = count >= 0 ? static_cast<const std::int32_t*>(c.lend(lengths, count * 4)) : nullptr;
  std::int32_t error = 0;
  // Both arrays are required; one that is missing or could not be lent gives the handle 0.
  quor::m3gReturnNew(c, i && l ? m3gCreateTriangleStrips(i, indexCount, 0, l, count, &error) : 0);
}

M3G_DISPOSERS(TriangleStripArray, m3gRelease)

// Mesh.
M3G_NATIVE(Mesh, makeI) {
  M3gNativeCall c;
  const MeshLists m = readMeshLists(c, 2);
  std::int32_t error = 0;
  // An incomplete read skips the engine, since a list may be missing, and returns 0.
  quor::m3gReturnNew(
      c, m.complete ? m3gCreateMesh(m.vertexBuffer, m.submeshes, m.appearances, m.submeshCount, &error) : 0);
}
M3G_DISPOSERS(Mesh, m3gRelease)
M3G_VOID_ON_SELF(Mesh, NTVsetAppearance, m3gSetMeshAppearance(s, c.intParam(1), c.peerParam(2)))
M3G_INT_OF_SELF(Mesh, NTVgetAppearance, m3gMeshAppearance(s, c.intParam(1), nullptr))
M3G_INT_OF_SELF(Mesh, NTVgetIndexBuffer, m3gMeshIndexBuffer(s, c.intParam(1), nullptr))
M3G_INT_OF_SELF(Mesh, NTVgetVertexBuffer, m3gMeshVertexBuffer(s))
M3G_INT_OF_SELF(Mesh, NTVgetSubmeshCount, m3gSubmeshCount(s))

// MorphingMesh.
M3G_NATIVE(MorphingMesh, makeI) {
  M3gNativeCall c;
  const M3gHandle base = c.peerParam(1);
  std::int32_t targetCount = 0;
  M3gHandle* targets = c.peerList(2, &targetCount);
  // Must come after the targets are read: complete is taken at the end of this call, and so also
  // reports a failure to fetch the targets.
  MeshLists m = readMeshLists(c, 3);
  m.vertexBuffer = base;
  std::int32_t error = 0;
  quor::m3gReturnNew(c, m.complete ? m3gCreateMorphingMesh(base, targets, m.submeshes, m.appearances, m.submeshCount,
                                                           std::max(targetCount, 0), &error)
                                   : 0);
}
M3G_DISPOSERS(MorphingMesh, m3gRelease)
M3G_INT_OF_SELF(MorphingMesh, NTVgetMorphTarget, m3gMorphTarget(s, c.intParam(1), nullptr))
M3G_INT_OF_SELF(MorphingMesh, NTVgetMorphTargetCount, m3gMorphTargetCount(s))

M3G_NATIVE(MorphingMesh, NTVsetWeights) {
  M3gNativeCall c;
  if (const M3gHandle s = c.self()) {
    std::int32_t length = 0;
    OmHandle weights = c.arrayParam(1, &length);
    const float* b = nullptr;
    // Without weights the engine gets null and a count of 0, so the pointer and the count always
    // agree.
    if (length > 0 && !(b = static_cast<const float*>(c.lend(weights, length * kFloat)))) c.raiseOutOfMemory();
    else m3gSetWeights(s, b, std::max(length, 0));
  }
  c.returnVoid();
}

M3G_NATIVE(MorphingMesh, NTVgetWeights) {
  M3gNativeCall c;
  if (const M3gHandle s = c.self()) {
    std::int32_t length = 0;
    OmHandle weights = c.arrayParam(1, &length);
    // m3gWeights takes no length and writes one float for each target, so the target count, not
    // the array, sizes the buffer.
    const std::int32_t targets = m3gMorphTargetCount(s);
    if (length > 0 && targets > 0) {
      auto* b = static_cast<float*>(c.buffer(targets * kFloat));
      if (!b) {
        c.raiseOutOfMemory();
      } else {
        m3gWeights(s, b);
        // The shorter side limits the copy: with 3 targets an array of 5 receives 12 bytes and
        // keeps its last two values, and an array of 2 receives 8.
        omHandleIF_setRawArrayRegion(weights, 0, std::min(targets, length) * kFloat, b);
      }
    }
  }
  c.returnVoid();
}

// SkinnedMesh.
M3G_NATIVE(SkinnedMesh, makeI) {
  M3gNativeCall c;
  const MeshLists m = readMeshLists(c, 2);
  // Parameter 4, as the two lists take 2 and 3.
  const M3gHandle skeleton = c.peerParam(4);
  std::int32_t error = 0;
  M3gHandle mesh = 0;
  if (m.complete) {
    mesh = m3gCreateSkinnedMesh(m.vertexBuffer, m.submeshes, m.appearances, skeleton, m.submeshCount, &error);
    // Among the constructors in this file only this one turns the engine's error into an
    // exception.
    c.raise(error, M3gErrors::kMappedWithNull);
  }
  quor::m3gReturnNew(c, mesh);
}
M3G_DISPOSERS(SkinnedMesh, m3gRelease)
M3G_INT_OF_SELF(SkinnedMesh, NTVgetSkeleton, m3gSkeleton(s))
M3G_MAPPED_ON_SELF(SkinnedMesh, NTVaddTransform,
                   m3gAddTransform(s, c.peerParam(1), c.intParam(2), c.intParam(3), c.intParam(4)))
M3G_MAPPED_ON_SELF(SkinnedMesh, NTVgetBoneTransform, m3gBoneTransform(s, c.peerParam(1), c.peerParam(2)))

M3G_NATIVE(SkinnedMesh, NTVgetBoneVertices) {
  M3gNativeCall c;
  std::int32_t count = 0;
  if (const M3gHandle s = c.self()) {
    const M3gHandle bone = c.peerParam(1);
    std::int32_t indexLength = 0, weightLength = 0;
    OmHandle indices = c.arrayParam(2, &indexLength);
    OmHandle weights = c.arrayParam(3, &weightLength);
    std::int32_t error = 0;
    // A first call without buffers asks just for the count, which is needed to size the buffers
    // for the second. It is also the whole answer when either array is absent or empty.
    count = m3gBoneVertices(s, bone, nullptr, nullptr, &error);
    // The engine writes count entries: buffers shorter than that are not passed.
    const bool fill = error == M3G_NO_ERROR && indexLength > 0 && weightLength > 0;
    // Sized for the larger of array and count: 5 entries into an array of 3 use a buffer of 20
    // bytes, of which 12 are copied back.
    auto* i = fill ? static_cast<std::int32_t*>(c.buffer(std::max(indexLength, count) * 4)) : nullptr;
    auto* w = fill && i ? static_cast<float*>(c.buffer(std::max(weightLength, count) * kFloat)) : nullptr;
    // The weight buffer is requested only once the index buffer exists, so a null w stands for a
    // failure of either.
    if (fill && !w) {
      c.raiseOutOfMemory();
    } else {
      if (fill) {
        count = m3gBoneVertices(s, bone, i, w, &error);
        c.copyBack(indices, i, indexLength * 4);
        c.copyBack(weights, w, weightLength * kFloat);
      }
      // Holds the second call's error if the arrays were filled, otherwise that of the counting
      // call.
      c.raise(error, M3gErrors::kMapped);
    }
  }
  c.returnInt(count);
}

// Sprite3D.
M3G_NATIVE(Sprite3D, makeI) {
  M3gNativeCall c;
  const bool scaled = c.boolParam(1);
  const M3gHandle image = c.peerParam(2);
  const M3gHandle appearance = c.peerParam(3);
  std::int32_t error = 0;
  // The error is received but not raised, so Java can tell a refusal only by the handle.
  quor::m3gReturnNew(c, m3gCreateSprite3D(scaled, image, appearance, &error));
}
M3G_DISPOSERS(Sprite3D, m3gRelease)
M3G_BOOL_OF_SELF(Sprite3D, NTVisScaled, m3gIsScaled(s))
M3G_LINK_PROPERTY(Sprite3D, Appearance, m3gSetSpriteAppearance, m3gSpriteAppearance)
M3G_LINK_PROPERTY(Sprite3D, Image, m3gSetSpriteImage, m3gSpriteImage)
M3G_CROP_NATIVES(Sprite3D, m3gSetSpriteCrop, m3gSpriteCrop)
