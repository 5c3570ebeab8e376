// The emulator idle, run as a user runs it (build/bin/quor_emulator, offscreen): at the
// manager's menu after the bundled application ended itself, and with a MIDlet that
// painted once and waits (in a project of the test's own that installs without asking, so
// that the MIDlet runs rather than the install question waits). No thread of it polls:
// over a few seconds its threads together block and wake only a few times a second (the push registry's 500 ms tick), read from
// the voluntary context switches of /proc/PID/task/*/status. And a run that has made no
// TLS connection has not loaded OpenSSL (/proc/PID/maps).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/first_paint_suite.h"
#include "bench/quiet_install_project.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSettleSeconds = 5;
constexpr int kMeasureSeconds = 3;
// Two push ticks a second, a switch or two each; one thread polling every 100 ms alone
// makes ten more.
constexpr long kMostWakeupsPerSecond = 6;

long voluntarySwitches(pid_t pid) {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
  }
  return total;
}

bool mapsLibrary(pid_t pid, const std::string& name) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

// Starts the emulator with the arguments (and QUOR_PROJECT_ROOT set to projectRoot when
// that is given), lets it settle and hands its process id to `measure`, then ends it.
template <typename Measure>
void whileIdle(const std::vector<std::string>& arguments, Measure measure, const std::string& projectRoot = "") {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUOR_SOUND_SINK", "null", 1);
    if (!projectRoot.empty()) setenv("QUOR_PROJECT_ROOT", projectRoot.c_str(), 1);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
    std::vector<char*> argv{const_cast<char*>(QUOR_EMULATOR)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUOR_EMULATOR, argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  measure(pid);
  int status = 0;
  bool running = waitpid(pid, &status, WNOHANG) == 0;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(running) << "the emulator ended before it was measured";
}

// The wakeups of the emulator's threads over the measuring time.
long wakeupsPerSecond(const std::vector<std::string>& arguments, const std::string& projectRoot = "") {
  long wakeups = 0;
  whileIdle(
      arguments,
      [&](pid_t pid) {
        long before = voluntarySwitches(pid);
        std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
        wakeups = (voluntarySwitches(pid) - before) / kMeasureSeconds;
      },
      projectRoot);
  return wakeups;
}

// The files below `folder`, recursively.
std::size_t filesBelow(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) ++count;
  return count;
}

TEST(IdleEmulator, AtTheMenuNoThreadPolls) {
  EXPECT_LE(wakeupsPerSecond({"-direct"}), kMostWakeupsPerSecond);
}

TEST(IdleEmulator, AtTheMenuOpenSslIsNotLoaded) {
  whileIdle({"-direct"}, [](pid_t pid) {
    ASSERT_TRUE(mapsLibrary(pid, "libQt6Core.so")) << "the maps were not read";
    EXPECT_FALSE(mapsLibrary(pid, "libssl.so"));
    EXPECT_FALSE(mapsLibrary(pid, "libcrypto.so"));
  });
}

TEST(IdleEmulator, WithAnIdleMidletNoThreadPolls) {
  fs::path folder = fs::temp_directory_path() / ("quor_idle_test_" + std::to_string(getpid()));
  fs::path root = folder / "projects";
  std::string jad = WriteFirstPaintSuite(folder / "suite", QUOR_FIRST_PAINT_JAR);
  std::string project = WriteProjectThatInstallsWithoutAsking(root);
  ASSERT_FALSE(project.empty()) << "the test's project was not saved under " << root;
  std::size_t filesBefore = filesBelow(root);
  EXPECT_LE(wakeupsPerSecond({project, "-direct", jad}, root.string()), kMostWakeupsPerSecond);
  EXPECT_GT(filesBelow(root), filesBefore) << "the MIDlet was installed into the project";
  fs::remove_all(folder);
}

}  // namespace
