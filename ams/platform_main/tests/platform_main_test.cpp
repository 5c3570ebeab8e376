// The stand-in platform main on the real virtual-platform thread, headless: -direct
// runs the bundled default application in a VM whose console reaches the GUI's
// console, the handset stays on until the power key, and a second power on runs again.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ams/platform_main/application_launch.h"
#include "ams/platform_main/platform_main.h"
#include "ams/platform_main/standby_screen.h"
#include "ams/vmhost/nappvm.h"
#include "gui/app/lcd_frame_descriptor.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "vm/platform/low_arena.h"
#include "vm/platform/vm_word.h"

namespace {

namespace fs = std::filesystem;

// Polls until the condition holds, for at most 60 s.
bool eventually(const std::function<bool()>& condition) {
  // The steady clock keeps a change of the wall clock from stretching or cutting the wait. The
  // condition is tested before the deadline, so it runs at least once and a late success still
  // counts.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Linux lists one entry in /proc/self/task for each thread of the process; "." and ".." are
// skipped. The result is 0 when the folder cannot be opened.
int hostThreadCount() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    closedir(tasks);
  }
  return count;
}

constexpr const char* kHelloOutput =
    "Hello from the handset!\n"
    "Squares: 1 4 9 16 25\n"
    "Slept 50 ms.\n"
    "Goodbye.\n";

// The console and one small screen, as the GUI would give them.
class CapturingGui : public PsaiHeadlessGui {
 public:
  CapturingGui() {
    // The descriptor holds the pixel address as a VM word, so the buffer comes from the low arena
    // and goes through toVmWord. 240 * 240 pixels of 2 bytes take 115200 bytes.
    pixels_ = static_cast<std::uint16_t*>(quor::lowArenaAllocZeroed(kSide * kSide * 2));
    frame_ = LcdFrameDescriptor{16, kSide, kSide, kSide, 0, 0x7C00, 0x03E0, 0x001F, quor::toVmWord(pixels_), 0};
  }
  ~CapturingGui() override { quor::lowArenaFree(pixels_); }
  void consoleAppend(const char* text, std::size_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.append(text, length);
    changed_.notify_all();
  }
  const LcdFrameDescriptor* screenFrame(std::int32_t screen) override { return screen == 0 ? &frame_ : nullptr; }
  void repaintScreen(std::int32_t screen) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (screen == 0) ++repaints_;
  }
  // Searches all the text since the last clearConsole, so a text that arrived before the call is
  // found at once. For the same reason a repeated line cannot be awaited a second time this way.
  bool waitForConsole(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60),
                             [&] { return console_.find(text) != std::string::npos; });
  }
  std::string console() {
    std::lock_guard<std::mutex> lock(mutex_);
    return console_;
  }
  void clearConsole() {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.clear();
  }
  int repaints() {
    std::lock_guard<std::mutex> lock(mutex_);
    return repaints_;
  }
  // Takes no lock, as the mutex does not cover the pixels: read them once the platform thread has
  // ended.
  std::uint16_t pixel(int x, int y) const { return pixels_[y * kSide + x]; }

  static constexpr std::uint16_t kSide = 240;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string console_;
  int repaints_ = 0;
  std::uint16_t* pixels_;
  LcdFrameDescriptor frame_;
};

class RecordingHost : public VirtualPlatformHost {
 public:
  std::vector<std::string> EmulatorArguments() override { return arguments; }
  void ShowMessageBox(const char*, const char*) override {}
  void PowerOff(VirtualPlatformThread* thread) override {
    std::lock_guard<std::mutex> lock(mutex);
    // Remembered as well as signalled, so a power off that comes before waitPowerOff is called is
    // not missed.
    poweredOff = thread;
    changed.notify_all();
  }
  void CloseAfterPowerOff() override { closeAfterPowerOff = true; }
  bool waitPowerOff(VirtualPlatformThread* thread) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return poweredOff == thread; });
  }

  std::vector<std::string> arguments;
  bool closeAfterPowerOff = false;
  std::mutex mutex;
  std::condition_variable changed;
  VirtualPlatformThread* poweredOff = nullptr;
};

class PlatformMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform_main_test.XXXXXX";
    folder_ = mkdtemp(pattern);
    fs::create_directories(folder_ + "/apps");
    // Puts the application where kDefaultApplicationDescriptor looks for it below the program
    // folder, so "-direct" alone finds it.
    fs::copy(QUOR_DEFAULT_APP_DIR, folder_ + "/apps/hello", fs::copy_options::recursive);
    gui_.setProgramFolder(folder_);
    PsaiSetGuiServices(&gui_);
    SetVirtualPlatformHost(&host_);
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  // The setters were given pointers to gui_ and host_, which die with the fixture, so they are
  // withdrawn here. A test must have ended its platform thread by then.
  void TearDown() override {
    SetVirtualPlatformMain(nullptr);
    SetVirtualPlatformHost(nullptr);
    PsaiSetGuiServices(nullptr);
    fs::remove_all(folder_);
  }
  // Presses and releases the power key until the platform has installed its handler
  // and powered off; true when the thread has ended.
  bool powerOff(VirtualPlatformThread* thread) {
    // The platform acts on the release and ignores the press. Wait returns 0 once the thread has
    // ended, and 1000 attempts of 20 ms allow about 20 seconds, which must also cover the killing
    // of a VM that still runs.
    for (int attempt = 0; attempt < 1000; ++attempt) {
      thread->OnKey(kPowerKeyCode, kPlatformKeyPressed);
      thread->OnKey(kPowerKeyCode, 0);
      if (thread->Wait(20) == 0) break;
    }
    return host_.waitPowerOff(thread) && thread->Wait(5000) == 0;
  }
  // The folder is absolute, so the path starts with '/' and resolveDescriptor takes it as it
  // stands. The temporary stream closes at the end of its statement, so the file is complete on
  // return; an equal name is overwritten.
  std::string writeDescriptor(const std::string& name, const std::string& text) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  std::string folder_;
  CapturingGui gui_;
  RecordingHost host_;
};

// "-direct" consumes the next argument only when it ends in ".jad": "/a/b.jad" is taken out of the
// service arguments, while "notes.txt" stays among them. "-Direct" is passed on as well, because
// the comparison is case-sensitive.
TEST(PlatformArgumentsTest, DirectShutdownAndServiceArguments) {
  struct Case {
    std::vector<std::string> given;
    bool direct;
    std::string descriptor;
    bool shutdown;
    std::vector<std::string> services;
  } cases[] = {
      {{}, false, "", false, {}},
      {{"-direct"}, true, "", false, {}},
      {{"-direct", "/a/b.jad", "-shutdown"}, true, "/a/b.jad", true, {}},
      {{"-direct", "notes.txt"}, true, "", false, {"notes.txt"}},  // not a descriptor: the default runs
      {{"-wma_client_port", "5000", "-Direct"}, false, "", false, {"-wma_client_port", "5000", "-Direct"}},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (std::string& argument : c.given) argv.push_back(argument.data());
    PlatformArguments parsed = ParsePlatformArguments(static_cast<std::int32_t>(argv.size()), argv.data());
    EXPECT_EQ(parsed.direct, c.direct) << c.given.size();
    EXPECT_EQ(parsed.descriptor, c.descriptor);
    EXPECT_EQ(parsed.shutdown, c.shutdown);
    EXPECT_EQ(parsed.serviceArguments, c.services);
  }
}

