// A Java thread blocked reading an event queue, with the VM idle and no timer pending:
// an event posted from another host thread wakes the VM and hands the reader its
// event; readers of a later class wait for a later pass.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "interp/idle/vm_idle_services.h"
#include "interp/idle/vm_idle_wait.h"
#include "vm/native/event_queues.h"
#include "vm/tests/vm_test_support.h"

namespace quor {
namespace {

class EventReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    vmEventSystemStandIn().reset();
    omVm_clearKillRequest();
    reader = test::startVmWithOneThread();
    omEvent_initialize();
    omVm_setEventsActive(1);
  }
  void TearDown() override {
    omVm_setEventsActive(0);
    omEvent_finalize();
  }

  std::int32_t makeQueue(std::uint32_t readerClass, std::int32_t* handle) {
    omEventQueue* queue = omEventQueue_create(8, 2, true);
    std::int32_t id = omEventQueue_register(queue);
    *handle = omEventThread_registerQueue(queue, readerClass);
    return id;
  }

  // What the reading native does: a result word on the stack, then the blocking read.
  void blockReading(std::int32_t handle) {
    *++vmRegisters.sp = 77;
    std::int32_t out[2];
    ASSERT_EQ(omEventThread_read(handle, out, 2), 0);
    ASSERT_EQ(currentThread(), nullptr);
  }

  VmThread* reader = nullptr;
};

TEST_F(EventReaders, APostWakesTheIdleVmAndItsReader) {
  std::int32_t handle = 0;
  std::int32_t id = makeQueue(0x10000, &handle);
  blockReading(handle);
  EXPECT_EQ(omEvent_blockedReaderCount(), 1u);
  std::thread poster([id] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::int32_t event[2] = {3, 4};
    omEventQueue_post(id, event, 2);
  });
  // Nothing can run and no timer is pending: only the post can end this.
  while (!SwitchThread()) vmReschedulePass();
  poster.join();
  EXPECT_EQ(currentThread(), reader);
  EXPECT_EQ(omEvent_blockedReaderCount(), 0u);
  EXPECT_EQ(vmRegisters.sp[0], 0u) << "the blocking read's result";
  std::int32_t out[2] = {};
  ASSERT_EQ(omEventThread_read(handle, out, 2), 2);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
}

TEST_F(EventReaders, ALaterReaderClassWaitsForTheNextPass) {
  VmThread* second = test::newSuspendedThread();
  std::int32_t firstHandle = 0, secondHandle = 0;
  std::int32_t firstQueue = makeQueue(0x10000, &firstHandle);
  std::int32_t secondQueue = makeQueue(0x20000, &secondHandle);
  blockReading(firstHandle);
  // The second thread blocks on its own queue.
  setCurrentThread(second);
  second->state = THREAD_RUNNABLE;
  resetToThreadBottom(0);
  blockReading(secondHandle);
  const std::int32_t event[2] = {1, 2};
  ASSERT_EQ(omEventQueue_post(firstQueue, event, 2), 1);
  ASSERT_EQ(omEventQueue_post(secondQueue, event, 2), 1);
  waitForVmEvents(0);
  EXPECT_EQ(omEvent_blockedReaderCount(), 1u);
  EXPECT_EQ(reader->state, THREAD_RUNNABLE);
  EXPECT_NE(second->state, THREAD_RUNNABLE);
  waitForVmEvents(0);
  EXPECT_EQ(omEvent_blockedReaderCount(), 0u);
  EXPECT_EQ(second->state, THREAD_RUNNABLE);
}

TEST_F(EventReaders, AKillRequestEndsTheIdleVmWithMinusEleven) {
  std::int32_t handle = 0;
  makeQueue(0x10000, &handle);
  blockReading(handle);
  std::thread killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    omVm_requestKill();
  });
  int code = runInExitFrame([] {
    while (!SwitchThread()) vmReschedulePass();
  });
  killer.join();
  omVm_clearKillRequest();
  EXPECT_EQ(code, kVmKilledExitCode);
}

}  // namespace
}  // namespace quor
