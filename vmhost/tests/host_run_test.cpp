// The VM host alone, without a platform main: the manager's VM instance runs real
// MIDlets on its own VM thread. A MIDlet goes through startApp, pauseApp on suspend,
// startApp on resume and destroyApp on stop, with properties from the descriptor and
// the manifest, twice from a clean static state; a kill ends a busy MIDlet, also after
// a storm of suspends and resumes from other threads, and no thread is left behind.
#include <dirent.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/nappvm.h"
#include "vmhost/platform_notify.h"
#include "interp/engine/interpreter.h"
#include "vm/native/vm_device_services.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"
#include "vm/startup/vm_startup.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_printf.h"

namespace quor {
namespace {

bool eventually(const std::function<bool()>& condition) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int hostThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

std::mutex consoleLock;
std::string console;
int captureChar(int c) {
  std::lock_guard<std::mutex> guard(consoleLock);
  console += static_cast<char>(c);
  return c;
}
std::string consoleText() {
  std::lock_guard<std::mutex> guard(consoleLock);
  return console;
}
bool consoleHas(const std::string& text) {
  return eventually([&] { return consoleText().find(text) != std::string::npos; });
}

// The manager's side: only the VM thread's end matters here.
class Manager : public NAppVmServices {
 public:
  void postManagerEvent(std::int32_t type, std::int32_t value) override {
    if (type == 5 && value == NAPPVM_THREAD_TERMINATED) ended = true;
  }
  std::atomic<bool> ended{false};
};

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

class HostRun {
 public:
  explicit HostRun(const std::string& midlets) {
    archive_ = readFile(QUOR_HOST_MIDLETS_JAR);
    descriptor_ = midlets + "MIDlet-Name: Life\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                            "Greeting: hello from the descriptor\nBuilt-By: the descriptor wins\n";
    // The VM keeps heap addresses in its 32-bit words, so the block comes from the low
    // arena, as the manager's does (new and malloc give addresses above 2 GB).
    heap_ = static_cast<char*>(lowArenaAllocZeroed(kHeapBytes));
    NAppVmKeyTableInit();
    SetNAppVmServices(&manager_);
    vm_ = NAppVmNew(1);
    vm_->heapSize = kHeapBytes;
    vm_->heap = heap_;
    vm_->app = DmJavaApp{static_cast<std::int32_t>(archive_.size()), archive_.data(), nullptr, nullptr, 0,
                         static_cast<std::int32_t>(descriptor_.size()), descriptor_.data(), nullptr, 0, nullptr};
    started_ = NAppVmStart(vm_) == 0;
  }
  ~HostRun() {
    if (vm_) {
      PsaiThreadDelete(vm_->thread);
      std::free(vm_->name);
      std::free(vm_->vendor);
      NAppVmDelete(vm_);
    }
    SetNAppVmServices(nullptr);
    lowArenaFree(heap_);
  }
  bool started() const { return started_; }
  bool ended() { return eventually([&] { return manager_.ended.load(); }); }
  std::int32_t result() const { return vm_->result; }

 private:
  Manager manager_;
  static constexpr std::int32_t kHeapBytes = 64 * 1024;
  std::vector<char> archive_;
  char* heap_;
  std::string descriptor_;
  NAppVm* vm_ = nullptr;
  bool started_ = false;
};

bool suspendedAndHeld() { return NAppVmGetState() == 1 && NAppVmIsSuspending() == 0; }

class HostRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::int32_t sections = 0;
    ASSERT_NE(RkSectionGetInfoR2(&sections), nullptr);
    setInterpreterLoop(&interpret);
    vmPrintfSetConsoleOutput(&captureChar);
    std::lock_guard<std::mutex> guard(consoleLock);
    console.clear();
  }
  void TearDown() override { vmPrintfSetConsoleOutput(nullptr); }
};