TEST_F(PlatformMainTest, DescriptorsGiveTheMainClassAndTheArchivePath) {
  ApplicationLaunch launch;
  std::string error;
  ASSERT_TRUE(ReadApplicationDescriptor(
      writeDescriptor("game.jad", "MIDlet-1: Game, /icon.png, com.example.Game\nMIDlet-Name: Game\n"
                                  "MIDlet-Jar-URL: game.jar\n"),
      &launch, &error))
      << error;
  // A MIDlet-1 entry launches the MIDlet base class with the application's own class as its
  // argument. A relative archive path is taken from the descriptor's folder.
  EXPECT_EQ(launch.mainClass, "javax.microedition.midlet.MIDlet");
  EXPECT_EQ(launch.arguments, std::vector<std::string>{"com.example.Game"});
  EXPECT_EQ(launch.name, "Game");
  EXPECT_EQ(launch.archivePath, folder_ + "/game.jar");

  // Reuses launch from the first descriptor, so the empty arguments below show that reading a
  // descriptor clears what the last one left. Main-Class also gives the name when there is no
  // MIDlet-Name, and an absolute archive path is kept as it is.
  ASSERT_TRUE(ReadApplicationDescriptor(
      writeDescriptor("tool.jad", "Main-Class: Tool\nMIDlet-Jar-URL: /opt/tool.jar\n"), &launch, &error));
  EXPECT_EQ(launch.mainClass, "Tool");
  EXPECT_TRUE(launch.arguments.empty());
  EXPECT_EQ(launch.name, "Tool");
  EXPECT_EQ(launch.archivePath, "/opt/tool.jar");

  // The first has a class but no archive, the second an archive but no class, and the third
  // neither of the entries that can name a class.
  struct Bad {
    const char* text;
    const char* reason;
  } bad[] = {
      {"MIDlet-1: Game, , Game\n", "no MIDlet-Jar-URL"},
      {"MIDlet-1: Game\nMIDlet-Jar-URL: g.jar\n", "no class in MIDlet-1"},
      {"MIDlet-Name: X\nMIDlet-Jar-URL: g.jar\n", "neither MIDlet-1 nor Main-Class"},
  };
  for (const Bad& b : bad) {
    EXPECT_FALSE(ReadApplicationDescriptor(writeDescriptor("bad.jad", b.text), &launch, &error)) << b.text;
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
  }
  EXPECT_FALSE(ReadApplicationDescriptor(folder_ + "/missing.jad", &launch, &error));
  EXPECT_NE(error.find("cannot read the descriptor"), std::string::npos);
}

TEST_F(PlatformMainTest, DirectRunsTheDefaultApplicationAndStaysOnUntilThePowerKey) {
  host_.arguments = {"-direct"};  // no option file: the emulator's command line
  for (int run = 0; run < 2; ++run) {  // the second power on starts the VM afresh
    gui_.clearConsole();
    // The counter runs on for the whole process, so only a change from the value taken before
    // Start tells that this run has ended. The platform stores the exit code before it raises the
    // counter, so the code is valid once the count moves.
    int finished = PlatformMainFinishedRuns();
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    ASSERT_TRUE(gui_.waitForConsole("Goodbye.\n")) << gui_.console();
    EXPECT_EQ(gui_.console(), kHelloOutput);
    while (PlatformMainFinishedRuns() == finished) thread->Wait(10);
    EXPECT_EQ(PlatformMainLastExitCode(), 0);
    EXPECT_EQ(thread->Wait(50), 1);  // the application ended, the handset is still on
    ASSERT_TRUE(powerOff(thread)) << run;
    delete thread;
  }
  EXPECT_FALSE(host_.closeAfterPowerOff);
  // The standby screen: the title band at the top, white below it.
  EXPECT_GT(gui_.repaints(), 0);
  // Pixel (0, 0) lies in the band of 28 rows, and (239, 239) is far below the last text line,
  // which ends at row 92.
  EXPECT_EQ(gui_.pixel(0, 0), kStandbyTitleBand);
  EXPECT_EQ(gui_.pixel(CapturingGui::kSide - 1, CapturingGui::kSide - 1), kStandbyBackground);
}

