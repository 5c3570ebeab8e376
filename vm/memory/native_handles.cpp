// Native handle table (see native_handles.h). Every record is a heap block the
// collector traces (pointer lists) or skips (the byte free stack); the root record is
// a global root, so the blocks held by handles live exactly as long as their handles.
#include "vm/memory/native_handles.h"

#include <cstring>

#include "vm/memory/heap.h"
#include "vm/memory/temporary_roots.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Root record words.
enum { R_FREE_STACK = 1, R_SMALL = 2, R_DIRECTORY = 3, R_SPARE_PAGE = 4, R_SPARE_SEGMENT = 5 };
constexpr std::uint32_t kRootWords = 6;
constexpr std::uint32_t kFreeStackWords = 64;
constexpr std::uint32_t kSmallWords = 257;
// Word 0, 32 segment pointers, then a byte counter per segment packed four to a word: 1 + 32 + 8 =
// 41 words. Word 0 holds the pointer count, so the counters lie beyond the counted words. Segments
// follow the same layout: 1 + 252 + 63 = 316.
constexpr std::uint32_t kDirectoryWords = 1 + kHandleSegments + kHandleSegments / 4;
constexpr std::uint32_t kSegmentWords = 1 + kHandlePages + kHandlePages / 4;
constexpr std::uint32_t kPageWords = 1 + kHandlePageSlots;

struct HandleState {
  std::uint32_t* root;
  NativeHandle hint;
  std::int32_t segmentUnderConstruction;
};

VM_DATA HandleState table = {nullptr, 0, -1};

std::uint32_t* ptr(std::uint32_t word) { return fromVmWord<std::uint32_t>(word); }
std::uint32_t word(const void* p) { return p ? toVmWord(p) : 0; }

// The accessors start from table.root on every call because the records are movable blocks; an
// address kept across an allocation can be out of date.
std::uint8_t* freeStack() { return reinterpret_cast<std::uint8_t*>(ptr(table.root[R_FREE_STACK])); }
std::uint32_t* smallSlots() { return ptr(table.root[R_SMALL]); }
std::uint32_t* directory() { return ptr(table.root[R_DIRECTORY]); }
std::uint8_t* segmentPageCounts() { return reinterpret_cast<std::uint8_t*>(directory() + 1 + kHandleSegments); }
std::uint32_t* segmentAt(std::uint32_t s) { return ptr(directory()[1 + s]); }
std::uint8_t* pageUsedCounts(std::uint32_t* segment) {
  return reinterpret_cast<std::uint8_t*>(segment + 1 + kHandlePages);
}
std::uint32_t* pageAt(std::uint32_t* segment, std::uint32_t p) { return ptr(segment[1 + p]); }

// Segment 1, page 2, slot 3 gives 0x10010203.
NativeHandle largeHandle(std::uint32_t s, std::uint32_t p, std::uint32_t k) {
  return kLargeHandleBit | (s << 16) | (p << 8) | k;
}

// Zeroed so that empty slots read as null. The result is a raw address: root it or link it into a
// rooted record before the next allocation.
std::uint32_t* allocRecord(std::uint32_t words, GcType type, std::uint32_t firstWord) {
  std::uint32_t* block = allocHeapObject(words, type);
  if (!block) return nullptr;
  std::memset(block, 0, static_cast<std::size_t>(words) * 4);
  block[0] = firstWord;
  return block;
}

// The slot word that holds a handle's block, or null when the handle names no slot.
std::uint32_t* slotOf(NativeHandle h) {
  if (!table.root) return nullptr;
  if (h & kLargeHandleBit) {
    std::uint32_t s = (h >> 16) & 0xFF, p = (h >> 8) & 0xFF, k = h & 0xFF;
    // The fields are bytes but their ranges are shorter: slot 255, for one, would be the word
    // after the page's last.
    if (s >= kHandleSegments || p >= kHandlePages || k >= kHandlePageSlots) return nullptr;
    std::uint32_t* segment = segmentAt(s);
    if (!segment) return nullptr;
    std::uint32_t* page = pageAt(segment, p);
    return page ? &page[1 + k] : nullptr;
  }
  if (h < 1 || h > 255) return nullptr;
  return &smallSlots()[h];
}

void setHintAfter(std::uint32_t* page, std::uint32_t s, std::uint32_t p, std::uint32_t k) {
  // Slot 254 ends the page, so storing there sets no hint.
  if (k + 1 <= kHandlePageSlots - 1 && page[1 + k + 1] == 0) table.hint = largeHandle(s, p, k + 1);
}

