// The collector (see collector.h).
//
// Marking walks the marked blocks in address order and traces each; a child found
// behind the walk position goes on a small queue, drained after each block. When the
// queue overflows, the child stays marked but untraced and the whole walk repeats, so
// the native stack stays flat whatever the object graph. Marks are also kept in a side
// bitmap, so the walk steps from marked block to marked block instead of reading every
// header of a heap that is mostly garbage.
//
// Compaction slides or copies live blocks of the upper area down into earlier gaps and
// records each move in a break table of at most 100 {old address, displacement}
// entries; every root and every pointer inside every block is then lowered by the
// displacement of the last entry at or below it. Stack chunks, thread records, pinned
// blocks, permanent blocks and blocks held by a frame slot whose type is not known
// never move: natives and the interpreter keep native-width pointers into the stacks
// (parameter base, frame registers) and the thread records across allocations.
#include "vm/memory/collector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/heap.h"
#include "vm/execution/monitors.h"
#include "vm/memory/native_finalizer.h"
#include "vm/rom/rom_image.h"
#include "vm/classfile/stack_map.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

constexpr std::uint32_t kRegistryWords = 65;
constexpr std::uint32_t kMaxCleanupGroups = 64;
constexpr std::uint32_t kGroupGrowth = 3;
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

VM_BSS CollectorState gc;

CollectionHook collectionHook = nullptr;
CollectionHook afterCollectionHook = nullptr;

// Per collection: the marked blocks (one bit per heap word, at the header), the block
// starts (for slots whose type is not known; found on the first such slot only, as most
// collections meet none and finding them reads the whole heap), the blocks such slots
// hold in place, and the frame slots known to hold references (relocated after a move).
std::vector<std::uint64_t> markedBlocks;
std::vector<std::uint64_t> blockStarts;  // empty until the first such slot
std::vector<std::uint64_t> heldBlocks;
std::vector<std::uint32_t*> frameSlots;

std::uint32_t* asPtr(std::uint32_t w) { return fromVmWord<std::uint32_t>(w); }
std::uint32_t blockLength(const std::uint32_t* header) { return (header[0] >> ObjectHeader::kSizeShift) + 1; }
GcType typeOf(const std::uint32_t* header) {
  return static_cast<GcType>((header[0] & ObjectHeader::kTypeMask) >> ObjectHeader::kTypeShift);
}
bool inHeap(const void* p) {
  auto a = static_cast<const std::uint32_t*>(p);
  return a > heapStart() && a < heapEnd() && reinterpret_cast<std::uintptr_t>(p) % 4 == 0;
}
std::size_t wordIndex(const std::uint32_t* header) { return static_cast<std::size_t>(header - heapStart()); }
bool testBit(const std::vector<std::uint64_t>& bits, std::size_t i) {
  return i / 64 < bits.size() && (bits[i / 64] >> (i % 64)) & 1;
}
void setBit(std::vector<std::uint64_t>& bits, std::size_t i) {
  if (i / 64 < bits.size()) bits[i / 64] |= std::uint64_t{1} << (i % 64);
}

// Marks the object at address p (its first data word) when it lies in the heap.
void markObject(const void* p) {
  if (!inHeap(p)) return;
  std::uint32_t* header = const_cast<std::uint32_t*>(static_cast<const std::uint32_t*>(p)) - 1;
  if (header[0] & ObjectHeader::kMarkBit) return;
  header[0] |= ObjectHeader::kMarkBit;
  setBit(markedBlocks, wordIndex(header));
  if (header < gc.walkPosition) {
    if (gc.queueCount < kMarkQueueSize) gc.queue[gc.queueCount++] = header;
    else gc.overflow = 1;
  }
}

void markWord(std::uint32_t w) {
  if (w) markObject(asPtr(w));
}

void markMonitorWord(std::uint32_t monitorWord) {
  if ((monitorWord & 3) == kInflated) markWord(monitorWord - kInflated);
}

// The referent of a weak reference is its first field (java/lang/ref/Reference.referent).
constexpr std::uint32_t kReferentSlot = 0;