// Neither application returns by itself, so the platform has to repeat its kill request, at most
// 100 ms apart, until the run ends. Waiting for the first output makes sure that the VM runs
// before the power key is released.
TEST_F(PlatformMainTest, ThePowerKeyKillsAnApplicationThatNeverEnds) {
  struct Case {
    const char* mainClass;
    const char* output;
  } cases[] = {{"Forever", "sleeping"}, {"Spinner", "spinning"}};
  for (const Case& c : cases) {
    const char* kind = c.output;
    std::string descriptor = writeDescriptor(
        "forever.jad", std::string("Main-Class: ") + c.mainClass + "\nMIDlet-Jar-URL: " + QUOR_FOREVER_JAR + "\n");
    gui_.clearConsole();
    host_.arguments = {"-direct", descriptor};
    int finished = PlatformMainFinishedRuns();
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    ASSERT_TRUE(gui_.waitForConsole(std::string(kind) + "\n")) << gui_.console();
    ASSERT_TRUE(powerOff(thread)) << kind;
    // Needs no polling: the platform waits for the VM before it ends, so the run is already
    // counted when powerOff succeeds.
    EXPECT_EQ(PlatformMainFinishedRuns(), finished + 1);
    EXPECT_EQ(PlatformMainLastExitCode(), -11) << kind;  // killed
    delete thread;
  }
}

TEST_F(PlatformMainTest, VmErrorsAndLaunchFailuresReachTheConsole) {
  std::string noClass = writeDescriptor("noclass.jad", "Main-Class: NoSuchClass\nMIDlet-Jar-URL: apps/hello/hello.jar\n");
  std::string noArchive = writeDescriptor("noarchive.jad", "Main-Class: Hello\nMIDlet-Jar-URL: missing.jar\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string console;
    // With an unreadable descriptor no run is counted and the last exit code stays as it was.
    // False therefore skips both the wait and the check, and the 0 in that case is not compared.
    bool vmThread;  // whether a VM thread was started
    std::int32_t exitCode;
  } cases[] = {
      {{"-direct", noClass, "-shutdown"}, "ALERT: java/lang/NoClassDefFoundError: NoSuchClass\n", true, 1},
      {{"-direct", noArchive}, "Error: cannot read the application archive " + folder_ + "/missing.jar\n", true,
       kLaunchFailed},
      {{"-direct", folder_ + "/none.jad"}, "Error: cannot read the descriptor " + folder_ + "/none.jad\n", false, 0},
  };
  for (const Case& c : cases) {
    gui_.clearConsole();
    host_.arguments = c.arguments;
    int finished = PlatformMainFinishedRuns();
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    ASSERT_TRUE(gui_.waitForConsole("\n"));
    if (c.vmThread) {
      while (PlatformMainFinishedRuns() == finished) thread->Wait(10);
      EXPECT_EQ(PlatformMainLastExitCode(), c.exitCode);
    }
    ASSERT_TRUE(powerOff(thread));
    // Compared after the power off, so a line printed late fails the case too.
    EXPECT_EQ(gui_.console(), c.console);
    delete thread;
  }
  EXPECT_TRUE(host_.closeAfterPowerOff);  // "-shutdown" among the platform's arguments
}

// A MIDlet descriptor over the test MIDlets' archive.
std::string midletDescriptor(const std::string& midlets) {
  return midlets + "MIDlet-Name: Life\nMIDlet-Vendor: Quor Tests\nMIDlet-Version: 1.0\nMIDlet-Jar-URL: " +
         QUOR_MIDLETS_JAR + "\nGreeting: hello from the descriptor\nBuilt-By: the descriptor wins\n";
}

// The VM has reached the suspended state and its thread holds itself in vmEvent.
bool suspendedAndHeld() { return quor::NAppVmGetState() == 1 && quor::NAppVmIsSuspending() == 0; }

// Powers on with the given descriptor and keeps the run count from before the start, so ended()
// sees this run and no earlier one. A true result means that the MIDlet's run is over, not the
// platform: powerOff must still come before the destructor deletes the thread.
class MidletRun {
 public:
  MidletRun(PlatformMainTest* test, RecordingHost* host, const std::string& descriptor) : host_(host) {
    host->arguments = {"-direct", descriptor};
    finished_ = PlatformMainFinishedRuns();
    thread_ = new VirtualPlatformThread;
    thread_->Start(nullptr);
  }
  ~MidletRun() { delete thread_; }
  bool ended() {
    return eventually([&] { return PlatformMainFinishedRuns() != finished_; });
  }
  VirtualPlatformThread* thread() { return thread_; }

