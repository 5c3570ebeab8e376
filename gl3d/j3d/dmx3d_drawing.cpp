/*
 * Turns Java drawing calls into engine calls on the drawing record's render context. An operation
 * roots its Java arguments, tests whether drawing is allowed, makes or reuses the context, sets
 * textures, effect, view transform and projection in that order, and then hands the engine a
 * figure, primitives or a command list. The steps pass on a kDmx3d code and the first failure
 * skips the rest; the exception is raised near the end, before the textures are unbound. Rendered
 * output and the transform arrays of command lists stay with the record until Dmx3d_flushPending.
 * The append functions separately collect the Java objects such waiting output refers to.
 */
#include "gl3d/j3d/dmx3d_drawing.h"

#include <algorithm>
#include <cstring>

#include "gl3d/j3d/j3d_fields.h"
#include "gl3d/j3d/lumi3d_binding.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"

using namespace quor;
using namespace j3d;
namespace L = Lumi3DBinding;

namespace {

// Sizes TextureList and caps each walk over a Java texture array: of 20 textures the first 16 are
// used and the rest are not even looked at.
constexpr std::int32_t kMaxTextures = 16;
constexpr std::int32_t kFirstPendingCapacity = 32;
constexpr std::int32_t kMaxPrimitives = 255;  // the count shares the command word's bits 16 to 23

struct TextureList {
  std::int32_t count;
  Texture* textures[kMaxTextures];
};
// asEngineList passes this struct off as the engine's own type, so the texture pointers must start
// at the same offset in both.
static_assert(offsetof(TextureList, textures) == offsetof(RenderTextureArray, textures));
const RenderTextureArray* asEngineList(const TextureList& list) {
  return reinterpret_cast<const RenderTextureArray*>(&list);
}

// The Java arguments of one operation, registered as temporary roots for its length:
// any allocation may move them, so they are read again from here after one.
struct Roots {
  JavaObject* figure = nullptr;
  JavaObject* layout = nullptr;
  JavaObject* effect = nullptr;
  JavaObject* texture = nullptr;
  JavaArray* textures = nullptr;
  // Slots 0 to 3 hold the vertices, normals, texture coordinates and colours of a primitive draw;
  // slot 4 holds the commands of a command list.
  JavaArray* arrays[5] = {};
  TemporaryRootsScope scope;
  // The members' addresses are registered, not their values, so callers may fill them in
  // afterwards and the unused ones stay null. For the same reason an instance must not be copied
  // or moved while it is in use.
  Roots() {
    pushTemporaryRoot(&figure);
    pushTemporaryRoot(&layout);
    pushTemporaryRoot(&effect);
    pushTemporaryRoot(&texture);
    pushTemporaryRoot(&textures);
    for (JavaArray*& a : arrays) pushTemporaryRoot(&a);
  }
};

// Tested before an operation touches its context. Dmx3d_flushPending tests it only when asked to
// check, so cleaning up still works while drawing is refused.
bool refused() {
  const Dmx3dHost& host = Dmx3d_host();
  return host.spriteCanvasOnScreen() || host.screenRotationState() == 2;
}

// Ends each drawing operation, failed ones included, so that textures set for one do not carry
// over into the next. The context may be null here, when drawing was refused or the context could
// not be made.
void unbindTextures(Render* render) {
  if (!render) return;
  L::Render_setTextureArray(render, nullptr);
  L::Render_setSphereTexture(render, nullptr);
}

// Binds the figure's textures and fills the list for effectStep. A null array or a null entry
// unbinds the textures and returns kDmx3dMissing, which the caller may overlook for a model
// without textures. list->count is written last, so it keeps the caller's 0 after a miss.
std::int32_t figureTextureStep(Render* render, const JavaObject* figure, TextureList* list) {
  const JavaArray* textures = arrayField(figureTextures, figure);
  if (!textures) {
    L::Render_setTextureArray(render, nullptr);
    return kDmx3dMissing;
  }
  std::int32_t n = std::min(getObjectArrayLength(textures), kMaxTextures);
  for (std::int32_t i = 0; i < n; ++i) {
    JavaObject* texture = element(textures, i);
    if (!texture) {
      L::Render_setTextureArray(render, nullptr);
      return kDmx3dMissing;
    }
    list->textures[i] = peer<Texture>(textureId, texture);
  }
  list->count = n;
  L::Render_setTextureArray(render, asEngineList(*list));
  return kDmx3dOk;
}

// Reads and checks the effect's light, shading and sphere before the first engine setter, so a bad
// field leaves the context's settings alone. With a list, the shader goes onto each texture in it;
// without one, toon values go to the render context. The attribute word gathers 1 for a light, 2
// for a sphere, 4 for toon shading and 8 for the semi flag: a light with toon shading and the flag
// gives 13.
std::int32_t effectStep(Render* render, const JavaObject* effect, const TextureList* list) {
  const JavaObject* light = objectField(effectLight, effect);
  const JavaObject* sphere = objectField(effectSphere, effect);
  std::int32_t attribute = 0, dirIntensity = 0, ambIntensity = 0, threshold = 0, high = 0, low = 0;
  Vec3i dir{};
  if (light) {
    const JavaObject* d = objectField(lightDir, light);
    if (!d) return kDmx3dMissing;
    dir = readVector3D(d);
    dirIntensity = lcdui::intField(lightDirIntensity, light);
    ambIntensity = lcdui::intField(lightAmbIntensity, light);
    attribute = 1;
  }
  std::int32_t shading = lcdui::intField(effectShading, effect);
  if (shading == 1) {
    attribute |= 4;
    threshold = lcdui::intField(effectThreshold, effect);
    high = lcdui::intField(effectHigh, effect);
    low = lcdui::intField(effectLow, effect);
  } else if (shading != 0) {
    return kDmx3dBadArgument;
  }
  if (lcdui::booleanField(effectSemi, effect)) attribute |= 8;
  Texture* spherePeer = nullptr;
  if (sphere) {
    std::int32_t id = lcdui::intField(textureId, sphere);
    // An id of 0 means the sphere texture has no engine object behind it, which is reported like a
    // null reference.
    if (id == 0) return kDmx3dMissing;
    if (lcdui::booleanField(textureForModel, sphere)) return kDmx3dEngineFailed;
    attribute |= 2;
    spherePeer = static_cast<Texture*>(Dmx3d_peerOf(Dmx3dPeerKind::Texture, id));
  }
  if (light) {
    L::Render_setDirectionLight(render, &dir, dirIntensity);
    L::Render_setAmbientLight(render, ambIntensity);
  }
  if (shading == 1) {
    if (list)
      for (std::int32_t i = 0; i < list->count; ++i) L::Texture_setToonShader(list->textures[i], threshold, high, low);
    else
      L::Render_setToonParam(render, threshold, high, low);
  } else if (list) {
    for (std::int32_t i = 0; i < list->count; ++i) L::Texture_setNormalShader(list->textures[i]);
  }
  if (spherePeer && !L::Render_setSphereTexture(render, spherePeer)) return kDmx3dEngineFailed;
  L::Render_setAttribute(render, attribute);
  return kDmx3dOk;
}

// Positions 0, 5 and 10 are the diagonal of a matrix kept in rows of four; everything else stays
// zero. It serves layouts that have no transform of their own.
Atrans3i identity() {
  Atrans3i m{};
  m.m[0] = m.m[5] = m.m[10] = 4096;
  return m;
}

// In array mode the selected transform must exist, so a null array, an index out of range or a
// null entry is an error. Outside array mode a null transform is allowed and leaves the identity.
std::int32_t layoutViewStep(Render* render, const JavaObject* layout) {
  Atrans3i view = identity();
  if (lcdui::booleanField(layoutArrayMode, layout)) {
    const JavaArray* array = arrayField(layoutTransArray, layout);
    std::int32_t index = lcdui::intField(layoutTransIndex, layout);
    if (!array || index < 0 || index >= getObjectArrayLength(array)) return kDmx3dMissing;
    const JavaObject* t = element(array, index);
    if (!t) return kDmx3dMissing;
    view = readAffineTrans(t);
  } else if (const JavaObject* t = objectField(layoutTrans, layout)) {
    view = readAffineTrans(t);
  }
  L::Render_setViewTrans(render, &view);
  return kDmx3dOk;
}

// Hands a transform array and its storage to the record, which frees both in Dmx3d_flushPending.
// On false the record is unchanged and the caller still owns them.
bool addPending(Dmx3dDrawContext* record, Atrans3iArray* object, Atrans3i* storage) {
  std::int32_t count = record->pendingCount + 1;
  if (!record->pendingArrays || count >= record->pendingCapacity) {
    // The lists grow by a quarter once the new count reaches the capacity, so one slot stays
    // spare. With 31 entries in 32 slots, adding one makes count 32 and the new capacity 32 + 8 =
    // 40.
    std::int32_t capacity = record->pendingArrays ? count + count / 4 : kFirstPendingCapacity;
    auto* arrays = static_cast<Atrans3iArray**>(allocHeapBuffer(std::int64_t{capacity} * sizeof(Atrans3iArray*)));
    auto* storages = static_cast<Atrans3i**>(allocHeapBuffer(std::int64_t{capacity} * sizeof(Atrans3i*)));
    if (!arrays || !storages) {
      if (arrays) freeHeapBuffer(arrays);
      if (storages) freeHeapBuffer(storages);
      return false;
    }
    // The old lists are freed only after both new ones were allocated and filled, so running out
    // of memory loses no pending entry.
    if (record->pendingArrays) {
      std::memcpy(arrays, record->pendingArrays, record->pendingCount * sizeof(Atrans3iArray*));
      std::memcpy(storages, record->pendingStorage, record->pendingCount * sizeof(Atrans3i*));
      freeHeapBuffer(record->pendingArrays);
      freeHeapBuffer(record->pendingStorage);
    }
    record->pendingArrays = arrays;
    record->pendingStorage = storages;
    record->pendingCapacity = capacity;
  }
  record->pendingArrays[record->pendingCount] = object;
  record->pendingStorage[record->pendingCount] = storage;
  record->pendingCount = count;
  return true;
}

// In transform-array mode a command list gets every transform of the layout at once.
std::int32_t commandListViewStep(Dmx3dDrawContext* record, Roots& roots) {
  if (!lcdui::booleanField(layoutArrayMode, roots.layout)) return layoutViewStep(record->render, roots.layout);
  const JavaArray* array = arrayField(layoutTransArray, roots.layout);
  if (!array) return kDmx3dMissing;
  std::int32_t n = getObjectArrayLength(array);
  auto* object = static_cast<Atrans3iArray*>(allocHeapBuffer(sizeof(Atrans3iArray)));
  auto* storage = static_cast<Atrans3i*>(allocHeapBuffer(std::int64_t{n} * sizeof(Atrans3i)));
  // Both allocations are judged together, and the shared failure branch below frees whichever one
  // succeeded.
  std::int32_t code = object && storage ? kDmx3dOk : kDmx3dNoMemory;
  array = arrayField(layoutTransArray, roots.layout);  // may have moved
  for (std::int32_t i = 0; code == kDmx3dOk && i < n; ++i) {
    const JavaObject* t = element(array, i);
    if (t) storage[i] = readAffineTrans(t);
    else code = kDmx3dMissing;
  }
  if (code == kDmx3dOk && !addPending(record, object, storage)) code = kDmx3dNoMemory;
  // The object has not been initialised yet on these paths, so giving back the memory is enough
  // and no finalize call is due.
  if (code != kDmx3dOk) {
    if (object) freeHeapBuffer(object);
    if (storage) freeHeapBuffer(storage);
    return code;
  }
  // Nothing can fail from here on. The object is already on the pending list, so it has to be
  // initialised before the next flush finalizes it.
  L::Atrans3iArray_initialize(object);
  L::Atrans3iArray_set(object, storage, n);
  L::Render_setViewTransArray(record->render, object);
  return kDmx3dOk;
}

// Adds with the wraparound of Java's int: 2147483647 + 1 gives -2147483648. Signed overflow would
// be undefined in C++, hence the detour through unsigned.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The perspective and size flags choose one of four projections, and only the fields of the chosen
// one are read. The layout's centre is relative to the drawing position, while the clip is in
// target coordinates.
void projectionStep(Render* render, const JavaObject* layout, const Dmx3dFrame& f) {
  bool perspective = lcdui::booleanField(layoutPerspective, layout), size = lcdui::booleanField(layoutSizeMode, layout);
  std::int32_t cx = lcdui::intField(layoutCx, layout), cy = lcdui::intField(layoutCy, layout);
  std::int32_t zNear = lcdui::intField(layoutNear, layout), zFar = lcdui::intField(layoutFar, layout);
  if (perspective && size)
    L::Render_setPerspectiveWH(render, zNear, zFar, lcdui::intField(layoutPerspW, layout),
                               lcdui::intField(layoutPerspH, layout));
  else if (perspective)
    L::Render_setPerspectiveFov(render, zNear, zFar, lcdui::intField(layoutAngle, layout));
  else if (size)
    L::Render_setOrthographicWH(render, lcdui::intField(layoutParaW, layout), lcdui::intField(layoutParaH, layout));
  else
    L::Render_setOrthographicScale(render, lcdui::intField(layoutScaleX, layout), lcdui::intField(layoutScaleY, layout));
  L::Render_setScreenCenter(render, wrapAdd(f.x, cx), wrapAdd(f.y, cy));
  // The right and bottom edges are measured from left and top.
  std::int32_t left = std::max(f.x, f.clipX), top = std::max(f.y, f.clipY);
  // The sum is made in 64 bits so that a huge clip width cannot overflow before it is cut to the
  // target. With x 50, clipX 30, clip width 100 and target width 120, left is 50 and right is
  // min(150, 120) = 120.
  auto right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{left} + f.clipWidth, f.width));
  auto bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{top} + f.clipHeight, f.height));
  L::Render_setClipRect(render, left, top, right, bottom);
}

