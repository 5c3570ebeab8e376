// The VM heap (see heap.h).
//
// Free blocks are kept in one address-ordered list linked through data word 0; a list
// "position" is the header address of a free block or the list head record. Two rover
// indexes (one per area) remember, per threshold, a position before which every free
// block of the area is shorter than the threshold, so first-fit scans skip them.
#include "vm/memory/heap.h"

#include <algorithm>
#include <cstring>

#include "vm/memory/collector.h"
#include "vm/execution/exceptions.h"
#include "vm/memory/heap_area.h"
#include "vm/memory/heap_report.h"
#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

constexpr int kIndexNodes = 50;
// The allocation run's size: a 64th of the heap up to 4096 words; heaps whose run would
// be shorter than 256 words have none. Requests of up to a 16th of the run (64 words at
// most) take from it, the rest search the list, so the words a full run leaves behind
// when it is replaced stay few.
constexpr std::uint32_t kRunMaxWords = 4096;
constexpr std::uint32_t kRunMinWords = 256;
constexpr std::uint32_t kRunRequestMaxWords = 64;
constexpr int kNone = -1;
enum Area { LOWER = 0, UPPER = 1 };

struct IndexNode {
  std::uint32_t threshold;  // block length (header included)
  std::uint32_t* start;     // list position
  std::int32_t next;        // next smaller threshold
  std::int32_t prev;        // next larger threshold, kNone at the top
};

struct HeapState {
  std::uint32_t requestedBytes;
  std::uint32_t hostBytes;
  std::uint32_t* start;
  std::uint32_t* end;
  std::uint32_t* perm;
  std::uint32_t* permTop;
  std::uint32_t* boundary;
  std::uint32_t head[2];  // list head record {0, first free block}
  IndexNode nodes[kIndexNodes];
  std::int32_t indexTop[2];
  std::int32_t pool;
  std::uint32_t strategy;
  std::uint32_t lowAreaCalls;
  std::uint32_t collecting;
  std::uint32_t runWords;       // 0: no allocation run in this heap
  std::uint32_t runRequestMax;  // longest request (header included) served from the run
  std::uint32_t runRefused;     // no upper block could give a run since the last rebuild
};

VM_BSS HeapState heap;

std::uint32_t blockLength(const std::uint32_t* block) { return (block[0] >> ObjectHeader::kSizeShift) + 1; }
std::uint32_t* nextFree(const std::uint32_t* position) { return fromVmWord<std::uint32_t>(position[1]); }
void setNextFree(std::uint32_t* position, std::uint32_t* next) { position[1] = next ? toVmWord(next) : 0; }
std::uint32_t* listHead() { return heap.head; }
// Order of list positions: the head record before every block.
std::uintptr_t rank(const std::uint32_t* position) {
  return position == heap.head ? 0 : reinterpret_cast<std::uintptr_t>(position);
}

// ---- rover indexes -------------------------------------------------------------

void releaseNode(int area, int id) {
  IndexNode& n = heap.nodes[id];
  if (n.prev == kNone) heap.indexTop[area] = n.next;
  else heap.nodes[n.prev].next = n.next;
  if (n.next != kNone) heap.nodes[n.next].prev = n.prev;
  n.next = heap.pool;
  heap.pool = id;
}

int takeSpareNode() {
  int id = heap.pool;
  if (id != kNone) heap.pool = heap.nodes[id].next;
  return id;
}

// Inserts node id (threshold set) above `below` (kNone: at the bottom is never needed).
void insertAbove(int area, int id, int below) {
  IndexNode& n = heap.nodes[id];
  n.next = below;
  n.prev = heap.nodes[below].prev;
  if (n.prev == kNone) heap.indexTop[area] = id;
  else heap.nodes[n.prev].next = id;
  heap.nodes[below].prev = id;
}

// The node with the largest threshold not above m (the bottom node has threshold 1).
int findNode(int area, std::uint32_t m) {
  int id = heap.indexTop[area];
  while (heap.nodes[id].threshold > m) id = heap.nodes[id].next;
  return id;
}

