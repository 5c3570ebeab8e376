// The host handle table: a handle names its object only as its own kind and only until the
// object is released (or, for objects in the VM heap, until the next VM run); no other int
// names anything.
#include <gtest/gtest.h>

#include <cstdint>

#include "vm/platform/host_handles.h"

namespace quor {
namespace {

const HostHandleKind kTables{"table"};
const HostHandleKind kContexts{"context"};

TEST(HostHandles, OnlyALiveHandleOfItsOwnKindNamesTheObject) {
  static int object = 0;
  std::int32_t handle = hostHandleFor(kTables, &object);
  EXPECT_EQ(hostHandleObject(kTables, handle), &object);
  EXPECT_EQ(hostHandleFor(kTables, &object), handle) << "one handle per object and kind";
  EXPECT_EQ(hostHandleObject(kContexts, handle), nullptr) << "another kind";
  const std::int32_t forged[] = {0, -1, 1, 4096, 0x7fffffff, INT32_MIN, handle ^ 0x00100000, handle + 1,
                                 static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(&object))};
  for (std::int32_t value : forged) EXPECT_EQ(hostHandleObject(kTables, value), nullptr) << value;
  EXPECT_EQ(hostHandleFor(kTables, nullptr), 0);
  hostHandleRelease(kTables, &object);
}

TEST(HostHandles, AReleasedHandleStaysDeadWhenItsSlotIsTakenAgain) {
  static int first = 0, second = 0;
  std::int32_t old = hostHandleFor(kContexts, &first);
  hostHandleRelease(kContexts, &first);
  EXPECT_EQ(hostHandleObject(kContexts, old), nullptr);
  hostHandleRelease(kContexts, &first);  // once more: nothing to do
  std::int32_t renewed = hostHandleFor(kContexts, &first);
  std::int32_t other = hostHandleFor(kContexts, &second);
  EXPECT_NE(renewed, old);
  EXPECT_NE(other, old);
  EXPECT_EQ(hostHandleObject(kContexts, old), nullptr);
  EXPECT_EQ(hostHandleObject(kContexts, renewed), &first);
  EXPECT_EQ(hostHandleObject(kContexts, other), &second);
  hostHandleRelease(kContexts, &first);
  hostHandleRelease(kContexts, &second);
}

TEST(HostHandles, TheHandlesOfVmHeapObjectsEndWithTheirRun) {
  static const HostHandleKind kRecords{"record", true};
  static int record = 0, table = 0;
  std::int32_t inHeap = hostHandleFor(kRecords, &record);
  std::int32_t beyond = hostHandleFor(kTables, &table);
  hostHandleStartVmRun();
  EXPECT_EQ(hostHandleObject(kRecords, inHeap), nullptr) << "the heap it named is gone";
  EXPECT_EQ(hostHandleObject(kTables, beyond), &table) << "objects beyond the heap keep theirs";
  std::int32_t next = hostHandleFor(kRecords, &record);  // a new record at the same address
  EXPECT_NE(next, inHeap);
  EXPECT_EQ(hostHandleObject(kRecords, next), &record);
  hostHandleRelease(kRecords, &record);
  hostHandleRelease(kTables, &table);
}

}  // namespace
}  // namespace quor