// The frame size matters only when the context is first made; an existing context keeps the size
// it was created with.
std::int32_t prepare(Dmx3dDrawContext* record, const Dmx3dFrame& f) {
  return record->render ? kDmx3dOk : Dmx3d_createRenderContext(record, f.width, f.height);
}

// A copy of the first `needed` ints of a Java array in a heap buffer.
struct IntCopy {
  RenderIntArray array{0, nullptr};
  std::int32_t* block = nullptr;
  // The block belongs to this object alone, so a copy of the struct would free it twice.
  ~IntCopy() {
    if (block) freeHeapBuffer(block);
  }
  // A copy that was never filled yields null, which is how the engine is told that a primitive
  // draw does not use that array.
  const RenderIntArray* engine() const { return block ? &array : nullptr; }
};

// Copies needed ints from element first of the source on.
std::int32_t copyInts(JavaArray* const& source, std::int64_t first, std::int64_t needed, IntCopy* copy) {
  if (!source) return kDmx3dMissing;
  // Both values are 64-bit, so a large count times the ints per primitive cannot wrap around and
  // pass the length test.
  if (getIntArrayLength(source) < first + needed) return kDmx3dArrayTooShort;
  // This allocation may move the Java array. The source parameter refers to the rooted slot
  // itself, so the read below sees the new address, where a pointer passed by value would be
  // stale.
  copy->block = static_cast<std::int32_t*>(allocHeapBuffer(needed * 4));
  if (!copy->block) return kDmx3dNoMemory;
  std::memcpy(copy->block, getIntArrayData(source) + first, static_cast<std::size_t>(needed) * 4);  // read after the allocation
  copy->array = {static_cast<std::int32_t>(needed), copy->block};
  return kDmx3dOk;
}

