// Geometry: vertex arrays and buffers, triangle strips, meshes (plain, morphing and
// skinned) and sprites.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "objects.h"
#include "renderer.h"

namespace m3g {

// Reports the arrays this buffer holds, skipping empty slots. An array bound in two slots is
// reported twice.
void VertexBuffer::visitOwnReferences(const RefVisitor& visit) const {
  if (positions) visit(positions.get());
  if (normals) visit(normals.get());
  if (colors) visit(colors.get());
  for (const auto& t : texCoords)
    if (t.array) visit(t.array.get());
}

bool VertexBuffer::acceptsProperty(std::int32_t property, std::int32_t components) const {
  return (property == M3G_PROP_ALPHA && components == 1) || (property == M3G_PROP_COLOR && components == 3);
}

// One animated property changes just its own part of the default colour: the last argument tells
// animatedColor whether the value is alpha or colour.
void VertexBuffer::applyProperty(std::int32_t property, const float* value, std::int32_t components) {
  if (property == M3G_PROP_ALPHA || property == M3G_PROP_COLOR)
    defaultColor = animatedColor(defaultColor, value, components, property == M3G_PROP_ALPHA);
}

void Mesh::visitOwnReferences(const RefVisitor& visit) const {
  if (vertexBuffer) visit(vertexBuffer.get());
  for (const auto& s : submeshes)
    if (s) visit(s.get());
  for (const auto& a : appearances)
    if (a) visit(a.get());
}

// The base class reports its own references first; leaving out that call would hide the base
// buffer, index buffers and appearances from the visitor.
void MorphingMesh::visitOwnReferences(const RefVisitor& visit) const {
  Mesh::visitOwnReferences(visit);
  for (const auto& t : targets)
    if (t) visit(t.get());
}

// One component or more is enough, whatever the number of targets, because applyProperty pads or
// cuts the list.
bool MorphingMesh::acceptsProperty(std::int32_t property, std::int32_t components) const {
  return property == M3G_PROP_MORPH_WEIGHTS ? components >= 1 : Mesh::acceptsProperty(property, components);
}

// With three targets and the value {0.2, 0.8} the weights become 0.2, 0.8 and 0.
void MorphingMesh::applyProperty(std::int32_t property, const float* value, std::int32_t components) {
  if (property != M3G_PROP_MORPH_WEIGHTS) return Mesh::applyProperty(property, value, components);
  // Weights past the sequence's components are 0; extra components are ignored.
  for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = std::int32_t(i) < components ? value[i] : 0.0f;
}

// The base copy and the copied bone list come first. At that point the bones still name nodes of
// the source's skeleton, so the body clones the skeleton and translates each handle.
SkinnedMesh::SkinnedMesh(const SkinnedMesh& o) : Mesh(o), bones(o.bones) {
  if (o.skeleton) {
    skeleton = Ref<Group>::adopt(static_cast<Group*>(o.skeleton->clone()));
    // The parent link is a plain pointer back to the new mesh, which the destructor clears.
    skeleton->parent = this;
    // The copy's bones are the nodes of the copied skeleton at the same places.
    auto from = reachableObjects(o.skeleton.get());
    // Matching by position needs both walks to list corresponding objects at the same index.
    auto to = reachableObjects(skeleton.get());
    // Finds the bone's old node by handle and takes the object at the same index in the copy. A
    // node that isn't found leaves the bone with handle 0.
    for (auto& b : bones) {
      M3gHandle mapped = 0;
      for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i]->handle == b.node) mapped = to[i]->handle;
      b.node = mapped;
    }
  }
}

// Other references can keep the skeleton alive after the mesh, so its pointer to the mesh must be
// cleared or it would dangle.
SkinnedMesh::~SkinnedMesh() {
  if (skeleton) skeleton->parent = nullptr;
}

void SkinnedMesh::visitOwnReferences(const RefVisitor& visit) const {
  Mesh::visitOwnReferences(visit);
  if (skeleton) visit(skeleton.get());
}

void Sprite3D::visitOwnReferences(const RefVisitor& visit) const {
  if (image) visit(image.get());
  if (appearance) visit(appearance.get());
}

// Two components move the crop; four set its size as well.
bool Sprite3D::acceptsProperty(std::int32_t property, std::int32_t components) const {
  return property == M3G_PROP_CROP ? components == 2 || components == 4 : Node::acceptsProperty(property, components);
}

