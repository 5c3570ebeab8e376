// The host handle table: a handle names its object only as its own kind and only until the
// object is released (or, for objects in the VM heap, until the next VM run); no other int
// names anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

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

TEST(HostHandles, AStaleHandleNeverNamesALaterObjectInItsSlot) {
  // Release and take one slot again past the generation's range: the handle first given
  // out must stay dead however often the slot is reused, and no handle repeats.
  static const HostHandleKind kPlayers{"player"};
  static int player = 0;
  std::int32_t first = hostHandleFor(kPlayers, &player);
  std::vector<std::int32_t> seen{first};
  // The earlier tests left a few slots free, and released slots are taken in turn: enough
  // rounds that each of them passes its last generation.
  for (int round = 0; round < 20000; ++round) {
    hostHandleRelease(kPlayers, &player);
    std::int32_t next = hostHandleFor(kPlayers, &player);
    ASSERT_NE(next, 0);
    ASSERT_EQ(hostHandleObject(kPlayers, first), nullptr) << "round " << round;
    seen.push_back(next);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a handle came back";
  hostHandleRelease(kPlayers, &player);
}

// While a VM run lasts only its thread may release or look up: another thread's release
// could free an object under the native that uses it, so it ends the process at once.
TEST(HostHandlesDeathTest, AnotherThreadMayNotReleaseWhileTheRunUsesTheHandle) {
  static const HostHandleKind kBuffers{"buffer"};
  static int buffer = 0;
  EXPECT_DEATH(
      {
        hostHandleStartVmRun();
        std::int32_t handle = hostHandleFor(kBuffers, &buffer);
        void* inUse = hostHandleObject(kBuffers, handle);
        std::thread other([] { hostHandleRelease(kBuffers, &buffer); });
        other.join();
        if (inUse) std::exit(0);
      },
      "A buffer handle was released off the VM run's thread");
  EXPECT_DEATH(
      {
        hostHandleStartVmRun();
        std::int32_t handle = hostHandleFor(kBuffers, &buffer);
        std::thread other([handle] { hostHandleObject(kBuffers, handle); });
        other.join();
        std::exit(0);
      },
      "A buffer handle was looked up off the VM run's thread");
}

TEST(HostHandles, OutsideARunAnyThreadMayReleaseAndARunsThreadKeepsItsOwn) {
  static const HostHandleKind kSurfaces{"surface"};
  static int surface = 0;
  hostHandleStartVmRun();
  std::int32_t handle = hostHandleFor(kSurfaces, &surface);
  std::int32_t fromWorker = 0;
  std::thread worker([&] { fromWorker = hostHandleFor(kSurfaces, &surface); });  // taking is open
  worker.join();
  EXPECT_EQ(fromWorker, handle);
  EXPECT_EQ(hostHandleObject(kSurfaces, handle), &surface);
  hostHandleEndVmRun();
  std::thread cleanUp([] { hostHandleRelease(kSurfaces, &surface); });
  cleanUp.join();
  EXPECT_EQ(hostHandleObject(kSurfaces, handle), nullptr);
}

}  // namespace
}  // namespace quor
