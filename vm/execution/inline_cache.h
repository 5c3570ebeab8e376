// Call-site caches of quickened invocations and reference-array creations.
//
// RAM call sites (bytecode of classes loaded at run time, and the few image methods whose
// bytecode lies in writable data) take an entry of a ring of 128; its index becomes the
// quick instruction's operand. When the ring has wrapped, taking an entry first puts the
// site that owned it back into its standard form, so RAM bytecode can always return to
// what the class file held. ROM call sites carry operands of 256 and above into the
// image's call-site table and cache; ROM bytecode is never rewritten.
#pragma once

#include <cstdint>

namespace quor {

constexpr std::uint32_t kInlineCacheEntries = 128;
constexpr std::uint32_t kRomCallSiteBase = 256;
// Cache indexes are 16-bit operands; the receiver table covers all of them.
constexpr std::uint32_t kCallSiteIndexLimit = 0x10000;

struct InlineCacheEntry {
  void* cached;          // MethodRecord for invocations, the array ClassRecord for anewarray
  std::uint8_t* site;    // the opcode byte of the quickened instruction
  std::uint16_t savedOperand;  // the two bytes after the opcode before rewriting, high first
  std::uint8_t savedOpcode;
};

// The receiver classes a call site has met: the class its cached method was last looked
// up for, and the one before with its method, so that a site whose receivers alternate
// between two classes (a loop over mixed shapes) looks up neither again.
struct CallSiteReceivers {
  std::uint32_t last;
  std::uint32_t olderClass;
  std::uint32_t olderMethod;  // the MethodRecord word for olderClass, 0 with it
};

// Empties the ring and the receiver table (VM start).
void initInlineCaches();

// Takes the next ring entry for a site about to be quickened, restoring the entry's
// previous site once the ring has wrapped; records the site's current opcode and operand.
std::uint32_t allocInlineCacheEntry(void* cached, std::uint8_t* site);

// Writes the entry's saved opcode and operand back into its site.
void restoreInlineCacheSite(std::uint32_t index);

// Restores every used entry's site, the newest first, and empties the ring (VM end).
void flushInlineCaches();

// Drops the entries whose sites lie in [begin, end) without writing them back: for code
// that is about to be put back as it was loaded, whose standard forms come with it.
void forgetInlineCacheSites(const std::uint8_t* begin, const std::uint8_t* end);
// Writes into copy, a copy of the code at [begin, end), the standard forms of the sites
// there that entries of the ring hold quickened.
void copyStandardFormsOfSites(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t* copy);

// Inline, as every quick call asks them: the ring's entries and the receiver table (one
// entry per possible 16-bit cache index, so no operand can index outside it).
extern InlineCacheEntry inlineCacheRing[kInlineCacheEntries];
extern CallSiteReceivers callSiteReceiverTable[kCallSiteIndexLimit];

// Null for an index outside the ring.
inline InlineCacheEntry* getInlineCacheEntry(std::uint32_t index) {
  return index < kInlineCacheEntries ? &inlineCacheRing[index] : nullptr;
}

// The receiver classes of call site ic16 (any 16-bit index).
inline CallSiteReceivers& callSiteReceivers(std::uint32_t callSiteIndex) {
  return callSiteReceiverTable[callSiteIndex & (kCallSiteIndexLimit - 1)];
}
// The receiver class for which a site's cached method was last looked up.
inline std::uint32_t& lastReceiverClass(std::uint32_t callSiteIndex) { return callSiteReceivers(callSiteIndex).last; }

// ROM call sites: the cache word of site ic16 (>= 256) and its constant-pool index;
// null / 0 when the image has no such site.
std::uint32_t* romCallSiteCacheWord(std::uint32_t callSiteIndex);
std::uint32_t romCallSitePoolIndex(std::uint32_t callSiteIndex);

// The debugger agent keeps the opcode a breakpoint covers; a site restored while a
// breakpoint covers it hands its saved opcode there instead of overwriting the breakpoint.
// Returns false when no breakpoint is known at the site.
using BreakpointOpcodeStore = bool (*)(std::uint8_t* site, std::uint8_t opcode);
void setBreakpointOpcodeStore(BreakpointOpcodeStore store);

}  // namespace quor
