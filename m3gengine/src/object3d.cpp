// Life of objects and the Object3D operations: references, find, duplicate, user IDs,
// user parameters and animation tracks.
#include "objects.h"

namespace m3g {

// Needs the Object3D tags to be contiguous and the uncounted kinds (transform, loader, ray
// intersection) to lie outside them, since m3gDestroy frees whatever this rejects.
bool isObject3DTag(std::int32_t tag) { return tag >= M3G_TAG_ANIMATION_CONTROLLER && tag <= M3G_TAG_WORLD; }

bool isNodeTag(std::int32_t tag) {
  switch (tag) {
    case M3G_TAG_CAMERA:
    case M3G_TAG_GROUP:
    case M3G_TAG_LIGHT:
    case M3G_TAG_MESH:
    case M3G_TAG_MORPHING_MESH:
    case M3G_TAG_SKINNED_MESH:
    case M3G_TAG_SPRITE3D:
    case M3G_TAG_WORLD: return true;
    default: return false;
  }
}

// These go by dynamic_cast, so a base type accepts derived ones: asGroup also takes a World.
Object3D* asObject3D(M3gHandle handle) { return as<Object3D>(handle); }
Transformable* asTransformable(M3gHandle handle) { return as<Transformable>(handle); }
Node* asNode(M3gHandle handle) { return as<Node>(handle); }
Group* asGroup(M3gHandle handle) { return as<Group>(handle); }

void Object3D::visitReferences(const RefVisitor& visit) const {
  for (const auto& t : tracks) visit(t.get());
  visitOwnReferences(visit);
}

// The first mark is 1, so a new object's visitMark of 0 does not count as seen.
std::uint32_t nextVisitMark() {
  static std::uint32_t epoch = 0;
  return ++epoch;
}

namespace {

// Every object reachable from start, start first, each once (the graph may share
// objects, and animation tracks can close a loop).
HVec<Object3D*> reachable(Object3D* start) {
  // Another traversal must not mark the same objects before this one ends, or they could be queued
  // again.
  const std::uint32_t mark = nextVisitMark();
  HVec<Object3D*> order{start};
  start->visitMark = mark;
  // order is both result and work queue, giving breadth-first order; the index stays valid when
  // push_back moves the storage.
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i]->visitReferences([&](Object3D* o) {
      if (!o || o->visitMark == mark) return;
      // Marked when queued, not when visited: if meshes A and B share an appearance, A queues it
      // and B finds it marked.
      o->visitMark = mark;
      order.push_back(o);
    });
  }
  return order;
}

}  // namespace

HVec<Object3D*> reachableObjects(Object3D* start) { return reachable(start); }

}  // namespace m3g

using namespace m3g;

std::int32_t m3gTag(M3gHandle object) {
  Object* o = lookup(object);
  return o ? o->tag : 0;
}

void m3gRetain(M3gHandle object) {
  if (Object3D* o = asObject3D(object)) retainObject(o);
}

void m3gRelease(M3gHandle object) {
  if (Object3D* o = asObject3D(object)) releaseObject(o);
}

// Only for uncounted objects; an Object3D is ignored, because others may still hold a count on it,
// and goes through m3gRelease.
void m3gDestroy(M3gHandle object) {
  Object* o = lookup(object);
  if (o && !isObject3DTag(o->tag)) destroyUncounted(o);
}

std::int32_t m3gLiveObjectCount() { return liveObjects(); }

