// Natives of Object3D, Transformable, Node, Group and World.
#include <vector>

#include "gl3d/m3g/m3g_host_allocator.h"
#include "gl3d/m3g/m3g_natives.h"

using quor::M3gErrors;
using quor::M3gNativeCall;
using quor::OmHandle;
using namespace quor;

namespace {

// Fills the first n floats of a float[] parameter from an engine getter.
template <class Get>
void floatsOut(M3gNativeCall& c, M3gHandle s, std::int32_t n, Get get) {
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  // A null array has length -1, so this one test covers null and empty arrays as well as a missing
  // receiver; in each case the Java array is left alone.
  if (!s || length <= 0) return;
  auto* b = static_cast<float*>(c.buffer(n * 4));
  // Raising does not end the native: the caller still goes on to returnVoid(), which releases the
  // handles with the exception pending.
  if (!b) return c.raiseOutOfMemory();
  get(s, b);
  c.copyBack(array, b, n * 4);
}

}  // namespace

namespace quor {

// Whether object refers to target, directly or, for groups, through a child.
bool m3gIsReferenced(M3gHandle object, M3gHandle target) {
  // The engine is asked twice: with a null list it only answers the count, which sizes the list
  // that the second call fills.
  const std::int32_t n = m3gReferences(object, nullptr);
  if (n > 0) {
    const M3gHostAllocator* a = m3gHostAllocator();
    auto* refs = static_cast<M3gHandle*>(a->alloc(a, n * 4));
    if (!refs) return false;
    m3gReferences(object, refs);
    bool found = false;
    for (std::int32_t i = 0; i < n && !found; ++i) found = refs[i] == target;
    // The list is freed before the result is looked at, so neither way out of this block leaks it.
    a->free(a, refs);
    if (found) return true;
  }
  // The list above holds only the object's own references. If a group holds a mesh and the mesh
  // refers to target, the first pass sees just the mesh, and this walk finds target among the
  // references of the mesh.
  if (m3gTag(object) == M3G_TAG_GROUP) {
    // Children of children are walked with an explicit stack of groups.
    std::vector<M3gHandle> groups{object};
    // Each round takes one group off the stack and may push its child groups, so the depth of the
    // scene costs heap memory and not native stack.
    while (!groups.empty()) {
      const M3gHandle g = groups.back();
      groups.pop_back();
      const std::int32_t count = m3gChildCount(g);
      for (std::int32_t i = count - 1; i >= 0; --i) {
        std::int32_t error = 0;
        const M3gHandle child = m3gChild(g, i, &error);
        const std::int32_t k = m3gReferences(child, nullptr);
        if (k > 0) {
          std::vector<M3gHandle> refs(static_cast<std::size_t>(k));
          m3gReferences(child, refs.data());
          for (M3gHandle r : refs)
            if (r == target) return true;
        }
        // A child group is pushed only after its own references have been compared; its children
        // wait for a later round.
        if (m3gTag(child) == M3G_TAG_GROUP) groups.push_back(child);
      }
    }
  }
  return false;
}

}  // namespace quor

// Object3D.
M3G_NATIVE(Object3D, NTVclone) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  // A receiver without a peer takes the same way out with 0, so the Java side gets an answer in
  // both cases.
  quor::m3gReturnNew(c, s ? m3gDuplicate(s) : 0);
}

M3G_NATIVE(Object3D, NTVgetReferences) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  std::int32_t count = 0;
  // Two-step protocol: a null array asks for the count alone, and a second call with an array of
  // at least that length receives the handles. An empty array gets 0 and no engine call.
  if (s && length < 0) {
    count = m3gReferences(s, nullptr);
  } else if (s && length > 0) {
    if (m3gReferences(s, nullptr) > length) return c.returnInt(0);  // the caller sizes the array first
    auto* b = static_cast<M3gHandle*>(c.lend(array, length * 4));
    if (!b) {
      c.raiseOutOfMemory();
    } else {
      count = m3gReferences(s, b);
      // Only the handles written go back. With an array of 5 and 3 references, 12 bytes are
      // copied, the last two elements keep their values and the native returns 3.
      c.copyBack(array, b, count * 4);
    }
  }
  c.returnInt(count);
}