 private:
  RecordingHost* host_;
  int finished_;
  VirtualPlatformThread* thread_;
};

TEST_F(PlatformMainTest, AMidletPausesResumesAndIsDestroyedThroughTheHost) {
  std::string descriptor = writeDescriptor("life.jad", midletDescriptor("MIDlet-1: Life, , LifeMidlet\n"));
  struct Step {
    const char* action;
    std::function<std::int32_t()> request;
    const char* console;  // what the MIDlet prints in answer
  } steps[] = {
      {"suspend", [] { return quor::NAppVmSuspend(); }, "pauseApp\n"},
      {"resume", [] { return quor::NAppVmResume(quor::NAppVmCurrent()); }, "startApp 2\n"},
      {"suspend again", [] { return quor::NAppVmSuspend(); }, "pauseApp\n"},
      {"stop while suspended", [] { return quor::NAppVmStop(); }, "destroyApp true\n"},
  };
  // Greeting and Built-By are set by midletDescriptor. Made-With and Missing are not, so "ecj" has
  // to come from outside the descriptor, and an unknown property reads as null.
  const std::string start =
      "startApp 1\n"
      "Greeting=hello from the descriptor\n"
      "Built-By=the descriptor wins\n"
      "Made-With=ecj\n"
      "Missing=null\n";
  for (int run = 0; run < 2; ++run) {  // the second run starts from a clean static state
    gui_.clearConsole();
    MidletRun midlet(this, &host_, descriptor);
    ASSERT_TRUE(gui_.waitForConsole("Missing=null\n")) << gui_.console();
    // Waits for state 0 as well, since the console line alone does not show that the VM has
    // reached it.
    ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == 0; }));
    std::string expected = start;
    for (Step& step : steps) {
      // "pauseApp\n" is printed twice, so waitForConsole would be satisfied by the first one.
      // Taking the size before the request avoids this: the second suspend needs 9 more characters
      // than were there.
      std::size_t before = gui_.console().size();
      ASSERT_EQ(step.request(), 0) << step.action;
      expected += step.console;
      ASSERT_TRUE(eventually([&] { return gui_.console().size() >= before + std::strlen(step.console); }))
          << step.action << ": " << gui_.console();
      // Matches at position 0 only: "suspend" and "suspend again" wait to be held, while "stop
      // while suspended" does not, as it ends the VM.
      if (std::string(step.action).find("suspend") == 0) ASSERT_TRUE(eventually(suspendedAndHeld)) << step.action;
      if (std::string(step.action) == "resume") ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == 0; }));
    }
    ASSERT_TRUE(midlet.ended());
    EXPECT_EQ(PlatformMainLastExitCode(), 1) << "a stop leaves the VM with 1";
    EXPECT_EQ(gui_.console(), expected) << run;
    ASSERT_TRUE(powerOff(midlet.thread()));
  }
}