// Object's copy constructor carries over just the tag, so the duplicate starts with its own count
// of 1, which the caller must release.
M3gHandle m3gDuplicate(M3gHandle object) {
  Object3D* o = asObject3D(object);
  if (!o) return 0;
  try {
    return o->clone()->handle;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// With out null this only counts, so a caller can size the array first; out must have room for
// every entry. No marks are used, so an object visited twice is listed twice.
std::int32_t m3gReferences(M3gHandle object, M3gHandle* out) {
  Object3D* o = asObject3D(object);
  if (!o) return 0;
  std::int32_t count = 0;
  o->visitReferences([&](Object3D* r) {
    if (!r) return;
    if (out) out[count] = r->handle;
    ++count;
  });
  return count;
}

void m3gSetUserId(M3gHandle object, std::int32_t id) {
  if (Object3D* o = asObject3D(object)) o->userId = id;
}

std::int32_t m3gUserId(M3gHandle object) {
  Object3D* o = asObject3D(object);
  return o ? o->userId : 0;
}

M3gHandle m3gFind(M3gHandle object, std::int32_t id) {
  Object3D* o = asObject3D(object);
  if (!o) return 0;
  // Tested first so that a match on the object itself needs no allocation.
  if (o->userId == id) return o->handle;
  try {
    for (Object3D* r : reachable(o))
      if (r->userId == id) return r->handle;
  } catch (const std::bad_alloc&) {
  }
  // Also reached when memory runs out during the search, so 0 does not prove the id absent.
  return 0;
}

std::int32_t m3gAddAnimationTrack(M3gHandle object, M3gHandle track) {
  Object3D* o = asObject3D(object);
  if (!o) return M3G_ILLEGAL_STATE;
  AnimationTrack* t = as<AnimationTrack>(track);
  if (!t) return M3G_NULL_ARGUMENT;
  const std::int32_t components = t->sequence ? t->sequence->components : 0;
  if (!o->acceptsProperty(t->property, components)) return M3G_ILLEGAL_ARGUMENT;
  for (const auto& existing : o->tracks) {
    if (existing.get() == t) return M3G_ILLEGAL_ARGUMENT;
    // Tracks of one property that blend must agree on the component count.
    if (existing->property == t->property && existing->sequence && t->sequence &&
        existing->sequence->components != components)
      return M3G_ILLEGAL_ARGUMENT;
  }
  return guarded([&] {
    o->tracks.emplace_back(t);
    return M3G_NO_ERROR;
  });
}

M3gHandle m3gAnimationTrack(M3gHandle object, std::int32_t index, std::int32_t* error) {
  Object3D* o = asObject3D(object);
  if (!o) return 0;
  if (index < 0 || index >= std::int32_t(o->tracks.size())) {
    setError(error, M3G_INDEX_OUT_OF_RANGE);
    return 0;
  }
  setError(error, M3G_NO_ERROR);
  // Borrowed: no count is added for the caller.
  return o->tracks[index]->handle;
}

void m3gRemoveAnimationTrack(M3gHandle object, M3gHandle track) {
  Object3D* o = asObject3D(object);
  AnimationTrack* t = as<AnimationTrack>(track);
  if (!o || !t) return;
  for (auto it = o->tracks.begin(); it != o->tracks.end(); ++it)
    if (it->get() == t) {
      // Drops the list's count, which may free the track, and invalidates the iterator, so the
      // loop ends at once; m3gAddAnimationTrack lets no track in twice.
      o->tracks.erase(it);
      return;
    }
}

std::int32_t m3gAnimationTrackCount(M3gHandle object) {
  Object3D* o = asObject3D(object);
  return o ? std::int32_t(o->tracks.size()) : 0;
}

std::int32_t m3gUserParameterCount(M3gHandle object) {
  Object3D* o = asObject3D(object);
  return o ? std::int32_t(o->userParameters.size()) : 0;
}

bool m3gUserParameter(M3gHandle object, std::int32_t index, std::int32_t* id, std::int32_t* length,
                      const std::uint8_t** bytes) {
  Object3D* o = asObject3D(object);
  if (!o || index < 0 || index >= std::int32_t(o->userParameters.size())) return false;
  const UserParameter& p = o->userParameters[index];
  if (id) *id = p.id;
  if (length) *length = std::int32_t(p.bytes.size());
  // Points into the object's own storage: no copy is made, and it lasts only while that parameter
  // and its object do.
  if (bytes) *bytes = p.bytes.data();
  return true;
}