// The slot must be empty and the block non-null: the used count rises unchecked, and a zero word
// means a free slot.
NativeHandle storeInPage(std::uint32_t* segment, std::uint32_t s, std::uint32_t p, std::uint32_t k, void* block) {
  std::uint32_t* page = pageAt(segment, p);
  page[1 + k] = word(block);
  ++pageUsedCounts(segment)[p];
  setHintAfter(page, s, p, k);
  return largeHandle(s, p, k);
}

// A new page (and segment when absent) for (s, p); the block goes into slot 0.
NativeHandle growTable(void* block, std::uint32_t s, std::uint32_t p) {
  TemporaryRootsScope scope;
  // The allocations below can collect and move the block.
  pushTemporaryRootVariable(&block);
  std::uint32_t* segment = segmentAt(s);
  if (!segment) {
    segment = allocRecord(kSegmentWords, GCT_POINTERLIST, kHandlePages);
    if (!segment) return 0;
    // Linked before the page is allocated. If that fails, the segment stays without the page and a
    // later AllocHandle asks for it again.
    directory()[1 + s] = word(segment);
  }
  pushTemporaryRoot(&segment);
  // Keeps freeHandle from retiring this segment if its last page empties during the allocation;
  // the segment is looked up in the directory again afterwards.
  table.segmentUnderConstruction = static_cast<std::int32_t>(s);
  std::uint32_t* page = allocRecord(kPageWords, GCT_POINTERLIST, kHandlePageSlots);
  table.segmentUnderConstruction = -1;
  if (!page) return 0;
  segment = segmentAt(s);  // the directory holds the current address
  segment[1 + p] = word(page);
  ++segmentPageCounts()[s];
  page[1] = word(block);
  pageUsedCounts(segment)[p] = 1;
  setHintAfter(page, s, p, 0);
  return largeHandle(s, p, 0);
}

}  // namespace

// Builds the records under a local root and publishes it last, so a failure leaves table.root as
// it was and AllocHandle can try again.
int initHandleTable() {
  std::uint32_t* root = allocRecord(kRootWords, GCT_POINTERLIST, kRootWords - 1);
  if (!root) return 0;
  TemporaryRootsScope scope;
  pushTemporaryRoot(&root);
  std::uint32_t* stack = allocRecord(kFreeStackWords, GCT_NOPOINTERS, 0);
  if (!stack) return 0;
  root[R_FREE_STACK] = word(stack);
  std::uint32_t* small = allocRecord(kSmallWords, GCT_POINTERLIST, kSmallWords - 1);
  if (!small) return 0;
  root[R_SMALL] = word(small);
  std::uint32_t* dir = allocRecord(kDirectoryWords, GCT_POINTERLIST, kHandleSegments);
  if (!dir) return 0;
  root[R_DIRECTORY] = word(dir);
  // Fetched again through the root, because the later allocations may have moved the stack.
  auto* bytes = reinterpret_cast<std::uint8_t*>(ptr(root[R_FREE_STACK]));
  // Byte 0 is the depth. The entries run from 255 at the bottom to 1 at the top, so the first
  // handles given out are 1, 2, 3.
  bytes[0] = 255;
  for (int i = 1; i <= 255; ++i) bytes[i] = static_cast<std::uint8_t>(256 - i);
  table.root = root;
  table.hint = 0;
  table.segmentUnderConstruction = -1;
  registerGlobalRoot(&table.root);
  return 1;
}