// Drops the nodes above `id` whose start lies at or before it: they tell no more.
void dropDominated(int area, int id) {
  int above = heap.nodes[id].prev;
  while (above != kNone) {
    int up = heap.nodes[above].prev;
    if (rank(heap.nodes[above].start) <= rank(heap.nodes[id].start)) releaseNode(area, above);
    above = up;
  }
}

// Every free block of the area up to and including p is shorter than m.
void learn(int area, int s, std::uint32_t m, std::uint32_t* p, const std::uint32_t* q) {
  int above = heap.nodes[s].prev;
  int id;
  if (above != kNone && (!q || rank(heap.nodes[above].start) <= rank(q))) {
    id = above;
  } else if ((id = takeSpareNode()) != kNone) {
    heap.nodes[id].threshold = m;
    insertAbove(area, id, s);
  } else if (heap.nodes[s].threshold >= 2) {
    id = s;
  } else {
    return;
  }
  heap.nodes[id].threshold = m;
  heap.nodes[id].start = p;
  dropDominated(area, id);
}

// A failed search: no block of m words or more lies in the area up to p.
void learnFailure(int area, std::uint32_t m, std::uint32_t* p) {
  while (heap.nodes[heap.indexTop[area]].threshold > m) releaseNode(area, heap.indexTop[area]);
  int s = heap.indexTop[area];
  if (heap.nodes[s].threshold == m) {
    if (rank(p) > rank(heap.nodes[s].start)) heap.nodes[s].start = p;
    return;
  }
  learn(area, s, m, p, nullptr);
}

// Keeps every start position valid after block q (after position p) was taken.
void fixStartsAfterTake(std::uint32_t* p, std::uint32_t* q, std::uint32_t* remainder) {
  bool remainderUpper = remainder && remainder >= heap.boundary;
  for (int area = LOWER; area <= UPPER; ++area) {
    for (int id = heap.indexTop[area]; id != kNone; id = heap.nodes[id].next) {
      IndexNode& n = heap.nodes[id];
      if (n.start == q) {
        n.start = remainder && !(area == UPPER && remainderUpper) ? remainder : p;
      } else if (area == UPPER && remainderUpper && q < heap.boundary && rank(n.start) > rank(p)) {
        // A lower block's remainder became an upper block ahead of these positions.
        n.start = p;
      }
    }
  }
}

std::uint32_t* lastFreeBelowBoundary() {
  std::uint32_t* last = listHead();
  for (std::uint32_t* b = nextFree(last); b && b < heap.boundary; b = nextFree(b)) last = b;
  return last;
}

// ---- area allocators ------------------------------------------------------------

std::uint32_t* takeBlock(std::uint32_t* p, std::uint32_t* q, std::uint32_t m) {
  std::uint32_t length = blockLength(q);
  std::uint32_t* remainder = nullptr;
  if (length <= m + 1) {
    setNextFree(p, nextFree(q));
  } else {
    remainder = q + m;
    remainder[0] = ObjectHeader::make(length - m - 1, GCT_FREE);
    setNextFree(remainder, nextFree(q));
    setNextFree(p, remainder);
    q[0] = ObjectHeader::make(m - 1, GCT_FREE);
  }
  fixStartsAfterTake(p, q, remainder);
  return q;
}

std::uint32_t* allocateInArea(int area, std::uint32_t m) {
  int s = findNode(area, m);
  std::uint32_t* p = heap.nodes[s].start;
  std::uint32_t* q = nextFree(p);
  bool firstCandidate = true;
  while (q && !(area == LOWER && q >= heap.boundary) && blockLength(q) < m) {
    p = q;
    q = nextFree(q);
    firstCandidate = false;
  }
  if (!q || (area == LOWER && q >= heap.boundary)) {
    learnFailure(area, m, p);
    return nullptr;
  }
  bool teach = m != heap.nodes[s].threshold && !firstCandidate;
  std::uint32_t* block = takeBlock(p, q, m);
  if (teach) learn(area, findNode(area, m), m, p, q);
  return block;
}

