// The collector's parts and what they share, for the collector's own files only:
// collector.cpp runs a collection (marking, weak processing, sweep, compaction) and holds
// the public functions of collector.h; collector_marking.cpp marks what is reachable;
// collector_compaction.cpp moves live blocks down and rewrites the pointers to them.
// Shared here: the collector's state, the per-collection bitmaps, the block readers and
// the walks over the class and string tables that both marking and compaction make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vm/memory/heap.h"
#include "vm/platform/vm_word.h"
#include "vm/rom/vm_records.h"

namespace quor::collector_parts {

constexpr std::uint32_t kMarkQueueSize = 40;
constexpr std::uint32_t kBreakEntries = 100;
constexpr std::uint32_t kBreakStop = kBreakEntries - 1;

struct Break {
  std::uint32_t* at;   // old header address
  std::uint32_t shift;  // words moved down
};

struct CollectorState {
  std::uint32_t started;
  std::uint32_t nesting;
  std::uint32_t inhibit;
  std::uint32_t everyAllocation;
  std::uint32_t compactAlways;
  std::uint32_t* registry;  // POINTERLIST {groups, group...}; a global root
  std::uint32_t weakGroups;  // chain through word 1
  std::uint32_t weakRefs;    // chain through gcReserved (word 3)
  std::uint32_t* walkPosition;
  std::uint32_t* queue[kMarkQueueSize];
  std::uint32_t queueCount;
  std::uint32_t overflow;
  std::uint32_t collections;
  std::uint32_t movingPasses;
  std::uint32_t unmappedFrames;
  std::uint32_t* resume;
  Break breaks[kBreakEntries];
  std::uint32_t breakCount;
  std::uint32_t exitDeferred;  // a finalizer or cleanup callback ended the run
  std::int32_t deferredExitCode;
};

extern CollectorState gc;

// Per collection: the marked blocks (one bit per heap word, at the header), the block
// starts (for slots whose type is not known; found on the first such slot only, as most
// collections meet none and finding them reads the whole heap), the blocks such slots
// hold in place, and the frame slots known to hold references (relocated after a move).
extern std::vector<std::uint64_t> markedBlocks;
extern std::vector<std::uint64_t> blockStarts;  // empty until the first such slot
extern std::vector<std::uint64_t> heldBlocks;
extern std::vector<std::uint32_t*> frameSlots;

inline std::uint32_t* asPtr(std::uint32_t w) { return fromVmWord<std::uint32_t>(w); }
inline std::uint32_t blockLength(const std::uint32_t* header) { return (header[0] >> ObjectHeader::kSizeShift) + 1; }
inline GcType typeOf(const std::uint32_t* header) {
  return static_cast<GcType>((header[0] & ObjectHeader::kTypeMask) >> ObjectHeader::kTypeShift);
}
inline bool inHeap(const void* p) {
  auto a = static_cast<const std::uint32_t*>(p);
  return a > heapStart() && a < heapEnd() && reinterpret_cast<std::uintptr_t>(p) % 4 == 0;
}
inline std::size_t wordIndex(const std::uint32_t* header) { return static_cast<std::size_t>(header - heapStart()); }
inline bool testBit(const std::vector<std::uint64_t>& bits, std::size_t i) {
  return i / 64 < bits.size() && (bits[i / 64] >> (i % 64)) & 1;
}
inline void setBit(std::vector<std::uint64_t>& bits, std::size_t i) {
  if (i / 64 < bits.size()) bits[i / 64] |= std::uint64_t{1} << (i % 64);
}

// The referent of a weak reference is its first field (java/lang/ref/Reference.referent).
constexpr std::uint32_t kReferentSlot = 0;

template <typename F>
void forEachClass(NameTable* classes, F f) {
  if (!classes) return;
  for (std::uint32_t b = 0; b < classes->bucketCount; ++b) {
    for (ClassRecord* c = fromVmWord<ClassRecord>(classes->buckets[b]); c; c = c->next.get()) f(c);
  }
}

template <typename F>
void forEachInternedString(NameTable* strings, F f) {
  if (!strings) return;
  for (std::uint32_t b = 0; b < strings->bucketCount; ++b) {
    for (auto* s = fromVmWord<JavaString>(strings->buckets[b]); s; s = fromVmWord<JavaString>(s->internLink)) f(s);
  }
}

// Calls f on every root word of the class: monitor word, initialising thread,
// reference statics and, before verification, the loaded stack maps.
template <typename F>
void classRootWords(ClassRecord* c, F f) {
  f(&c->monitor, true);
  if (c->isArray()) return;
  f(&c->initThread, false);
  if ((c->accessFlags & CLASS_ROM) || !c->staticStorage) return;
  std::uint32_t* statics = asPtr(c->staticStorage);
  for (std::uint32_t i = 1; i <= statics[0]; ++i) f(&statics[i], false);
  if (c->status >= CLASS_VERIFIED || !c->methodTable) return;
  auto* methods = fromVmWord<MethodTable>(c->methodTable);
  for (std::uint32_t i = 0; i < methods->count; ++i) {
    if (!(methods->methods[i].accessFlags & ACC_NATIVE)) f(&methods->methods[i].stackMaps, false);
  }
}

// Marks every block reachable from the roots (collector_marking.cpp); the weak groups and
// weak references met on the way are chained in gc.weakGroups and gc.weakRefs.
void markPhase();
// Compacts when the largest free block cannot comfortably serve the request, or always
// in the compact-always mode (collector_compaction.cpp).
void compact(std::uint32_t request);

}  // namespace quor::collector_parts