TEST_F(HostRunTest, AMidletPausesResumesAndIsDestroyedTwiceFromACleanState) {
  const std::string start =
      "startApp 1\nGreeting=hello from the descriptor\nBuilt-By=the descriptor wins\nMade-With=ecj\nMissing=null\n";
  struct Step {
    const char* action;
    std::function<std::int32_t()> request;
    const char* answer;
  } steps[] = {
      {"suspend", [] { return NAppVmSuspend(); }, "pauseApp\n"},
      {"resume", [] { return NAppVmResume(NAppVmCurrent()); }, "startApp 2\n"},
      {"stop", [] { return NAppVmStop(); }, "destroyApp true\n"},
  };
  for (int run = 0; run < 2; ++run) {
    {
      std::lock_guard<std::mutex> guard(consoleLock);
      console.clear();
    }
    HostRun midlet("MIDlet-1: Life, , LifeMidlet\n");
    ASSERT_TRUE(midlet.started());
    ASSERT_TRUE(consoleHas("Missing=null\n")) << consoleText();
    ASSERT_TRUE(eventually([] { return NAppVmGetState() == 0; }));
    std::string expected = start;
    for (Step& step : steps) {
      ASSERT_EQ(step.request(), 0) << step.action;
      expected += step.answer;
      ASSERT_TRUE(consoleHas(expected)) << step.action << ": " << consoleText();
      if (std::string(step.action) == "suspend") {
        ASSERT_TRUE(eventually(suspendedAndHeld));
      }
      if (std::string(step.action) == "resume") {
        ASSERT_TRUE(eventually([] { return NAppVmGetState() == 0; }));
      }
    }
    ASSERT_TRUE(midlet.ended());
    EXPECT_EQ(midlet.result(), 1) << "a stop leaves the VM with 1";
    EXPECT_EQ(consoleText(), expected) << run;
  }
}

TEST_F(HostRunTest, AKillEndsABusyMidletAndAStormLeavesNoThreadBehind) {
  int threadsBefore = hostThreadCount();
  struct Case {
    const char* midlet;
    const char* waitFor;
    bool storm;
  } cases[] = {{"BusyMidlet", "busy\n", false}, {"LifeMidlet", "Missing=null\n", true},
               {"BusyMidlet", "busy\n", true}};
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> guard(consoleLock);
      console.clear();
    }
    HostRun midlet(std::string("MIDlet-1: Kill, , ") + c.midlet + "\n");
    ASSERT_TRUE(midlet.started());
    ASSERT_TRUE(consoleHas(c.waitFor)) << consoleText();
    ASSERT_TRUE(eventually([] { return NAppVmGetState() == 0; }));
    if (c.storm) {
      std::vector<std::thread> storm;
      for (int t = 0; t < 3; ++t)
        storm.emplace_back([t] {
          for (int i = 0; i < 200; ++i) {
            if ((i + t) % 2) {
              NAppVmSuspend();
            } else {
              NAppVmResume(NAppVmCurrent());
            }
          }
        });
      for (std::thread& t : storm) t.join();
    }
    ASSERT_EQ(NAppVmKill(), 0) << c.midlet;
    ASSERT_TRUE(midlet.ended()) << c.midlet;
    EXPECT_EQ(midlet.result(), -11) << c.midlet;
  }
  EXPECT_TRUE(eventually([&] { return hostThreadCount() <= threadsBefore; }))
      << hostThreadCount() << " threads, " << threadsBefore << " before";
}

TEST_F(HostRunTest, WhileADialogOwnsTheInputItsEventsReachTheDialogThreadOnly) {
  HostRun midlet("MIDlet-1: Dialog, , DialogMidlet\n");
  ASSERT_TRUE(midlet.started());
  ASSERT_TRUE(consoleHas("ready\n")) << consoleText();
  struct Post {
    std::int32_t dialogOwns;
    std::function<std::int32_t()> post;
    const char* line;
  } posts[] = {
      {0, [] { return DmNotifyKeyEvent(kKeyPressed, 5, '5'); }, "ui 0 0 5 53\n"},
      {1, [] { return DmNotifyKeyEvent(kKeyPressed, 5, '5'); }, "dialog 0 0 5 53\n"},
      {1, [] { return DmNotifyPointerEvent(kPointerPressed, 0, 10, 20); }, "dialog 1 0 0 10 20\n"},
      {1, [] { return DmPostScreenSizeEvent(320, 240); }, "dialog 6 320 240\n"},
      {0, [] { return DmNotifyKeyEvent(kKeyReleased, 5, '5'); }, "ui 0 1 5 53\n"},
  };
  std::string expected = "ready\n";
  for (const Post& p : posts) {
    DmSetDialogOwnsInput(p.dialogOwns);
    ASSERT_EQ(p.post(), 1) << p.line;
    expected += p.line;
    ASSERT_TRUE(consoleHas(expected)) << p.line << consoleText();
  }
  DmReleaseDialogInput();
  ASSERT_EQ(NAppVmStop(), 0);
  ASSERT_TRUE(midlet.ended());
  EXPECT_EQ(consoleText(), expected + "destroyApp true\n");
}

