// Debugger ids (see kdwp_ids.h).
#include "vmhost/kdwp/kdwp_ids.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "vm/execution/class_lookup.h"
#include "vm/memory/heap.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// The weak list block: {slot count, collector link, cleanup function (none), slots...}.
constexpr std::uint32_t kWeakListHeaderWords = 3;

// A weak slot and the slotIds entry at the same index belong together, and objectSlots leads back
// from id to slot, so the three must change as one. Pointer ids need no slot: pointerIds and
// pointers are inverse maps that grow together. Both kinds of id draw their number from the one
// counter.
struct IdSpace {
  std::uint32_t counter = 1;
  std::uint32_t weakList = 0;         // global root
  std::vector<std::uint32_t> slotIds;  // id of each weak slot, 0 when free
  std::unordered_map<std::uint32_t, std::uint32_t> objectSlots;  // object id -> slot
  std::unordered_map<std::uintptr_t, std::uint32_t> pointerIds;
  std::unordered_map<std::uint32_t, std::uintptr_t> pointers;
  bool rootRegistered = false;
};

IdSpace ids;

std::uint32_t* weakSlots() { return fromVmWord<std::uint32_t>(ids.weakList) + kWeakListHeaderWords; }
std::uint32_t weakSlotCount() { return ids.weakList ? fromVmWord<std::uint32_t>(ids.weakList)[0] : 0; }

void newWeakList(std::uint32_t slots) {
  std::uint32_t* list = allocZeroedObject(kWeakListHeaderWords + slots, GCT_WEAKPOINTERLIST);
  list[0] = slots;
  // The old slots keep their indexes, so slotIds and objectSlots stay right when the list grows;
  // the new count must not be below the old one. The old list is looked up only after the
  // allocation, through the global root.
  if (ids.weakList) std::memcpy(list + kWeakListHeaderWords, weakSlots(), weakSlotCount() * 4);
  ids.weakList = toVmWord(list);
  ids.slotIds.resize(slots, 0);
}

bool isMovableHeapObject(const void* p) { return classifyHeapAddress(p) == 0 && isInHeapBlock(p); }

std::uint32_t bucketOfObject(const void* object) {
  GcType type = objectGcType(object);
  if (type != GCT_INSTANCE && type != GCT_ARRAY && type != GCT_OBJECTARRAY && type != GCT_WEAKREFERENCE) return 0;
  // The cast to unsigned keeps the remainder within 0 to 31 even for a negative hash.
  return static_cast<std::uint32_t>(computeIdentityHash(const_cast<JavaObject*>(static_cast<const JavaObject*>(object)))) %
         kKdwpIdBuckets;
}

// A free slot: the first whose object is gone (its old id released), else a new one.
std::uint32_t takeSlot(std::uint32_t objectWord) {
  std::uint32_t count = weakSlotCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    if (weakSlots()[i]) continue;
    // Dropping the old id here keeps it from resolving to the object that takes over the slot.
    if (ids.slotIds[i]) ids.objectSlots.erase(ids.slotIds[i]);
    ids.slotIds[i] = 0;
    return i;
  }
  if (count >= kKdwpMaxObjectSlots) vmFatalError("Out of debugger root slots");
  TemporaryRootsScope scope;
  pushTemporaryRootWord(&objectWord);
  // The list grows from 16 slots to 36, 56 and so on up to 8176, then to the limit of 8191. The
  // old count is the index of the first new slot.
  newWeakList(std::min(count + kKdwpObjectSlotGrowth, kKdwpMaxObjectSlots));
  return count;
}

}  // namespace

void omKdwp_resetIds() {
  ids.counter = 1;
  ids.weakList = 0;
  ids.slotIds.clear();
  ids.objectSlots.clear();
  ids.pointerIds.clear();
  ids.pointers.clear();
}

void omKdwp_initIds() {
  omKdwp_resetIds();
  registerGlobalRootWord(&ids.weakList);
  newWeakList(kKdwpFirstObjectSlots);
}

std::uint32_t omKdwp_getPointerId(const void* address) {
  if (!address) return 0;
  auto key = reinterpret_cast<std::uintptr_t>(address);
  if (auto found = ids.pointerIds.find(key); found != ids.pointerIds.end()) return found->second;
  std::uint32_t bucket = (key / 60) & (kKdwpIdBuckets - 1);
  // For address 6000 the bucket is 100 & 31 = 4, so with the counter at 1 the id is 16384 + 8 =
  // 16392.
  std::uint32_t id = (ids.counter++ << 14) | ((bucket * 2) & 0x3FFF);
  ids.pointerIds.emplace(key, id);
  ids.pointers.emplace(id, key);
  return id;
}

std::uint32_t omKdwp_getObjectId(const void* object) {
  if (!object) return 0;
  if (!isMovableHeapObject(object) || !ids.weakList) return omKdwp_getPointerId(object);
  std::uint32_t word = toVmWord(object);
  std::uint32_t count = weakSlotCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    // An object that already has a slot keeps its id, so repeated reports of it carry the same
    // number.
    if (weakSlots()[i] == word && ids.slotIds[i]) return ids.slotIds[i];
  }
  std::uint32_t bucket = bucketOfObject(object);
  std::uint32_t slot = takeSlot(word);
  weakSlots()[slot] = word;
  std::uint32_t id = (ids.counter++ << 14) | ((bucket * 2 + 1) & 0x3FFF);
  ids.slotIds[slot] = id;
  ids.objectSlots[id] = slot;
  return id;
}

void* omKdwp_objectFromId(std::uint32_t id) {
  // Buckets above 31 are never issued: id 65 is odd, but its bucket bits give 32, so it is refused
  // before the lookup.
  if (!(id & 1) || ((id & 0x3FFF) >> 1) >= kKdwpIdBuckets) return nullptr;
  auto found = ids.objectSlots.find(id);
  if (found == ids.objectSlots.end() || found->second >= weakSlotCount()) return nullptr;
  // A slot whose object is gone holds 0, so its id yields null even before takeSlot reuses the
  // slot.
  std::uint32_t word = weakSlots()[found->second];
  return word ? fromVmWord<void>(word) : nullptr;
}

void* omKdwp_pointerFromId(std::uint32_t id) {
  if (!id || (id & 1) || ((id & 0x3FFF) >> 1) >= kKdwpIdBuckets) return nullptr;
  auto found = ids.pointers.find(id);
  return found == ids.pointers.end() ? nullptr : reinterpret_cast<void*>(found->second);
}

void* omKdwp_fromId(std::uint32_t id) { return (id & 1) ? omKdwp_objectFromId(id) : omKdwp_pointerFromId(id); }

std::uint32_t omKdwp_threadId(VmThread* thread) { return thread ? omKdwp_getObjectId(thread) : 0; }

VmThread* omKdwp_threadFromId(std::uint32_t id) {
  void* p = omKdwp_fromId(id);
  if (!p) return nullptr;
  // The address is only compared with the listed threads, never read through, so an id that names
  // something else gives null.
  for (VmThread* t = allThreads(); t; t = t->nextAlive ? fromVmWord<VmThread>(t->nextAlive) : nullptr) {
    if (t == p) return (t->state & THREAD_DEAD) ? nullptr : t;
  }
  return nullptr;
}

}  // namespace quor
