#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/native/event_queue_natives.h"
#include "vm/native/vm_device_services.h"
#include "vm/native/vm_hooks.h"

namespace quor {
namespace {

class RecordingQueues : public VmEventQueueServices, public VmDeviceServices {
 public:
  void* createQueue(std::int32_t ints, std::int32_t maxEventInts, bool fixedSize) override {
    calls.push_back("create " + std::to_string(ints) + " " + std::to_string(maxEventInts) + " " +
                    std::to_string(fixedSize));
    return &queue;
  }
  std::int32_t registerQueue(void* q) override {
    calls.push_back(q == &queue ? "register" : "register other");
    return nextId++;
  }
  std::int32_t registerEventThread(void*, std::uint32_t readerClass) override {
    calls.push_back("thread " + std::to_string(readerClass));
    return 40 + nextId;
  }
  std::int32_t eventQueuePost(std::int32_t q, const std::int32_t*, std::int32_t) override {
    postedTo = q;
    return 1;
  }
  int queue = 0;
  std::int32_t nextId = 7;
  std::int32_t postedTo = -1;
  std::vector<std::string> calls;
};

TEST(EventQueueNatives, JoinerAndSipQueues) {
  RecordingQueues queues;
  setVmEventQueueServices(&queues);
  setVmDeviceServices(&queues);
  resetVmHooks();
  resetEventQueueNatives();
  EXPECT_EQ(joinerQueueId(), -1);
  EXPECT_EQ(joinerInitEventQueue(4), 48);
  EXPECT_EQ(joinerQueueId(), 7);
  EXPECT_EQ(sipInitEventQueue(3), 49);
  const std::int32_t event[3] = {1, 2, 3};
  EXPECT_EQ(postSipEvent(event, 3, 1), 0);
  EXPECT_EQ(queues.postedTo, 8);
  EXPECT_EQ(queues.calls, (std::vector<std::string>{"create 60 4 1", "register", "thread 65536", "create 15 3 1",
                                                    "register", "thread 65536"}));
  setVmDeviceServices(nullptr);
  setVmEventQueueServices(nullptr);
  resetVmHooks();
}

}  // namespace
}  // namespace quor
