#include "net/socket/connection_tasks.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "net_test_support.h"

using namespace quor::net;

namespace {

// A command that records its tag and, when it has a gate, waits for the gate first.
struct TagCommand {
  std::int32_t tag;
  PsaiEventId gate;
};

std::mutex ranMutex;
std::vector<std::int32_t> ran;
std::atomic<std::int32_t> started{0};

void recordTag(void* argument) {
  auto* command = static_cast<TagCommand*>(argument);
  ++started;
  if (command->gate >= 0) PsaiEventWait(command->gate, PSAI_WAIT_FOREVER);
  {
    std::lock_guard<std::mutex> guard(ranMutex);
    ran.push_back(command->tag);
  }
  PsaiMemoryFree(command);
}

TagCommand* tagCommand(std::int32_t tag, PsaiEventId gate = -1) {
  auto* command = static_cast<TagCommand*>(PsaiMemoryAlloc(sizeof(TagCommand)));
  *command = {tag, gate};
  return command;
}

std::vector<std::int32_t> ranTags() {
  std::lock_guard<std::mutex> guard(ranMutex);
  return ran;
}

// The host threads of this process.
std::size_t hostThreads() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

std::atomic<std::int32_t> drained{0};

std::int32_t countDrain(std::int32_t) {
  ++drained;
  return 0;
}

class ConnectionTasks : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    std::lock_guard<std::mutex> guard(ranMutex);
    ran.clear();
    started = 0;
  }
};

}  // namespace

// A task's thread starts with its first command, once: the platform makes some thirty
// tasks at every power-on and most never get one.
TEST_F(ConnectionTasks, ThreadsStartWithTheFirstCommandOnly) {
  std::size_t before = hostThreads();
  TaskBase* task = TaskBaseCreate(kUdpTaskModule, recordTag, 6);
  ASSERT_NE(task, nullptr);
  SocketTask worker;
  PsaiMutexId ringMutex = PsaiMutexCreate();
  ASSERT_EQ(SocketTaskCreate(&worker, ringMutex, countDrain, 0, kTaskPriorityAboveNormal), 0);
  EXPECT_EQ(hostThreads(), before);

  ASSERT_EQ(TaskBaseKick(task, tagCommand(1)), 0);
  ASSERT_EQ(TaskBaseKick(task, tagCommand(2)), 0);
  ASSERT_TRUE(eventually([] { return ranTags().size() == 2; }));
  EXPECT_EQ(hostThreads(), before + 1);
  drained = 0;
  ASSERT_EQ(SocketTaskStartThread(&worker), 0);
  ASSERT_EQ(SocketTaskStartThread(&worker), 0);
  PsaiEventSet(worker.event);
  ASSERT_TRUE(eventually([] { return drained >= 1; }));
  EXPECT_EQ(hostThreads(), before + 2);

  TaskBaseDestroy(task);
  SocketTaskDestroy(&worker);
  PsaiMutexDelete(ringMutex);
}