M3G_NATIVE(Object3D, NTVref) {
  M3gNativeCall c;
  // The engine handle comes as a plain int parameter and not from the field "p" of an object, so
  // the count can be changed for a handle that Java code holds only as a number. NTVunref is the
  // counterpart.
  m3gRetain(static_cast<M3gHandle>(c.intParam(1)));
  c.returnVoid();
}

M3G_NATIVE(Object3D, NTVunref) {
  M3gNativeCall c;
  m3gRelease(static_cast<M3gHandle>(c.intParam(1)));
  c.returnVoid();
}

M3G_VOID_ON_SELF(Object3D, NTVsetUserID, m3gSetUserId(s, c.intParam(1)))
M3G_INT_OF_SELF(Object3D, NTVgetUserID, m3gUserId(s))
M3G_INT_OF_SELF(Object3D, NTVfind, m3gFind(s, c.intParam(1)))
M3G_MAPPED_ON_SELF(Object3D, NTVaddAnimationTrack, m3gAddAnimationTrack(s, c.peerParam(1)))
M3G_INT_OF_SELF(Object3D, NTVgetAnimationTrack, m3gAnimationTrack(s, c.intParam(1), nullptr))
M3G_VOID_ON_SELF(Object3D, NTVremoveAnimationTrack, m3gRemoveAnimationTrack(s, c.peerParam(1)))
M3G_INT_OF_SELF(Object3D, NTVgetAnimationTrackCount, m3gAnimationTrackCount(s))
M3G_INT_OF_SELF(Object3D, NTVgetUserParameterCount, m3gUserParameterCount(s))

M3G_NATIVE(Object3D, NTVanimate) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t validity = 0;
  if (s) {
    std::int32_t error = 0;
    validity = m3gAnimate(s, c.intParam(1), &error);
    // The exception is raised before returnInt(), while the call's handles are still in place.
    // Without a receiver nothing is raised and the validity stays 0.
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnInt(validity);
}

M3G_NATIVE(Object3D, NTVgetUserParameterSizes) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(1, &length);
  const std::int32_t count = s ? m3gUserParameterCount(s) : 0;
  // The array must have exactly one element for each parameter, which keeps every index in the
  // loop within it. A null array, with length -1, fails the same test.
  if (count <= 0 || length != count) return c.returnInt(0);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t id = 0, size = 0;
    m3gUserParameter(s, i, &id, &size, nullptr);
    // The sizes are stored one by one through the handle, so this native needs no temporary buffer
    // and has no out-of-memory path.
    omHandleIF_setIntArrayElement(array, i, size);
  }
  c.returnInt(count);
}

M3G_NATIVE(Object3D, NTVgetUserParameterValue) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  const std::int32_t index = c.intParam(1);
  std::int32_t length = 0;
  OmHandle array = c.arrayParam(2, &length);
  std::int32_t id = 0, size = 0;
  const std::uint8_t* bytes = nullptr;
  // The order of the tests matters: size is compared only after m3gUserParameter() has filled it.
  // A 12-byte value needs an array of length 12; any other length, or null, returns 0 and copies
  // nothing.
  if (!s || !m3gUserParameter(s, index, &id, &size, &bytes) || length != size) return c.returnInt(0);
  // The bytes go straight from the engine's own storage into the Java array, so there is no buffer
  // to borrow or free.
  c.copyBack(array, bytes, size);
  c.returnInt(id);
}