std::uint32_t* allocateBlock(std::uint32_t m) {
  int first = heap.strategy == ALLOC_PINNED_BUFFER ? LOWER : UPPER;
  std::uint32_t* block = allocateInArea(first, m);
  return block ? block : allocateInArea(1 - first, m);
}

void zeroWords(std::uint32_t* from, std::uint32_t* to) {
  if (to > from) std::memset(from, 0, static_cast<std::size_t>(to - from) * 4);
}

}  // namespace

VM_BSS AllocationRun allocationRun;

// ---- free list ----------------------------------------------------------------------

void resetFreeListIndexes() {
  heap.pool = kNone;
  for (int id = kIndexNodes - 1; id >= 2; --id) {
    heap.nodes[id].next = heap.pool;
    heap.pool = id;
  }
  for (int area = LOWER; area <= UPPER; ++area) {
    IndexNode& n = heap.nodes[area];
    n.threshold = 1;
    n.next = kNone;
    n.prev = kNone;
    n.start = area == LOWER ? listHead() : lastFreeBelowBoundary();
    heap.indexTop[area] = area;
  }
}

void rebuildFreeList() {
  // The run's words are a FREE block that the walk below lists like any other, joined
  // again with the free block it was cut from when that is still free.
  if (std::uint32_t* rest = allocationRun.cursor) {
    std::uint32_t* end = allocationRun.end;
    if (end < heap.end && (end[0] & ObjectHeader::kTypeMask) == 0) {
      rest[0] = ObjectHeader::make(static_cast<std::uint32_t>(end - rest) + blockLength(end) - 1, GCT_FREE);
    }
  }
  allocationRun = AllocationRun{};
  heap.runRefused = 0;
  std::uint32_t* tail = listHead();
  heap.head[0] = 0;
  setNextFree(tail, nullptr);
  for (std::uint32_t* b = heap.start; b < heap.end; b += blockLength(b)) {
    if ((b[0] & ObjectHeader::kTypeMask) == 0 && blockLength(b) >= 2) {
      setNextFree(tail, b);
      setNextFree(b, nullptr);
      tail = b;
    }
  }
  resetFreeListIndexes();
}

void coalesceFreeBlocks() {
  std::uint32_t* run = nullptr;
  for (std::uint32_t* b = heap.start; b < heap.end;) {
    std::uint32_t length = blockLength(b);
    if ((b[0] & ObjectHeader::kTypeMask) == 0) {
      if (!run) run = b;
      run[0] = ObjectHeader::make(static_cast<std::uint32_t>(b + length - run) - 1, GCT_FREE);
    } else {
      run = nullptr;
    }
    b += length;
  }
  rebuildFreeList();
}

std::uint32_t largestFreeBlockWords() {
  std::uint32_t best = 0;
  for (std::uint32_t* b = nextFree(listHead()); b; b = nextFree(b)) best = blockLength(b) > best ? blockLength(b) : best;
  return best;
}

void setLowerAreaBoundary(std::uint32_t* boundary) {
  dropAllocationRun();  // its blocks may change area
  if (boundary < heap.start) boundary = heap.start;
  if (boundary > heap.end) boundary = heap.end;
  heap.boundary = boundary;
  resetFreeListIndexes();
}

void initHeap() {
  std::uint32_t size = 0;
  void* base = omMemory_getHeapArea(&size);
  if (size > kMaxHeapBytes) {
    vmFatalErrorf("too large memory %d. memory size must be less than %d.", static_cast<int>(size),
                  static_cast<int>(kMaxHeapBytes));
  }
  if (!base) vmInternalError("Not enough memory to initialize the system");
  heap.hostBytes = size;
  heap.start = static_cast<std::uint32_t*>(base);
  heap.end = heap.perm = heap.permTop = heap.start + size / 4;
  heap.boundary = heap.start + size / 32;
  std::uint32_t words = size / 4;
  if (words > 0) heap.start[0] = ObjectHeader::make(words - 1, GCT_FREE);
  // Both halves must hold a header and a link word, so tiny heaps stay whole.
  std::uint32_t lowerWords = static_cast<std::uint32_t>(heap.boundary - heap.start);
  if (size >= 32 && lowerWords >= 2 && words - lowerWords >= 2) {
    heap.start[0] = ObjectHeader::make(lowerWords - 1, GCT_FREE);
    heap.boundary[0] = ObjectHeader::make(words - lowerWords - 1, GCT_FREE);
  }
  heap.strategy = ALLOC_ORDINARY;
  heap.lowAreaCalls = 0;
  std::uint32_t runWords = std::min(kRunMaxWords, words / 64);
  heap.runWords = runWords >= kRunMinWords ? runWords : 0;
  heap.runRequestMax = std::min(kRunRequestMaxWords, heap.runWords / 16);
  allocationRun = AllocationRun{};  // a run of an earlier heap is gone with it
  rebuildFreeList();
}