std::int32_t copyInts(JavaArray* const& source, std::int64_t needed, IntCopy* copy) {
  return copyInts(source, 0, needed, copy);
}

// Common body of Dmx3d_drawFigure and Dmx3d_renderFigure. With draw set, earlier output is flushed
// and the figure goes to the frame at once; otherwise the figure waits in the engine and the
// record is marked unflushed.
std::int32_t figureOperation(bool draw, JavaObject* figure, JavaObject* layout, JavaObject* effect,
                             Dmx3dDrawContext* record, const Dmx3dFrame& frame) {
  Roots roots;
  roots.figure = figure;
  roots.layout = layout;
  roots.effect = effect;
  std::int32_t code = refused() ? kDmx3dRefused : kDmx3dOk;
  // Output left by earlier render operations has to reach the frame before this figure, or the
  // order of the Java calls would be lost.
  if (code == kDmx3dOk && draw && record->unflushed) code = Dmx3d_flushPending(record, true);
  if (code == kDmx3dOk) {
    bool hadContext = record->render != nullptr;
    code = prepare(record, frame);
    // A context made just now is already set to this target, so only an older one needs
    // retargeting. A render operation leaves this to the flush, which does it before writing.
    if (code == kDmx3dOk && draw && hadContext) code = Dmx3d_retargetRenderContext(record);
  }
  Figure* engineFigure = nullptr;
  if (code == kDmx3dOk) {
    engineFigure = peer<Figure>(figureId, roots.figure);
    if (!engineFigure) code = kDmx3dMissing;
  }
  if (code == kDmx3dOk) {
    Render* render = record->render;
    TextureList list{};
    bool withList = figureTextureStep(render, roots.figure, &list) == kDmx3dOk;
    // Missing textures are an error only when the model itself asks for some.
    if (!withList && L::figureTextureCount(engineFigure) != 0) code = kDmx3dMissing;
    if (code == kDmx3dOk) code = effectStep(render, roots.effect, draw && withList ? &list : nullptr);
    if (code == kDmx3dOk) code = layoutViewStep(render, roots.layout);
    if (code == kDmx3dOk) {
      projectionStep(render, roots.layout, frame);
      // Set before the engine call, so that output from a call that then fails is still flushed or
      // dropped later.
      if (!draw) record->unflushed = true;
      bool drawn;
      if (draw) {
        Dmx3d_beginFrameWrite(record);
        drawn = L::Render_drawFigure_v2(render, engineFigure);
        Dmx3d_endFrameWrite(record);
      } else {
        drawn = L::Render_drawFigure(render, engineFigure);
      }
      if (!drawn) code = kDmx3dEngineFailed;
    }
  }
  Dmx3d_raiseError(code);
  unbindTextures(record->render);
  // Without the check nothing is drawn; this frees the pending arrays and clears the unflushed
  // mark. It returns kDmx3dOk, so a failed draw shows only through the exception raised above.
  if (draw) return Dmx3d_flushPending(record, false);
  return code;
}