void Sprite3D::applyProperty(std::int32_t property, const float* value, std::int32_t components) {
  if (property != M3G_PROP_CROP) return Node::applyProperty(property, value, components);
  applyCrop(&crop, value, components);
}

}  // namespace m3g

using namespace m3g;

M3gHandle m3gCreateVertexArray(std::int32_t vertices, std::int32_t components, std::int32_t size, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  // The count stops at 65535 vertices. Components are 2 to 4 per vertex, and size is the bytes per
  // component, 1 or 2.
  if (vertices < 1 || vertices > 65535 || components < 2 || components > 4 || size < 1 || size > 2) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  try {
    // hold owns the new object until the end of the scope, so a failed resize releases it instead
    // of leaking it.
    auto hold = Ref<VertexArray>::adopt(allocObject<VertexArray>());
    hold->vertexCount = vertices;
    hold->components = components;
    hold->componentSize = size;
    // Values are kept as 16-bit integers even when the component size is 1; the set and get calls
    // convert.
    hold->values.resize(std::size_t(vertices) * components);
    // Adds the caller's reference, since hold gives up its own on return. It comes last so that an
    // earlier exception leaves no extra count behind.
    retainObject(hold.get());
    return hold->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

// Overwrites count vertices starting at first. All checks come before the first write, so a
// refused call changes nothing.
std::int32_t m3gVertexArraySet(M3gHandle array, std::int32_t first, std::int32_t count, const void* values,
                               std::int32_t byteCount) {
  auto* va = as<VertexArray>(array);
  if (!va) return M3G_NO_ERROR;
  if (!values) return M3G_NULL_ARGUMENT;
  // The sum is made in 64 bits, as two large 32-bit values could overflow and slip past the test.
  if (first < 0 || count < 0 || std::int64_t(first) + count > va->vertexCount) return M3G_INDEX_OUT_OF_RANGE;
  const std::int64_t n = std::int64_t(count) * va->components;
  // byteCount must cover the whole range: 10 vertices of three 2-byte components need 60 bytes. A
  // longer input is accepted and its tail ignored.
  if (byteCount < n * va->componentSize) return M3G_ILLEGAL_ARGUMENT;
  std::int16_t* out = &va->values[std::size_t(first) * va->components];
  if (va->componentSize == 1) {
    const auto* in = static_cast<const std::int8_t*>(values);
    // Widening keeps the sign, so the byte 0xFF is stored as -1.
    for (std::int64_t i = 0; i < n; ++i) out[i] = in[i];
  } else {
    // Copying bytes puts no alignment demand on the caller's buffer.
    std::memcpy(out, values, std::size_t(n) * 2);
  }
  return M3G_NO_ERROR;
}

M3gHandle m3gCreateVertexBuffer() {
  try {
    return allocObject<VertexBuffer>()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {

// Every array of a vertex buffer has the buffer's vertex count.
bool fitsBuffer(const VertexBuffer* vb, const VertexArray* va, const VertexArray* replaced) {
  // A null array means the slot is being emptied, which can't break the shared count. The array
  // about to be replaced is left out of the comparison, so a buffer holding just that one can
  // change its vertex count.
  if (!va) return true;
  const VertexArray* arrays[] = {vb->positions.get(), vb->normals.get(), vb->colors.get()};
  for (const VertexArray* a : arrays)
    if (a && a != replaced && a->vertexCount != va->vertexCount) return false;
  for (const auto& t : vb->texCoords)
    if (t.array && t.array.get() != replaced && t.array->vertexCount != va->vertexCount) return false;
  return true;
}

// Writes four floats, the scale and then the three bias values. A caller that doesn't want them
// passes null.
void copyScaleBias(float scale, const float* bias, float* out) {
  if (!out) return;
  out[0] = scale;
  std::memcpy(out + 1, bias, 3 * sizeof(float));
}

}  // namespace

// Mirrors m3gVertexArraySet, with the same checks in the same order.
std::int32_t m3gVertexArrayGet(M3gHandle array, std::int32_t first, std::int32_t count, void* values,
                               std::int32_t byteCount) {
  auto* va = as<VertexArray>(array);
  if (!va) return M3G_NO_ERROR;
  if (!values) return M3G_NULL_ARGUMENT;
  if (first < 0 || count < 0 || std::int64_t(first) + count > va->vertexCount) return M3G_INDEX_OUT_OF_RANGE;
  const std::int64_t n = std::int64_t(count) * va->components;
  if (byteCount < n * va->componentSize) return M3G_ILLEGAL_ARGUMENT;
  const std::int16_t* in = &va->values[std::size_t(first) * va->components];
  if (va->componentSize == 1) {
    auto* out = static_cast<std::int8_t*>(values);
    // Narrowing loses nothing for values that m3gVertexArraySet widened from bytes.
    for (std::int64_t i = 0; i < n; ++i) out[i] = std::int8_t(in[i]);
  } else {
    std::memcpy(values, in, std::size_t(n) * 2);
  }
  return M3G_NO_ERROR;
}

std::int32_t m3gVertexCount(M3gHandle array) {
  auto* va = as<VertexArray>(array);
  return va ? va->vertexCount : 0;
}

std::int32_t m3gVertexComponentCount(M3gHandle array) {
  auto* va = as<VertexArray>(array);
  return va ? va->components : 0;
}

std::int32_t m3gVertexComponentSize(M3gHandle array) {
  auto* va = as<VertexArray>(array);
  return va ? va->componentSize : 0;
}

// The first array found answers for the whole buffer, because fitsBuffer keeps their counts equal.
// A buffer without arrays answers 0.
std::int32_t m3gVertexBufferVertexCount(M3gHandle buffer) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return 0;
  const VertexArray* arrays[] = {vb->positions.get(), vb->normals.get(), vb->colors.get()};
  for (const VertexArray* a : arrays)
    if (a) return a->vertexCount;
  for (const auto& t : vb->texCoords)
    if (t.array) return t.array->vertexCount;
  return 0;
}

// Positions need exactly three components. A null array empties the slot and puts scale and bias
// back to 1 and 0; a null bias3 also means zero bias.
std::int32_t m3gSetPositions(M3gHandle buffer, M3gHandle array, float scale, const float* bias3) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return M3G_NO_ERROR;
  auto* va = as<VertexArray>(array);
  if (va && (va->components != 3 || !fitsBuffer(vb, va, vb->positions.get()))) return M3G_ILLEGAL_ARGUMENT;
  vb->positions.reset(va);
  vb->positionScale = va ? scale : 1.0f;
  for (int i = 0; i < 3; ++i) vb->positionBias[i] = va && bias3 ? bias3[i] : 0.0f;
  return M3G_NO_ERROR;
}

std::int32_t m3gSetTexCoords(M3gHandle buffer, std::int32_t unit, M3gHandle array, float scale, const float* bias3) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return M3G_NO_ERROR;
  if (unit < 0 || unit >= Appearance::kTextureUnits) return M3G_INDEX_OUT_OF_RANGE;
  auto* va = as<VertexArray>(array);
  // The list grows on demand, so a unit beyond its end has no old array to leave out of the count
  // check.
  const VertexArray* old = std::size_t(unit) < vb->texCoords.size() ? vb->texCoords[unit].array.get() : nullptr;
  // Two or three components pass; an array can't be created with fewer than two.
  if (va && (va->components > 3 || !fitsBuffer(vb, va, old))) return M3G_ILLEGAL_ARGUMENT;
  // Growing the list can run out of memory, so the change runs inside guarded. The resize comes
  // before any write to the unit.
  return guarded([&] {
    // Setting unit 1 first makes the list two long with unit 0 empty, which is why the loops over
    // texCoords test each array.
    if (vb->texCoords.size() <= std::size_t(unit)) vb->texCoords.resize(std::size_t(unit) + 1);
    auto& t = vb->texCoords[unit];
    t.array.reset(va);
    t.scale = va ? scale : 1.0f;
    for (int i = 0; i < 3; ++i) t.bias[i] = va && bias3 ? bias3[i] : 0.0f;
    return M3G_NO_ERROR;
  });
}

std::int32_t m3gSetNormals(M3gHandle buffer, M3gHandle array) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return M3G_NO_ERROR;
  auto* va = as<VertexArray>(array);
  if (va && (va->components != 3 || !fitsBuffer(vb, va, vb->normals.get()))) return M3G_ILLEGAL_ARGUMENT;
  vb->normals.reset(va);
  return M3G_NO_ERROR;
}

