// The host handle table (see host_handles.h).
#include "vm/platform/host_handles.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quor {

namespace {

constexpr std::uint32_t kHandleMark = 0x40000000;
constexpr std::uint32_t kMarkMask = 0xC0000000;
constexpr std::uint32_t kSlotBits = 20;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
constexpr std::uint32_t kGenerationMask = 0x3FF;

struct Entry {
  const HostHandleKind* kind = nullptr;  // null while the slot is free
  const void* object = nullptr;
  std::uint32_t generation = 0;
};

using Key = std::pair<const HostHandleKind*, const void*>;

struct KeyHash {
  std::size_t operator()(const Key& key) const {
    return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
  }
};

struct Table {
  std::mutex lock;
  std::vector<Entry> slots = std::vector<Entry>(1);  // slot 0 is never handed out
  std::deque<std::uint32_t> released;
  std::unordered_map<Key, std::uint32_t, KeyHash> slotOf;
  std::thread::id owner;  // the VM run's thread; none outside a run
};

Table& table() {
  static Table t;
  return t;
}

std::int32_t handleOf(std::uint32_t slot, const Entry& e) {
  return static_cast<std::int32_t>(kHandleMark | e.generation << kSlotBits | slot);
}

// The table is locked. A use off the owner thread could free an object under the native
// that looked it up, so it ends the process here rather than later at random.
void requireOwnerThread(const Table& t, const HostHandleKind& kind, const char* use) {
  if (t.owner == std::thread::id() || t.owner == std::this_thread::get_id()) return;
  std::fprintf(stderr, "A %s handle was %s off the VM run's thread\n", kind.name, use);
  std::abort();
}

}  // namespace

std::int32_t hostHandleFor(const HostHandleKind& kind, const void* object) {
  if (!object) return 0;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  if (auto found = t.slotOf.find(Key{&kind, object}); found != t.slotOf.end())
    return handleOf(found->second, t.slots[found->second]);
  std::uint32_t slot;
  if (!t.released.empty()) {
    slot = t.released.front();
    t.released.pop_front();
  } else if (t.slots.size() <= kSlotMask) {
    slot = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else {
    return 0;
  }
  Entry& e = t.slots[slot];
  e.kind = &kind;
  e.object = object;
  t.slotOf.emplace(Key{&kind, object}, slot);
  return handleOf(slot, e);
}

void* hostHandleObject(const HostHandleKind& kind, std::int32_t handle) {
  auto word = static_cast<std::uint32_t>(handle);
  if ((word & kMarkMask) != kHandleMark) return nullptr;
  std::uint32_t slot = word & kSlotMask;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  requireOwnerThread(t, kind, "looked up");
  if (slot == 0 || slot >= t.slots.size()) return nullptr;
  const Entry& e = t.slots[slot];
  if (e.kind != &kind || e.generation != (word >> kSlotBits & kGenerationMask)) return nullptr;
  return const_cast<void*>(e.object);
}

namespace {

// The slot goes back to the free list with the next generation, unless every generation
// has named an object in it: then it is retired, since its next handle would be one that
// a stale holder may still keep. The table is locked.
void releaseSlot(Table& t, std::uint32_t slot) {
  Entry& e = t.slots[slot];
  t.slotOf.erase(Key{e.kind, e.object});
  bool lastGeneration = e.generation == kGenerationMask;
  e = Entry{nullptr, nullptr, lastGeneration ? e.generation : e.generation + 1};
  if (!lastGeneration) t.released.push_back(slot);
}

}  // namespace

void hostHandleRelease(const HostHandleKind& kind, const void* object) {
  if (!object) return;
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  auto found = t.slotOf.find(Key{&kind, object});
  if (found == t.slotOf.end()) return;
  requireOwnerThread(t, kind, "released");
  releaseSlot(t, found->second);
}

void hostHandleStartVmRun() {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  t.owner = std::this_thread::get_id();
  for (std::uint32_t slot = 1; slot < t.slots.size(); ++slot)
    if (t.slots[slot].kind && t.slots[slot].kind->diesWithVm) releaseSlot(t, slot);
}

void hostHandleEndVmRun() {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  if (t.owner == std::this_thread::get_id()) t.owner = std::thread::id();
}

}  // namespace quor