// What one primitive of a kind is made of. texCoordInts counts per vertex, so a kind with 3
// vertices and 2 ints each reads 6 ints of texture coordinates.
struct PrimitiveShape {
  std::int32_t vertices;
  bool normals, colours, texCoords;
  std::int32_t texCoordInts;
};
bool shapeOf(std::int32_t kind, PrimitiveShape* s) {
  switch (kind) {
    case 1: *s = {1, false, true, false, 0}; return true;
    case 2: *s = {2, false, true, false, 0}; return true;
    case 3: *s = {3, true, true, true, 2}; return true;
    case 4: *s = {4, true, true, true, 2}; return true;
    case 5: *s = {1, false, false, true, 8}; return true;
    default: return false;
  }
}

// What a primitive draw reads of each of its four arrays (vertices, normals, texture
// coordinates, colours): ints per primitive, or one fixed run for the whole draw; both 0
// when the array is not read.
struct PrimitiveSpans {
  std::int64_t perPrimitive[4] = {};
  std::int64_t fixed[4] = {};
};

// Decodes the command word: bits 24 to 27 give the kind, 0x300 the normals, 0xC00 the colours and
// 0x3000 the texture coordinates. For 0x03003700 that means 9 vertex ints, 9 normal ints and 6
// coordinate ints per primitive, plus a single colour for the whole draw. Bits for an array the
// kind does not have are ignored.
std::int32_t primitiveSpans(const Roots& roots, std::int32_t command, PrimitiveSpans* spans) {
  PrimitiveShape s;
  if (!shapeOf(command >> 24 & 15, &s)) return kDmx3dBadArgument;
  spans->perPrimitive[0] = std::int64_t{s.vertices} * 3;
  if (s.normals) {
    switch (command & 0x300) {
      case 0: break;
      case 0x200: spans->perPrimitive[1] = 3; break;
      case 0x300: spans->perPrimitive[1] = std::int64_t{s.vertices} * 3; break;
      default: return kDmx3dBadArgument;
    }
  }
  if (s.colours) {
    switch (command & 0xC00) {
      case 0: break;
      case 0x400: spans->fixed[3] = 1; break;
      case 0x800: spans->perPrimitive[3] = 1; break;
      default: return kDmx3dBadArgument;
    }
  }
  if (s.texCoords && (command & 0x3000) != 0) {
    switch (command & 0x3000) {
      case 0x3000: spans->perPrimitive[2] = std::int64_t{s.vertices} * s.texCoordInts; break;
      // These two settings fit only the kind with 8 ints per vertex: one run for each primitive
      // here, one run shared by the whole draw below.
      case 0x2000: if (s.texCoordInts != 8) return kDmx3dBadArgument; spans->perPrimitive[2] = 8; break;
      case 0x1000: if (s.texCoordInts != 8) return kDmx3dBadArgument; spans->fixed[2] = 8; break;
    }
    if (!roots.texture) return kDmx3dMissing;
  }
  return kDmx3dOk;
}

