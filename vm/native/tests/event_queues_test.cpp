// The VM event queue engine: sizes and refusals, groups read by priority and in
// posting order, the 16-bit sequence renumbering, peek and clear, posting only while
// events are active, and the pending ring of process events.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vm/native/event_queues.h"
#include "vm/platform/RkPorting.h"
#include "vm/support/vm_fatal.h"
#include "vm/support/vm_printf.h"

namespace quor {
namespace {

std::string printed;
int capture(int c) {
  printed.push_back(static_cast<char>(c));
  return 0;
}

class EventQueuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    omEvent_initialize();
    omVm_setEventsActive(1);
    omVm_setSuspendCallbacksRunning(0);
    printed.clear();
    vmPrintfSetConsoleOutput(&capture);
  }
  void TearDown() override {
    vmPrintfSetConsoleOutput(nullptr);
    omVm_setEventsActive(0);
    omProcessEvent_setQueueId(-1);
    omEvent_finalize();
  }
  std::int32_t queue(std::int32_t capacity, std::int32_t maxEvent, bool fixed, omEventQueue** made = nullptr) {
    omEventQueue* q = omEventQueue_create(capacity, maxEvent, fixed);
    if (made) *made = q;
    return omEventQueue_register(q);
  }
  static std::vector<std::int32_t> read(omEventHandle handle) {
    const std::int32_t* event = nullptr;
    std::int32_t n = omEventThread_readEvent(handle, &event);
    return event ? std::vector<std::int32_t>(event, event + n) : std::vector<std::int32_t>{};
  }
  static std::int32_t post(std::int32_t id, std::vector<std::int32_t> e) {
    return omEventQueue_post(id, e.data(), static_cast<std::int32_t>(e.size()));
  }
};

TEST_F(EventQueuesTest, CapacityAndHeaderDecideWhatFits) {
  struct Case {
    std::int32_t capacity, maxEvent;
    bool fixed;
    std::vector<std::int32_t> counts;  // posted in turn
    std::vector<std::int32_t> results;
  } cases[] = {
      {4, 4, false, {4}, {0}},              // the header needs one more int
      {5, 4, false, {4, 1}, {1, 0}},        // exactly full
      {6, 2, true, {2, 2, 2, 2}, {1, 1, 1, 0}},
      {6, 3, true, {1, 4}, {1, 0}},         // shorter is stored, longer than the event size refused
      {10, 3, false, {0, 3, 3, 1, 1}, {0, 1, 1, 1, 0}},  // 4 + 4 + 2 ints fill it
  };
  for (const Case& c : cases) {
    std::int32_t id = queue(c.capacity, c.maxEvent, c.fixed);
    std::vector<std::int32_t> results;
    for (std::int32_t n : c.counts) results.push_back(post(id, std::vector<std::int32_t>(static_cast<std::size_t>(n), 9)));
    EXPECT_EQ(results, c.results) << c.capacity << "/" << c.maxEvent;
  }
  const std::int32_t e[] = {1};
  EXPECT_EQ(omEventQueue_post(99, e, 1), 0) << "unknown id";
  EXPECT_EQ(omEventQueue_post(1, nullptr, 1), 0);
}

TEST_F(EventQueuesTest, GroupsAreReadByPriorityAndInPostingOrder) {
  omEventQueue *keys, *pointers, *gui;
  std::int32_t keyId = queue(50, 4, false, &keys), pointerId = queue(60, 5, false, &pointers);
  std::int32_t guiId = queue(20, 10, false, &gui);
  omEventQueue* input[] = {keys, pointers};
  omEventQueue* first[] = {gui};
  omEventGroup* groups[] = {omEventGroup_create(input, 2, 2), omEventGroup_create(first, 1, 0)};
  omEventHandle handle = omEventThread_registerGroups(groups, 2, kEventClassSecond);
  EXPECT_EQ(handle, 0x20000 | (kReaderKindGroups << 8) | 0);
  ASSERT_EQ(post(keyId, {0, 0, 50, 0}), 1);
  ASSERT_EQ(post(pointerId, {1, 0, 0, 3, 4}), 1);
  ASSERT_EQ(post(keyId, {0, 1, 50, 0}), 1);
  ASSERT_EQ(post(guiId, {2, 7}), 1);
  EXPECT_EQ(omEvent_queuedEventCount(), 4u);
  EXPECT_EQ(read(handle), (std::vector<std::int32_t>{2, 7})) << "priority 0 first";
  EXPECT_EQ(read(handle), (std::vector<std::int32_t>{0, 0, 50, 0}));
  EXPECT_EQ(read(handle), (std::vector<std::int32_t>{1, 0, 0, 3, 4}));
  EXPECT_EQ(read(handle), (std::vector<std::int32_t>{0, 1, 50, 0}));
  EXPECT_EQ(read(handle), std::vector<std::int32_t>{});
  EXPECT_EQ(omEvent_queuedEventCount(), 0u);
}

