// Compaction, the last phase of a collection (see collector_parts.h).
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

}  // namespace quor::collector_parts