std::int32_t m3gSetColors(M3gHandle buffer, M3gHandle array) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return M3G_NO_ERROR;
  auto* va = as<VertexArray>(array);
  // Colours are three or four one-byte components; 2-byte arrays are refused.
  if (va && (va->components < 3 || va->componentSize != 1 || !fitsBuffer(vb, va, vb->colors.get())))
    return M3G_ILLEGAL_ARGUMENT;
  vb->colors.reset(va);
  return M3G_NO_ERROR;
}

// Without positions scaleBias4 is left unwritten, so check the returned handle before reading it.
M3gHandle m3gPositions(M3gHandle buffer, float* scaleBias4) {
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return 0;
  if (vb->positions) copyScaleBias(vb->positionScale, vb->positionBias, scaleBias4);
  return linked(vb->positions);
}

// A result of 0 has two meanings, told apart by error: the unit is out of range, or it is valid
// but has no array.
M3gHandle m3gTexCoords(M3gHandle buffer, std::int32_t unit, float* scaleBias4, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  auto* vb = as<VertexBuffer>(buffer);
  if (!vb) return 0;
  if (unit < 0 || unit >= Appearance::kTextureUnits) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  // The size test must come first, since units past the end of the list have no entry to look at.
  if (std::size_t(unit) >= vb->texCoords.size() || !vb->texCoords[unit].array) return 0;
  const auto& t = vb->texCoords[unit];
  copyScaleBias(t.scale, t.bias, scaleBias4);
  return linked(t.array);
}

