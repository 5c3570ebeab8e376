// The collector (see collector.h).
//
// Marking walks the heap in address order and traces every marked block; a child
// found behind the walk position goes on a small queue, drained after each block. When
// the queue overflows, the child stays marked but untraced and the whole walk repeats,
// so the native stack stays flat whatever the object graph.
#include "vm/collector.h"

#include <cstring>
#include <vector>

#include "vm/exceptions.h"
#include "vm/frames.h"
#include "vm/heap.h"
#include "vm/monitors.h"
#include "vm/rom_image.h"
#include "vm/temporary_roots.h"
#include "vm/threads.h"
#include "vm/vm_data_sections.h"
#include "vm/vm_fatal.h"

namespace quor {

namespace {

// Reclaims dead heap blocks in three steps whose order matters: markPhase sets the mark bit on the
// blocks it reaches from the roots, processWeak clears weak entries whose target got no mark, and
// sweep turns dead blocks into free runs and removes the marks for the next collection. The steps
// share the gc state: the walk position and queue decide when a marked block is traced, and
// tracing builds the two weak chains that processWeak reads. Cleanup registrations live in the
// heap as weak groups below a strongly rooted registry, so the collection that finds an object
// dead also runs its callback.
constexpr std::uint32_t kRegistryWords = 65;
constexpr std::uint32_t kMaxCleanupGroups = 64;
constexpr std::uint32_t kGroupGrowth = 3;
constexpr std::uint32_t kMarkQueueSize = 40;

struct CollectorState {
  std::uint32_t started;
  std::uint32_t nesting;
  std::uint32_t inhibit;
  std::uint32_t everyAllocation;
  std::uint32_t* registry;  // POINTERLIST {groups, group...}; a global root
  std::uint32_t weakGroups;  // chain through word 1
  std::uint32_t weakRefs;    // chain through gcReserved (word 3)
  // Kept one word past the header being walked: a block whose header lies below it has been passed
  // and will not be met again in this walk.
  std::uint32_t* walkPosition;
  std::uint32_t* queue[kMarkQueueSize];
  std::uint32_t queueCount;
  std::uint32_t overflow;
  std::uint32_t collections;
};

VM_BSS CollectorState gc;

CollectionHook collectionHook = nullptr;
CollectionHook afterCollectionHook = nullptr;

// Block starts of the heap, for conservative frame scanning.
std::vector<std::uint64_t> blockStarts;

std::uint32_t* asPtr(std::uint32_t w) { return fromVmWord<std::uint32_t>(w); }
// The size field counts data words only, so the header adds one. The result is at least 1, which
// keeps every walk over the heap moving forward.
std::uint32_t blockLength(const std::uint32_t* header) { return (header[0] >> ObjectHeader::kSizeShift) + 1; }
GcType typeOf(const std::uint32_t* header) {
  return static_cast<GcType>((header[0] & ObjectHeader::kTypeMask) >> ObjectHeader::kTypeShift);
}
// A header precedes the first object, so an object address lies strictly above heapStart and p - 1
// is still inside the heap.
bool inHeap(const void* p) {
  auto a = static_cast<const std::uint32_t*>(p);
  return a > heapStart() && a < heapEnd() && reinterpret_cast<std::uintptr_t>(p) % 4 == 0;
}

// Marks the object at address p (its first data word) when it lies in the heap.
void markObject(const void* p) {
  if (!inHeap(p)) return;
  std::uint32_t* header = const_cast<std::uint32_t*>(static_cast<const std::uint32_t*>(p)) - 1;
  if (header[0] & ObjectHeader::kMarkBit) return;
  header[0] |= ObjectHeader::kMarkBit;
  // A child ahead needs no queue, as the walk will reach it. If an object array has 50 unmarked
  // children behind it and the queue is empty, 40 are queued and 10 only marked; overflow then
  // forces another walk, which meets those 10 as marked blocks and traces them.
  if (header < gc.walkPosition) {
    if (gc.queueCount < kMarkQueueSize) gc.queue[gc.queueCount++] = header;
    else gc.overflow = 1;
  }
}

void markWord(std::uint32_t w) {
  if (w) markObject(asPtr(w));
}

// The low two bits are a tag. Only an inflated word names a monitor record, and subtracting the
// tag gives its address.
void markMonitorWord(std::uint32_t monitorWord) {
  if ((monitorWord & 3) == kInflated) markWord(monitorWord - kInflated);
}

// Goes up the superclass chain because each class describes fields in its own table; a class
// without a table is skipped, but its superclasses are still visited.
void traceInstance(std::uint32_t* object) {
  auto* o = reinterpret_cast<JavaObject*>(object);
  markMonitorWord(o->monitor);
  for (ClassRecord* c = o->clazz.get(); c; c = c->superclass.get()) {
    if (!c->fieldTable) continue;
    auto* fields = fromVmWord<FieldTable>(c->fieldTable);
    for (std::uint32_t i = 0; i < fields->count; ++i) {
      const FieldRecord& f = fields->fields[i];
      if ((f.accessFlags & FIELD_REFERENCE) && !(f.accessFlags & ACC_STATIC)) markWord(o->fields[f.slot]);
    }
  }
}

void traceMethodTable(std::uint32_t* object) {
  auto* table = reinterpret_cast<MethodTable*>(object);
  for (std::uint32_t i = 0; i < table->count; ++i) {
    const MethodRecord& m = table->methods[i];
    if (m.accessFlags & ACC_NATIVE) continue;
    markWord(m.code);
    markWord(m.handlers);
  }
}

// Marks the direct children and never calls itself: deeper objects are reached by the walk or
// through drainQueue.
void trace(std::uint32_t* header) {
  std::uint32_t* object = header + 1;
  switch (typeOf(header)) {
    case GCT_INSTANCE: traceInstance(object); break;
    case GCT_ARRAY: markMonitorWord(object[1]); break;
    case GCT_OBJECTARRAY: {
      auto* a = reinterpret_cast<JavaArray*>(object);
      markMonitorWord(a->monitor);
      for (std::uint32_t i = 0; i < a->length; ++i) markWord(a->data[i]);
      break;
    }
    case GCT_POINTERLIST:
      // Word 0 holds the count, so entries run from 1 to that count inclusive.
      for (std::uint32_t i = 1; i <= object[0]; ++i) markWord(object[i]);
      break;
    case GCT_METHODTABLE: traceMethodTable(object); break;
    // The entries are not marked, so a registration alone keeps no object alive. The list only
    // joins the chain for processWeak.
    case GCT_WEAKPOINTERLIST:
      object[1] = gc.weakGroups;
      gc.weakGroups = toVmWord(object);
      break;
    // Word 2, the referent, is left unmarked here; processWeak decides its fate once marking is
    // complete.
    case GCT_WEAKREFERENCE:
      markMonitorWord(object[1]);
      object[3] = gc.weakRefs;
      gc.weakRefs = toVmWord(object);
      break;
    case GCT_MONITOR: {
      auto* m = reinterpret_cast<MonitorRecord*>(object);
      markWord(m->owner);
      markWord(m->entryQueue);
      markWord(m->condQueue);
      break;
    }
    case GCT_NOPOINTERS: case GCT_EXECSTACK: case GCT_THREAD: case GCT_PERMANENT: case GCT_OMALLOC: break;
    default: vmFatalError("Bad dynamic heap objects found");
  }
}

// Tracing an entry may queue more children, so the loop ends only when the queue is really empty.
// The newest entry goes first.
void drainQueue() {
  while (gc.queueCount > 0) trace(gc.queue[--gc.queueCount]);
}

// ---- roots ----------------------------------------------------------------------

void noteBlockStarts() {
  std::size_t words = static_cast<std::size_t>(heapEnd() - heapStart());
  // One bit per heap word, rounded up to whole entries: 130 words need (130 + 63) / 64 = 3.
  blockStarts.assign((words + 63) / 64, 0);
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += blockLength(b)) {
    // Free blocks get no bit, so a stale stack word that names one cannot mark it.
    if (typeOf(b) == GCT_FREE) continue;
    std::size_t i = static_cast<std::size_t>(b - heapStart());
    blockStarts[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

// A stack word keeps a block only when it is exactly the address of a live block.
void markConservatively(std::uint32_t w) {
  std::uint32_t* p = asPtr(w);
  if (!w || !inHeap(p)) return;
  // The bit belongs to the header, one word before p. For p = heapStart() + 71 the index is 70,
  // which is bit 6 of entry 1. Without this test, a number that happens to point into the middle
  // of a block would set a mark bit in its data.
  std::size_t i = static_cast<std::size_t>(p - 1 - heapStart());
  if (blockStarts[i / 64] & (std::uint64_t{1} << (i % 64))) markObject(p);
}

// markRoots may pass the same thread more than once. That costs only another scan, since
// markObject returns at once for a marked block.
void markThread(VmThread* t) {
  markObject(t);
  markWord(t->javaThread);
  markWord(t->monitor);
  // Every chunk of the thread, and every word in it that may be a reference.
  for (std::uint32_t* chunk = asPtr(t->firstChunk); chunk && inHeap(chunk); chunk = asPtr(chunk[0])) {
    markObject(chunk);
    std::uint32_t* data = chunkData(chunk);
    std::uint32_t n = chunkDataWords(chunk);
    for (std::uint32_t i = 0; i < n; ++i) markConservatively(data[i]);
  }
}

void visitRoot(RootKind kind, void* variable, std::uintptr_t* chunkSlot, void*) {
  switch (kind) {
    case ROOT_POINTER: markObject(*static_cast<void**>(variable)); break;
    case ROOT_VM_WORD: markWord(*static_cast<std::uint32_t*>(variable)); break;
    // For a derived root the block to keep is the chunk named by chunkSlot, not the address in the
    // variable itself.
    case ROOT_DERIVED: markObject(reinterpret_cast<void*>(*chunkSlot)); break;
  }
}

void markClassTable(NameTable* classes) {
  if (!classes) return;
  for (std::uint32_t b = 0; b < classes->bucketCount; ++b) {
    for (ClassRecord* c = fromVmWord<ClassRecord>(classes->buckets[b]); c; c = c->next.get()) {
      markMonitorWord(c->monitor);
      if (c->isArray()) continue;
      markWord(c->initThread);
      // Classes flagged CLASS_ROM are left out here; markRoots goes through the static block of
      // the image separately.
      if ((c->accessFlags & CLASS_ROM) || !c->staticStorage) continue;
      std::uint32_t* statics = asPtr(c->staticStorage);
      for (std::uint32_t i = 1; i <= statics[0]; ++i) markWord(statics[i]);
    }
  }
}

// The table does not keep its strings marked: only an inflated monitor named by a string's monitor
// word is marked.
void markStringMonitors(NameTable* strings) {
  if (!strings) return;
  for (std::uint32_t b = 0; b < strings->bucketCount; ++b) {
    for (auto* s = fromVmWord<JavaString>(strings->buckets[b]); s; s = fromVmWord<JavaString>(s->internLink)) {
      markMonitorWord(s->monitor);
    }
  }
}

void markRoots() {
  gc.walkPosition = heapStart();  // nothing is behind the walk yet
  forEachRoot(visitRoot, nullptr);
  if (const RomImage* image = romImage()) {
    std::uint32_t* statics = asPtr(image->staticBlock);
    for (std::uint32_t i = 1; i <= statics[0]; ++i) markWord(statics[i]);
    markClassTable(vmClassTable());
    markStringMonitors(vmStringTable());
  }
  std::uint32_t romWordCount = 0;
  std::uint32_t* romWords = romMonitorWords(&romWordCount);
  for (std::uint32_t i = 0; i < romWordCount; ++i) markMonitorWord(romWords[i]);
  for (VmThread* t = allThreads(); t; t = fromVmWord<VmThread>(t->nextAlive)) markThread(t);
  // A thread leaving the list may still be current while it ends.
  if (VmThread* t = currentThread()) markThread(t);
  if (VmThread* t = mainThread()) markThread(t);
}

void markPhase() {
  noteBlockStarts();
  // Roots are marked once, outside the loop, because mark bits survive a repeated walk.
  markRoots();
  do {
    // A repeated walk traces every marked weak block again and links it anew. With the old heads
    // kept, a block could be linked to itself and processWeak would never reach the end of the
    // chain.
    gc.weakGroups = 0;
    gc.weakRefs = 0;
    gc.queueCount = 0;
    gc.overflow = 0;
    for (std::uint32_t* b = heapStart(); b < heapEnd(); b += blockLength(b)) {
      if (!(b[0] & ObjectHeader::kMarkBit) || typeOf(b) == GCT_FREE) continue;
      gc.walkPosition = b + 1;
      trace(b);
      drainQueue();
    }
  } while (gc.overflow);
}

// ---- weak processing ---------------------------------------------------------------

bool survives(std::uint32_t w) {
  std::uint32_t* p = asPtr(w);
  // Objects outside the heap are never swept, so they count as alive. For the others, the header
  // in front of the object decides, where pin bits count as much as the mark.
  if (!inHeap(p)) return true;
  return (p[-1] & (ObjectHeader::kMarkBit | ObjectHeader::kPinMask)) != 0;
}

void callCleanup(std::uint32_t functionWord, std::uint32_t objectWord) {
  auto f = reinterpret_cast<CleanupCallback>(fromVmWord<void>(functionWord));
  // The callback gets the address of a local copy, so writing to the slot does not change the
  // registry.
  void* slot = asPtr(objectWord);
  if (f) f(&slot);
}

// Has to run after marking is complete and before sweep, which removes the mark bits that survives
// reads and may turn the dying objects into free space while callbacks still need them.
void processWeak() {
  for (std::uint32_t* g = asPtr(gc.weakGroups); g; g = asPtr(g[1])) {
    for (std::uint32_t i = 0; i < g[0]; ++i) {
      std::uint32_t& entry = g[3 + i];
      if (!entry || survives(entry)) continue;
      std::uint32_t object = entry;
      // Cleared before the call, so the object is no longer registered and its callback cannot run
      // again in a later collection or at VM end.
      entry = 0;
      callCleanup(g[2], object);
    }
  }
  for (std::uint32_t* r = asPtr(gc.weakRefs); r; r = asPtr(r[3])) {
    if (r[2] && !survives(r[2])) r[2] = 0;
  }
}

// ---- sweep ----------------------------------------------------------------------------

void sweep() {
  std::uint32_t* run = nullptr;
  auto closeRun = [&](std::uint32_t* at) {
    // Neighbouring dead and free blocks become one free block. A run of 5 words is written with
    // size 4, as the header is not counted, and blockLength reads it back as 5.
    if (run) run[0] = ObjectHeader::make(static_cast<std::uint32_t>(at - run) - 1, GCT_FREE);
    run = nullptr;
  };
  std::uint32_t* b = heapStart();
  while (b < heapEnd()) {
    std::uint32_t length = blockLength(b);
    bool live = typeOf(b) != GCT_FREE && (b[0] & (ObjectHeader::kMarkBit | ObjectHeader::kPinMask));
    if (live) {
      closeRun(b);
      // Marks have to be gone before the next collection, or markObject would take the block for
      // one already handled.
      b[0] &= ~ObjectHeader::kMarkBit;
    } else if (!run) {
      run = b;
    }
    b += length;
  }
  closeRun(heapEnd());
  // Has to follow the loop, because the free blocks known before may now be part of larger runs.
  rebuildFreeList();
}

void collect() {
  markPhase();
  processWeak();
  sweep();
  ++gc.collections;
}

}  // namespace

void initMemorySystem() {
  gc.nesting = 0;
  initHeap();
  resetRoots();
  // The all-threads list head is reached through the thread table itself.
  gc.registry = allocZeroedObject(kRegistryWords - 1, GCT_POINTERLIST);
  registerGlobalRoot(&gc.registry);
  // Thrown when nothing more can be allocated, so it must never be collected.
  registerGlobalRootWord(&vmPreallocatedOutOfMemoryError);
  // Set last: during the first start-up, a collection caused by the registry allocation still
  // finds 0 here and does not try to mark from roots that are incomplete.
  gc.started = 1;
}

bool memorySystemStarted() { return gc.started != 0; }

void setCollectionHook(CollectionHook hook) { collectionHook = hook; }
void setAfterCollectionHook(CollectionHook hook) { afterCollectionHook = hook; }
void setCollectOnEveryAllocation(bool on) { gc.everyAllocation = on ? 1 : 0; }
// Reports false during a collection, so an allocation made there does not ask for a nested one.
bool collectOnEveryAllocation() { return gc.everyAllocation != 0 && gc.nesting == 0; }
void setCollectorInhibit(bool on) { gc.inhibit = on ? 1 : 0; }
std::uint32_t collectionCount() { return gc.collections; }

void collectGarbage(std::uint32_t requestWords) {
  if (gc.nesting != 0) vmInternalError("Circular GC invocation!");
  setGcActive(true);
  ++gc.nesting;
  // Runs with nesting already raised, so a hook that starts a collection ends in the error above.
  // It is called even when the collector is inhibited.
  if (collectionHook) collectionHook(requestWords);
  if (gc.started) resetMonitorFreeList();
  VmThread* current = gc.started ? currentThread() : nullptr;
  if (current) saveThreadRegisters(current);
  if (!gc.inhibit) {
    if (gc.started) collect();
    else rebuildFreeList();
  }
  if (current) loadThreadRegisters(current);
  // Lowered before the second hook, which unlike the first may therefore start a collection
  // itself.
  gc.nesting = 0;
  setGcActive(false);
  if (afterCollectionHook) afterCollectionHook(requestWords);
}

void addCleanupCallback(void** objectSlot, CleanupCallback f) {
  std::uint32_t* reg = gc.registry;
  std::uint32_t fWord = toVmWord(reinterpret_cast<void*>(f));
  std::int32_t found = -1;
  for (std::int32_t i = static_cast<std::int32_t>(reg[0]); i >= 1; --i) {
    if (asPtr(reg[i])[2] == fWord) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    if (reg[0] >= kMaxCleanupGroups) vmFatalError("Error, too many cleanup registrations");
    TemporaryRootsScope scope;
    // The group will hold the object only weakly, so the object needs a root of its own while the
    // allocation may collect.
    pushTemporaryRootVariable(objectSlot);
    std::uint32_t* group = allocZeroedObject(3 + kGroupGrowth, GCT_WEAKPOINTERLIST);
    group[0] = kGroupGrowth;
    group[2] = fWord;
    group[3 + kGroupGrowth - 1] = toVmWord(*objectSlot);
    reg = gc.registry;
    reg[++reg[0]] = toVmWord(group);
    return;
  }
  std::uint32_t* group = asPtr(reg[found]);
  // Entries emptied by processWeak are used again before the group grows. A new group of 3 has its
  // object in word 5, the next two go to words 3 and 4, and a fourth makes it grow.
  for (std::uint32_t i = 0; i < group[0]; ++i) {
    if (group[3 + i] == 0) {
      group[3 + i] = toVmWord(*objectSlot);
      return;
    }
  }
  TemporaryRootsScope scope;
  pushTemporaryRootVariable(objectSlot);
  pushTemporaryRoot(&group);
  std::uint32_t capacity = group[0] + kGroupGrowth;
  std::uint32_t* bigger = allocZeroedObject(3 + capacity, GCT_WEAKPOINTERLIST);
  bigger[0] = capacity;
  bigger[2] = fWord;
  // Copied after the allocation, so entries cleared by a collection during it arrive as 0. Growing
  // from 3 to 6 fills words 3 to 5, puts the new object in word 8 and leaves words 6 and 7 free.
  std::memcpy(bigger + 3, group + 3, static_cast<std::size_t>(group[0]) * 4);
  bigger[3 + capacity - 1] = toVmWord(*objectSlot);
  // Takes the place of the old group in the registry, which leaves one group per callback
  // function; the old one becomes garbage.
  gc.registry[found] = toVmWord(bigger);
}

void runCleanupCallbacks() {
  setGcActive(true);
  std::uint32_t* reg = gc.registry;
  if (!reg) return;
  // Counts down to 1, so an empty registry runs nothing and the unsigned index never passes below
  // 0.
  for (std::uint32_t i = reg[0]; i >= 1; --i) {
    std::uint32_t* group = asPtr(reg[i]);
    for (std::uint32_t k = 0; k < group[0]; ++k) {
      if (group[3 + k]) callCleanup(group[2], group[3 + k]);
    }
  }
}

}  // namespace quor