// Marks the reference fields of an instance; a weak reference's referent is left to weak
// processing, but fields an application subclass adds are strong like any other.
void traceInstance(std::uint32_t* object, bool skipReferent = false) {
  auto* o = reinterpret_cast<JavaObject*>(object);
  markMonitorWord(o->monitor);
  for (ClassRecord* c = o->clazz.get(); c; c = c->superclass.get()) {
    if (!c->fieldTable) continue;
    auto* fields = fromVmWord<FieldTable>(c->fieldTable);
    for (std::uint32_t i = 0; i < fields->count; ++i) {
      const FieldRecord& f = fields->fields[i];
      if (!(f.accessFlags & FIELD_REFERENCE) || (f.accessFlags & ACC_STATIC)) continue;
      if (skipReferent && f.slot == kReferentSlot) continue;
      markWord(o->fields[f.slot]);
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
      for (std::uint32_t i = 1; i <= object[0]; ++i) markWord(object[i]);
      break;
    case GCT_METHODTABLE: traceMethodTable(object); break;
    case GCT_WEAKPOINTERLIST:
      object[1] = gc.weakGroups;
      gc.weakGroups = toVmWord(object);
      break;
    case GCT_WEAKREFERENCE:
      traceInstance(object, true);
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
    case GCT_THREAD: {
      auto* t = reinterpret_cast<VmThread*>(object);
      markWord(t->javaThread);
      markWord(t->monitor);
      break;
    }
    case GCT_NOPOINTERS: case GCT_EXECSTACK: case GCT_PERMANENT: case GCT_OMALLOC: break;
    default: vmFatalError("Bad dynamic heap objects found");
  }
}

void drainQueue() {
  while (gc.queueCount > 0) trace(gc.queue[--gc.queueCount]);
}

// ---- roots ----------------------------------------------------------------------

std::size_t heapBitmapWords() { return (static_cast<std::size_t>(heapEnd() - heapStart()) + 63) / 64; }

void startCollectionRecords() {
  markedBlocks.assign(heapBitmapWords(), 0);
  blockStarts.clear();
  heldBlocks.clear();
  frameSlots.clear();
}

// Marks set so far change neither the length nor the type of a block, so the walk may
// run in the middle of root marking.
void noteBlockStarts() {
  if (!blockStarts.empty()) return;
  blockStarts.assign(heapBitmapWords(), 0);
  heldBlocks.assign(heapBitmapWords(), 0);
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += blockLength(b)) {
    if (typeOf(b) == GCT_FREE) continue;
    setBit(blockStarts, wordIndex(b));
  }
}

// A slot whose type is not known keeps the block it names, and keeps it in place.
void holdConservatively(std::uint32_t w) {
  std::uint32_t* p = asPtr(w);
  if (!w || !inHeap(p)) return;
  noteBlockStarts();
  std::size_t i = wordIndex(p - 1);
  if (!testBit(blockStarts, i)) return;
  setBit(heldBlocks, i);
  markObject(p);
}

void exactSlot(std::uint32_t* slot) {
  frameSlots.push_back(slot);
  markWord(*slot);
}

// The slots of one frame: the locals below its header and depth operand words above.
void scanFrame(FrameHeader* fp, const std::uint8_t* ip, std::uint32_t* sp, bool top) {
  markWord(fp->chunk);
  if (fp->syncObject > 1) exactSlot(&fp->syncObject);
  MethodRecord* m = fp->method.get();
  std::uint32_t* lp = reinterpret_cast<std::uint32_t*>(fp) - m->frameSize;
  std::uint32_t* base = fp->operands();
  std::uint32_t count = sp >= base ? static_cast<std::uint32_t>(sp - base + 1) : 0;
  count = std::min<std::uint32_t>(count, m->maxStack);
  std::uint32_t locals = m->frameSize;
  auto slotAt = [&](std::uint32_t k) { return k < locals ? lp + k : base + (k - locals); };
  std::uint8_t post[kStackMapBitmapBytes], pre[kStackMapBitmapBytes];
  std::uint32_t postDepth = 0, preDepth = 0;
  bool known = m != runCustomCodeMethod() && computeFrameStackMapIfKnown(m, ip, post, false, &postDepth);
  if (!known) {
    if (m != runCustomCodeMethod()) ++gc.unmappedFrames;
    for (std::uint32_t k = 0; k < locals + count; ++k) holdConservatively(*slotAt(k));
    return;
  }
  // Just after an invoke the frame is either still in the call (a native runs, or the
  // callee's frame is being made: the arguments are on the stack) or past it (the
  // result is): the depth tells which; where it cannot, slots the two views type
  // differently are kept in place.
  bool afterInvoke = ip > fromVmWord<std::uint8_t>(m->code) &&
                     computeFrameStackMapIfKnown(m, ip, pre, true, &preDepth) &&
                     std::memcmp(pre, post, sizeof pre) != 0;
  (void)top;
  bool usePre = afterInvoke && count == preDepth && count != postDepth;
  bool usePost = !afterInvoke || (count == postDepth && count != preDepth);
  auto bit = [](const std::uint8_t* map, std::uint32_t k) { return (map[k / 8] >> (k % 8)) & 1; };
  for (std::uint32_t k = 0; k < locals + count && k < kStackMapMaxSlots; ++k) {
    int a = bit(post, k), b = afterInvoke ? bit(pre, k) : a;
    if (usePre) a = b;
    if (usePre || usePost || a == b) {
      if (a) exactSlot(slotAt(k));
    } else {
      holdConservatively(*slotAt(k));
    }
  }
}