M3gHandle m3gNormals(M3gHandle buffer) {
  auto* vb = as<VertexBuffer>(buffer);
  return vb ? linked(vb->normals) : 0;
}

M3gHandle m3gColors(M3gHandle buffer) {
  auto* vb = as<VertexBuffer>(buffer);
  return vb ? linked(vb->colors) : 0;
}

void m3gSetDefaultColor(M3gHandle buffer, std::int32_t argb) {
  // The cast keeps the bits: opaque white arrives as -1 and is stored as 0xFFFFFFFF.
  if (auto* vb = as<VertexBuffer>(buffer)) vb->defaultColor = std::uint32_t(argb);
}

std::int32_t m3gDefaultColor(M3gHandle buffer) {
  auto* vb = as<VertexBuffer>(buffer);
  return vb ? std::int32_t(vb->defaultColor) : 0;
}

namespace {

// The strips as a list of triangles, three indices each, every triangle wound as the
// strip's first.
template <class Emit>
void forEachTriangle(const TriangleStripArray* t, Emit emit) {
  // start is where the current strip begins in the shared index list; it moves on by each strip's
  // length, so no triangle spans two strips.
  std::size_t start = 0;
  for (std::int32_t length : t->stripLengths) {
    // A strip of n indices gives n - 2 triangles, each starting one index after the last.
    for (std::int32_t i = 0; i + 2 < length; ++i) {
      const std::int32_t* v = &t->indices[start + i];
      // Odd triangles swap their first two indices to keep the winding. The strip 5, 6, 7, 8 gives
      // (5, 6, 7) and (7, 6, 8).
      if (i % 2 == 0) emit(v[0], v[1], v[2]);
      else emit(v[1], v[0], v[2]);
    }
    start += std::size_t(length);
  }
}

}  // namespace

// Counts the indices of the expanded triangle list, not the stored ones: strips of 4 and 3 give 6
// + 3 = 9.
std::int32_t m3gIndexCount(M3gHandle buffer) {
  auto* t = as<TriangleStripArray>(buffer);
  if (!t) return 0;
  std::int32_t n = 0;
  forEachTriangle(t, [&](std::int32_t, std::int32_t, std::int32_t) { n += 3; });
  return n;
}

// Writes at most capacity indices and drops the rest without notice; m3gIndexCount gives the room
// needed for all of them.
void m3gIndices(M3gHandle buffer, std::int32_t* out, std::int32_t capacity) {
  auto* t = as<TriangleStripArray>(buffer);
  if (!t || !out) return;
  std::int32_t n = 0;
  forEachTriangle(t, [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    for (std::int32_t v : {a, b, c})
      if (n < capacity) out[n++] = v;
  });
}

