// quor_bench: runs the CPU kernels of Bench.java on vmrun (with and without the
// pre-check rewriter) and on the desktop JVM's interpreter (java -Xint), and prints
// the times and their ratios per kernel.
//   quor_bench [-scale N] [-heapsize SIZE] [kernel...]
// Each kernel runs in a process of its own; its time is the CPU time of that process
// less that of a run of no kernel (start-up and shutdown), which keeps the figures
// usable on a machine that other work shares. The desktop JVM runs with its serial
// collector, so that it, like the VM, spends one thread on the program.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kKernels[] = {"calls",  "allocation", "strings", "collections",
                                "arrays", "longs",      "doubles", "synchronized"};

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

}  // namespace

int main(int argc, char** argv) {
  std::string scale = "1", heap = "16m";
  std::vector<std::string> kernels;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-scale") && i + 1 < argc) {
      scale = argv[++i];
    } else if (!std::strcmp(argv[i], "-heapsize") && i + 1 < argc) {
      heap = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: quor_bench [-scale N] [-heapsize SIZE] [kernel...]\n");
      return 2;
    } else {
      kernels.push_back(argv[i]);
    }
  }
  if (kernels.empty()) kernels.assign(std::begin(kKernels), std::end(kKernels));
  const std::string vm = std::string(QUOR_VMRUN) + " -heapsize " + heap + " -classpath " + QUOR_BENCH_CLASSES;
  Launcher launchers[] = {
      {"vmrun", "QUOR_PRECHECK_REWRITE=1 " + vm},
      {"no-rewrite", "QUOR_PRECHECK_REWRITE=0 " + vm},
      {"java-Xint", std::string(QUOR_JAVA) + " -Xint -XX:+UseSerialGC -cp " + QUOR_BENCH_CLASSES},
  };
  for (Launcher& l : launchers) l.baseline = runMeasured(l.prefix + " Bench " + scale + " none").cpuMillis;

  std::printf("scale %s; CPU milliseconds less start-up; ratios are vmrun / java -Xint\n", scale.c_str());
  std::printf("%-14s %10s %10s %10s %8s %12s  %s\n", "kernel", "vmrun", "no-rewrite", "java-Xint", "ratio",
              "ratio-plain", "checksum");
  int mismatches = 0;
  for (const std::string& kernel : kernels) {
    double millis[3];
    std::string sums[3];
    for (int i = 0; i < 3; ++i) {
      Run r = runMeasured(launchers[i].prefix + " Bench " + scale + " " + kernel);
      millis[i] = r.cpuMillis < 0 ? -1 : std::max(0.0, r.cpuMillis - launchers[i].baseline);
      sums[i] = r.checksum;
    }
    bool same = !sums[2].empty() && sums[0] == sums[2] && sums[1] == sums[2];
    if (!same) ++mismatches;
    std::printf("%-14s %10s %10s %10s %8s %12s  %s\n", kernel.c_str(), show(millis[0]).c_str(), show(millis[1]).c_str(),
                show(millis[2]).c_str(), ratio(millis[0], millis[2]).c_str(), ratio(millis[1], millis[2]).c_str(),
                same ? "same" : "DIFFERENT");
    std::fflush(stdout);
  }
  if (mismatches) std::printf("%d kernel(s) did not compute what the desktop JVM computes\n", mismatches);
  return mismatches ? 1 : 0;
}
