// The collector (see collector.h): one collection runs marking (collector_marking.cpp),
// weak processing and the cleanup callbacks, the sweep and, when needed, compaction
// (collector_compaction.cpp); this file holds those middle phases, the collector's state
// and the functions of collector.h.
#include "vm/memory/collector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/collector_parts.h"
#include "vm/memory/heap.h"
#include "vm/memory/heap_report.h"
#include "vm/execution/monitors.h"
#include "vm/memory/native_finalizer.h"
#include "vm/rom/rom_image.h"
#include "vm/classfile/stack_map.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace collector_parts {

VM_BSS CollectorState gc;

std::vector<std::uint64_t> markedBlocks;
std::vector<std::uint64_t> blockStarts;
std::vector<std::uint64_t> heldBlocks;
std::vector<std::uint32_t*> frameSlots;

}  // namespace collector_parts

using namespace collector_parts;

namespace {

constexpr std::uint32_t kRegistryWords = 65;
constexpr std::uint32_t kMaxCleanupGroups = 64;
constexpr std::uint32_t kGroupGrowth = 3;

CollectionHook collectionHook = nullptr;
CollectionHook afterCollectionHook = nullptr;

// ---- weak processing ---------------------------------------------------------------

bool survives(std::uint32_t w) {
  std::uint32_t* p = asPtr(w);
  if (!inHeap(p)) return true;
  return (p[-1] & (ObjectHeader::kMarkBit | ObjectHeader::kPinMask)) != 0;
}

// Finalizers and cleanup callbacks are native code that may end the run (a toolkit
// error on a stale handle, say). Their exit waits until the pass has left the heap
// whole and the other callbacks have run; then the first one is raised again.
void deferExit(const VmExit& exit) {
  if (gc.exitDeferred) return;
  gc.exitDeferred = 1;
  gc.deferredExitCode = exit.code;
}

void raiseDeferredExit() {
  if (!gc.exitDeferred) return;
  gc.exitDeferred = 0;
  throw VmExit{gc.deferredExitCode};
}

void callCleanup(std::uint32_t functionWord, std::uint32_t objectWord) {
  auto f = reinterpret_cast<CleanupCallback>(fromVmWord<void>(functionWord));
  void* slot = asPtr(objectWord);
  try {
    if (f) f(&slot);
  } catch (const VmExit& exit) {
    deferExit(exit);
  }
}

// Whether a native finalizer of the object's class keeps it; one that ends the run keeps
// nothing.
bool finalizerKeeps(JavaObject* object) {
  try {
    return runNativeFinalizers(object) != 0;
  } catch (const VmExit& exit) {
    deferExit(exit);
    return false;
  }
}

void processWeak() {
  for (std::uint32_t* g = asPtr(gc.weakGroups); g; g = asPtr(g[1])) {
    for (std::uint32_t i = 0; i < g[0]; ++i) {
      std::uint32_t& entry = g[3 + i];
      if (!entry || survives(entry)) continue;
      std::uint32_t object = entry;
      entry = 0;
      callCleanup(g[2], object);
    }
  }
  for (std::uint32_t* r = asPtr(gc.weakRefs); r; r = asPtr(r[3])) {
    if (r[2] && !survives(r[2])) r[2] = 0;
  }
}

// ---- sweep ----------------------------------------------------------------------------

// A dead instance whose class (or a superclass) has a native finalizer that keeps it.
bool keptByFinalizer(std::uint32_t* header) {
  if (typeOf(header) != GCT_INSTANCE) return false;
  auto* object = reinterpret_cast<JavaObject*>(header + 1);
  ClassRecord* c = object->clazz.get();
  if (!c || c->noNativeFinalizer) return false;
  return finalizerKeeps(object);
}

void sweep() {
  std::uint32_t* run = nullptr;
  auto closeRun = [&](std::uint32_t* at) {
    if (run) run[0] = ObjectHeader::make(static_cast<std::uint32_t>(at - run) - 1, GCT_FREE);
    run = nullptr;
  };
  std::uint32_t* b = heapStart();
  while (b < heapEnd()) {
    std::uint32_t length = blockLength(b);
    bool live = typeOf(b) != GCT_FREE && (b[0] & (ObjectHeader::kMarkBit | ObjectHeader::kPinMask));
    if (live) {
      closeRun(b);
      b[0] &= ~ObjectHeader::kMarkBit;
    } else if (typeOf(b) != GCT_FREE && keptByFinalizer(b)) {
      closeRun(b);
    } else if (!run) {
      run = b;
    }
    b += length;
  }
  closeRun(heapEnd());
  rebuildFreeList();
}

void collect(std::uint32_t request) {
  markPhase();
  processWeak();
  sweep();
  if (request > 0 || gc.compactAlways) compact(request);
  ++gc.collections;
}

}  // namespace

