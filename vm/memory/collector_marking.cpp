// Marking, the first phase of a collection (see collector_parts.h).
//
// Marking walks the marked blocks in address order and traces each; a child found
// behind the walk position goes on a small queue, drained after each block. When the
// queue overflows, the child stays marked but untraced and the whole walk repeats, so
// the native stack stays flat whatever the object graph. Marks are also kept in a side
// bitmap, so the walk steps from marked block to marked block instead of reading every
// header of a heap that is mostly garbage.
#include "vm/memory/collector.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/execution/exceptions.h"
#include "vm/execution/frames.h"
#include "vm/memory/collector_parts.h"
#include "vm/memory/heap.h"
#include "vm/execution/monitors.h"
#include "vm/memory/native_finalizer.h"
#include "vm/rom/rom_image.h"
#include "vm/classfile/stack_map.h"
#include "vm/memory/temporary_roots.h"
#include "vm/execution/threads.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor::collector_parts {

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

}  // namespace quor::collector_parts