void markThread(VmThread* t) {
  markObject(t);
  markWord(t->javaThread);
  markWord(t->monitor);
  std::uint32_t* first = asPtr(t->firstChunk);
  if (first) markObject(first);
  auto* fp = fromVmWord<FrameHeader>(t->savedFp);
  auto* sp = fromVmWord<std::uint32_t>(t->savedSp);
  if (!fp) {
    // Arguments pushed for a first frame not made yet.
    if (first && sp) {
      for (std::uint32_t* w = chunkData(first); w <= sp && w < chunkData(first) + chunkDataWords(first); ++w) {
        holdConservatively(*w);
      }
    }
    return;
  }
  // Chunks beyond the top frame's are spare: let them go.
  if (std::uint32_t* topChunk = asPtr(fp->chunk)) topChunk[0] = 0;
  auto* ip = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(t->savedIp));
  bool top = true;
  while (fp) {
    scanFrame(fp, ip, sp, top);
    ip = reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(fp->previousIp));
    sp = fromVmWord<std::uint32_t>(fp->previousSp);
    fp = fp->previous.get();
    top = false;
  }
}

void visitRoot(RootKind kind, void* variable, std::uintptr_t* chunkSlot, void*) {
  switch (kind) {
    case ROOT_POINTER: markObject(*static_cast<void**>(variable)); break;
    case ROOT_VM_WORD: markWord(*static_cast<std::uint32_t*>(variable)); break;
    case ROOT_DERIVED: markObject(reinterpret_cast<void*>(*chunkSlot)); break;
  }
}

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

bool onThreadList(const VmThread* thread) {
  for (VmThread* t = allThreads(); t; t = fromVmWord<VmThread>(t->nextAlive)) {
    if (t == thread) return true;
  }
  return false;
}

void markRoots() {
  gc.walkPosition = heapStart();  // nothing is behind the walk yet
  forEachRoot(visitRoot, nullptr);
  if (const RomImage* image = romImage()) {
    std::uint32_t* statics = asPtr(image->staticBlock);
    for (std::uint32_t i = 1; i <= statics[0]; ++i) markWord(statics[i]);
    forEachClass(vmClassTable(), [](ClassRecord* c) {
      classRootWords(c, [](std::uint32_t* w, bool monitor) {
        if (monitor) markMonitorWord(*w);
        else markWord(*w);
      });
    });
    forEachInternedString(vmStringTable(), [](JavaString* s) { markMonitorWord(s->monitor); });
  }
  std::uint32_t romWordCount = 0;
  std::uint32_t* romWords = romMonitorWords(&romWordCount);
  for (std::uint32_t i = 0; i < romWordCount; ++i) markMonitorWord(romWords[i]);
  for (VmThread* t = allThreads(); t; t = fromVmWord<VmThread>(t->nextAlive)) markThread(t);
  // A thread leaving the list may still be current while it ends.
  VmThread* current = currentThread();
  if (current && !onThreadList(current)) markThread(current);
  VmThread* main = mainThread();
  if (main && main != current && !onThreadList(main)) markThread(main);
}