// The device emulation's side of the handset natives: records what the MIDlet sends and
// answers as a device would, later and from a thread of its own.
class FakeDevice : public VmDeviceServices {
 public:
  ~FakeDevice() override {
    for (std::thread& t : answers_) t.join();
  }
  std::int32_t irRemoConStart(const std::int32_t* frames, std::int32_t count, std::int32_t handle) override {
    if (++sends_ > 1) return -5;
    if (!answerSends) return 0;
    for (std::int32_t f = 0; f < count; ++f) {
      const std::int32_t* frame = frames + f * 14;
      std::vector<std::int32_t> ints(frame, frame + 14);
      const auto* data = fromVmWord<std::uint8_t>(static_cast<std::uint32_t>(frame[11]));
      sentFrames.push_back({ints, std::vector<std::uint8_t>(data, data + (f == 0 ? 3 : 2))});
    }
    answers_.emplace_back([handle] { DmNxclNotifyIrRemoConAsyncFunctionEvent(handle, 0); });
    return 0;
  }
  std::int32_t micGet(std::int32_t value) override { return value == kMicMaxVolume ? 15 : -1; }
  std::int32_t micSet(std::int32_t value, std::int32_t level) override {
    if (value != kMicVolume) return -3;
    answers_.emplace_back([level] { DmNxclNotifyMicControlEvent(501, level); });
    return 0;
  }
  std::int32_t micStartPitchScan(std::int8_t* pitch, std::int32_t pitchWords, std::int8_t* voice,
                                 std::int32_t voiceWords) override {
    if (scanning_.exchange(true)) return 1;  // as the porting layer: a scan already runs
    scanWords = {pitchWords, voiceWords};
    pitch[0] = 42;
    voice[4 * voiceWords - 1] = -7;  // the last byte of the voice data
    answers_.emplace_back([] { DmNxclNotifyMicControlEvent(505, 0); });
    return 0;
  }
  std::int32_t micStopPitchScan() override {
    if (!scanning_.exchange(false)) return 1;  // no scan runs
    stopped("scan");
    return 0;
  }
  void irRemoConStop() override { stopped("infrared"); }
  void stopped(const char* what) {
    std::lock_guard<std::mutex> guard(stopLock_);
    stops_.push_back(what);
  }
  std::vector<std::string> stops() {
    std::lock_guard<std::mutex> guard(stopLock_);
    return stops_;
  }
  int sendsStarted() const { return sends_; }
  std::atomic<bool> answerSends{true};
  std::int32_t micGetTime(std::int32_t slot, std::int32_t* first, std::int32_t* second) override {
    *first = slot;
    *second = 2;
    return 0;
  }
  struct Frame {
    std::vector<std::int32_t> ints;
    std::vector<std::uint8_t> data;
  };
  std::vector<Frame> sentFrames;
  std::pair<std::int32_t, std::int32_t> scanWords{0, 0};

 private:
  std::atomic<int> sends_{0};
  std::atomic<bool> scanning_{false};
  std::vector<std::thread> answers_;
  std::mutex stopLock_;
  std::vector<std::string> stops_;
};

