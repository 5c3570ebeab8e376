// Record stores in the emulator, headless: MIDlets launched by the platform main on the
// virtual-platform thread write and read stores across power cycles, a second MIDlet of
// the same suite sees the same stores, another suite sees only the shared one, and a new
// emulator process (this program run again) reads back exactly what was written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "ams/appbase/app_manager.h"
#include "ams/appbase/platform_main.h"
#include "ams/rms/rk_file.h"
#include "ams/rms/tests/rms_test_folder.h"
#include "vm/platform/PsaiGuiServices.h"
#include "vm/platform/VirtualPlatformHost.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

// Collects the emulator's console text and lets the test wait for it. The mutex guards console_
// because text is appended on one thread and searched on another.
class ConsoleGui : public PsaiHeadlessGui {
 public:
  void consoleAppend(const char* text, std::size_t length) override {
    std::lock_guard<std::mutex> lock(mutex_);
    console_.append(text, length);
    changed_.notify_all();
  }
  // Searches the whole text gathered since the last takeConsole, so a line that arrives in several
  // pieces is still found. Returns false if the text has not appeared within 90 seconds.
  bool waitForConsole(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(90), [&] { return console_.find(text) != std::string::npos; });
  }
  // Empties the buffer by the swap, so the next run's wait cannot be satisfied by this run's text.
  std::string takeConsole() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    text.swap(console_);
    return text;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string console_;
};

class Host : public VirtualPlatformHost {
 public:
  std::vector<std::string> EmulatorArguments() override { return arguments; }
  void ShowMessageBox(const char*, const char*) override {}
  void PowerOff(VirtualPlatformThread* thread) override {
    std::lock_guard<std::mutex> lock(mutex);
    poweredOff = thread;
    changed.notify_all();
  }
  void CloseAfterPowerOff() override {}
  // Compares thread pointers, so it must be called while the thread object still exists; run
  // deletes the thread only afterwards. False after 60 seconds.
  bool waitPowerOff(VirtualPlatformThread* thread) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return poweredOff == thread; });
  }
  std::vector<std::string> arguments;
  std::mutex mutex;
  std::condition_variable changed;
  VirtualPlatformThread* poweredOff = nullptr;
};

// Registers its own gui and host as process-wide services, so only one Emulator may exist at a
// time. The destructor body runs before the members are destroyed, which clears the global
// pointers while their targets are still alive.
struct Emulator {
  ConsoleGui gui;
  Host host;
  std::string folder;

  explicit Emulator(const std::string& appFolder) : folder(appFolder) {
    gui.setProjectAppFolder(appFolder);
    PsaiSetGuiServices(&gui);
    SetVirtualPlatformHost(&host);
    SetVirtualPlatformMain(&NAppPlatformMain);
  }
  ~Emulator() {
    SetVirtualPlatformMain(nullptr);
    SetVirtualPlatformHost(nullptr);
    PsaiSetGuiServices(nullptr);
  }

  // Writes the descriptor beside the application folder, not in it; folder must end with a slash
  // for the "../" to work. Each suite names the same class, RmsMidlet, and Rms-Step tells the
  // steps apart.
  std::string descriptor(const std::string& suite, const std::string& step) {
    std::string path = folder + "../" + suite + "_" + step + ".jad";
    std::ofstream(path) << "MIDlet-1: Rms, , RmsMidlet\nMIDlet-Name: " << suite << "\nMIDlet-Vendor: Acme\n"
                        << "MIDlet-Version: 1.0\n"
                        << suite_fixture::InstallAttributes(std::string(QUOR_RMS_SUITE_FOLDER) + "/" + suite + ".jar")
                        << "Rms-Step: " << step << "\n";
    return path;
  }

  // Powers on with one MIDlet, waits for it to end, powers off; its console text.
  std::string run(const std::string& suite, const std::string& step) {
    host.arguments = {"-direct", descriptor(suite, step)};
    // Read before the thread starts, so that even a very quick run is seen as a change of the
    // count.
    int finished = NAppAmsFinishedRuns();
    auto* thread = new VirtualPlatformThread;
    thread->Start(nullptr);
    bool done = gui.waitForConsole("done " + step + "\n");
    for (int i = 0; i < 6000 && NAppAmsFinishedRuns() == finished; ++i) thread->Wait(10);
    // Presses and releases key 19 until Wait returns 0. The limit of 1000 attempts keeps a thread
    // that never ends from hanging the loop.
    for (int attempt = 0; attempt < 1000 && thread->Wait(20) != 0; ++attempt) {
      thread->OnKey(19, kPlatformKeyPressed);
      thread->OnKey(19, 0);
    }
    EXPECT_TRUE(host.waitPowerOff(thread));
    delete thread;
    // Taken after the thread is gone, so it includes text written during power-off. The result of
    // the first wait is checked only now, so a failed step is still shut down and its console
    // shown.
    std::string console = gui.takeConsole();
    EXPECT_TRUE(done) << console;
    return console;
  }
};

// Does two jobs: its presence tells the program that it is the restarted emulator, and its value
// is the folder to reopen.
const char* kFolderVariable = "QUOR_RMS_EMULATOR_FOLDER";

TEST(RmsInTheEmulator, StoresOutlivePowerCyclesAndRestartsAndKeepTheirAuthorisation) {
  // This branch returns before the fork below, so the child does not start a further child.
  if (const char* second = std::getenv(kFolderVariable)) {
    // The restarted emulator: a new process over the same application folder.
    Emulator emulator(second);
    EXPECT_EQ(emulator.run("Diary", "restart"), "restart: first second\ndone restart\n");
    return;
  }
  std::string folder = rms_test::makeFolder();
  {
    Emulator emulator(folder);
    struct Step {
      const char* suite;
      const char* step;
      const char* console;
    } steps[] = {
        {"Diary", "first", "first:\ndone first\n"},
        {"Diary", "second", "second: first\ndone second\n"},  // after a power cycle
        {"Other", "foreign",
         "board notice\ndiary: SecurityException\nown diary: RecordStoreNotFoundException\ndone foreign\n"},
    };
    for (const Step& s : steps) EXPECT_EQ(emulator.run(s.suite, s.step), s.console) << s.step;
    // Checked after the last power-off but within the same process, where the layer's counters
    // still hold what the runs left behind.
    EXPECT_EQ(RkFileOpenHandleCount(), 0) << "the VM's end closed the diary left open";
    EXPECT_EQ(RkFileReservedTotal(), 0);
  }
  pid_t child = fork();
  if (child == 0) {
    setenv(kFolderVariable, folder.c_str(), 1);
    // Runs this same program afresh, so no static state of the parent survives and the records can
    // come only from the files. The filter limits the child to this test.
    execl("/proc/self/exe", "rms_emulator_test", "--gtest_filter=RmsInTheEmulator.*", nullptr);
    // Reached only if execl fails. _exit ends the copy without running the parent's exit handlers
    // or flushing its buffered output a second time.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restarted emulator failed";
  std::filesystem::remove_all(folder);
}

}  // namespace
