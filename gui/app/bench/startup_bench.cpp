// quor_startup_bench: what a user feels between runs, beside the desktop JVM's Zero VM
// (java -zero) measured in the same run:
//   - vmrun Hello: wall and CPU time (user and system) of the whole run, and java -zero's;
//   - the shared libraries a started vmrun maps (read from /proc/PID/maps after it printed
//     its line), and a started java -zero's;
//   - the emulator idle (QT_QPA_PLATFORM=offscreen): CPU time over 10 s, as a share of one
//     core, at the manager menu (after the bundled application, which ends itself) and
//     with a MIDlet that painted once and does nothing more.
// A benchmark, not a test: run it by hand.
//   quor_startup_bench [-vmrun FILE] [-emulator FILE] [runs]   (default 5: medians of that
//   many Hello runs); -vmrun and -emulator measure another build's programs (say, main's).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "first_paint_suite.h"
#include "quiet_install_project.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kIdleSeconds = 10;
constexpr double kSettleSeconds = 4;  // from the emulator's start to the idle measurement

struct Times {
  double wallMs = -1, cpuMs = -1;
};

double millis(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

pid_t spawn(const std::vector<std::string>& command, bool quiet) {
  pid_t pid = fork();
  if (pid == 0) {
    if (quiet) {
      FILE* null = std::fopen("/dev/null", "w");
      if (null) dup2(fileno(null), 1), dup2(fileno(null), 2);
    }
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Times timed(const std::vector<std::string>& command) {
  Times times;
  auto start = Clock::now();
  pid_t pid = spawn(command, true);
  if (pid < 0) return times;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  times.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  times.cpuMs = millis(usage.ru_utime) + millis(usage.ru_stime);
  return times;
}

// The shared-library files the process maps.
std::size_t librariesMapped(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  std::string line;
  while (std::getline(maps, line)) {
    std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string file = line.substr(slash);
    std::string name = file.substr(file.rfind('/') + 1);
    if (name.find(".so") != std::string::npos) files.insert(file);
  }
  return files.size();
}

// Starts the command, waits until its first line of output (20 s at most), counts what it
// maps, and kills it.
std::size_t librariesOnceStarted(const std::vector<std::string>& command) {
  int out[2];
  if (pipe(out) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::thread watchdog([pid] {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    kill(pid, SIGKILL);
  });
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') {
  }
  std::size_t count = librariesMapped(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  watchdog.detach();
  close(out[0]);
  return count;
}

double processCpuMs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The emulator's CPU share of one core over kIdleSeconds, kSettleSeconds after its start.
double emulatorIdlePercent(const std::string& emulator, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{emulator};
  command.insert(command.end(), arguments.begin(), arguments.end());
  pid_t pid = spawn(command, true);
  if (pid < 0) return -1;
  std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
  double before = processCpuMs(pid);
  auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  double after = processCpuMs(pid);
  double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (before < 0 || after < 0) return -1;
  return 100.0 * (after - before) / wall;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QUOR_SOUND_SINK", "null", 0);
  int runs = 5;
  std::string vmrun = QUOR_VMRUN, emulator = QUOR_EMULATOR;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "-vmrun" && i + 1 < argc) vmrun = argv[++i];
    else if (option == "-emulator" && i + 1 < argc) emulator = argv[++i];
    else if (option[0] != '-') runs = std::max(1, std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "usage: quor_startup_bench [-vmrun FILE] [-emulator FILE] [runs]\n");
      return 2;
    }
  }
  std::string loadBefore = BenchLoadAverage();
  const std::vector<std::string> vm{vmrun, "-classpath", QUOR_BENCH_CLASSES};
  const std::vector<std::string> zero{QUOR_JAVA, "-zero", "-XX:+UseSerialGC", "-cp", QUOR_BENCH_CLASSES};
  auto with = [](std::vector<std::string> command, const char* program) {
    command.push_back(program);
    return command;
  };

  std::vector<double> vmWall, vmCpu, zeroWall, zeroCpu;
  for (int i = 0; i < runs; ++i) {
    Times v = timed(with(vm, "Hello")), z = timed(with(zero, "Hello"));
    vmWall.push_back(v.wallMs), vmCpu.push_back(v.cpuMs), zeroWall.push_back(z.wallMs), zeroCpu.push_back(z.cpuMs);
  }
  std::size_t vmLibraries = librariesOnceStarted(with(vm, "HelloAndWait"));
  std::size_t zeroLibraries = librariesOnceStarted(with(zero, "HelloAndWait"));
  fs::path scratch = fs::temp_directory_path() / ("quor_startup_bench_" + std::to_string(getpid()));
  std::string jad = WriteFirstPaintSuite(scratch / "suite", QUOR_FIRST_PAINT_JAR);
  fs::path projects = scratch / "projects";
  std::string project = WriteProjectThatInstallsWithoutAsking(projects);
  double menu = emulatorIdlePercent(emulator, {"-direct"});
  // The MIDlet runs in a project that installs it without the domain question.
  setenv("QUOR_PROJECT_ROOT", projects.c_str(), 1);
  double midlet = project.empty() ? -1 : emulatorIdlePercent(emulator, {project, "-direct", jad});
  unsetenv("QUOR_PROJECT_ROOT");
  fs::remove_all(scratch);

  std::printf("start-up and idle, medians of %d runs (load before %s, after %s)\n", runs, loadBefore.c_str(),
              BenchLoadAverage().c_str());
  std::printf("%-44s %12s %12s\n", "", "vmrun", "java -zero");
  std::printf("%-44s %9.0f ms %9.0f ms\n", "Hello: wall time", BenchMedian(vmWall), BenchMedian(zeroWall));
  std::printf("%-44s %9.0f ms %9.0f ms\n", "Hello: CPU time (user and system)", BenchMedian(vmCpu), BenchMedian(zeroCpu));
  std::printf("%-44s %12zu %12zu\n", "shared libraries mapped once started", vmLibraries, zeroLibraries);
  std::printf("\n%-44s %11.2f %%\n", "emulator idle at the menu, share of a core", menu);
  std::printf("%-44s %11.2f %%\n", "emulator idle with an idle MIDlet", midlet);
  std::printf("(over %.0f s each, %.0f s after the emulator's start; aims: Hello at or below 25 ms of CPU and 30 ms\n"
              " wall, at most 30 libraries, idle at or below 0.3 %%)\n",
              kIdleSeconds, kSettleSeconds);
  return 0;
}