// Traces the marked blocks in address order. The bitmap word is read again after each
// block, so a block marked ahead of the walk within the same word is still met.
void walkMarkedBlocks() {
  std::uint32_t* start = heapStart();
  for (std::size_t w = 0; w < markedBlocks.size(); ++w) {
    std::uint32_t next = 0;
    while (next < 64) {
      std::uint64_t ahead = markedBlocks[w] & (~std::uint64_t{0} << next);
      if (!ahead) break;
      auto bit = static_cast<std::uint32_t>(__builtin_ctzll(ahead));
      std::uint32_t* b = start + w * 64 + bit;
      next = bit + 1;
      if (typeOf(b) == GCT_FREE) continue;
      gc.walkPosition = b + 1;
      trace(b);
      drainQueue();
    }
  }
}

void markPhase() {
  startCollectionRecords();
  markRoots();
  do {
    gc.weakGroups = 0;
    gc.weakRefs = 0;
    gc.queueCount = 0;
    gc.overflow = 0;
    walkMarkedBlocks();
  } while (gc.overflow);
}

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

// ---- compaction ------------------------------------------------------------------------

bool staysInPlace(std::uint32_t* header) {
  if (header[0] & ObjectHeader::kPinMask) return true;
  switch (typeOf(header)) {
    case GCT_EXECSTACK: case GCT_THREAD: case GCT_PERMANENT: return true;
    default: break;
  }
  return testBit(heldBlocks, wordIndex(header));
}

void addBreak(std::uint32_t* at, std::uint32_t shift) {
  if (gc.breakCount > 0) {
    Break& last = gc.breaks[gc.breakCount - 1];
    if (last.shift == shift) return;  // the last entry already covers it
  }
  if (gc.breakCount < kBreakEntries) gc.breaks[gc.breakCount++] = Break{at, shift};
}

struct Gap {
  std::uint32_t* at;
  std::uint32_t length;
};

void writeFree(std::uint32_t* at, std::uint32_t length) {
  if (length > 0) at[0] = ObjectHeader::make(length - 1, GCT_FREE);
}

// One pass from the resume point; true when a block moved.
bool compactionPass() {
  std::uint32_t* boundary = lowerAreaBoundary();
  std::uint32_t* start = std::max(gc.resume ? gc.resume : heapStart(), boundary);
  gc.breakCount = 0;
  std::vector<Gap> gaps;  // in address order; gaps[first..] are still open
  std::size_t first = 0;
  std::vector<Gap> given;
  // The block holding start: a free one (the last pass's gap merged with what followed)
  // is where this pass begins, a live one is passed over.
  std::uint32_t* b = heapStart();
  while (b < heapEnd() && b + blockLength(b) <= start) b += blockLength(b);
  if (b < start && (typeOf(b) != GCT_FREE || b < boundary)) b += blockLength(b);
  bool moved = false;
  auto joinGap = [&](std::uint32_t* at, std::uint32_t length) {
    if (first < gaps.size() && gaps.back().at + gaps.back().length == at) gaps.back().length += length;
    else gaps.push_back(Gap{at, length});
  };
  while (b < heapEnd()) {
    if (gc.breakCount >= kBreakStop) break;
    std::uint32_t length = blockLength(b);
    std::uint32_t* next = b + length;
    if (typeOf(b) == GCT_FREE) {
      joinGap(b, length);
      b = next;
      continue;
    }
    std::uint32_t* to = nullptr;
    if (!staysInPlace(b)) {
      while (first < gaps.size()) {
        Gap& g = gaps[first];
        if (g.at + g.length == b) {
          to = g.at;
          std::memmove(to, b, static_cast<std::size_t>(length) * 4);
          g.at += length;  // the gap moves up behind the block
          break;
        }
        if (length <= g.length) {
          to = g.at;
          std::uint32_t rest = g.length - length;
          if (rest < 2) {
            std::memmove(to, b, static_cast<std::size_t>(length) * 4);
            if (rest == 1) to[0] += 1u << ObjectHeader::kSizeShift;
            ++first;
          } else {
            std::memmove(to, b, static_cast<std::size_t>(length) * 4);
            g.at += length;
            g.length = rest;
          }
          joinGap(b, length);
          break;
        }
        given.push_back(g);
        ++first;
      }
    }
    if (to) {
      addBreak(b, static_cast<std::uint32_t>(b - to));
      moved = true;
    } else if (gc.breakCount > 0 && gc.breaks[gc.breakCount - 1].shift != 0) {
      addBreak(b, 0);
    }
    b = next;
  }
  std::uint32_t* stop = b < heapEnd() ? b : heapEnd();
  if (gc.breakCount > 0 && gc.breaks[gc.breakCount - 1].shift != 0 && gc.breakCount < kBreakEntries) {
    gc.breaks[gc.breakCount++] = Break{stop, 0};
  }
  // Open and given-up gaps become free blocks again.
  for (std::size_t i = first; i < gaps.size(); ++i) writeFree(gaps[i].at, gaps[i].length);
  for (const Gap& g : given) writeFree(g.at, g.length);
  gc.resume = stop;
  return moved;
}