// Whether every array the draw reads holds what count primitives need.
std::int32_t checkPrimitiveArrays(const Roots& roots, const PrimitiveSpans& spans, std::int32_t count) {
  // Covers the whole count before the first batch, so a short array fails before anything is
  // drawn. A fixed run is required even for a count of 0.
  for (std::int32_t a = 0; a < 4; ++a) {
    std::int64_t needed = spans.perPrimitive[a] * count + spans.fixed[a];
    if (needed == 0) continue;
    if (!roots.arrays[a]) return kDmx3dMissing;
    if (getIntArrayLength(roots.arrays[a]) < needed) return kDmx3dArrayTooShort;
  }
  return kDmx3dOk;
}

// Copies of what primitives first to first + count - 1 read.
std::int32_t copyPrimitiveArrays(Roots& roots, const PrimitiveSpans& spans, std::int32_t first, std::int32_t count,
                                 IntCopy copies[4]) {
  std::int32_t code = kDmx3dOk;
  // A per-primitive array is read from the batch's own start: at 9 ints each, the batch beginning
  // with primitive 255 starts at int 2295. A fixed run is copied from its beginning again for each
  // batch.
  for (std::int32_t a = 0; a < 4 && code == kDmx3dOk; ++a) {
    if (spans.perPrimitive[a] != 0)
      code = copyInts(roots.arrays[a], spans.perPrimitive[a] * first, spans.perPrimitive[a] * count, &copies[a]);
    else if (spans.fixed[a] != 0)
      code = copyInts(roots.arrays[a], spans.fixed[a], &copies[a]);
  }
  return code;
}