void initMemorySystem() {
  gc = CollectorState{};
  initHeap();
  resetRoots();
  resetDerivedStackMaps();
  resetNativeFinalizers();
  markedBlocks.clear();
  blockStarts.clear();
  heldBlocks.clear();
  frameSlots.clear();
  // The all-threads list head is reached through the thread table itself.
  gc.registry = allocZeroedObject(kRegistryWords - 1, GCT_POINTERLIST);
  registerGlobalRoot(&gc.registry);
  // Thrown when nothing more can be allocated, so it must never be collected.
  registerGlobalRootWord(&vmPreallocatedOutOfMemoryError);
  gc.started = 1;
  // Debug switch for whole runs: "collect" collects before every allocation, "compact"
  // also compacts every time, so an unrooted native pointer fails at once.
  if (const char* mode = std::getenv("QUOR_GC_EVERY_ALLOCATION")) {
    gc.everyAllocation = std::strcmp(mode, "collect") == 0 || std::strcmp(mode, "compact") == 0;
    gc.compactAlways = std::strcmp(mode, "compact") == 0;
    if (gc.everyAllocation) dropAllocationRun();
  }
}

bool memorySystemStarted() { return gc.started != 0; }

void setCollectionHook(CollectionHook hook) { collectionHook = hook; }
void setAfterCollectionHook(CollectionHook hook) { afterCollectionHook = hook; }
void setCollectOnEveryAllocation(bool on) {
  gc.everyAllocation = on ? 1 : 0;
  // Allocations from the run would not collect.
  if (on) dropAllocationRun();
}
bool collectOnEveryAllocation() { return gc.everyAllocation != 0 && gc.nesting == 0; }
void setCompactOnEveryCollection(bool on) { gc.compactAlways = on ? 1 : 0; }
void setCollectorInhibit(bool on) { gc.inhibit = on ? 1 : 0; }
std::uint32_t collectionCount() { return gc.collections; }
std::uint32_t movingCompactionCount() { return gc.movingPasses; }
std::uint32_t unmappedFrameCount() { return gc.unmappedFrames; }

void collectGarbage(std::uint32_t requestWords) {
  if (gc.nesting != 0) vmInternalError("Circular GC invocation!");
  // Blocks taken from the run during the collection would not be marked.
  if (!gc.inhibit) dropAllocationRun();
  setGcActive(true);
  ++gc.nesting;
  if (collectionHook) collectionHook(requestWords);
  if (gc.started) resetMonitorFreeList();
  VmThread* current = gc.started ? currentThread() : nullptr;
  if (current) saveThreadRegisters(current);
  if (!gc.inhibit) {
    if (gc.started) collect(requestWords);
    else rebuildFreeList();
  }
  if (current) loadThreadRegisters(current);
  gc.nesting = 0;
  setGcActive(false);
  // A debugger that profiles the heap sees what the collection left.
  if (heapProfiling()) reportWholeHeap();
  if (afterCollectionHook) afterCollectionHook(requestWords);
  raiseDeferredExit();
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
  std::memcpy(bigger + 3, group + 3, static_cast<std::size_t>(group[0]) * 4);
  bigger[3 + capacity - 1] = toVmWord(*objectSlot);
  gc.registry[found] = toVmWord(bigger);
}

void runCleanupCallbacks() {
  setGcActive(true);
  if (std::uint32_t* reg = gc.registry) {
    for (std::uint32_t i = reg[0]; i >= 1; --i) {
      std::uint32_t* group = asPtr(reg[i]);
      for (std::uint32_t k = 0; k < group[0]; ++k) {
        if (group[3 + k]) callCleanup(group[2], group[3 + k]);
      }
    }
  }
  if (gc.started && heapStart()) {
    // Class-wide native finalizers get every instance still in the heap.
    for (std::uint32_t* b = heapStart(); b < heapEnd(); b += blockLength(b)) {
      if (typeOf(b) != GCT_INSTANCE) continue;
      auto* object = reinterpret_cast<JavaObject*>(b + 1);
      if (object->clazz && !object->clazz->noNativeFinalizer) finalizerKeeps(object);
    }
  }
  raiseDeferredExit();
}

}  // namespace quor
