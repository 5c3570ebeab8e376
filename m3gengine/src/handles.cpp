// The handle table: a handle is a slot index (low 20 bits) and the slot's generation
// (next 11 bits), so a handle kept after its object was freed no longer matches.
#include <cstring>

#include "engine_state.h"
#include "objects.h"

namespace m3g {

namespace {

constexpr std::uint32_t kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = 0x7FF;
constexpr std::int32_t kTableTag = 300;

EngineState& state = engineState();
Slot*& slots = state.slots;
std::uint32_t& slotCount = state.slotCount;
std::uint32_t& firstFree = state.firstFree;
std::int32_t& live = state.live;
Object*& pending = state.pending;
bool& draining = state.draining;

bool growTable() {
  std::uint32_t newCount = slotCount ? slotCount * 2 : 64;
  if (newCount > kIndexMask + 1) newCount = kIndexMask + 1;
  if (newCount <= slotCount) return false;
  auto* grown = static_cast<Slot*>(m3gHostAlloc(kTableTag, std::int32_t(newCount * sizeof(Slot))));
  if (!grown) return false;
  if (slots) {
    std::memcpy(grown, slots, slotCount * sizeof(Slot));
    m3gHostFree(slots);
  }
  for (std::uint32_t i = newCount; i-- > (slotCount ? slotCount : 1);) {
    grown[i] = Slot{nullptr, 1, firstFree};
    firstFree = i;
  }
  slots = grown;
  slotCount = newCount;
  return true;
}

void freeSlot(M3gHandle handle) {
  const std::uint32_t index = handle & kIndexMask;
  Slot& s = slots[index];
  s.object = nullptr;
  s.generation = s.generation == kGenerationMask ? 1 : s.generation + 1;
  s.nextFree = firstFree;
  firstFree = index;
  --live;
}

void freeObject(Object* object) {
  freeSlot(object->handle);
  object->~Object();
  m3gHostFree(object);
}

}  // namespace

M3gHandle registerObject(Object* object) {
  if (!firstFree && !growTable()) return 0;
  const std::uint32_t index = firstFree;
  Slot& s = slots[index];
  firstFree = s.nextFree;
  s.object = object;
  ++live;
  object->handle = (s.generation << kIndexBits) | index;
  return object->handle;
}

Object* lookup(M3gHandle handle) {
  const std::uint32_t index = handle & kIndexMask;
  if (index == 0 || index >= slotCount) return nullptr;
  const Slot& s = slots[index];
  if (!s.object || s.generation != ((handle >> kIndexBits) & kGenerationMask) || (handle >> 31)) return nullptr;
  return s.object;
}

void retainObject(Object* object) {
  if (object->refCount < 0x7FFFFFFF) ++object->refCount;
}

void releaseObject(Object* object) {
  if (object->refCount <= 0) return;
  if (--object->refCount > 0) return;
  // Freeing drops the object's own holds, which may free more: queue them and free in
  // a loop here rather than recursing through the graph.
  object->nextPending = pending;
  pending = object;
  if (draining) return;
  draining = true;
  while (Object* next = pending) {
    pending = next->nextPending;
    freeObject(next);
  }
  draining = false;
}

void destroyUncounted(Object* object) { freeObject(object); }

std::int32_t liveObjects() { return live; }

}  // namespace m3g
