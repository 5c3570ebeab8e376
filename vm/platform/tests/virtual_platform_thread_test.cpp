/*
 * Runs VirtualPlatformThread against a fake host and checks the arguments its main function gets,
 * what is left in the mutex pool, and how keys, pointer messages and the clock are passed on. The
 * fixture installs the host and a recording main function, and powerCycle takes one thread from
 * Start through power off to deletion. What the main function saw travels back to the test under
 * seenMutex. The key and clock tests need no fixture: they call a thread that was never started,
 * directly from the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/PsaiPool.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformStandIn.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/platform/VirtualPlatfromPropertyManager.h"

namespace {

// Records what the platform main function saw.
std::mutex seenMutex;
std::vector<std::string> seenArguments;
// Starts at -2, which recordingMain never stores, so a main function that did not run cannot pass
// for either answer.
std::int32_t seenSlot = -2;
std::int32_t seenMutexesInUse = -1;

std::int32_t recordingMain(std::int32_t argc, char** argv) {
  std::lock_guard<std::mutex> lock(seenMutex);
  seenArguments.assign(argv, argv + argc);
  seenSlot = PsaiThreadGetHostThreadId(0) > 0 ? 0 : -1;
  // Counted before the create below, so the number holds only what was left from before this run.
  seenMutexesInUse = PsaiMutexPool().getUsed();
  PsaiMutexCreate();  // left open: the power off must empty the pool
  // Differs from the 0 that powerCycle expects of GetRunResult, so a main result passed on as the
  // run result would be noticed.
  return 7;
}

class FakeHost : public VirtualPlatformHost {
 public:
  std::vector<std::string> EmulatorArguments() override { return arguments; }
  void ShowMessageBox(const char*, const char*) override {}
  // Stores the thread and the pool count under one lock, so a waiter that sees poweredOff also
  // sees the count taken with it.
  void PowerOff(VirtualPlatformThread* thread) override {
    std::lock_guard<std::mutex> lock(mutex);
    poweredOff = thread;
    mutexesAtPowerOff = PsaiMutexPool().getUsed();
    changed.notify_all();
  }
  // Gives nullptr after five seconds without a power off, so the caller's comparison fails instead
  // of hanging. The predicate also covers a power off that came before the wait began.
  VirtualPlatformThread* waitPowerOff() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [this] { return poweredOff != nullptr; });
    return poweredOff;
  }

  std::vector<std::string> arguments;
  std::mutex mutex;
  std::condition_variable changed;
  VirtualPlatformThread* poweredOff = nullptr;
  std::int32_t mutexesAtPowerOff = -1;
};

class PlatformThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetVirtualPlatformHost(&host_);
    SetVirtualPlatformMain(&recordingMain);
  }
  void TearDown() override {
    SetVirtualPlatformMain(nullptr);
    SetVirtualPlatformHost(nullptr);
    // The options test registers a local object, so the pointer must not be carried into the next
    // test.
    PsaiSetGuiServices(nullptr);
  }
  // One power on to power off; the arguments the platform got.
  std::vector<std::string> powerCycle(VirtualPlatfromPropertyManager* options) {
    auto* thread = new VirtualPlatformThread;
    thread->Start(options);
    EXPECT_EQ(host_.waitPowerOff(), thread);
    // Wait answers 0 for a thread that has ended and 1 for one still running at the timeout; the
    // thread is deleted only after that.
    EXPECT_EQ(thread->Wait(5000), 0);
    EXPECT_EQ(thread->GetRunResult(), 0);
    delete thread;
    std::lock_guard<std::mutex> lock(seenMutex);
    return seenArguments;
  }

  FakeHost host_;
};

TEST_F(PlatformThreadTest, OptionsGiveTheArgumentsAndPowerOffEmptiesThePools) {
  // mkdtemp overwrites the X characters in place, so this has to be a writable array.
  char pattern[] = "/tmp/vp_thread_test.XXXXXX";
  std::string folder = std::string(mkdtemp(pattern)) + "/";
  // The temporary stream closes at the end of the statement, so the content is in the file before
  // the options are read.
  std::ofstream(folder + "vmsetting.txt") << "option: -direct\nparam: a.jad\nenable: 1\n";
  PsaiHeadlessGui gui;
  gui.setProgramFolder(folder);
  PsaiSetGuiServices(&gui);
  VirtualPlatfromPropertyManager options;
  options.SetOptionFile("vmsetting.txt");
  // Must not show up in the result: an enabled option file takes the place of the host's
  // arguments.
  host_.arguments = {"-ignored"};
  PsaiMutexCreate();  // from before power on: emptied by it
  EXPECT_EQ(powerCycle(&options), (std::vector<std::string>{"-direct", "a.jad"}));
  EXPECT_EQ(seenSlot, 0);
  EXPECT_EQ(seenMutexesInUse, 0);
  // The main function left one mutex open, so 0 shows that the pool is emptied before the host is
  // told.
  EXPECT_EQ(host_.mutexesAtPowerOff, 0);
  std::system(("rm -rf " + folder).c_str());
}

struct CommandLineCase {
  std::vector<std::string> given;
  std::vector<std::string> expected;
};

TEST_F(PlatformThreadTest, WithoutEnabledOptionsTheCommandLineIsUsedUnquoted) {
  // An argument that begins with a quote loses it and its last character, whatever that is: "open
  // gives ope, and a lone quote gives an empty string. A quote only at the end, as in x", stays.
  const CommandLineCase cases[] = {
      {{}, {}},
      {{"-a", "\"b c\"", "\"open", "\"", "x\""}, {"-a", "b c", "ope", "", "x\""}},
  };
  VirtualPlatfromPropertyManager noOptions;
  for (const CommandLineCase& c : cases) {
    host_.arguments = c.given;
    // Without this reset waitPowerOff would return at once with the previous cycle's pointer.
    host_.poweredOff = nullptr;
    EXPECT_EQ(powerCycle(&noOptions), c.expected);
    host_.poweredOff = nullptr;
    EXPECT_EQ(powerCycle(nullptr), c.expected);
  }
}

TEST_F(PlatformThreadTest, ThreadNeverStartedIsDeletedWithoutRunning) {
  {
    // The inner scope releases the mutex before the delete and before it is locked again below;
    // std::mutex may not be locked twice by one thread.
    std::lock_guard<std::mutex> lock(seenMutex);
    seenArguments = {"marker"};
  }
  delete new VirtualPlatformThread;
  EXPECT_EQ(host_.poweredOff, nullptr);
  std::lock_guard<std::mutex> lock(seenMutex);
  EXPECT_EQ(seenArguments, std::vector<std::string>{"marker"});
}

TEST_F(PlatformThreadTest, StandInRunsUntilStopped) {
  SetVirtualPlatformMain(nullptr);
  auto* thread = new VirtualPlatformThread;
  thread->Start(nullptr);
  EXPECT_EQ(thread->Wait(50), 1);  // idles on the wake-up event
  VirtualPlatformStandInStop();
  EXPECT_EQ(host_.waitPowerOff(), thread);
  delete thread;
}

TEST_F(PlatformThreadTest, StandInPowersOffWhenThePowerKeyIsReleased) {
  SetVirtualPlatformMain(nullptr);
  auto* thread = new VirtualPlatformThread;
  thread->Start(nullptr);
  // Keys before the stand-in has installed its handler are dropped: repeat until one lands.
  VirtualPlatformThread* off = nullptr;
  // At most 500 waits of 10 ms, so about five seconds before the test gives up.
  for (int attempt = 0; attempt < 500 && !off; ++attempt) {
    thread->OnKey(19, kPlatformKeyPressed);
    thread->OnKey(19, 0);
    std::unique_lock<std::mutex> lock(host_.mutex);
    host_.changed.wait_for(lock, std::chrono::milliseconds(10), [this] { return host_.poweredOff != nullptr; });
    off = host_.poweredOff;
  }
  EXPECT_EQ(off, thread);
  EXPECT_EQ(thread->Wait(5000), 0);
  delete thread;
}

// Needs no lock: OnKey returns the handler's own result, so the handler runs inside the call.
std::vector<std::pair<int, int>> keyEvents;
std::int32_t recordKey(std::int32_t code, std::int32_t flags) {
  keyEvents.push_back({code, flags});
  return 5;
}
std::int32_t echoPointer(std::int32_t message, std::int32_t parameter) { return message + parameter; }

struct KeyCase {
  const char* name;
  std::vector<std::pair<int, int>> sent;
  std::vector<std::pair<int, int>> passed;
};

TEST(VirtualPlatformKeys, FilterTable) {
  const KeyCase cases[] = {
      {"press then two releases", {{10, 1}, {10, 0}, {10, 0}}, {{10, 1}, {10, 0}}},
      {"release without press", {{20, 0}}, {}},
      {"two presses, one release", {{3, 1}, {3, 1}, {3, 0}, {3, 0}}, {{3, 1}, {3, 1}, {3, 0}}},
      {"codes outside 0..254 untracked", {{255, 0}, {-1, 0}, {300, 1}}, {{255, 0}, {-1, 0}, {300, 1}}},
      {"keys tracked apart", {{1, 1}, {2, 0}, {1, 0}}, {{1, 1}, {1, 0}}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh thread for each case, so no held key carries over. The filter keeps a held state,
    // not a count: after two presses of key 3 the first release passes and the second is dropped.
    VirtualPlatformThread thread;
    thread.SetKeyHandler(&recordKey);
    keyEvents.clear();
    for (auto [code, flags] : c.sent) {
      std::int32_t result = thread.OnKey(code, flags);
      // 5 comes from the handler and 0 means dropped; the comparison below decides which events
      // had to pass.
      EXPECT_TRUE(result == 5 || result == 0);
    }
    EXPECT_EQ(keyEvents, c.passed);
  }
}

TEST(VirtualPlatformKeys, HandlersReachedThroughPsaiAndDroppedWithoutOne) {
  VirtualPlatformThread thread;
  EXPECT_EQ(thread.OnKey(10, 1), 0);
  EXPECT_EQ(thread.OnPointerMessage(256, 0x00100020), 0);
  PsaiKeySetHandler(&recordKey);
  PsaiPointerSetHandler(&echoPointer);
  keyEvents.clear();
  EXPECT_EQ(thread.OnKey(10, 0), 0);  // the press before the handler was dropped
  EXPECT_EQ(thread.OnKey(11, 1), 5);
  EXPECT_EQ(thread.OnPointerMessage(PLATFORM_POINTER_DRAGGED, 0x00100020), 259 + 0x00100020);
}

TEST(VirtualPlatformKeys, NoPlatformThreadMeansNothingToInstall) {
  ASSERT_EQ(VirtualPlatformThread::Current(), nullptr);
  PsaiKeySetHandler(&recordKey);  // must not crash
  PsaiPointerSetHandler(&echoPointer);
}

std::atomic<std::uint32_t> fakeClock{0};
std::uint32_t readFakeClock() { return fakeClock; }

TEST(VirtualPlatformTick, WrapOfTheHostClockRaisesTheHighWord) {
  VirtualPlatformThread thread;
  thread.SetClockSource(&readFakeClock);
  // Odd start values, so a GetTime that leaves high unwritten fails the first check.
  std::uint32_t high = 99, low = 0;
  fakeClock = 0xFFFFFFF0u;
  thread.GetTime(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0xFFFFFFF0u);
  // A reading below the previous one counts as a wrap: 0xFFFFFFF0 to 0x10 raises high to 1, while
  // 0x10 to 0x20 leaves it there.
  fakeClock = 0x10;
  thread.GetTime(&high, &low);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 0x10u);
  fakeClock = 0x20;
  thread.GetTime(&high, &low);
  EXPECT_EQ(high, 1u);
}

}  // namespace
