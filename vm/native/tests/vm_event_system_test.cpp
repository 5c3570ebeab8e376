// The VM event system stand-in: posts from host threads, what is refused, reading
// back in order, the counters the idle wait reads, and the kill request.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "vm/native/event_queue_natives.h"
#include "vm/native/vm_event_system.h"
#include "vm/platform/RkPorting.h"

namespace quor {
namespace {

class VmEventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { omEvent_initialize(); }
  void TearDown() override { omEvent_finalize(); }

  // A registered queue with one event thread: {queue id, event handle}.
  std::pair<std::int32_t, std::int32_t> makeQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixed) {
    VmEventQueue* queue = omEventQueue_create(ints, maxEventInts, fixed);
    EXPECT_NE(queue, nullptr);
    std::int32_t id = omEventQueue_register(queue);
    return {id, omEventThread_registerQueue(queue, 0x10000)};
  }
};

TEST_F(VmEventSystemTest, VariableSizeEventsComeBackInOrder) {
  auto [id, handle] = makeQueue(16, 4, false);
  const std::int32_t a[] = {7}, b[] = {1, 2, 3, 4};
  EXPECT_EQ(omEventQueue_post(id, a, 1), 1);
  EXPECT_EQ(omEventQueue_post(id, b, 4), 1);
  EXPECT_EQ(omEvent_queuedEventCount(), 2u);
  std::int32_t out[4] = {};
  ASSERT_EQ(omEventThread_read(handle, out, 4), 1);
  EXPECT_EQ(out[0], 7);
  ASSERT_EQ(omEventThread_read(handle, out, 4), 4);
  EXPECT_EQ(std::vector<std::int32_t>(out, out + 4), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(omEvent_queuedEventCount(), 0u);
}

TEST_F(VmEventSystemTest, RefusedPostsChangeNothing) {
  auto [id, handle] = makeQueue(6, 3, true);  // room for two events of three ints
  const std::int32_t e[] = {1, 2, 3, 4};
  EXPECT_EQ(omEventQueue_post(id, e, 2), 0) << "a fixed-size queue takes only its size";
  EXPECT_EQ(omEventQueue_post(id, e, 4), 0) << "larger than the queue's events";
  EXPECT_EQ(omEventQueue_post(id + 1, e, 3), 0) << "unknown id";
  EXPECT_EQ(omEventQueue_post(0, e, 3), 0);
  EXPECT_EQ(omEventQueue_post(id, nullptr, 3), 0);
  EXPECT_EQ(omEventQueue_post(id, e, 3), 1);
  EXPECT_EQ(omEventQueue_post(id, e + 1, 3), 1);
  EXPECT_EQ(omEventQueue_post(id, e, 3), 0) << "full";
  EXPECT_EQ(omEvent_queuedEventCount(), 2u);
  std::int32_t small[2];
  EXPECT_EQ(omEventThread_read(handle, small, 2), -1) << "no room for the event";
  EXPECT_EQ(omEventThread_read(handle + 1, small, 2), -1) << "unknown handle";
  std::int32_t out[3];
  ASSERT_EQ(omEventThread_read(handle, out, 3), 3);
  EXPECT_EQ(out[0], 1);
  ASSERT_EQ(omEventThread_read(handle, out, 3), 3);
  EXPECT_EQ(out[0], 2);
  // The ring wraps: the freed room takes new events.
  EXPECT_EQ(omEventQueue_post(id, e, 3), 1);
  EXPECT_EQ(omEventQueue_post(id, e, 3), 1);
}

TEST_F(VmEventSystemTest, SuspendingDropsOnlyTheOptionalPosts) {
  auto [id, handle] = makeQueue(8, 1, true);
  const std::int32_t e[] = {5};
  omEvent_setSuspending(true);
  EXPECT_EQ(omEventQueue_postUnlessSuspending(id, e, 1), 0);
  EXPECT_EQ(omEventQueue_post(id, e, 1), 1);
  omEvent_setSuspending(false);
  EXPECT_EQ(omEventQueue_postUnlessSuspending(id, e, 1), 1);
  EXPECT_EQ(omEvent_queuedEventCount(), 2u);
}

TEST_F(VmEventSystemTest, NoPostsOnceTheVmHasEnded) {
  auto [id, handle] = makeQueue(8, 1, true);
  omEvent_finalize();
  const std::int32_t e[] = {5};
  EXPECT_EQ(omEventQueue_post(id, e, 1), 0);
  EXPECT_EQ(omEvent_queuedEventCount(), 0u);
  omEvent_initialize();
  EXPECT_EQ(omEventQueue_post(id, e, 1), 0) << "a new start has no queues of the last";
}

TEST_F(VmEventSystemTest, QueuesBadlySizedAreNotMade) {
  EXPECT_EQ(omEventQueue_create(0, 1, true), nullptr);
  EXPECT_EQ(omEventQueue_create(4, 0, true), nullptr);
  EXPECT_EQ(omEventQueue_create(4, 4, false), nullptr);  // no room for the count word
}

TEST_F(VmEventSystemTest, PostsFromManyThreadsAllArrive) {
  auto [id, handle] = makeQueue(4000, 1, true);
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([id = id] {
      for (std::int32_t i = 0; i < 500; ++i) omEventQueue_post(id, &i, 1);
    });
  }
  for (std::thread& t : posters) t.join();
  EXPECT_EQ(omEvent_queuedEventCount(), 2000u);
  std::int32_t out, sum = 0;
  while (omEventThread_read(handle, &out, 1) == 1) sum += out;
  EXPECT_EQ(sum, 4 * (499 * 500 / 2));
}

TEST_F(VmEventSystemTest, InitEventQueueNativesMakeTheirQueuesHere) {
  resetEventQueueNatives();
  std::int32_t handle = joinerInitEventQueue(2);
  ASSERT_GT(handle, 0);
  const std::int32_t e[] = {1, 2};
  EXPECT_EQ(omEventQueue_post(joinerQueueId(), e, 2), 1);
  std::int32_t out[2];
  EXPECT_EQ(omEventThread_read(handle, out, 2), 2);
}

TEST_F(VmEventSystemTest, KillRequestHoldsUntilCleared) {
  omVm_clearKillRequest();
  EXPECT_FALSE(omVm_isKillRequested());
  std::thread([] { omVm_requestKill(); }).join();
  EXPECT_TRUE(omVm_isKillRequested());
  EXPECT_EQ(RkWakeupEventWait(0), 0) << "the request wakes the VM";
  omVm_clearKillRequest();
  EXPECT_FALSE(omVm_isKillRequested());
}

}  // namespace
}  // namespace quor