TEST_F(ConnectionTasks, TaskBaseRunsCommandsInQueueOrderAndKicksDuringAProcedureFollow) {
  TaskBase* task = TaskBaseCreate(kUdpTaskModule, recordTag, 6);
  ASSERT_NE(task, nullptr);
  PsaiEventId gate = PsaiEventCreate();
  ASSERT_EQ(TaskBaseKick(task, tagCommand(1, gate)), 0);
  ASSERT_TRUE(eventually([] { return started == 1; }));
  // These arrive while the first procedure runs: they run after it, in order.
  for (std::int32_t tag = 2; tag <= 5; ++tag) ASSERT_EQ(TaskBaseKick(task, tagCommand(tag)), 0);
  PsaiEventSet(gate);
  ASSERT_TRUE(eventually([] { return ranTags().size() == 5; }));
  EXPECT_EQ(ranTags(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
  TaskBaseDestroy(task);
  PsaiEventDelete(gate);
}

// A full ring refuses the kick, frees the command and logs the module's overflow text;
// after one consumption the next kick goes in (the counters keep growing past the
// capacity and the index wraps).
TEST_F(ConnectionTasks, OverflowPerModule) {
  struct Row {
    const TaskBaseModule* module;
    std::int32_t overflowResult;
    const char* message;
  };
  const Row rows[] = {
      {&kUdpTaskModule, -2, "[UDPTaskBaseKick] ERROR: Command queue overflow.\n"},
      {&kSecureSocketTaskModule, -1, "[SecureSocketTaskBaseKick] ERROR: Command queue overflow.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.module->prefix);
    {
      std::lock_guard<std::mutex> guard(ranMutex);
      ran.clear();
    }
    started = 0;
    trace.clear();
    constexpr std::int32_t kCapacity = 2;
    TaskBase* task = TaskBaseCreate(*row.module, recordTag, kCapacity);
    ASSERT_NE(task, nullptr);
    PsaiEventId gate = PsaiEventCreate();
    ASSERT_EQ(TaskBaseKick(task, tagCommand(0, gate)), 0);
    ASSERT_TRUE(eventually([] { return started == 1; }));  // taken off the ring
    for (std::int32_t tag = 1; tag <= kCapacity; ++tag) ASSERT_EQ(TaskBaseKick(task, tagCommand(tag, gate)), 0);
    std::size_t before = PsaiMemoryOutstanding();
    EXPECT_EQ(TaskBaseKick(task, tagCommand(99)), row.overflowResult);
    EXPECT_EQ(PsaiMemoryOutstanding(), before);  // the refused command was freed
    EXPECT_EQ(trace.text(), row.message);
    PsaiEventSet(gate);
    ASSERT_TRUE(eventually([] { return ranTags().size() == 3; }));
    for (std::int32_t tag = 3; tag <= 8; ++tag) {
      ASSERT_EQ(TaskBaseKick(task, tagCommand(tag)), 0) << tag;
      ASSERT_TRUE(eventually([tag] { return ranTags().size() == static_cast<std::size_t>(tag) + 1; }));
    }
    EXPECT_EQ(ranTags(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_GT(task->produced, static_cast<std::uint32_t>(kCapacity));
    TaskBaseDestroy(task);
    PsaiEventDelete(gate);
  }
}

// Destroying a task whose thread is blocked in a procedure ends the thread; the command
// it was running is not freed.
TEST_F(ConnectionTasks, DestroyEndsAThreadBlockedInItsProcedure) {
  std::size_t outstanding = PsaiMemoryOutstanding();
  TaskBase* task = TaskBaseCreate(kUdpTaskModule, recordTag, 6);
  ASSERT_NE(task, nullptr);
  PsaiEventId gate = PsaiEventCreate();
  TagCommand* blocked = tagCommand(7, gate);
  ASSERT_EQ(TaskBaseKick(task, blocked), 0);
  ASSERT_TRUE(eventually([] { return started == 1; }));
  auto begin = std::chrono::steady_clock::now();
  TaskBaseDestroy(task);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  EXPECT_TRUE(ranTags().empty());
  EXPECT_GT(PsaiMemoryOutstanding(), outstanding);  // the running command is still there
  PsaiMemoryFree(blocked);
  EXPECT_EQ(PsaiMemoryOutstanding(), outstanding);
  PsaiEventDelete(gate);
}

TEST_F(ConnectionTasks, CommTaskRunsPairsAndFreesTheArgumentOfAFullRing) {
  CommTask* task = CommTaskCreate(1);
  ASSERT_NE(task, nullptr);
  PsaiEventId gate = PsaiEventCreate();
  ASSERT_EQ(CommTaskKick(task, tagCommand(1, gate), recordTag), 0);
  ASSERT_TRUE(eventually([] { return started == 1; }));
  ASSERT_EQ(CommTaskKick(task, tagCommand(2), recordTag), 0);  // one waits behind the running one
  std::size_t before = PsaiMemoryOutstanding();
  EXPECT_EQ(CommTaskKick(task, tagCommand(3), recordTag), -1);
  EXPECT_EQ(PsaiMemoryOutstanding(), before);
  PsaiEventSet(gate);
  ASSERT_TRUE(eventually([] { return ranTags().size() == 2; }));
  EXPECT_EQ(ranTags(), (std::vector<std::int32_t>{1, 2}));
  // A stop step ends the thread itself before the record goes.
  std::atomic<bool> exited{false};
  static std::atomic<bool>* exitedFlag;
  exitedFlag = &exited;
  ASSERT_EQ(CommTaskKick(task, tagCommand(0), [](void* argument) {
              PsaiMemoryFree(argument);
              *exitedFlag = true;
              PsaiThreadExit();
            }),
            0);
  ASSERT_TRUE(eventually([&] { return exited.load(); }));
  PsaiThreadDelete(task->thread);
  CommTaskDestroy(task);
  PsaiEventDelete(gate);
}

TEST(SocketRingTest, FullRingRefusesUntilOneIsTakenAndTheIndexWraps) {
  PsaiEmptyAllPools();
  SocketRing<std::int32_t, 3> ring;
  ring.mutex = PsaiMutexCreate();
  PsaiEventId wake = PsaiEventCreate();
  std::int32_t next = 0, expected = 0;
  for (int round = 0; round < 5; ++round) {
    while (ring.push(next, wake) == 0) ++next;
    EXPECT_EQ(ring.produced - ring.consumed, 3u);
    std::int32_t out = -1;
    ASSERT_EQ(ring.pop(&out), 1);
    EXPECT_EQ(out, expected++);
  }
  EXPECT_GT(ring.produced, 3u);
  std::int32_t out;
  while (ring.pop(&out) == 1) EXPECT_EQ(out, expected++);
  EXPECT_EQ(expected, next);
  EXPECT_EQ(ring.pop(&out), 0);
  PsaiEmptyAllPools();
}
