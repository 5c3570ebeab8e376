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

#include "ams/vmhost/nappvm.h"
#include "interp/engine/interpreter.h"
#include "vm/startup/vm_startup.h"
#include "vm/vm_data_sections.h"
#include "vm/vm_printf.h"

namespace quor {
namespace {

// The condition is tested before the clock, so one that already holds returns true without a wait.
// Otherwise it is polled every 2 ms for up to 60 seconds, on the calling thread, so state that
// other threads write must be locked or atomic.
bool eventually(const std::function<bool()>& condition) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Linux shows each thread of the process as an entry of /proc/self/task; the names starting with a
// dot are the directory's own. If the directory cannot be opened, the count is 0.
int hostThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

// Guards console, which the running VM appends to through captureChar while the test thread polls
// it.
std::mutex consoleLock;
std::string console;
int captureChar(int c) {
  std::lock_guard<std::mutex> guard(consoleLock);
  console += static_cast<char>(c);
  return c;
}
// Returns a copy, so callers search and compare without holding the lock.
std::string consoleText() {
  std::lock_guard<std::mutex> guard(consoleLock);
  return console;
}
// Matches the text anywhere in the output so far, so the console must be cleared between runs or
// an earlier run's output would satisfy the wait.
bool consoleHas(const std::string& text) {
  return eventually([&] { return consoleText().find(text) != std::string::npos; });
}

// The manager's side: only the VM thread's end matters here.
class Manager : public NAppVmServices {
 public:
  void postManagerEvent(std::int32_t type, std::int32_t value) override {
    if (type == 5 && value == NAPPVM_THREAD_TERMINATED) ended = true;
  }
  // Atomic because the test thread polls it while the event may be posted from another thread.
  std::atomic<bool> ended{false};
};

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One run of a MIDlet suite, from VM creation to deletion. It owns the archive, descriptor and
// heap buffers that the VM uses through raw pointers, so they must not be resized or moved during
// the run.
class HostRun {
 public:
  explicit HostRun(const std::string& midlets) {
    archive_ = readFile(QUOR_HOST_MIDLETS_JAR);
    descriptor_ = midlets + "MIDlet-Name: Life\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\n"
                            "Greeting: hello from the descriptor\nBuilt-By: the descriptor wins\n";
    heap_.assign(64 * 1024, 0);
    NAppVmKeyTableInit();
    // Set before the start, so that even a run that ends at once finds the manager to report to.
    SetNAppVmServices(&manager_);
    vm_ = NAppVmNew(1);
    vm_->heapSize = static_cast<std::int32_t>(heap_.size());
    vm_->heap = heap_.data();
    vm_->app = DmJavaApp{static_cast<std::int32_t>(archive_.size()), archive_.data(), nullptr, nullptr, 0,
                         static_cast<std::int32_t>(descriptor_.size()), descriptor_.data(), nullptr, 0, nullptr};
    started_ = NAppVmStart(vm_) == 0;
  }
  ~HostRun() {
    if (vm_) {
      // The thread goes before the memory it runs on, and NAppVmDelete comes last because the
      // thread, name and vendor are read from the VM. The buffers outlive all this, since members
      // are destroyed after the destructor's body.
      PsaiThreadDelete(vm_->thread);
      std::free(vm_->name);
      std::free(vm_->vendor);
      NAppVmDelete(vm_);
    }
    SetNAppVmServices(nullptr);
  }
  bool started() const { return started_; }
  bool ended() { return eventually([&] { return manager_.ended.load(); }); }
  // Read it after ended() has returned true; until then the VM may still be running.
  std::int32_t result() const { return vm_->result; }

 private:
  Manager manager_;
  std::vector<char> archive_, heap_;
  std::string descriptor_;
  NAppVm* vm_ = nullptr;
  bool started_ = false;
};

// State 1 alone is not enough: the suspension must also have finished, or the next request could
// arrive in the middle of it.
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
  // Greeting comes from the descriptor, Built-By shows the descriptor's value being used, and
  // Missing shows that an undefined property reads as null.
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
  // The second run must print "startApp 1" again; a count carried over from the first run, which
  // reached 2, would fail the comparison.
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
      // The expected text grows with the steps, so an extra or repeated callback breaks the match
      // here or in the final equality check.
      expected += step.answer;
      ASSERT_TRUE(consoleHas(expected)) << step.action << ": " << consoleText();
      // The callback's output can appear before the state has changed, so the next request waits
      // for the state as well.
      if (std::string(step.action) == "suspend") ASSERT_TRUE(eventually(suspendedAndHeld));
      if (std::string(step.action) == "resume") ASSERT_TRUE(eventually([] { return NAppVmGetState() == 0; }));
    }
    ASSERT_TRUE(midlet.ended());
    EXPECT_EQ(midlet.result(), 1) << "a stop leaves the VM with 1";
    EXPECT_EQ(consoleText(), expected) << run;
  }
}

TEST_F(HostRunTest, AKillEndsABusyMidletAndAStormLeavesNoThreadBehind) {
  // Taken before the first VM exists, as the baseline for the check after the loop.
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
            // Neighbouring threads start out of step: at i = 0, threads 0 and 2 resume while
            // thread 1 suspends. Results are ignored, since a request may find the VM already in
            // the state it asks for.
            if ((i + t) % 2) {
              NAppVmSuspend();
            } else {
              NAppVmResume(NAppVmCurrent());
            }
          }
        });
      // Joined before the kill, so no storm thread can still reach the VM once it is being
      // deleted.
      for (std::thread& t : storm) t.join();
    }
    ASSERT_EQ(NAppVmKill(), 0) << c.midlet;
    ASSERT_TRUE(midlet.ended()) << c.midlet;
    EXPECT_EQ(midlet.result(), -11) << c.midlet;
  }
  // Polled, because a finished thread may stay listed for a moment, and compared with <=, because
  // a thread counted earlier may have ended meanwhile.
  EXPECT_TRUE(eventually([&] { return hostThreadCount() <= threadsBefore; }))
      << hostThreadCount() << " threads, " << threadsBefore << " before";
}

}  // namespace
}  // namespace quor