TEST_F(PlatformMainTest, TheSelectorStartsTheChosenMidletAndKeysReachIt) {
  std::string descriptor = writeDescriptor(
      "suite.jad", midletDescriptor("MIDlet-1: Life, , LifeMidlet\nMIDlet-2: Keys, /keys.png, KeyMidlet\n"));
  MidletRun midlet(this, &host_, descriptor);
  ASSERT_TRUE(gui_.waitForConsole("  2. Keys\n")) << gui_.console();
  // Keys as the keypad gives them: {platform key, state byte (bit 0 down, bit 1 held)}.
  struct Key {
    std::int32_t code, flags;
    // With nullptr nothing is awaited; the comparison of the whole console at the end shows that
    // the held key printed nothing.
    const char* waitFor;
  } keys[] = {
      {98, 1, "KeyMidlet started\n"},  // numeric-pad 2 chooses the second MIDlet
      {98, 0, "key 3 2 2\n"},          // its release already reaches the chosen MIDlet
      {101, 1, "key 0 5 5\n"},
      {101, 3, nullptr},                // held: repeats only for repeating keys
      {38, 1, "key 0 17 -\n"},
      {38, 0, "key 3 17 -\n"},
      {101, 0, "key 3 5 5\n"},
  };
  for (const Key& k : keys) {
    // Waiting for the answer before the next key keeps the order of the output fixed. The awaited
    // lines all differ, so an old one cannot satisfy a later wait.
    midlet.thread()->OnKey(k.code, k.flags);
    if (k.waitFor) ASSERT_TRUE(gui_.waitForConsole(k.waitFor)) << k.code << ": " << gui_.console();
  }
  ASSERT_EQ(quor::NAppVmStop(), 0);
  ASSERT_TRUE(midlet.ended());
  // A release prints two lines, key 1 and key 3, and the press that chose the MIDlet prints none,
  // so the 2 starts with "key 1 2 2". The 5 stays down while 17 is pressed and released, so its
  // own release comes last.
  EXPECT_EQ(gui_.console(),
            "Select a MIDlet:\n  1. Life\n  2. Keys\nStarting Keys\nKeyMidlet started\n"
            "key 1 2 2\nkey 3 2 2\nkey 0 5 5\nkey 0 17 -\nkey 1 17 -\nkey 3 17 -\nkey 1 5 5\nkey 3 5 5\n"
            "destroyApp true\n");
  ASSERT_TRUE(powerOff(midlet.thread()));
}

TEST_F(PlatformMainTest, AKillEndsABusyMidletAndAStormLeavesNothingBehind) {
  // The baseline is taken before this test starts its first platform thread.
  int threadsBefore = hostThreadCount();
  struct Case {
    const char* midlet;
    const char* waitFor;
    bool storm;  // suspend and resume from other threads before the kill
  } cases[] = {{"BusyMidlet", "busy\n", false}, {"LifeMidlet", "Missing=null\n", true},
               {"BusyMidlet", "busy\n", true}};
  for (const Case& c : cases) {
    gui_.clearConsole();
    std::string descriptor =
        writeDescriptor("kill.jad", midletDescriptor(std::string("MIDlet-1: Kill, , ") + c.midlet + "\n"));
    MidletRun midlet(this, &host_, descriptor);
    ASSERT_TRUE(gui_.waitForConsole(c.waitFor)) << gui_.console();
    ASSERT_TRUE(eventually([] { return quor::NAppVmGetState() == 0; }));
    if (c.storm) {
      std::vector<std::thread> storm;
      for (int t = 0; t < 3; ++t) {
        storm.emplace_back([t] {
          for (int i = 0; i < 200; ++i) {
            // Threads 0 and 2 begin with a resume and thread 1 with a suspend, then each
            // alternates: 300 requests of either kind, interleaved in no fixed order. Their
            // results are ignored; only the kill afterwards must succeed.
            if ((i + t) % 2) {
              quor::NAppVmSuspend();
            } else {
              quor::NAppVmResume(quor::NAppVmCurrent());
            }
          }
        });
      }
      // Joined before the kill, so no suspend or resume from the storm can still arrive after it.
      for (std::thread& t : storm) t.join();
    }
    ASSERT_EQ(quor::NAppVmKill(), 0) << c.midlet;
    ASSERT_TRUE(midlet.ended()) << c.midlet;
    EXPECT_EQ(PlatformMainLastExitCode(), -11) << c.midlet;
    ASSERT_TRUE(powerOff(midlet.thread()));
  }
  // Polled, because a thread that is ending may stay listed for a moment. Fewer threads than
  // before are accepted too.
  EXPECT_TRUE(eventually([&] { return hostThreadCount() <= threadsBefore; }))
      << hostThreadCount() << " threads, " << threadsBefore << " before";
}

}  // namespace