// A run too short for the next request: its few words stay a dead block until the next
// sweep, which costs less than finding their place in the list.
static void abandonAllocationRun() {
  std::uint32_t* rest = allocationRun.cursor;
  if (rest) rest[0] = ObjectHeader::make(static_cast<std::uint32_t>(allocationRun.end - rest) - 1, GCT_NOPOINTERS);
  allocationRun = AllocationRun{};
}

void dropAllocationRun() {
  std::uint32_t* rest = allocationRun.cursor;
  if (!rest) return;
  std::uint32_t* end = allocationRun.end;
  allocationRun = AllocationRun{};
  std::uint32_t* p = listHead();
  for (std::uint32_t* b = nextFree(p); b && b < rest; b = nextFree(b)) p = b;
  std::uint32_t* q = nextFree(p);
  std::uint32_t length = static_cast<std::uint32_t>(end - rest);
  if (q == end) {
    // The run was cut from the front of this block: they become one block again.
    length += blockLength(q);
    q = nextFree(q);
  }
  rest[0] = ObjectHeader::make(length - 1, GCT_FREE);
  setNextFree(rest, q);
  setNextFree(p, rest);
  // A longer block ahead of what the indexes learnt: they start afresh.
  resetFreeListIndexes();
}

// A block of m words (header included, its header FREE of length m) from the allocation
// run; a short request replaces a run too short for it, a longer one is left to the list
// (null), as are all requests once no block could give a new run (until the next
// rebuild of the list).
static std::uint32_t* allocateFromRun(std::uint32_t m) {
  if (heap.strategy != ALLOC_ORDINARY || heap.collecting || heapProfiling()) return nullptr;
  // Longer requests take from the run too while it has room, so that blocks keep the
  // order they were made in.
  if (std::uint32_t* object = takeFromAllocationRun(m - 1, GCT_FREE)) return object - 1;
  if (m > heap.runRequestMax || heap.runRefused) return nullptr;
  // The lower area serves once the upper one is full, as for any ordinary request.
  std::uint32_t* run = allocateInArea(UPPER, heap.runWords);
  if (!run) run = allocateInArea(LOWER, heap.runWords);
  if (!run) {
    heap.runRefused = 1;
    return nullptr;
  }
  // Too short for the request and its tail: fewer than runRequestMax + 2 words.
  abandonAllocationRun();
  allocationRun = AllocationRun{run, run + blockLength(run)};
  return takeFromAllocationRun(m - 1, GCT_FREE) - 1;
}

// ---- allocators ---------------------------------------------------------------------

std::uint32_t* allocHeapObject(std::uint32_t words, GcType type) {
  if (words == 0) words = 1;
  if (words > ObjectHeader::kMaxSize - 1) return nullptr;
  std::uint32_t m = words + 1;
  std::uint32_t* block = nullptr;
  if (collectOnEveryAllocation()) collectGarbage(m);
  else block = allocateFromRun(m);
  if (!block) block = allocateBlock(m);
  if (!block) {
    collectGarbage(m);
    block = allocateBlock(m);
    if (!block) return nullptr;
  }
  block[0] |= static_cast<std::uint32_t>(type) << ObjectHeader::kTypeShift;
  // Java objects are reported by their makers, once their class is set.
  if (!isJavaObjectKind(type)) reportNewBlock(block + 1);
  return block + 1;
}

std::uint32_t* allocObjectOrThrow(std::uint32_t words, GcType type) {
  std::uint32_t* object = allocHeapObject(words, type);
  if (!object) throwOutOfMemoryError();
  return object;
}

