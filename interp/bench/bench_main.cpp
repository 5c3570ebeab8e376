// quor_bench: runs the CPU kernels of Bench.java on vmrun (with and without the
// pre-check rewriter) and on the desktop JVM's two interpreters (java -Xint and the
// Zero VM, java -zero), and prints the times and their ratios per kernel, after the
// start-up cost of a Hello run on each.
//   quor_bench [-scale N] [-runs N] [-heapsize SIZE] [-vmrun FILE] [-debugger] [kernel...]
// -vmrun times another build's vmrun (say, main's) against the same desktop JVM.
// -debugger adds a column: vmrun with a debugger attached that lets the program run
// (debugged_run.h), and its ratio to vmrun without one.
// Each kernel runs in a process of its own; its time is the CPU time of that process
// less that of a run of no kernel (start-up and shutdown), which keeps the figures
// usable on a machine that other work shares; each figure is the median of several
// runs (-runs, default 3). The launchers take turns, one run each per round: a shared
// machine's speed drifts over tens of seconds (every program on it, the desktop JVM
// included, slows down and speeds up together), and timing one launcher's runs all
// before the next's let such a drift decide the ratios. The desktop JVM runs with its
// serial collector, so that it, like the VM, spends one thread on the program. The processor, the CPUs the run may use
// and the load average before and after are printed with the figures, which they qualify.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "interp/bench/debugged_run.h"

namespace {

const char* const kKernels[] = {"calls",   "allocation",   "strings",  "collections", "arrays",
                                "longs",   "doubles",      "synchronized", "longops", "typechecks",
                                "arraystores", "bytes",    "floats",   "roots"};

struct Run {
  double cpuMillis = -1;
  std::string checksum;  // of the kernel's "kernel <name> <ms> <checksum>" line
};

// Runs a shell command and measures the CPU time of it and everything it waited for.
Run runMeasured(const std::string& command) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quor_bench: '%s' failed:\n%s", command.c_str(), text.c_str());
    return run;
  }
  auto millis = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  run.cpuMillis = millis(usage.ru_utime) + millis(usage.ru_stime);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string tag, name, ms, checksum;
    if (in >> tag >> name >> ms >> checksum && tag == "kernel") run.checksum = checksum;
  }
  return run;
}

struct Launcher {
  const char* title;
  std::string prefix;  // the command up to the main class
  double baseline = 0;
};

std::string show(double millis) {
  if (millis < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", millis);
  return text;
}

std::string ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty() || values.front() < 0) return -1;
  return values[values.size() / 2];
}

// The median CPU time of runs of each command, the commands taking turns; the checksum
// of each one's last run.
std::vector<Run> measuredMedians(const std::vector<std::string>& commands, int runs) {
  std::vector<std::vector<double>> times(commands.size());
  std::vector<Run> last(commands.size());
  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      last[i] = runMeasured(commands[i]);
      times[i].push_back(last[i].cpuMillis);
    }
  }
  for (std::size_t i = 0; i < commands.size(); ++i) last[i].cpuMillis = median(times[i]);
  return last;
}

// The commands of every launcher for one program and its arguments.
std::vector<std::string> commandsFor(const Launcher* launchers, int count, const std::string& program) {
  std::vector<std::string> commands;
  for (int i = 0; i < count; ++i) commands.push_back(launchers[i].prefix + " " + program);
  return commands;
}

// The aim against the faster desktop interpreter: allocation at most 0.6 of its time,
// every other kernel, floating point included, at most 0.8.
double allowedRatio(const std::string& kernel) { return kernel == "allocation" ? 0.6 : 0.8; }

// The processor's model name, as /proc/cpuinfo gives it.
std::string processorName() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

void printLoad(const char* when) {
  double load[3];
  if (getloadavg(load, 3) == 3) std::printf("load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void printMachine() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
  std::printf("processor: %s; %d of %ld CPUs usable by this run\n", processorName().c_str(), usable,
              sysconf(_SC_NPROCESSORS_ONLN));
  printLoad("at start");
}

// The path of this program, which runs the debugged launcher's runs (-run-debugged).
std::string selfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "quor_bench";
}

}  // namespace