// Transformable.
M3G_VOID_ON_SELF(Transformable, NTVsetOrientation,
                 m3gSetOrientation(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Transformable, NTVpreRotate,
                 m3gPreRotate(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Transformable, NTVpostRotate,
                 m3gPostRotate(s, c.floatParam(1), c.floatParam(2), c.floatParam(3), c.floatParam(4)))
M3G_VOID_ON_SELF(Transformable, NTVsetScale, m3gSetScale(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_VOID_ON_SELF(Transformable, NTVscale, m3gScale(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_VOID_ON_SELF(Transformable, NTVsetTranslation,
                 m3gSetTranslation(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_VOID_ON_SELF(Transformable, NTVtranslate, m3gTranslate(s, c.floatParam(1), c.floatParam(2), c.floatParam(3)))
M3G_VOID_ON_SELF(Transformable, NTVsetTransform, m3gSetTransform(s, c.peerParam(1)))
M3G_VOID_ON_SELF(Transformable, NTVgetTransform, m3gGetTransform(s, c.peerParam(1)))
M3G_VOID_ON_SELF(Transformable, NTVgetCompositeTransform, m3gGetCompositeTransform(s, c.peerParam(1)))

M3G_NATIVE(Transformable, NTVgetOrientation) {
  M3gNativeCall c;
  // The count is the number of floats the engine getter writes: four for the orientation, so 16
  // bytes, and three for the scale and the translation below, so 12.
  floatsOut(c, c.self(), 4, m3gGetOrientation);
  c.returnVoid();
}

M3G_NATIVE(Transformable, NTVgetScale) {
  M3gNativeCall c;
  floatsOut(c, c.self(), 3, m3gGetScale);
  c.returnVoid();
}

M3G_NATIVE(Transformable, NTVgetTranslation) {
  M3gNativeCall c;
  floatsOut(c, c.self(), 3, m3gGetTranslation);
  c.returnVoid();
}

// Node.
M3G_VOID_ON_SELF(Node, NTVsetRenderingEnable, m3gSetRenderingEnable(s, c.boolParam(1)))
M3G_BOOL_OF_SELF(Node, NTVisRenderingEnabled, m3gIsRenderingEnabled(s))
M3G_VOID_ON_SELF(Node, NTVsetPickingEnable, m3gSetPickingEnable(s, c.boolParam(1)))
M3G_BOOL_OF_SELF(Node, NTVisPickingEnabled, m3gIsPickingEnabled(s))
M3G_VOID_ON_SELF(Node, NTVsetScope, m3gSetScope(s, c.intParam(1)))
M3G_INT_OF_SELF(Node, NTVgetScope, m3gScope(s))
M3G_VOID_ON_SELF(Node, NTVsetAlphaFactor, m3gSetAlphaFactor(s, c.floatParam(1)))
M3G_FLOAT_OF_SELF(Node, NTVgetAlphaFactor, m3gAlphaFactor(s))
M3G_INT_OF_SELF(Node, NTVgetParent, m3gParent(s))
M3G_MAPPED_ON_SELF(Node, NTValign, m3gAlign(s, c.peerParam(1)))
M3G_INT_OF_SELF(Node, NTVgetAlignmentReference, m3gAlignmentReference(s, c.intParam(1), nullptr))

M3G_NATIVE(Node, NTVsetAlignment) {
  M3gNativeCall c;
  if (M3gHandle s = c.self()) {
    // The parameters come in pairs, a reference node and then its target, first for z and then for
    // y. A null reference node reaches the engine as 0.
    const M3gHandle zRef = c.peerParam(1);
    const std::int32_t zTarget = c.intParam(2);
    const M3gHandle yRef = c.peerParam(3);
    m3gSetAlignment(s, zRef, zTarget, yRef, c.intParam(4));
  }
  c.returnVoid();
}

M3G_NATIVE(Node, NTVgetTransformTo) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  bool result = false;
  if (s) {
    const M3gHandle target = c.peerParam(1);
    const M3gHandle out = c.peerParam(2);
    std::int32_t error = 0;
    // The matrix is written into the engine object behind the second parameter, so no array is
    // copied back; only the boolean goes to Java.
    result = m3gTransformTo(s, target, out, &error);
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnBool(result);
}

M3G_NATIVE(Node, NTVgetAlignmentTarget) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  std::int32_t target = 0;
  if (s) {
    std::int32_t error = 0;
    target = m3gAlignmentTarget(s, c.intParam(1), &error);
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnInt(target);
}

// Group and World.
M3G_NATIVE(Group, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateGroup());
}

M3G_NATIVE(World, makeI) {
  M3gNativeCall c;
  quor::m3gReturnNew(c, m3gCreateWorld());
}

// Groups and worlds are counted, so disposing gives back one reference. m3gDestroy does not belong
// here, since a parent or another holder may still refer to the object.
M3G_DISPOSERS(Group, m3gRelease)
M3G_DISPOSERS(World, m3gRelease)

M3G_NATIVE(Group, NTVaddChild) {
  M3gNativeCall c;
  std::int32_t error = 0;
  if (M3gHandle s = c.self()) {
    error = m3gAddChild(s, c.peerParam(1));
    c.raise(error, M3gErrors::kMapped);
  }
  // The code is returned as well as raised. Under kMapped codes 2 and 3 throw nothing, so the
  // return value is the only way the Java side learns of them.
  c.returnInt(error);
}

M3G_NATIVE(Group, NTVremoveChild) {
  M3gNativeCall c;
  std::int32_t error = 0;
  if (M3gHandle s = c.self()) {
    error = m3gRemoveChild(s, c.peerParam(1));
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnInt(error);
}

M3G_INT_OF_SELF(Group, NTVgetChildCount, m3gChildCount(s))
M3G_INT_OF_SELF(Group, NTVgetChild, m3gChild(s, c.intParam(1), nullptr))

M3G_NATIVE(Group, NTVisRefObj) {
  M3gNativeCall c;
  const M3gHandle node = c.peerParam(1);
  const M3gHandle object = c.peerParam(2);
  // A null node answers false here, so m3gIsReferenced() is not called with object 0.
  c.returnBool(node && quor::m3gIsReferenced(node, object));
}

M3G_NATIVE(Group, NTVpick1) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  bool hit = false;
  if (s) {
    // Parameter 1 is the scope, 2 to 4 the origin, 5 to 7 the direction and 8 the object that
    // receives the hit. The two local arrays live until the native returns, long enough for the
    // engine call.
    const float origin[3] = {c.floatParam(2), c.floatParam(3), c.floatParam(4)};
    const float direction[3] = {c.floatParam(5), c.floatParam(6), c.floatParam(7)};
    std::int32_t error = 0;
    hit = m3gPickRay(s, c.intParam(1), origin, direction, c.peerParam(8), &error);
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnBool(hit);
}

M3G_NATIVE(Group, NTVpick2) {
  M3gNativeCall c;
  const M3gHandle s = c.self();
  bool hit = false;
  if (s) {
    const std::int32_t scope = c.intParam(1);
    const float x = c.floatParam(2), y = c.floatParam(3);
    const M3gHandle camera = c.peerParam(4);
    std::int32_t error = 0;
    // Here the ray comes from a camera and a point, so x and y take the place of the six floats of
    // NTVpick1; the hit again goes into a peer.
    hit = m3gPickCamera(s, scope, x, y, camera, c.peerParam(5), &error);
    c.raise(error, M3gErrors::kMapped);
  }
  c.returnBool(hit);
}

// Links travel as peers in both directions: the setters pass 0 for a null object, and the getters
// return the engine handle as an int, not a Java object.
M3G_VOID_ON_SELF(World, NTVsetBackground, m3gSetBackground(s, c.peerParam(1)))
M3G_INT_OF_SELF(World, NTVgetBackground, m3gBackground(s))
M3G_VOID_ON_SELF(World, NTVsetActiveCamera, m3gSetActiveCamera(s, c.peerParam(1)))
M3G_INT_OF_SELF(World, NTVgetActiveCamera, m3gActiveCamera(s))
