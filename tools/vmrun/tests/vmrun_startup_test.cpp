// Whole runs of build/bin/vmrun: thread interrupts and priorities, Class.newInstance,
// a MIDlet started from its JAR, a sleeping VM that uses no processor time, runs ended
// by the kill request, and the exit codes of the heap-size limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace {

struct VmRun {
  std::string output;
  int code = -1;          // the process's exit status, -1 when it did not exit normally
  double cpuMs = -1;      // user and system time of the whole process
  double elapsedMs = -1;
};

double milliseconds(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

// Runs vmrun with the arguments; once the output holds killAfter (when given), sends SIGTERM.
VmRun runVm(const std::vector<std::string>& arguments, const std::string& killAfter = "") {
  VmRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    std::string program = QUOR_VMRUN;
    argv.push_back(program.data());
    std::vector<std::string> copy = arguments;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(126);
  }
  close(out[1]);
  // A run that ignores the kill is ended after a while, so that the test fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    for (int i = 0; i < 600 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) kill(pid, SIGKILL);
  });
  bool killed = killAfter.empty();
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (!killed && run.output.find(killAfter) != std::string::npos) {
      kill(pid, SIGTERM);
      killed = true;
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  done = true;
  watchdog.join();
  run.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string desktopJvm(const std::string& program) {
  std::string command = std::string(QUOR_JAVA) + " -XX:-UsePerfData -cp " + QUOR_TEST_CLASSES + " " + program + " 2>/dev/null";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

class SameAsDesktopJvm : public ::testing::TestWithParam<const char*> {};

TEST_P(SameAsDesktopJvm, PrintsTheSameAndEndsNormally) {
  std::string program = GetParam();
  VmRun vm = runVm({"-classpath", QUOR_TEST_CLASSES, program});
  std::string jvm = desktopJvm(program);
  ASSERT_FALSE(jvm.empty()) << "the desktop JVM could not run " << program;
  EXPECT_EQ(vm.code, 0);
  EXPECT_EQ(vm.output, jvm);
}

// Interrupts of sleeping, waiting and running threads, join, sleep(0), negative
// timeouts, priorities, a second start; Class.forName initialising, newInstance with
// its constructor, its exceptions and its refusals.
INSTANTIATE_TEST_SUITE_P(Programs, SameAsDesktopJvm, ::testing::Values("Interrupts", "Instances"));

struct Case {
  std::vector<std::string> arguments;
  int code;
  const char* output;
};

class Runs : public ::testing::TestWithParam<Case> {};

TEST_P(Runs, EndWithTheirCodeAndOutput) {
  const Case& c = GetParam();
  VmRun run = runVm(c.arguments);
  EXPECT_EQ(run.code, c.code) << run.output;
  EXPECT_EQ(run.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Runs,
    ::testing::Values(
        // The MIDlet runtime creates the MIDlet named by its argument from the archive,
        // starts it, and the run ends with notifyDestroyed although a thread still sleeps.
        Case{{"-jar", QUOR_MIDLET_JAR, "javax.microedition.midlet.MIDlet", "HelloMidlet"},
             0,
             "HelloMidlet loaded\nHelloMidlet constructed\nstartApp\n"},
        // Unlike the desktop JVM, sleeping threads are not counted as active.
        Case{{"-classpath", QUOR_TEST_CLASSES, "ActiveCount"}, 0, "alone 1\none started 2\none asleep 1\n"},
        // The command line takes up to 64 MB, the heap at most 32 MB less 4 bytes: larger
        // heaps end the run as a fatal error rather than with a smaller heap.
        Case{{"-heapsize", "100m", "-classpath", QUOR_TEST_CLASSES, "Sleep200"},
             127,
             "KVM allows 64MB maximum heap\n"
             "ALERT: too large memory 67108864. memory size must be less than 33554428.\n"},
        Case{{"-heapsize", "33554428", "-classpath", QUOR_TEST_CLASSES, "ActiveCount"},
             0,
             "alone 1\none started 2\none asleep 1\n"}));

// Two class-path folders deep enough that their paths share more than a stream name
// holds: the class folder and the resource folder must still read as themselves.
TEST(ClassPath, FoldersWithALongCommonPrefixAreReadApart) {
  namespace fs = std::filesystem;
  const fs::path base = fs::path(testing::TempDir()) / ("class_path_" + std::to_string(getpid())) /
                        "a_folder_name_long_enough_to_pass_a_stream_name";
  fs::create_directories(base / "classes");
  fs::create_directories(base / "resources");
  fs::copy_file(fs::path(QUOR_TEST_CLASSES) / "PrintsResource.class", base / "classes" / "PrintsResource.class",
                fs::copy_options::overwrite_existing);
  std::ofstream(base / "resources" / "note.txt") << "from the resource folder";
  VmRun run = runVm({"-classpath", (base / "classes").string() + ":" + (base / "resources").string(), "PrintsResource"});
  fs::remove_all(base.parent_path());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output, "from the resource folder\n");
}

TEST(IdleVm, SleepsWithoutUsingTheProcessor) {
  // Start-up included, the whole run costs far less processor time than the sleep. The
  // start-up alone takes some 10 ms; the bound leaves room for a loaded machine, where
  // contention inflates it, and still catches a VM that spins while asleep. A second run
  // is taken only when the first one went over: a spinning VM goes over every time, a
  // moment of memory pressure on a busy machine does not come twice.
  double cpuMs = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "SleepSecond"});
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "awake\n");
    EXPECT_GE(run.elapsedMs, 1000);
    cpuMs = run.cpuMs;
    if (cpuMs < 250) break;
  }
  EXPECT_LT(cpuMs, 250) << "cpu " << cpuMs << " ms";
}

TEST(KilledVm, LeavesASleepAtOnceWithMinusEleven) {
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "SleepLong"}, "sleeping\n");
  EXPECT_EQ(run.code, 245);  // -11
  EXPECT_EQ(run.output, "sleeping\n");
  EXPECT_LT(run.elapsedMs, 30000);
}

TEST(KilledVm, LeavesABusyLoopAtItsNextSwitch) {
  VmRun run = runVm({"-classpath", QUOR_TEST_CLASSES, "Spin"}, "spinning\n");
  EXPECT_EQ(run.code, 245);
  EXPECT_EQ(run.output, "spinning\n");
}

}  // namespace