int main(int argc, char** argv) {
  // quor_bench -run-debugged VMRUN ARGUMENTS...: one run of the debugged launcher.
  if (argc >= 3 && !std::strcmp(argv[1], "-run-debugged")) {
    return quor::bench::runUnderDebugger(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  std::string scale = "1", heap = "16m", vmrun = QUOR_VMRUN;
  int runs = 3;
  bool debugged = false;
  std::vector<std::string> kernels;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-scale") && i + 1 < argc) {
      scale = argv[++i];
    } else if (!std::strcmp(argv[i], "-heapsize") && i + 1 < argc) {
      heap = argv[++i];
    } else if (!std::strcmp(argv[i], "-vmrun") && i + 1 < argc) {
      vmrun = argv[++i];
    } else if (!std::strcmp(argv[i], "-runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "-debugger")) {
      debugged = true;
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr,
                   "usage: quor_bench [-scale N] [-runs N] [-heapsize SIZE] [-vmrun FILE] [-debugger] [kernel...]\n");
      return 2;
    } else {
      kernels.push_back(argv[i]);
    }
  }
  if (kernels.empty()) kernels.assign(std::begin(kKernels), std::end(kKernels));
  const std::string options = " -heapsize " + heap + " -classpath " + QUOR_BENCH_CLASSES;
  const std::string vm = vmrun + options;
  const std::string java = std::string(QUOR_JAVA);
  const std::string javaTail = " -XX:+UseSerialGC -cp " + std::string(QUOR_BENCH_CLASSES);
  enum { kVm, kPlain, kXint, kZero, kDebugged, kMostLaunchers };
  Launcher launchers[kMostLaunchers] = {
      {"vmrun", "QUOR_PRECHECK_REWRITE=1 " + vm},
      {"no-rewrite", "QUOR_PRECHECK_REWRITE=0 " + vm},
      {"java-Xint", java + " -Xint" + javaTail},
      {"java-zero", java + " -zero" + javaTail},
      {"debugged", "QUOR_PRECHECK_REWRITE=1 " + selfPath() + " -run-debugged " + vmrun + options},
  };
  const int kLaunchers = debugged ? kMostLaunchers : kDebugged;
  // The debugged column and its ratio to vmrun, when asked for.
  auto debuggedColumns = [&](const std::string& time, const std::string& share) {
    if (!debugged) return std::string();
    char text[64];
    std::snprintf(text, sizeof text, " %10s %8s", time.c_str(), share.c_str());
    return std::string(text);
  };
  auto debuggedFigures = [&](const double* millis) {
    return debuggedColumns(show(millis[kDebugged]), ratio(millis[kDebugged], millis[kVm]));
  };
  const std::string debuggedTitles = debuggedColumns("debugged", "dbg/vm");

  printMachine();
  // Start-up: the whole CPU time of the smallest program.
  double hello[kMostLaunchers];
  std::vector<Run> hellos = measuredMedians(commandsFor(launchers, kLaunchers, "Hello"), runs);
  for (int i = 0; i < kLaunchers; ++i) hello[i] = hellos[i].cpuMillis;
  std::printf("start-up: CPU milliseconds of a whole Hello run (median of %d)\n", runs);
  std::printf("%-14s %10s %10s %10s %10s %8s %8s%s\n", "program", "vmrun", "no-rewrite", "java-Xint", "java-zero",
              "/Xint", "/zero", debuggedTitles.c_str());
  std::printf("%-14s %10s %10s %10s %10s %8s %8s%s\n\n", "Hello", show(hello[kVm]).c_str(), show(hello[kPlain]).c_str(),
              show(hello[kXint]).c_str(), show(hello[kZero]).c_str(), ratio(hello[kVm], hello[kXint]).c_str(),
              ratio(hello[kVm], hello[kZero]).c_str(), debuggedFigures(hello).c_str());
  std::fflush(stdout);

  std::vector<Run> baselines = measuredMedians(commandsFor(launchers, kLaunchers, "Bench " + scale + " none"), runs);
  for (int i = 0; i < kLaunchers; ++i) launchers[i].baseline = baselines[i].cpuMillis;
  std::printf("scale %s; CPU milliseconds less start-up, median of %d runs; ratios are vmrun / java -Xint,\n"
              "vmrun / java -zero and the pre-check-free vmrun / the faster desktop interpreter%s\n",
              scale.c_str(), runs, debugged ? ";\ndbg/vm is the debugged vmrun / vmrun" : "");
  std::printf("%-14s %10s %10s %10s %10s %8s %8s %8s%s  %s\n", "kernel", "vmrun", "no-rewrite", "java-Xint",
              "java-zero", "/Xint", "/zero", "plain", debuggedTitles.c_str(), "checksum");
  int mismatches = 0, over = 0;
  for (const std::string& kernel : kernels) {
    double millis[kMostLaunchers];
    std::vector<std::string> sums(static_cast<std::size_t>(kLaunchers));
    std::vector<Run> results = measuredMedians(commandsFor(launchers, kLaunchers, "Bench " + scale + " " + kernel), runs);
    for (int i = 0; i < kLaunchers; ++i) {
      const Run& r = results[i];
      millis[i] = r.cpuMillis < 0 ? -1 : std::max(0.0, r.cpuMillis - launchers[i].baseline);
      sums[i] = r.checksum;
    }
    bool same = !sums[kXint].empty();
    for (const std::string& sum : sums) same = same && sum == sums[kXint];
    if (!same) ++mismatches;
    double best = millis[kZero] < 0 ? millis[kXint] : std::min(millis[kXint], millis[kZero]);
    bool slow = millis[kVm] < 0 || best <= 0 || millis[kVm] > allowedRatio(kernel) * best;
    if (slow) ++over;
    std::printf("%-14s %10s %10s %10s %10s %8s %8s %8s%s  %s%s\n", kernel.c_str(), show(millis[kVm]).c_str(),
                show(millis[kPlain]).c_str(), show(millis[kXint]).c_str(), show(millis[kZero]).c_str(),
                ratio(millis[kVm], millis[kXint]).c_str(), ratio(millis[kVm], millis[kZero]).c_str(),
                ratio(millis[kPlain], best).c_str(), debuggedFigures(millis).c_str(), same ? "same" : "DIFFERENT",
                slow ? "  ABOVE AIM" : "");
    std::fflush(stdout);
  }
  printLoad("at end");
  if (over) std::printf("%d kernel(s) above the aim against the faster desktop interpreter\n", over);
  if (mismatches) std::printf("%d kernel(s) did not compute what the desktop JVM computes\n", mismatches);
  return mismatches ? 1 : 0;
}