// The next free slot is count + *added: with 3 old entries and 1 added, slot 4. Objects are
// compared by identity over all filled slots, and one that is already there or finds no room is
// not counted.
void addReference(JavaArray* references, std::int32_t count, std::int32_t* added, JavaObject* object) {
  if (!object || !references) return;
  std::int32_t end = count + *added;
  for (std::int32_t i = 0; i < end; ++i)
    if (getObjectArrayElement(references, i) == object) return;
  if (end < 0 || end >= getObjectArrayLength(references)) return;  // no room: never past the array
  setObjectArrayElement(references, end, object);
  ++*added;
}

void addTextures(JavaArray* references, std::int32_t count, std::int32_t* added, const JavaArray* textures) {
  if (!textures) return;
  std::int32_t n = std::min(getObjectArrayLength(textures), kMaxTextures);
  for (std::int32_t i = 0; i < n; ++i) addReference(references, count, added, element(textures, i));
}

// Keeps the caller's count within the array, so the duplicate search cannot read past its end. A
// count of 12 for an array of 10 becomes 10, and then nothing more fits.
std::int32_t validCount(const JavaArray* references, std::int32_t count) {
  return references ? std::clamp(count, 0, getObjectArrayLength(references)) : 0;
}

}  // namespace

// Linking the record lets an engine release or the end of the VM run find it. The render context
// itself is made by the first drawing.
Dmx3dDrawContext* Dmx3d_newDrawContext(std::int32_t target) {
  auto* record = static_cast<Dmx3dDrawContext*>(allocHeapBuffer(sizeof(Dmx3dDrawContext)));
  if (!record) return nullptr;
  record->target = target;
  Dmx3d_linkDrawContext(record);
  return record;
}

// Unflushed output is dropped, not drawn. The pending arrays go first, because detaching one needs
// the render context, and the record leaves the list before it is freed, or later walks would
// follow a dangling pointer.
std::int32_t Dmx3d_deleteDrawContext(Dmx3dDrawContext* record) {
  if (!record) return 0;
  Dmx3d_flushPending(record, false);
  Dmx3d_dropRenderContext(record);
  Dmx3d_unlinkDrawContext(record);
  Dmx3d_releaseDrawContextHandle(record);
  freeHeapBuffer(record);
  return 0;
}