std::uint32_t relocated(std::uint32_t w) {
  std::uint32_t* p = asPtr(w);
  if (!w || p < heapStart() || p >= heapEnd() || gc.breakCount == 0) return w;
  // The last entry whose address is not above p.
  std::uint32_t lo = 0, hi = gc.breakCount;
  while (lo < hi) {
    std::uint32_t mid = (lo + hi) / 2;
    if (gc.breaks[mid].at <= p) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0) return w;
  const Break& e = gc.breaks[lo - 1];
  return e.shift ? toVmWord(p - e.shift) : w;
}

void relocateWord(std::uint32_t* slot) { *slot = relocated(*slot); }

void relocateMonitorWord(std::uint32_t* slot) {
  std::uint32_t tag = *slot & 3;
  if (tag) *slot = relocated(*slot - tag) + tag;
}

void relocateRoot(RootKind kind, void* variable, std::uintptr_t* chunkSlot, void*) {
  switch (kind) {
    case ROOT_POINTER: {
      auto* v = static_cast<std::uint32_t**>(variable);
      if (*v && inHeap(*v)) *v = asPtr(relocated(toVmWord(*v)));
      break;
    }
    case ROOT_VM_WORD: relocateWord(static_cast<std::uint32_t*>(variable)); break;
    case ROOT_DERIVED: {
      // The interior pointer keeps its offset from its chunk.
      auto* chunk = reinterpret_cast<std::uint32_t*>(*chunkSlot);
      if (!chunk || !inHeap(chunk)) break;
      std::uint32_t* moved = asPtr(relocated(toVmWord(chunk)));
      auto* v = static_cast<std::uint8_t**>(variable);
      if (*v) *v += reinterpret_cast<std::uint8_t*>(moved) - reinterpret_cast<std::uint8_t*>(chunk);
      *chunkSlot = reinterpret_cast<std::uintptr_t>(moved);
      break;
    }
  }
}

void relocateInstance(std::uint32_t* object, bool skipReferent = false) {
  auto* o = reinterpret_cast<JavaObject*>(object);
  relocateMonitorWord(&o->monitor);
  for (ClassRecord* c = o->clazz.get(); c; c = c->superclass.get()) {
    if (!c->fieldTable) continue;
    auto* fields = fromVmWord<FieldTable>(c->fieldTable);
    for (std::uint32_t i = 0; i < fields->count; ++i) {
      const FieldRecord& f = fields->fields[i];
      if (!(f.accessFlags & FIELD_REFERENCE) || (f.accessFlags & ACC_STATIC)) continue;
      if (skipReferent && f.slot == kReferentSlot) continue;
      relocateWord(&o->fields[f.slot]);
    }
  }
}

void relocateThread(VmThread* t) {
  relocateWord(&t->nextAlive);
  relocateWord(&t->nextInQueue);
  relocateWord(&t->javaThread);
  relocateWord(&t->firstChunk);
  relocateWord(&t->savedFp);
  relocateWord(&t->savedSp);
  relocateWord(&t->nativeParams);
  relocateWord(&t->monitor);
  relocateWord(&t->nextInTimer);
}

