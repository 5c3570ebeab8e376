// The inline-cache ring and the receiver table (see inline_cache.h).
#include "vm/execution/inline_cache.h"

#include <cstring>

#include "vm/rom/rom_image.h"
#include "vm/rom/vm_data_sections.h"

namespace quor {

namespace {

constexpr std::uint8_t kBreakpointOpcode = 0xca;

struct RingState {
  InlineCacheEntry entries[kInlineCacheEntries];
  std::uint32_t next;
  bool wrapped;
};

VM_BSS RingState ring;
// One word per possible 16-bit cache index, so no operand can index outside it.
VM_BSS CallSiteReceivers receivers[kCallSiteIndexLimit];
BreakpointOpcodeStore breakpointStore = nullptr;

}  // namespace

void initInlineCaches() {
  std::memset(&ring, 0, sizeof ring);
  vmDataZeroChangedPages(receivers, sizeof receivers);  // 768 KB, mostly never used
}

void restoreInlineCacheSite(std::uint32_t index) {
  if (index >= kInlineCacheEntries) return;
  InlineCacheEntry& e = ring.entries[index];
  if (!e.site) return;
  if (e.site[0] != kBreakpointOpcode || !breakpointStore || !breakpointStore(e.site, e.savedOpcode)) {
    e.site[0] = e.savedOpcode;
  }
  e.site[1] = static_cast<std::uint8_t>(e.savedOperand >> 8);
  e.site[2] = static_cast<std::uint8_t>(e.savedOperand);
}

std::uint32_t allocInlineCacheEntry(void* cached, std::uint8_t* site) {
  std::uint32_t index = ring.next;
  if (ring.wrapped) restoreInlineCacheSite(index);
  InlineCacheEntry& e = ring.entries[index];
  e.cached = cached;
  e.site = site;
  e.savedOpcode = site[0];
  e.savedOperand = static_cast<std::uint16_t>((site[1] << 8) | site[2]);
  receivers[index] = {};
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
}

InlineCacheEntry* getInlineCacheEntry(std::uint32_t index) {
  return index < kInlineCacheEntries ? &ring.entries[index] : nullptr;
}

CallSiteReceivers& callSiteReceivers(std::uint32_t callSiteIndex) {
  return receivers[callSiteIndex & (kCallSiteIndexLimit - 1)];
}

std::uint32_t* romCallSiteCacheWord(std::uint32_t callSiteIndex) {
  const RomImage* image = romImage();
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
