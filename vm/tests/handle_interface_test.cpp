// Handle scopes keep objects alive through collections until released; string and
// array queries through handles.
#include <gtest/gtest.h>

#include "vm/execution/class_lookup.h"
#include "vm/memory/collector.h"
#include "vm/native/handle_interface.h"
#include "vm/memory/heap.h"
#include "vm/rom/rom_image.h"
#include "vm/memory/temporary_roots.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

// Whether the object now lies inside a free block (dead runs merge into one block,
// so only a heap walk tells).
bool isFreeBlock(const void* object) {
  auto* header = static_cast<const std::uint32_t*>(object) - 1;
  // The size in a header leaves out the header itself, so each step adds one word to reach the
  // next block.
  for (std::uint32_t* b = heapStart(); b < heapEnd(); b += (b[0] >> ObjectHeader::kSizeShift) + 1) {
    std::uint32_t* next = b + (b[0] >> ObjectHeader::kSizeShift) + 1;
    if (header >= b && header < next) return headerOf(b + 1)->type() == GCT_FREE;
  }
  return false;
}

// Each test starts on its own 512 KB heap, with the VM data sections reset before the memory
// system is set up.
class HandleInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetVmDataSections();
    setHeapAreaProvider(nullptr);
    setRequestedHeapSize(512 * 1024);
    initMemorySystem();
    resetRomStatics();
  }
};

TEST_F(HandleInterfaceTest, DeclaredHandlesKeepTheirObjectsUntilReleased) {
  std::uint32_t mark = omHandleIF_getHandleMark();
  // A junk value shows that declaring the handle clears the slot, so a collection before the first
  // assignment finds null there and not a stray address.
  void* string = reinterpret_cast<void*>(0x1234);
  omHandleIF_declareHandle(&string);
  EXPECT_EQ(string, nullptr);
  string = newStringFromUtf8("handles", 7);
  // The character array has no handle of its own; it must survive through the string that refers
  // to it.
  void* chars = static_cast<JavaString*>(string)->value.get();
  collectGarbage(0);
  EXPECT_FALSE(isFreeBlock(string));
  EXPECT_FALSE(isFreeBlock(chars));
  EXPECT_EQ(omHandleIF_getStringLength(&string), 7);
  // Release drops the root but leaves the local variable as it was, so the old address can still
  // be looked up after the next collection.
  omHandleIF_releaseHandles(mark);
  EXPECT_EQ(temporaryRootsCount(), mark);
  collectGarbage(0);
  EXPECT_TRUE(isFreeBlock(string));
  EXPECT_TRUE(isFreeBlock(chars));
}

TEST_F(HandleInterfaceTest, StringRegionCopiesOnlyRangesInsideTheString) {
  std::uint32_t mark = omHandleIF_getHandleMark();
  void* string;
  omHandleIF_declareHandle(&string);
  string = newStringFromUtf8("abcdef", 6);
  struct Case {
    // A range must lie wholly inside the six characters: start 4 with count 3 would end at 7, so
    // nothing is copied, not even the two that exist.
    std::int32_t start, n;
    const char* copied;
  } cases[] = {{0, 6, "abcdef"}, {2, 3, "cde"}, {5, 1, "f"}, {-1, 2, ""}, {4, 3, ""}, {0, 0, ""}, {6, 1, ""}};
  for (const Case& c : cases) {
    // The buffer starts as zeros and zero units are skipped below, so a refused range reads back
    // as an empty string.
    std::uint16_t out[8] = {};
    omHandleIF_getStringRegion(&string, c.start, c.n, out);
    std::string text;
    for (std::uint16_t u : out) {
      if (u) text += static_cast<char>(u);
    }
    EXPECT_EQ(text, c.copied) << c.start << "," << c.n;
  }
  // A handle holding null answers -1, which keeps it apart from an empty string or array of length
  // 0.
  void* none = nullptr;
  EXPECT_EQ(omHandleIF_getStringLength(&none), -1);
  EXPECT_EQ(omHandleIF_getArrayLength(&none), -1);
  void* chars = static_cast<JavaString*>(string)->value.get();
  EXPECT_EQ(omHandleIF_getArrayLength(&chars), 6);
  void* clazz = nullptr;
  omHandleIF_getObjectClass(&string, &clazz);
  EXPECT_EQ(clazz, getClass("java/lang/String"));
  EXPECT_EQ(omHandleIF_getVersion(), 0x10000);
  omHandleIF_releaseHandles(mark);
}

}  // namespace
}  // namespace quor