// With check set, the engine's waiting output is first written to the frame; a refusal or failure
// there returns early and keeps the pending arrays and the unflushed mark. Without it, the call
// only frees and resets, which also works with no render context.
std::int32_t Dmx3d_flushPending(Dmx3dDrawContext* record, bool check) {
  if (check) {
    if (refused()) return kDmx3dRefused;
    if (record->render) {
      if (Dmx3d_retargetRenderContext(record) != kDmx3dOk) return kDmx3dEngineFailed;
      Dmx3d_beginFrameWrite(record);
      const bool flushed = L::Render_flush(record->render);
      Dmx3d_endFrameWrite(record);
      if (!flushed) return kDmx3dEngineFailed;
    }
  }
  for (std::int32_t i = 0; i < record->pendingCount; ++i) {
    if (Atrans3iArray* object = record->pendingArrays[i]) {
      // An array the engine reports as locked is detached from the context first, so the context
      // is not left pointing at freed memory.
      if (L::Atrans3iArray_isLocked(object) && record->render) L::Render_setViewTransArray(record->render, nullptr);
      L::Atrans3iArray_finalize(object);
      freeHeapBuffer(object);
    }
    if (record->pendingStorage[i]) freeHeapBuffer(record->pendingStorage[i]);
  }
  if (record->pendingArrays) freeHeapBuffer(record->pendingArrays);
  if (record->pendingStorage) freeHeapBuffer(record->pendingStorage);
  // Clearing the pointers along with the counts makes addPending start again with fresh lists of
  // 32 slots.
  record->pendingArrays = nullptr;
  record->pendingStorage = nullptr;
  record->pendingCount = record->pendingCapacity = 0;
  record->unflushed = false;
  return kDmx3dOk;
}

std::int32_t Dmx3d_drawFigure(JavaObject* figure, JavaObject* layout, JavaObject* effect, Dmx3dDrawContext* record,
                              const Dmx3dFrame& frame) {
  return figureOperation(true, figure, layout, effect, record, frame);
}

std::int32_t Dmx3d_renderFigure(JavaObject* figure, JavaObject* layout, JavaObject* effect, Dmx3dDrawContext* record,
                                const Dmx3dFrame& frame) {
  return figureOperation(false, figure, layout, effect, record, frame);
}

std::int32_t Dmx3d_renderPrimitives(JavaObject* texture, JavaObject* layout, JavaObject* effect,
                                    Dmx3dDrawContext* record, const Dmx3dFrame& frame, std::int32_t command,
                                    std::int32_t count, Dmx3dPrimitiveArrays arrays) {
  Roots roots;
  roots.texture = texture;
  roots.layout = layout;
  roots.effect = effect;
  roots.arrays[0] = arrays.vertices;
  roots.arrays[1] = arrays.normals;
  roots.arrays[2] = arrays.textureCoordinates;
  roots.arrays[3] = arrays.colours;
  std::int32_t code = refused() ? kDmx3dRefused : prepare(record, frame);
  if (code == kDmx3dOk) {
    Render* render = record->render;
    if (roots.texture) L::Render_setTexture(render, peer<Texture>(textureId, roots.texture));
    else L::Render_setTextureArray(render, nullptr);
    // No texture list is passed, so toon values are set on the render context and not on the
    // texture.
    code = effectStep(render, roots.effect, nullptr);
    if (code == kDmx3dOk) code = layoutViewStep(render, roots.layout);
    if (code == kDmx3dOk) projectionStep(render, roots.layout, frame);
  }
  PrimitiveSpans spans;
  if (code == kDmx3dOk) code = count < 0 ? kDmx3dBadArgument : primitiveSpans(roots, command, &spans);
  if (code == kDmx3dOk) code = checkPrimitiveArrays(roots, spans, count);
  // The command word holds at most 255 primitives: a larger count is drawn in batches,
  // and a count of 0 draws nothing.
  for (std::int32_t first = 0; code == kDmx3dOk && first < count; first += kMaxPrimitives) {
    // A count of 600 is drawn as batches of 255, 255 and 90.
    std::int32_t batch = std::min(count - first, kMaxPrimitives);
    // Declared inside the loop so that each batch's copies are freed before the next batch
    // allocates its own.
    IntCopy copies[4];
    code = copyPrimitiveArrays(roots, spans, first, batch, copies);
    if (code != kDmx3dOk) break;
    record->unflushed = true;
    // The batch size is or-ed in, so the caller's command must leave bits 16 to 23 clear. A batch
    // of 90 of kind 3 gives 0x035A0000 plus the low flag bits, whereas 256 would spill into the
    // kind.
    auto word = static_cast<std::uint32_t>(command) | static_cast<std::uint32_t>(batch) << 16;
    if (!L::Render_drawPrimitive(record->render, word, copies[0].engine(), copies[1].engine(), copies[2].engine(),
                                 copies[3].engine()))
      code = kDmx3dEngineFailed;
  }
  Dmx3d_raiseError(code);
  unbindTextures(record->render);
  return code;
}