// Builds strips in one of two ways: from explicit indices, or, when indices is null, from
// consecutive numbers starting at firstIndex. indexCount matters only in the first case,
// firstIndex only in the second.
M3gHandle m3gCreateTriangleStrips(const std::int32_t* indices, std::int32_t indexCount, std::int32_t firstIndex,
                                  const std::int32_t* lengths, std::int32_t stripCount, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  if (!lengths) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  // Summed in 64 bits, so that many long strips can't wrap round and pass the size test below.
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < stripCount; ++i) {
    // Fewer than three indices form no triangle.
    if (lengths[i] < 3) {
      setError(error, M3G_ILLEGAL_ARGUMENT);
      return 0;
    }
    total += lengths[i];
  }
  // Explicit indices must cover all the strips. Numbered ones must end at 65535 or below, hence
  // the sum may reach 65536. A strip count below 1 skips the loop above and is caught here.
  const bool bad = stripCount < 1 || (indices ? indexCount < total : firstIndex < 0 || firstIndex + total > 65536);
  if (bad) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  if (indices)
    for (std::int64_t i = 0; i < total; ++i)
      if (indices[i] < 0 || indices[i] > 65535) {
        setError(error, M3G_ILLEGAL_ARGUMENT);
        return 0;
      }
  try {
    auto hold = Ref<TriangleStripArray>::adopt(allocObject<TriangleStripArray>());
    hold->indices.resize(std::size_t(total));
    // With firstIndex 10 and lengths 3 and 4 the indices are 10 to 16, split into 10 to 12 and 13
    // to 16.
    for (std::int64_t i = 0; i < total; ++i) hold->indices[i] = indices ? indices[i] : std::int32_t(firstIndex + i);
    hold->stripLengths.assign(lengths, lengths + stripCount);
    retainObject(hold.get());
    return hold->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

namespace {

// Submesh lists of a new mesh: every index buffer present, appearances optional.
bool validSubmeshes(const M3gHandle* indexBuffers, const M3gHandle* appearances, std::int32_t submeshes,
                    std::int32_t* error) {
  if (!indexBuffers) {
    setError(error, M3G_NULL_ARGUMENT);
    return false;
  }
  if (submeshes < 1) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return false;
  }
  // Every handle is checked before a mesh is allocated. A handle that yields no index buffer
  // counts as a null argument; an appearance handle may be 0, but a nonzero one must name an
  // appearance.
  for (std::int32_t i = 0; i < submeshes; ++i) {
    if (!as<TriangleStripArray>(indexBuffers[i])) {
      setError(error, M3G_NULL_ARGUMENT);
      return false;
    }
    if (appearances && appearances[i] && !as<Appearance>(appearances[i])) {
      setError(error, M3G_ILLEGAL_ARGUMENT);
      return false;
    }
  }
  return true;
}

// Expects handles that validSubmeshes has passed and a mesh with empty lists. It adds one entry to
// both lists per submesh, an empty one where there is no appearance, so that an index means the
// same submesh in each.
void fillMesh(Mesh* m, VertexBuffer* vb, const M3gHandle* indexBuffers, const M3gHandle* appearances,
              std::int32_t submeshes) {
  m->vertexBuffer.reset(vb);
  for (std::int32_t i = 0; i < submeshes; ++i) {
    m->submeshes.emplace_back(as<TriangleStripArray>(indexBuffers[i]));
    m->appearances.emplace_back(appearances ? as<Appearance>(appearances[i]) : nullptr);
  }
}

// Creates a mesh of kind T, lets fill complete it, and answers its handle (count 1).
template <class T, class F>
M3gHandle createMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, const M3gHandle* appearances,
                     std::int32_t submeshes, std::int32_t* error, F&& fill) {
  // Checks the shared arguments, fills the common mesh part, then runs fill for what kind T adds.
  // fill answers an error code and may throw bad_alloc.
  setError(error, M3G_NO_ERROR);
  auto* vb = as<VertexBuffer>(vertexBuffer);
  if (!vb) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  if (!validSubmeshes(indexBuffers, appearances, submeshes, error)) return 0;
  try {
    auto hold = Ref<T>::adopt(allocObject<T>());
    fillMesh(hold.get(), vb, indexBuffers, appearances, submeshes);
    const std::int32_t code = fill(hold.get());
    // Returning here drops hold's reference, the only one taken on the new mesh by this function.
    if (code != M3G_NO_ERROR) {
      setError(error, code);
      return 0;
    }
    // Keeps the mesh alive for the caller once hold lets go.
    retainObject(hold.get());
    return hold->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

// Shared by the getters for appearances, index buffers and morph targets: a bad index sets the
// error and answers 0.
template <class T>
M3gHandle indexed(const HVec<Ref<T>>& list, std::int32_t index, std::int32_t* error) {
  if (index < 0 || index >= std::int32_t(list.size())) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  return linked(list[index]);
}

// Climbs the parent links from node. A node counts as part of its own subtree, so the skeleton's
// root can itself be a bone.
bool inSubtree(const Node* node, const Node* root) {
  for (const Node* n = node; n; n = n->parent)
    if (n == root) return true;
  return false;
}

// A bone must be a node of the mesh's skeleton.
std::int32_t checkBone(const SkinnedMesh* m, M3gHandle bone) {
  // The two failures differ: a handle that yields no node is a null argument, a node outside the
  // skeleton an illegal one.
  Node* b = asNode(bone);
  if (!b) return M3G_NULL_ARGUMENT;
  if (!m->skeleton || !inSubtree(b, m->skeleton.get())) return M3G_ILLEGAL_ARGUMENT;
  return M3G_NO_ERROR;
}

}  // namespace

M3gHandle m3gCreateMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, const M3gHandle* appearances,
                        std::int32_t submeshes, std::int32_t* error) {
  return createMesh<Mesh>(vertexBuffer, indexBuffers, appearances, submeshes, error,
                          [](Mesh*) { return std::int32_t(M3G_NO_ERROR); });
}