std::uint32_t* allocZeroedObjectSlow(std::uint32_t words, GcType type) {
  std::uint32_t* object = allocObjectOrThrow(words, type);
  std::memset(object, 0, static_cast<std::size_t>(words ? words : 1) * 4);
  return object;
}

std::uint32_t* allocRawBytes(std::uint32_t bytes) {
  return allocObjectOrThrow(static_cast<std::uint32_t>((static_cast<std::uint64_t>(bytes) + 3) / 4), GCT_NOPOINTERS);
}

std::uint32_t* allocLowAreaObject(std::uint32_t words, GcType type) {
  heap.strategy = ALLOC_PINNED_BUFFER;
  if (heap.lowAreaCalls > kLowAreaCollectEvery) {
    collectGarbage(words ? words + 1 : 2);
    heap.lowAreaCalls = 0;
  }
  ++heap.lowAreaCalls;
  std::uint32_t* object = nullptr;
  try {
    object = allocHeapObject(words, type);
  } catch (...) {
    heap.strategy = ALLOC_ORDINARY;
    throw;
  }
  heap.strategy = ALLOC_ORDINARY;
  return object;
}

// The heap's top free block can give its words from newEnd up.
static bool topBlockCanShrinkTo(std::uint32_t* newEnd) {
  std::uint32_t* last = nullptr;
  for (std::uint32_t* b = nextFree(listHead()); b; b = nextFree(b)) last = b;
  return last && last + blockLength(last) == heap.end && newEnd >= heap.start && last + 2 <= newEnd;
}

// Moves the heap end down to newEnd, giving the words to permanent space.
static void lowerHeapEndTo(std::uint32_t* newEnd) {
  std::uint32_t* last = nullptr;
  for (std::uint32_t* b = nextFree(listHead()); b; b = nextFree(b)) last = b;
  zeroWords(newEnd, heap.end);
  std::uint32_t moved = static_cast<std::uint32_t>(heap.end - newEnd);
  heap.boundary = static_cast<std::uint32_t>(heap.boundary - heap.start) > moved ? heap.boundary - moved : heap.start;
  heap.end = newEnd;
  last[0] = ObjectHeader::make(static_cast<std::uint32_t>(newEnd - last) - 1, GCT_FREE);
  rebuildFreeList();
}

// Takes permanent room off the top of the heap: 512-word steps, then the exact amount.
static std::uint32_t* takePermanentFromHeapTop(std::uint32_t words) {
  std::uint32_t heapWords = static_cast<std::uint32_t>(heap.end - heap.start);
  std::uint32_t shortfall = static_cast<std::uint32_t>(heap.end - (heap.perm - words));
  std::uint32_t stepWords = (shortfall + kPermanentStepWords - 1) / kPermanentStepWords * kPermanentStepWords;
  std::uint32_t* candidates[2] = {stepWords <= heapWords ? heap.end - stepWords : nullptr,
                                  words <= heapWords ? heap.end - words : nullptr};
  bool collected = false;
  for (std::uint32_t* newEnd : candidates) {
    if (!newEnd) continue;
    if (!topBlockCanShrinkTo(newEnd) && !collected) {
      collectGarbage(heapWords);
      collected = true;
    }
    if (!topBlockCanShrinkTo(newEnd)) continue;
    lowerHeapEndTo(newEnd);
    heap.perm -= words;
    zeroWords(heap.perm, heap.perm + words);
    return heap.perm;
  }
  return nullptr;
}

std::uint32_t* allocPermanent(std::uint32_t words) {
  std::uint32_t room = static_cast<std::uint32_t>(heap.perm - heap.start);
  if (words <= room && heap.perm - words >= heap.end) {
    heap.perm -= words;
    zeroWords(heap.perm, heap.perm + words);
    return heap.perm;
  }
  if (words <= room) {
    if (std::uint32_t* served = takePermanentFromHeapTop(words)) return served;
  }
  std::uint32_t* object = allocZeroedObjectSlow(words, GCT_PERMANENT);
  headerOf(object)->word |= ObjectHeader::kPermanentPin << ObjectHeader::kPinShift;
  return object;
}

