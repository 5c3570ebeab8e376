// The inline-cache ring and the receiver table (see inline_cache.h).
#include "vm/execution/inline_cache.h"

#include <cstring>

#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

// Keeps a record of call sites that are rewritten in place, so that they can be put back as they
// were. Entries are handed out in ring order: allocInlineCacheEntry saves a site's three bytes
// before they are changed, and restoreInlineCacheSite writes them back when the entry is reused or
// the ring is flushed. An entry with a null site is blank and is passed over. ROM sites take no
// entry here; they are looked up in the image's own tables.
constexpr std::uint8_t kBreakpointOpcode = 0xca;

struct RingState {
  std::uint32_t next;
  bool wrapped;
};

VM_BSS RingState ring;
BreakpointOpcodeStore breakpointStore = nullptr;

}  // namespace

VM_BSS InlineCacheEntry inlineCacheRing[kInlineCacheEntries];
VM_BSS CallSiteReceivers callSiteReceiverTable[kCallSiteIndexLimit];

void initInlineCaches() {
  std::memset(&ring, 0, sizeof ring);
  std::memset(inlineCacheRing, 0, sizeof inlineCacheRing);
  vmDataZeroChangedPages(callSiteReceiverTable, sizeof callSiteReceiverTable);  // 768 KB, mostly never used
}

void restoreInlineCacheSite(std::uint32_t index) {
  if (index >= kInlineCacheEntries) return;
  InlineCacheEntry& e = inlineCacheRing[index];
  if (!e.site) return;
  // Where a breakpoint covers the site, the saved opcode goes to the breakpoint store and the
  // breakpoint byte stays in the code. With no store installed, or when it answers false, the
  // opcode is written directly.
  if (e.site[0] != kBreakpointOpcode || !breakpointStore || !breakpointStore(e.site, e.savedOpcode)) {
    e.site[0] = e.savedOpcode;
  }
  e.site[1] = static_cast<std::uint8_t>(e.savedOperand >> 8);
  e.site[2] = static_cast<std::uint8_t>(e.savedOperand);
}

std::uint32_t allocInlineCacheEntry(void* cached, std::uint8_t* site) {
  std::uint32_t index = ring.next;
  if (ring.wrapped) restoreInlineCacheSite(index);
  InlineCacheEntry& e = inlineCacheRing[index];
  e.cached = cached;
  e.site = site;
  e.savedOpcode = site[0];
  // High byte first: operand bytes 0x01 and 0x23 are saved as 0x0123, and restoring splits them
  // the same way.
  e.savedOperand = static_cast<std::uint16_t>((site[1] << 8) | site[2]);
  // The index now belongs to another site, which must not match receiver classes met by the
  // previous one.
  callSiteReceiverTable[index] = {};
  if (++ring.next == kInlineCacheEntries) {
    ring.next = 0;
    ring.wrapped = true;
  }
  return index;
}

void flushInlineCaches() {
  std::uint32_t used = ring.wrapped ? kInlineCacheEntries : ring.next;
  for (std::uint32_t i = used; i-- > 0;) restoreInlineCacheSite(i);
  std::memset(&ring, 0, sizeof ring);
  std::memset(inlineCacheRing, 0, sizeof inlineCacheRing);
}

void forgetInlineCacheSites(const std::uint8_t* begin, const std::uint8_t* end) {
  for (std::uint32_t i = 0; i < kInlineCacheEntries; ++i) {
    InlineCacheEntry& e = inlineCacheRing[i];
    if (e.site < begin || e.site >= end) continue;
    // The slot stays blank until the ring comes round to it again; a restore before then sees the
    // null site and writes nothing.
    e = InlineCacheEntry{};
    callSiteReceiverTable[i] = {};
  }
}

void copyStandardFormsOfSites(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t* copy) {
  for (const InlineCacheEntry& e : inlineCacheRing) {
    if (e.site < begin || e.site + 3 > end) continue;
    std::uint8_t* at = copy + (e.site - begin);
    at[0] = e.savedOpcode;
    at[1] = static_cast<std::uint8_t>(e.savedOperand >> 8);
    at[2] = static_cast<std::uint8_t>(e.savedOperand);
  }
}

std::uint32_t* romCallSiteCacheWord(std::uint32_t callSiteIndex) {
  const RomImage* image = romImage();
  // The lower bound is tested first so that the unsigned subtraction cannot wrap. Index 300 gives
  // slot 44.
  if (!image || callSiteIndex < kRomCallSiteBase || callSiteIndex - kRomCallSiteBase >= image->callSiteCount) {
    return nullptr;
  }
  return fromVmWord<std::uint32_t>(image->callSiteCache) + (callSiteIndex - kRomCallSiteBase);
}

std::uint32_t romCallSitePoolIndex(std::uint32_t callSiteIndex) {
  const RomImage* image = romImage();
  if (!image || callSiteIndex < kRomCallSiteBase || callSiteIndex - kRomCallSiteBase >= image->callSiteCount) {
    return 0;
  }
  return fromVmWord<std::uint16_t>(image->callSiteTable)[callSiteIndex - kRomCallSiteBase];
}

void setBreakpointOpcodeStore(BreakpointOpcodeStore store) { breakpointStore = store; }

}  // namespace quor