TEST_F(EventQueuesTest, RenumberingAt0xFFFFKeepsTheOrder) {
  omEventQueue *a, *b;
  std::int32_t aId = queue(12, 1, false, &a), bId = queue(12, 1, false, &b);
  omEventQueue* both[] = {a, b};
  omEventGroup* group = omEventGroup_create(both, 2, 0);
  omEventHandle handle = omEventThread_registerGroups(&group, 1, kEventClassSecond);
  // Walk the counter up to 0xFFFF, reading as we go so the rings never fill.
  for (std::int32_t i = 0; i < 0xFFFE; ++i) {
    ASSERT_EQ(post(i % 2 ? bId : aId, {i}), 1);
    ASSERT_EQ(read(handle), std::vector<std::int32_t>{i});
  }
  // The numbers 0xFFFE, then 0xFFFF would overflow: the next post rebases.
  ASSERT_EQ(post(bId, {100}), 1);
  ASSERT_EQ(post(aId, {101}), 1);
  ASSERT_EQ(post(bId, {102}), 1);
  ASSERT_EQ(post(aId, {103}), 1);
  for (std::int32_t expected : {100, 101, 102, 103}) EXPECT_EQ(read(handle), std::vector<std::int32_t>{expected});
}

TEST_F(EventQueuesTest, PeekAndClear) {
  std::int32_t id = queue(10, 3, false);
  std::int32_t out[3] = {};
  EXPECT_EQ(omEventQueue_peek(id, out, 3), 0);
  ASSERT_EQ(post(id, {4, 5}), 1);
  EXPECT_EQ(omEventQueue_peek(id, out, 3), 2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(omEventQueue_peek(id, out, 3), 2) << "peek leaves it";
  EXPECT_EQ(omEventQueue_peek(id + 1, out, 3), 0) << "one above the last registered id";
  EXPECT_EQ(runInExitFrame([&] { omEventQueue_peek(id + 2, out, 3); }), 127) << "two above is fatal";
  EXPECT_EQ(omEventQueue_clear(id), 1);
  EXPECT_EQ(omEventQueue_peek(id, out, 3), 0);
  EXPECT_EQ(omEvent_queuedEventCount(), 0u);
  EXPECT_EQ(omEventQueue_clear(id + 5), 0);
}

TEST_F(EventQueuesTest, PostsNeedActiveEventsAndOnlyPostsWake) {
  std::int32_t id = queue(8, 1, true);
  RkWakeupEventReset();
  omVm_setEventsActive(0);
  EXPECT_EQ(post(id, {1}), 0);
  EXPECT_NE(RkWakeupEventWait(0), 0) << "a refused post before the launch signals nothing";
  omVm_setEventsActive(1);
  std::thread poster([id] { post(id, {2}); });
  EXPECT_EQ(RkWakeupEventWait(60000), 0);
  poster.join();
  omVm_setSuspendCallbacksRunning(1);
  const std::int32_t e[] = {3};
  EXPECT_EQ(omEventQueue_postUnlessSuspending(id, e, 1), 0);
  EXPECT_EQ(omEventQueue_post(id, e, 1), 1);
  omVm_setSuspendCallbacksRunning(0);
  EXPECT_EQ(omEventQueue_postUnlessSuspending(id, e, 1), 1);
  EXPECT_EQ(omEvent_queuedEventCount(), 3u);
}

TEST_F(EventQueuesTest, SixEarlyProcessEventsKeepFiveInOrder) {
  for (std::int32_t i = 0; i < 6; ++i) omProcessEvent_addPending(11 + i, i);
  EXPECT_EQ(printed, "pendingEventQueue is full\n");
  EXPECT_EQ(omProcessEvent_pendingCount(), 5);
  EXPECT_TRUE(omEvent_hasPendingEvents());
  omEventQueue* q = nullptr;
  std::int32_t id = queue(8, 2, true, &q);
  omEventHandle handle = omEventThread_registerQueue(q, kEventClassFirst);
  omProcessEvent_setQueueId(id);
  printed.clear();
  omProcessEvent_resendPending();
  // Room for four: the fifth fails again and is lost.
  EXPECT_EQ(printed, "omZ4Event_processEvent_resendPendingEvent is failed.\n");
  EXPECT_EQ(omProcessEvent_pendingCount(), 0);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(read(handle), (std::vector<std::int32_t>{11 + i, i}));
  EXPECT_EQ(read(handle), std::vector<std::int32_t>{});
}

TEST_F(EventQueuesTest, HandlesCarryClassKindAndIndex) {
  omEventQueue* a = omEventQueue_create(4, 1, true);
  omEventQueue* b = omEventQueue_create(4, 1, true);
  EXPECT_EQ(omEventThread_registerQueue(a, kEventClassFirst), 0x10100);
  EXPECT_EQ(omEventThread_registerQueue(b, kEventClassThird), 0x40101);
  EXPECT_EQ(omEventQueue_register(a), 1);
  EXPECT_EQ(omEventQueue_register(b), 2);
  EXPECT_EQ(omEventQueue_id(b), 2);
  EXPECT_EQ(omEvent_registerKeyPointerObserver(0, 3, nullptr), 1);
  EXPECT_EQ(omEvent_registerKeyPointerObserver(1, 4, nullptr), 0);
  EXPECT_EQ(omEvent_registerKeyPointerObserver(2, 0, nullptr), 0);
}

TEST_F(EventQueuesTest, TheQueueTableGrowsPastThirtySlots) {
  for (std::int32_t i = 1; i <= 40; ++i) EXPECT_EQ(queue(4, 1, true), i);
  EXPECT_EQ(post(40, {1}), 1);
}

}  // namespace
}  // namespace quor
