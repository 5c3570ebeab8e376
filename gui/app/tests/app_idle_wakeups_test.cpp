// The emulator idle, run as a user runs it (quor_emulator, offscreen, from a program folder
// of the test's own made from build/bin, with the default project there): at the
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
#include "tests/private_program_folder.h"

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

// The emulator of a program folder of the test's own, made at the first use and removed
// when the test ends: build/bin's files and folders linked, but for what a run writes into
// (the resource folder is copied, the default project and the start-up file made anew).
class PrivateEmulator {
 public:
  PrivateEmulator() : folder_(fs::temp_directory_path() / ("quor_idle_program_" + std::to_string(getpid()))) {
    const fs::path bin = fs::path(QUOR_EMULATOR).parent_path(), program = folder_ / "bin";
    fs::remove_all(folder_);
    LinkProgramFolder(bin, program, [](const fs::path& entry) {
      const std::string name = entry.filename().string();
      return name == "tests" || name == "fuzz" || name == "projects" || name == "resource" ||
             name == "quor_startup.conf";
    });
    fs::copy(bin / "resource", program / "resource", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::string makeDefaultProject =
        "timeout 60 '" + (bin / "tools" / "quor_default_project").string() + "' '" + program.string() + "'";
    made_ = std::system(makeDefaultProject.c_str()) == 0;
    path_ = (program / "quor_emulator").string();
  }
  ~PrivateEmulator() { fs::remove_all(folder_); }
  bool made() const { return made_; }
  const char* path() const { return path_.c_str(); }

 private:
  fs::path folder_;
  std::string path_;
  bool made_ = false;
};

const PrivateEmulator& emulator() {
  static const PrivateEmulator program;
  return program;
}

// Starts the emulator with the arguments (and QUOR_PROJECT_ROOT set to projectRoot when
// that is given), lets it settle and hands its process id to `measure`, then ends it.
template <typename Measure>
void whileIdle(const std::vector<std::string>& arguments, Measure measure, const std::string& projectRoot = "") {
  ASSERT_TRUE(emulator().made()) << "the test's program folder has no default project";
  const char* program = emulator().path();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QUOR_SOUND_SINK", "null", 1);
    if (!projectRoot.empty()) setenv("QUOR_PROJECT_ROOT", projectRoot.c_str(), 1);
    FILE* null = std::fopen("/dev/null", "w");
    if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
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