// The index must name an existing submesh; the list doesn't grow here.
std::int32_t m3gSetMeshAppearance(M3gHandle mesh, std::int32_t index, M3gHandle appearance) {
  auto* m = as<Mesh>(mesh);
  if (!m) return M3G_NO_ERROR;
  if (index < 0 || index >= std::int32_t(m->appearances.size())) return M3G_INDEX_OUT_OF_RANGE;
  return setLink(&m->appearances[index], appearance);
}

M3gHandle m3gMeshAppearance(M3gHandle mesh, std::int32_t index, std::int32_t* error) {
  auto* m = as<Mesh>(mesh);
  return m ? indexed(m->appearances, index, error) : 0;
}

M3gHandle m3gMeshIndexBuffer(M3gHandle mesh, std::int32_t index, std::int32_t* error) {
  auto* m = as<Mesh>(mesh);
  return m ? indexed(m->submeshes, index, error) : 0;
}

M3gHandle m3gMeshVertexBuffer(M3gHandle mesh) {
  auto* m = as<Mesh>(mesh);
  return m ? linked(m->vertexBuffer) : 0;
}

std::int32_t m3gSubmeshCount(M3gHandle mesh) {
  auto* m = as<Mesh>(mesh);
  return m ? std::int32_t(m->submeshes.size()) : 0;
}

// The targets are checked first, before createMesh looks at the base buffer and the submeshes, so
// their error wins when several arguments are wrong.
M3gHandle m3gCreateMorphingMesh(M3gHandle base, const M3gHandle* targets, const M3gHandle* indexBuffers,
                                const M3gHandle* appearances, std::int32_t submeshes, std::int32_t targetCount,
                                std::int32_t* error) {
  if (!targets) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  for (std::int32_t i = 0; i < targetCount; ++i)
    if (!as<VertexBuffer>(targets[i])) {
      setError(error, M3G_NULL_ARGUMENT);
      return 0;
    }
  return createMesh<MorphingMesh>(base, indexBuffers, appearances, submeshes, error, [&](MorphingMesh* m) {
    for (std::int32_t i = 0; i < targetCount; ++i) m->targets.emplace_back(as<VertexBuffer>(targets[i]));
    // One weight per target, starting at 0. A negative target count makes no targets, so it must
    // also become 0 here rather than a huge unsigned size.
    m->weights.assign(std::size_t(targetCount < 0 ? 0 : targetCount), 0.0f);
    return std::int32_t(M3G_NO_ERROR);
  });
}

M3gHandle m3gMorphTarget(M3gHandle mesh, std::int32_t index, std::int32_t* error) {
  auto* m = as<MorphingMesh>(mesh);
  return m ? indexed(m->targets, index, error) : 0;
}

std::int32_t m3gMorphTargetCount(M3gHandle mesh) {
  auto* m = as<MorphingMesh>(mesh);
  return m ? std::int32_t(m->targets.size()) : 0;
}