TEST_F(HostRunTest, TheHandsetClassesReachTheDeviceAndItsAnswersComeBack) {
  FakeDevice device;
  setVmDeviceServices(&device);
  {
    HostRun midlet("MIDlet-1: Handset, , HandsetMidlet\nMIDqlet-API: NXCL\nMIDqlet-Karaoke: X\n");
    ASSERT_TRUE(midlet.started());
    const std::string answers =
        "sent 0\nsend: infrared send refused: -5\nframe: a frame takes 13 parameters\n"
        "karaoke true\nmax volume 15\nvolume set 7\necho refused -3\nscan 0\nscan data 42 -7\nscan stopped 0\n"
        "time 100000002\ndone\n";
    ASSERT_TRUE(consoleHas(answers)) << consoleText();
    // An event of the microphone reaches the application's listener.
    EXPECT_EQ(DmNxclNotifyMicControlEvent(503, 4), 1);
    ASSERT_TRUE(consoleHas(answers + "mic event 503 4\n")) << consoleText();
    ASSERT_EQ(NAppVmStop(), 0);
    ASSERT_TRUE(midlet.ended());
    EXPECT_EQ(consoleText(), answers + "mic event 503 4\ndestroyApp true\n");
  }
  setVmDeviceServices(nullptr);
  // The frames as the sender reads them: parameters 0-10, the data's address, 11 and 12.
  ASSERT_EQ(device.sentFrames.size(), 2u);
  for (int f = 0; f < 2; ++f) {
    const FakeDevice::Frame& frame = device.sentFrames[static_cast<std::size_t>(f)];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frame.ints[static_cast<std::size_t>(i)], 100 * (f + 1) + i);
    // The data length in bits (parameter 10) is cut to what the data array holds.
    EXPECT_EQ(frame.ints[10], 8 * static_cast<int>(frame.data.size()));
    EXPECT_EQ(frame.ints[12], 100 * (f + 1) + 11);
    EXPECT_EQ(frame.ints[13], 100 * (f + 1) + 12);
  }
  EXPECT_EQ(device.sentFrames[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(device.sentFrames[1].data, (std::vector<std::uint8_t>{4, 5}));
  EXPECT_EQ(device.scanWords, (std::pair<std::int32_t, std::int32_t>{2, 3}));
}

// A start while a scan runs answers what the device answers (1) and leaves the running
// scan and its arrays alone; twenty such starts on the running scan's own data keep no
// pin each (the pin count would overflow); after a stop a start runs again.
TEST_F(HostRunTest, APitchScanStartedWhileOneRunsAnswersTheDevicesOne) {
  FakeDevice device;
  setVmDeviceServices(&device);
  {
    HostRun midlet("MIDlet-1: Scans, , PitchScanMidlet\nMIDqlet-API: NXCL\nMIDqlet-Karaoke: X\n");
    ASSERT_TRUE(midlet.started());
    const struct {
      const char* call;
      int answer;
    } steps[] = {{"start", 0},       {"again", 1}, {"again x20", 20},  {"other", 1}, {"stop", 0},
                 {"start other", 0}, {"stop", 0},  {"start first", 0}, {"stop", 0}};
    std::string expected;
    for (const auto& step : steps) expected += std::string(step.call) + " " + std::to_string(step.answer) + "\n";
    ASSERT_TRUE(consoleHas(expected + "done\n")) << consoleText();
    ASSERT_EQ(NAppVmStop(), 0);
    ASSERT_TRUE(midlet.ended());
  }
  setVmDeviceServices(nullptr);
  EXPECT_EQ(device.stops(), (std::vector<std::string>{"scan", "scan", "scan"})) << "the stop ends no scan of its own";
  EXPECT_EQ(device.scanWords, (std::pair<std::int32_t, std::int32_t>{2, 2})) << "the last scan's data";
}

TEST_F(HostRunTest, WithoutTheDeviceTheHandsetClassesAreRefused) {
  HostRun midlet("MIDlet-1: Handset, , HandsetMidlet\nMIDqlet-API: NXCL\n");
  ASSERT_TRUE(midlet.started());
  const std::string answers =
      "send: infrared send refused: -1\nsend: infrared send refused: -1\nframe: a frame takes 13 parameters\n"
      "karaoke false\nmic: MIDqlet-Karaoke\ndone\n";
  ASSERT_TRUE(consoleHas(answers)) << consoleText();
  ASSERT_EQ(NAppVmStop(), 0);
  ASSERT_TRUE(midlet.ended());
  EXPECT_EQ(consoleText(), answers + "destroyApp true\n");
}

TEST_F(HostRunTest, ASuspensionEndsAPendingInfraredSendAndAPitchScan) {
  FakeDevice device;
  device.answerSends = false;  // the send is still under way when the handset suspends
  setVmDeviceServices(&device);
  {
    HostRun midlet("MIDlet-1: Pending, , PendingMidlet\nMIDqlet-API: NXCL\nMIDqlet-Karaoke: X\n");
    ASSERT_TRUE(midlet.started());
    ASSERT_TRUE(consoleHas("scan 0\n")) << consoleText();
    ASSERT_TRUE(eventually([&] { return device.sendsStarted() == 1; }));
    ASSERT_EQ(NAppVmSuspend(), 0);
    ASSERT_TRUE(eventually(suspendedAndHeld));
    EXPECT_EQ(device.stops(), (std::vector<std::string>{"infrared", "scan"}));
    ASSERT_EQ(NAppVmResume(NAppVmCurrent()), 0);
    ASSERT_TRUE(consoleHas("send ended -1\n")) << consoleText();
    ASSERT_EQ(NAppVmStop(), 0);
    ASSERT_TRUE(midlet.ended());
    EXPECT_EQ(consoleText(), "scan 0\npauseApp\nsend ended -1\ndestroyApp true\n");
  }
  setVmDeviceServices(nullptr);
  EXPECT_EQ(device.stops(), (std::vector<std::string>{"infrared", "scan"})) << "nothing left to end at the stop";
}

}  // namespace
}  // namespace quor