// ---- queries ---------------------------------------------------------------------------

GcType objectGcType(const void* object) { return headerOf(object)->type(); }

int pinHeapBlock(void* object) {
  ObjectHeader* h = headerOf(object);
  if (h->type() == GCT_PERMANENT) return 0;
  std::uint32_t count = h->pinCount();
  if (count + 1 >= ObjectHeader::kPermanentPin) return -1;
  h->word = (h->word & ~ObjectHeader::kPinMask) | ((count + 1) << ObjectHeader::kPinShift);
  return 0;
}

int unpinHeapBlock(void* object) {
  ObjectHeader* h = headerOf(object);
  if (h->type() == GCT_PERMANENT) return 0;
  std::uint32_t count = h->pinCount();
  if (count == 0) return -1;
  h->word = (h->word & ~ObjectHeader::kPinMask) | ((count - 1) << ObjectHeader::kPinShift);
  return 0;
}

int classifyHeapAddress(const void* address) {
  auto a = static_cast<const std::uint32_t*>(address);
  if (!heap.start || a < heap.start || a >= heap.end) return -4;
  return reinterpret_cast<std::uintptr_t>(address) % 4 ? -2 : 0;
}

int isImmovableAddress(const void* address) {
  auto a = static_cast<const std::uint32_t*>(address);
  if (address == vmMessageBuffer) return 1;
  if (isRomObject(address) || isRomClass(address)) return 1;
  return heap.start && a >= heap.end && a < heap.permTop ? 1 : 0;
}

std::uint32_t getHeapSize() { return heap.hostBytes; }

std::uint32_t getFreeMemory() {
  auto words = static_cast<std::uint32_t>(allocationRun.end - allocationRun.cursor);
  for (std::uint32_t* b = nextFree(listHead()); b; b = nextFree(b)) words += blockLength(b);
  return words * 4;
}

bool isGcActive() { return heap.collecting != 0; }
void setGcActive(bool active) { heap.collecting = active ? 1 : 0; }

std::uint32_t* heapStart() { return heap.start; }
std::uint32_t* heapEnd() { return heap.end; }
std::uint32_t* permanentPointer() { return heap.perm; }
std::uint32_t* permanentTop() { return heap.permTop; }
std::uint32_t* lowerAreaBoundary() { return heap.boundary; }
bool isInHeapBlock(const void* address) {
  auto a = static_cast<const std::uint32_t*>(address);
  return heap.start && a >= heap.start && a < heap.permTop;
}
void setRequestedHeapSize(std::uint32_t bytes) { heap.requestedBytes = bytes; }
std::uint32_t requestedHeapSize() { return heap.requestedBytes; }

bool heapWalkIsExact() {
  std::uint32_t* b = heap.start;
  while (b < heap.end) b += blockLength(b);
  return b == heap.end;
}

bool freeListIsValid() {
  std::uint32_t* expected = heap.start;
  std::uint32_t* listed = nextFree(listHead());
  for (; expected < heap.end; expected += blockLength(expected)) {
    if (expected == allocationRun.cursor) continue;  // the run's words are not listed
    bool isFree = (expected[0] & ObjectHeader::kTypeMask) == 0 && blockLength(expected) >= 2;
    if (!isFree) continue;
    if (listed != expected) return false;
    listed = nextFree(listed);
  }
  if (listed) return false;
  for (int area = LOWER; area <= UPPER; ++area) {
    for (int id = heap.indexTop[area]; id != kNone; id = heap.nodes[id].next) {
      const IndexNode& n = heap.nodes[id];
      bool found = n.start == listHead();
      std::uint32_t* b = nextFree(listHead());
      for (; b && !found && rank(b) <= rank(n.start); b = nextFree(b)) {
        bool inArea = area == LOWER ? b < heap.boundary : b >= heap.boundary;
        if (b == n.start) found = true;
        if (inArea && blockLength(b) >= n.threshold) return false;
      }
      if (!found) return false;
    }
  }
  return true;
}

}  // namespace quor