std::int32_t Dmx3d_drawCommandList(JavaArray* textures, JavaObject* layout, JavaObject* effect,
                                   Dmx3dDrawContext* record, const Dmx3dFrame& frame, JavaArray* commands,
                                   std::int32_t* result) {
  Roots roots;
  roots.textures = textures;
  roots.layout = layout;
  roots.effect = effect;
  roots.arrays[4] = commands;
  std::int32_t code = refused() ? kDmx3dRefused : kDmx3dOk;
  if (code == kDmx3dOk) {
    bool hadContext = record->render != nullptr;
    code = prepare(record, frame);
    if (code == kDmx3dOk && hadContext) code = Dmx3d_retargetRenderContext(record);
  }
  if (code == kDmx3dOk) {
    Render* render = record->render;
    if (roots.textures) {
      TextureList list{};
      std::int32_t n = std::min(getObjectArrayLength(roots.textures), kMaxTextures);
      // An empty texture array is an error, unlike a null one, which simply means drawing without
      // textures.
      if (n == 0) code = kDmx3dMissing;
      for (std::int32_t i = 0; code == kDmx3dOk && i < n; ++i) {
        JavaObject* t = element(roots.textures, i);
        if (t) list.textures[i] = peer<Texture>(textureId, t);
        else code = kDmx3dMissing;
      }
      if (code == kDmx3dOk) {
        list.count = n;
        L::Render_setTextureArray(render, asEngineList(list));
        L::Render_setTextureIndex(render, 0);
      }
    } else {
      L::Render_setTextureArray(render, nullptr);
    }
    if (code == kDmx3dOk) code = effectStep(render, roots.effect, nullptr);
    if (code == kDmx3dOk) code = commandListViewStep(record, roots);
    if (code == kDmx3dOk) projectionStep(record->render, roots.layout, frame);
  }
  IntCopy copy;
  // The length 0 only avoids reading a null array; copyInts then reports the null itself as
  // kDmx3dMissing.
  if (code == kDmx3dOk)
    code = copyInts(roots.arrays[4], roots.arrays[4] ? getIntArrayLength(roots.arrays[4]) : 0, &copy);
  // *result is written only when the list is run, so after a failure the caller's value is still
  // in it.
  if (code == kDmx3dOk) {
    record->unflushed = true;
    Dmx3d_beginFrameWrite(record);  // a command list may flush
    *result = L::Render_drawCommandList(record->render, &copy.array);
    Dmx3d_endFrameWrite(record);
  }
  Dmx3d_raiseError(code);
  unbindTextures(record->render);
  return code;
}

std::int32_t Dmx3d_appendFigure(JavaObject* figure, JavaObject* effect, JavaArray* references, std::int32_t count) {
  count = validCount(references, count);
  std::int32_t added = 0;
  addReference(references, count, &added, figure);
  if (figure) {
    addReference(references, count, &added, objectField(figureActionTable, figure));
    // The same limit of 16 applies as when the figure's textures are bound, so textures beyond it,
    // which drawing does not use, are not kept either.
    addTextures(references, count, &added, arrayField(figureTextures, figure));
  }
  // Of the effect only the sphere is kept: light and shading were read as plain numbers, while the
  // sphere stands for an engine object.
  if (effect) addReference(references, count, &added, objectField(effectSphere, effect));
  return added;
}

std::int32_t Dmx3d_appendPrimitives(JavaObject* texture, JavaObject* effect, JavaArray* references,
                                    std::int32_t count) {
  count = validCount(references, count);
  std::int32_t added = 0;
  addReference(references, count, &added, texture);
  if (effect) addReference(references, count, &added, objectField(effectSphere, effect));
  return added;
}

std::int32_t Dmx3d_appendCommandList(JavaArray* textures, JavaObject* effect, JavaArray* references,
                                     std::int32_t count) {
  count = validCount(references, count);
  std::int32_t added = 0;
  addTextures(references, count, &added, textures);
  if (effect) addReference(references, count, &added, objectField(effectSphere, effect));
  return added;
}