std::int32_t m3gSetWeights(M3gHandle mesh, const float* weights, std::int32_t count) {
  auto* m = as<MorphingMesh>(mesh);
  if (!m) return M3G_NO_ERROR;
  if (!weights) return M3G_NULL_ARGUMENT;
  // Too few weights are refused outright, unlike in applyProperty, which pads with zeros. Extra
  // ones are ignored.
  if (count < std::int32_t(m->weights.size())) return M3G_ILLEGAL_ARGUMENT;
  for (std::size_t i = 0; i < m->weights.size(); ++i) m->weights[i] = weights[i];
  return M3G_NO_ERROR;
}

// Writes one float per target and takes no capacity, so out must have room for m3gMorphTargetCount
// values.
void m3gWeights(M3gHandle mesh, float* out) {
  auto* m = as<MorphingMesh>(mesh);
  if (m && out) std::memcpy(out, m->weights.data(), m->weights.size() * sizeof(float));
}

M3gHandle m3gCreateSkinnedMesh(M3gHandle vertexBuffer, const M3gHandle* indexBuffers, const M3gHandle* appearances,
                               M3gHandle skeleton, std::int32_t submeshes, std::int32_t* error) {
  Group* g = asGroup(skeleton);
  if (!g) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  // A node has a single parent link, so a group that already hangs somewhere can't also become a
  // skeleton; a World is refused outright.
  if (g->tag == M3G_TAG_WORLD || g->parent) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  return createMesh<SkinnedMesh>(vertexBuffer, indexBuffers, appearances, submeshes, error, [&](SkinnedMesh* m) {
    // The mesh takes a reference to the skeleton and becomes its parent. That link lets a bone's
    // path upwards reach the mesh, which m3gAddTransform needs for its rest transform.
    m->skeleton.reset(g);
    g->parent = m;
    return std::int32_t(M3G_NO_ERROR);
  });
}

M3gHandle m3gSkeleton(M3gHandle mesh) {
  auto* m = as<SkinnedMesh>(mesh);
  return m ? linked(m->skeleton) : 0;
}

// Binds a run of vertices to a bone with a weight. Each call appends an entry, so a bone can have
// several, even over the same vertices.
std::int32_t m3gAddTransform(M3gHandle mesh, M3gHandle bone, std::int32_t weight, std::int32_t firstVertex,
                             std::int32_t vertexCount) {
  auto* m = as<SkinnedMesh>(mesh);
  if (!m) return M3G_NO_ERROR;
  if (const std::int32_t error = checkBone(m, bone)) return error;
  if (weight <= 0 || vertexCount <= 0) return M3G_ILLEGAL_ARGUMENT;
  // The range may end at vertex 65535, hence the bound of 65536. It is compared with that limit,
  // not with the mesh's own vertex count.
  if (firstVertex < 0 || std::int64_t(firstVertex) + vertexCount > 65536) return M3G_INDEX_OUT_OF_RANGE;
  SkinnedMesh::Bone b;
  b.node = bone;
  b.weight = weight;
  b.firstVertex = firstVertex;
  b.vertexCount = vertexCount;
  // At rest: from the mesh's space into the bone's.
  if (!inverted(nodeToAncestor(asNode(bone), m), &b.atRest)) return M3G_ARITHMETIC;
  return guarded([&] {
    m->bones.push_back(b);
    return M3G_NO_ERROR;
  });
}

// Answers the rest transform stored by m3gAddTransform. If the bone was added several times, the
// first entry is used.
std::int32_t m3gBoneTransform(M3gHandle mesh, M3gHandle bone, M3gHandle transform) {
  auto* m = as<SkinnedMesh>(mesh);
  if (!m) return M3G_NO_ERROR;
  if (const std::int32_t error = checkBone(m, bone)) return error;
  auto* t = as<TransformObject>(transform);
  if (!t) return M3G_NULL_ARGUMENT;
  for (const auto& b : m->bones)
    if (b.node == bone) {
      t->matrix = b.atRest;
      return M3G_NO_ERROR;
    }
  // The node belongs to the skeleton but was never added as a bone.
  return M3G_ILLEGAL_ARGUMENT;
}