void relocateBlock(std::uint32_t* header) {
  std::uint32_t* object = header + 1;
  switch (typeOf(header)) {
    case GCT_INSTANCE: relocateInstance(object); break;
    case GCT_ARRAY: relocateMonitorWord(&object[1]); break;
    case GCT_OBJECTARRAY: {
      auto* a = reinterpret_cast<JavaArray*>(object);
      relocateMonitorWord(&a->monitor);
      for (std::uint32_t i = 0; i < a->length; ++i) relocateWord(&a->data[i]);
      break;
    }
    case GCT_POINTERLIST:
      for (std::uint32_t i = 1; i <= object[0]; ++i) relocateWord(&object[i]);
      break;
    case GCT_METHODTABLE: {
      auto* table = reinterpret_cast<MethodTable*>(object);
      for (std::uint32_t i = 0; i < table->count; ++i) {
        MethodRecord& m = table->methods[i];
        if (m.accessFlags & ACC_NATIVE) continue;
        relocateWord(&m.code);
        relocateWord(&m.handlers);
      }
      break;
    }
    case GCT_WEAKPOINTERLIST:
      for (std::uint32_t i = 0; i < object[0]; ++i) relocateWord(&object[3 + i]);
      break;
    case GCT_WEAKREFERENCE:
      relocateInstance(object, true);  // fields an application subclass adds
      relocateWord(&object[2]);        // the referent, cleared or alive
      break;
    case GCT_MONITOR: {
      auto* m = reinterpret_cast<MonitorRecord*>(object);
      relocateWord(&m->owner);
      relocateWord(&m->entryQueue);
      relocateWord(&m->condQueue);
      break;
    }
    case GCT_THREAD: relocateThread(reinterpret_cast<VmThread*>(object)); break;
    case GCT_EXECSTACK: relocateWord(&object[0]); break;
    case GCT_FREE: case GCT_NOPOINTERS: case GCT_PERMANENT: case GCT_OMALLOC: break;
    default: vmFatalError("Bad dynamic heap objects found");
  }
}

void relocateEverything() {
  forEachRoot(relocateRoot, nullptr);
  if (const RomImage* image = romImage()) {
    std::uint32_t* statics = asPtr(image->staticBlock);
    for (std::uint32_t i = 1; i <= statics[0]; ++i) relocateWord(&statics[i]);
    forEachClass(vmClassTable(), [](ClassRecord* c) {
      classRootWords(c, [](std::uint32_t* w, bool monitor) {
        if (monitor) relocateMonitorWord(w);
        else relocateWord(w);
      });
    });
    forEachInternedString(vmStringTable(), [](JavaString* s) { relocateMonitorWord(&s->monitor); });
  }
  std::uint32_t romWordCount = 0;
  std::uint32_t* romWords = romMonitorWords(&romWordCount);
  for (std::uint32_t i = 0; i < romWordCount; ++i) relocateMonitorWord(&romWords[i]);
  for (std::uint32_t* slot : frameSlots) relocateWord(slot);
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += blockLength(b)) relocateBlock(b);
}

void compact(std::uint32_t request) {
  std::uint32_t largest = largestFreeBlockWords();
  bool full = gc.compactAlways != 0;
  if (!full) {
    if (largest / 4 >= request) return;
    full = request >= largest / 2 + largest / 4;
  }
  std::uint32_t* boundary = lowerAreaBoundary();
  std::uint32_t heapWords = static_cast<std::uint32_t>(heapEnd() - heapStart());
  if (boundary < heapStart()) setLowerAreaBoundary(heapStart() + heapWords / 8);
  else if (boundary >= heapEnd()) setLowerAreaBoundary(heapEnd() - heapWords / 8 - 1);
  if (full) {
    gc.resume = heapStart();
    if (!gc.compactAlways) {
      std::uint32_t* lowered = lowerAreaBoundary();
      std::uint32_t room = static_cast<std::uint32_t>(lowered - heapStart());
      setLowerAreaBoundary(lowered - std::min(room, request));
    }
  }
  if (!gc.resume || gc.resume >= heapEnd()) gc.resume = heapStart();
  do {
    if (compactionPass()) {
      relocateEverything();
      ++gc.movingPasses;
    }
    gc.breakCount = 0;
  } while (full && gc.resume < heapEnd());
  coalesceFreeBlocks();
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
