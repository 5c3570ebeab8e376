// quor_bench: runs the CPU kernels of Bench.java on vmrun (with and without the
// pre-check rewriter) and on the desktop JVM's interpreter (java -Xint), and prints
// the times and their ratios per kernel.
//   quor_bench [-scale N] [-heapsize SIZE] [kernel...]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct KernelResult {
  long millis = -1;
  std::string checksum;
};

using Results = std::map<std::string, KernelResult>;

// Runs a command and collects its "kernel <name> <ms> <checksum>" lines.
Results runKernels(const std::string& command, std::vector<std::string>* order) {
  Results results;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return results;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string tag, name;
    KernelResult r;
    if (!(in >> tag >> name >> r.millis >> r.checksum) || tag != "kernel") {
      std::fprintf(stderr, "  | %s", line);
      continue;
    }
    if (order && std::find(order->begin(), order->end(), name) == order->end()) order->push_back(name);
    results[name] = r;
  }
  int status = pclose(pipe);
  if (status != 0) std::fprintf(stderr, "quor_bench: '%s' ended with status %d\n", command.c_str(), status);
  return results;
}

std::string ratio(const KernelResult& a, const KernelResult& b) {
  if (a.millis < 0 || b.millis <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(a.millis) / static_cast<double>(b.millis));
  return text;
}

std::string millis(const KernelResult& r) { return r.millis < 0 ? "-" : std::to_string(r.millis); }

}  // namespace

int main(int argc, char** argv) {
  std::string scale = "1", heap = "16m", kernels;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-scale") && i + 1 < argc) {
      scale = argv[++i];
    } else if (!std::strcmp(argv[i], "-heapsize") && i + 1 < argc) {
      heap = argv[++i];
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: quor_bench [-scale N] [-heapsize SIZE] [kernel...]\n");
      return 2;
    } else {
      kernels += std::string(" ") + argv[i];
    }
  }
  const std::string program = std::string(" Bench ") + scale + kernels + " 2>&1";
  const std::string vm = std::string(QUOR_VMRUN) + " -heapsize " + heap + " -classpath " + QUOR_BENCH_CLASSES;
  std::vector<std::string> order;
  std::printf("scale %s; times in ms; ratios are vmrun / java -Xint\n", scale.c_str());
  std::fflush(stdout);
  Results rewritten = runKernels("QUOR_PRECHECK_REWRITE=1 " + vm + program, &order);
  Results plain = runKernels("QUOR_PRECHECK_REWRITE=0 " + vm + program, &order);
  Results jvm = runKernels(std::string(QUOR_JAVA) + " -Xint -cp " + QUOR_BENCH_CLASSES + program, &order);

  std::printf("%-14s %10s %10s %10s %10s %10s  %s\n", "kernel", "vmrun", "no-rewrite", "java-Xint", "ratio",
              "ratio-plain", "checksum");
  int mismatches = 0;
  for (const std::string& name : order) {
    const KernelResult &a = rewritten[name], &b = plain[name], &j = jvm[name];
    bool same = a.checksum == j.checksum && b.checksum == j.checksum;
    if (!same) ++mismatches;
    std::printf("%-14s %10s %10s %10s %10s %10s  %s\n", name.c_str(), millis(a).c_str(), millis(b).c_str(),
                millis(j).c_str(), ratio(a, j).c_str(), ratio(b, j).c_str(), same ? "same" : "DIFFERENT");
  }
  if (mismatches) std::printf("%d kernel(s) computed a different result than the desktop JVM\n", mismatches);
  return mismatches ? 1 : 0;
}