// Lists the vertices a bone moves and its share in each. Both outputs may be null, so a first call
// can fetch the count and a second fill arrays of that size.
std::int32_t m3gBoneVertices(M3gHandle mesh, M3gHandle bone, std::int32_t* indices, float* weights,
                             std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  auto* m = as<SkinnedMesh>(mesh);
  if (!m) return 0;
  if (const std::int32_t code = checkBone(m, bone)) {
    setError(error, code);
    return 0;
  }
  const std::int32_t vertices = m->vertexBuffer ? m3gVertexBufferVertexCount(m->vertexBuffer->handle) : 0;
  std::int32_t n = 0;
  for (std::int32_t v = 0; v < vertices; ++v) {
    // own gathers this bone's weights and total those of all bones on the vertex, in 64 bits
    // because many 32-bit weights are summed.
    std::int64_t own = 0, total = 0;
    for (const auto& b : m->bones) {
      // The range is half open: first vertex 4 and count 3 cover 4, 5 and 6.
      if (v < b.firstVertex || v >= b.firstVertex + b.vertexCount) continue;
      total += b.weight;
      if (b.node == bone) own += b.weight;
    }
    // m3gAddTransform accepts only positive weights, so 0 means that the bone doesn't touch this
    // vertex. Past this line total is at least own, and the division below has a nonzero divisor.
    if (own == 0) continue;
    if (indices) indices[n] = v;
    // Weights are relative: a bone with 1 beside another with 3 gets 0.25.
    if (weights) weights[n] = float(double(own) / double(total));
    ++n;
  }
  return n;
}

// The image is required and the appearance optional, but a nonzero appearance handle must name an
// appearance.
M3gHandle m3gCreateSprite3D(bool scaled, M3gHandle image, M3gHandle appearance, std::int32_t* error) {
  setError(error, M3G_NO_ERROR);
  auto* img = as<Image2D>(image);
  if (!img) {
    setError(error, M3G_NULL_ARGUMENT);
    return 0;
  }
  if (appearance && !as<Appearance>(appearance)) {
    setError(error, M3G_ILLEGAL_ARGUMENT);
    return 0;
  }
  try {
    auto hold = Ref<Sprite3D>::adopt(allocObject<Sprite3D>());
    hold->scaled = scaled;
    hold->image.reset(img);
    hold->appearance.reset(as<Appearance>(appearance));
    // Starts by showing the whole image, unflipped.
    hold->crop = Crop{0, 0, img->width, img->height};
    retainObject(hold.get());
    return hold->handle;
  } catch (const std::bad_alloc&) {
    setError(error, M3G_OUT_OF_MEMORY);
    return 0;
  }
}

bool m3gIsScaled(M3gHandle sprite) {
  auto* s = as<Sprite3D>(sprite);
  return s && s->scaled;
}

std::int32_t m3gSetSpriteAppearance(M3gHandle sprite, M3gHandle appearance) {
  auto* s = as<Sprite3D>(sprite);
  return s ? setLink(&s->appearance, appearance) : M3G_NO_ERROR;
}

M3gHandle m3gSpriteAppearance(M3gHandle sprite) {
  auto* s = as<Sprite3D>(sprite);
  return s ? linked(s->appearance) : 0;
}

std::int32_t m3gSetSpriteImage(M3gHandle sprite, M3gHandle image) {
  auto* s = as<Sprite3D>(sprite);
  if (!s) return M3G_NO_ERROR;
  auto* img = as<Image2D>(image);
  if (!img) return M3G_NULL_ARGUMENT;
  s->image.reset(img);
  // The old crop was chosen for the old image, so a new image starts whole again. Set the crop
  // after the image, or it is lost, flips included.
  s->crop = Crop{0, 0, img->width, img->height};
  return M3G_NO_ERROR;
}

M3gHandle m3gSpriteImage(M3gHandle sprite) {
  auto* s = as<Sprite3D>(sprite);
  return s ? linked(s->image) : 0;
}

// Sizes from -1024 to 1024 pass whatever the image's size, and x and y aren't checked, so the crop
// may reach outside the image. A refused size leaves the old crop.
std::int32_t m3gSetSpriteCrop(M3gHandle sprite, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height) {
  auto* s = as<Sprite3D>(sprite);
  if (!s) return M3G_NO_ERROR;
  // Negative sizes flip the sprite; their magnitude is bounded like the viewport.
  return setCrop(&s->crop, x, y, width, height, 1024, true);
}

// which picks x, y, width or height as 0 to 3; other values answer 0. Flipped sizes come back
// negative.
std::int32_t m3gSpriteCrop(M3gHandle sprite, std::int32_t which) {
  auto* s = as<Sprite3D>(sprite);
  return s ? s->crop.value(which) : 0;
}