// Tries the stack of small slots, then the hint, then the pages in order. Once the table exists,
// memory is allocated just when the search meets a missing page and has no spare for it.
NativeHandle AllocHandle(void* block) {
  if (!table.root) {
    TemporaryRootsScope scope;
    pushTemporaryRootVariable(&block);
    if (!initHandleTable()) return 0;
  }
  std::uint8_t* stack = freeStack();
  if (stack[0] > 0) {
    NativeHandle h = stack[stack[0]];
    smallSlots()[h] = word(block);
    --stack[0];
    return h;
  }
  if (table.hint) {
    NativeHandle hint = table.hint;
    // Cleared before the check, so an outdated hint is tried once; storeInPage may set a new one.
    table.hint = 0;
    std::uint32_t s = (hint >> 16) & 0xFF, p = (hint >> 8) & 0xFF, k = hint & 0xFF;
    std::uint32_t* segment = s < kHandleSegments ? segmentAt(s) : nullptr;
    // The page may have been retired or the slot filled since the hint was set.
    if (segment && p < kHandlePages && pageAt(segment, p) && k < kHandlePageSlots &&
        pageAt(segment, p)[1 + k] == 0) {
      return storeInPage(segment, s, p, k, block);
    }
  }
  for (std::uint32_t s = 0; s < kHandleSegments; ++s) {
    std::uint32_t* segment = segmentAt(s);
    if (!segment) {
      std::uint32_t spare = table.root[R_SPARE_SEGMENT];
      if (!spare) return growTable(block, s, 0);
      // A segment is retired when its page count reaches 0, so the spare has no pages and suits
      // any free index.
      directory()[1 + s] = spare;
      table.root[R_SPARE_SEGMENT] = 0;
      segment = ptr(spare);
    }
    for (std::uint32_t p = 0; p < kHandlePages; ++p) {
      if (!pageAt(segment, p)) {
        std::uint32_t spare = table.root[R_SPARE_PAGE];
        if (!spare) return growTable(block, s, p);
        // The spare page was emptied before it was set aside, so its slots are zero and match the
        // zero counter at its new place.
        segment[1 + p] = spare;
        ++segmentPageCounts()[s];
        table.root[R_SPARE_PAGE] = 0;
      }
      if (pageUsedCounts(segment)[p] == kHandlePageSlots) continue;
      std::uint32_t* page = pageAt(segment, p);
      for (std::uint32_t k = 0; k < kHandlePageSlots; ++k) {
        if (page[1 + k] == 0) return storeInPage(segment, s, p, k, block);
      }
      // The counter promised a free slot, but the page has none.
      vmFatalError("AllocHandle: contradictory segment found");
    }
  }
  // Reached with all 32 * 252 * 255 = 2,056,320 large slots in use.
  return 0;
}

NativeHandle allocHandleMemory(std::int64_t bytes) {
  if (bytes < 0 || bytes > 33554432 || isGcActive()) return 0;
  // Rounds up: 5 bytes take 2 words.
  auto words = static_cast<std::uint32_t>((bytes + 3) / 4);
  std::uint32_t* block = allocHeapObject(words, GCT_OMALLOC);
  if (!block) return 0;
  return AllocHandle(block);
}

NativeHandle allocHandleMemoryOrFail(std::int64_t bytes) {
  NativeHandle h = allocHandleMemory(bytes);
  // slotOf rejects -1 as well: its large bit is set and its segment field, 255, is out of range.
  return h ? h : static_cast<NativeHandle>(-1);
}

int freeHandle(NativeHandle h) {
  if (!table.root) return -1;
  std::uint32_t* slot = slotOf(h);
  // A pinned block is in use by address, so its handle stays. Otherwise the slot is cleared, which
  // ends the table's hold on the block.
  if (!slot || *slot == 0 || headerOf(ptr(*slot))->pinCount() != 0) return -1;
  *slot = 0;
  if (!(h & kLargeHandleBit)) {
    std::uint8_t* stack = freeStack();
    // The handle freed last is the next one given out.
    ++stack[0];
    stack[stack[0]] = static_cast<std::uint8_t>(h);
    return 0;
  }
  std::uint32_t s = (h >> 16) & 0xFF, p = (h >> 8) & 0xFF;
  std::uint32_t* segment = segmentAt(s);
  if (--pageUsedCounts(segment)[p] == 0) {
    // Replaces an earlier spare page, which loses its reference from the root.
    table.root[R_SPARE_PAGE] = segment[1 + p];
    segment[1 + p] = 0;
    // The count drops in either case; a segment that growTable is working on stays in the
    // directory.
    if (--segmentPageCounts()[s] == 0 && table.segmentUnderConstruction != static_cast<std::int32_t>(s)) {
      table.root[R_SPARE_SEGMENT] = directory()[1 + s];
      directory()[1 + s] = 0;
    }
  } else {
    // The page still has used slots, so the next large request can go straight to this one.
    table.hint = (h & 0xFFFFFF) | kLargeHandleBit;
  }
  return 0;
}

// The address holds until the block moves; lockHandle is for keeping it longer.
void* getHandleObject(NativeHandle h) {
  std::uint32_t* slot = slotOf(h);
  return slot && *slot ? ptr(*slot) : nullptr;
}

void* lockHandle(NativeHandle h) {
  void* block = getHandleObject(h);
  // Pins add up: each successful lock needs its own unlockHandle before freeHandle accepts the
  // handle.
  if (!block || pinHeapBlock(block) != 0) return nullptr;
  return block;
}

int unlockHandle(NativeHandle h) {
  void* block = getHandleObject(h);
  if (!block || unpinHeapBlock(block) != 0) return -1;
  return 0;
}

std::uint32_t* handleTableSparePage() { return table.root ? ptr(table.root[R_SPARE_PAGE]) : nullptr; }
std::uint32_t* handleTableSpareSegment() { return table.root ? ptr(table.root[R_SPARE_SEGMENT]) : nullptr; }

}  // namespace quor
