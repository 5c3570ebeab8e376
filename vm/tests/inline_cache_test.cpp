// The call-site ring: entries handed out in order, the oldest site put back into its
// standard form when its entry is taken again, breakpoints left in place, and the flush
// at VM end restoring exactly the used entries, newest first.
#include <gtest/gtest.h>

#include <vector>

#include "vm/execution/inline_cache.h"

namespace quor {
namespace {

constexpr std::uint8_t kInvokevirtual = 0xb6, kQuick = 0xd6, kBreakpoint = 0xca;

// Sites as the interpreter leaves them: the standard form, then rewritten to the quick
// form with the ring index as operand.
struct Sites {
  std::vector<std::uint8_t> code;
  explicit Sites(int n) : code(3 * n) {
    for (int i = 0; i < n; ++i) {
      code[3 * i] = kInvokevirtual;
      code[3 * i + 1] = static_cast<std::uint8_t>(i >> 8);
      code[3 * i + 2] = static_cast<std::uint8_t>(i + 7);
    }
  }
  std::uint8_t* at(int i) { return &code[3 * i]; }
  std::uint32_t quicken(int i) {
    std::uint32_t index = allocInlineCacheEntry(at(i), at(i));
    at(i)[0] = kQuick;
    at(i)[1] = 0;
    at(i)[2] = static_cast<std::uint8_t>(index);
    return index;
  }
  bool standard(int i) { return at(i)[0] == kInvokevirtual && at(i)[1] == (i >> 8) && at(i)[2] == static_cast<std::uint8_t>(i + 7); }
};

std::vector<std::pair<std::uint8_t*, std::uint8_t>> breakpointStores;
bool recordBreakpoint(std::uint8_t* site, std::uint8_t opcode) {
  breakpointStores.emplace_back(site, opcode);
  return true;
}

class InlineCacheRing : public ::testing::Test {
 protected:
  void SetUp() override {
    initInlineCaches();
    breakpointStores.clear();
    setBreakpointOpcodeStore(recordBreakpoint);
  }
  void TearDown() override {
    // Each test's sites are gone by now: the ring is emptied without writing to them.
    initInlineCaches();
    setBreakpointOpcodeStore(nullptr);
  }
};

TEST_F(InlineCacheRing, The129thSiteTakesTheFirstEntryAndPutsItsSiteBack) {
  Sites sites(130);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(sites.quicken(i), static_cast<std::uint32_t>(i));
  EXPECT_EQ(sites.at(0)[0], kQuick);
  EXPECT_EQ(sites.quicken(128), 0u);
  EXPECT_TRUE(sites.standard(0));
  EXPECT_EQ(sites.at(1)[0], kQuick);
  InlineCacheEntry* e = getInlineCacheEntry(0);
  EXPECT_EQ(e->site, sites.at(128));
  EXPECT_EQ(e->cached, sites.at(128));
  EXPECT_EQ(e->savedOpcode, kInvokevirtual);
  EXPECT_EQ(e->savedOperand, 128 + 7);
  // The restored site is quickened again with the next index.
  EXPECT_EQ(sites.quicken(0), 1u);
  EXPECT_TRUE(sites.standard(1));
  EXPECT_EQ(getInlineCacheEntry(128), nullptr);
}

TEST_F(InlineCacheRing, ASiteUnderABreakpointKeepsItAndTheDebuggerGetsTheOpcode) {
  Sites sites(129);
  for (int i = 0; i < 128; ++i) sites.quicken(i);
  sites.at(0)[0] = kBreakpoint;  // the debugger covers the quick form
  sites.quicken(128);
  EXPECT_EQ(sites.at(0)[0], kBreakpoint);
  EXPECT_EQ(sites.at(0)[2], 7);
  ASSERT_EQ(breakpointStores.size(), 1u);
  EXPECT_EQ(breakpointStores[0].first, sites.at(0));
  EXPECT_EQ(breakpointStores[0].second, kInvokevirtual);
}

TEST_F(InlineCacheRing, FlushRestoresExactlyTheUsedEntriesNewestFirst) {
  Sites sites(6);
  for (int i = 0; i < 5; ++i) sites.quicken(i);
  for (int i = 0; i < 5; ++i) sites.at(i)[0] = kBreakpoint;  // makes the order visible
  sites.at(5)[0] = kQuick;
  flushInlineCaches();
  ASSERT_EQ(breakpointStores.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(breakpointStores[i].first, sites.at(4 - i));
  EXPECT_EQ(sites.at(5)[0], kQuick);  // never handed an entry, never touched
  // The ring starts over.
  EXPECT_EQ(sites.quicken(5), 0u);
}

TEST_F(InlineCacheRing, LastReceiverTableCoversEveryCacheIndex) {
  lastReceiverClass(3) = 0x1234;
  lastReceiverClass(0xFFFF) = 0x5678;
  EXPECT_EQ(lastReceiverClass(3), 0x1234u);
  EXPECT_EQ(lastReceiverClass(0xFFFF), 0x5678u);
  initInlineCaches();
  EXPECT_EQ(lastReceiverClass(3), 0u);
  EXPECT_EQ(lastReceiverClass(0xFFFF), 0u);
  // A fresh entry starts without a receiver class, older ones included.
  Sites sites(1);
  callSiteReceivers(0) = {0x99, 0x98, 0x97};
  sites.quicken(0);
  EXPECT_EQ(lastReceiverClass(0), 0u);
  EXPECT_EQ(callSiteReceivers(0).olderClass, 0u);
  EXPECT_EQ(callSiteReceivers(0).olderMethod, 0u);
}

}  // namespace
}  // namespace quor
