// build/bin/http_download_bench: a 10 MB download from the loopback HTTP test server
// through HttpConnection (DownloadBench on vmrun) against the same download by curl, each
// the best of a few whole runs (process start included for both). A benchmark, not a
// test: it prints the figures and the ratio.
#include "net/http/tests/loopback_servers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 3;

// The best wall time of the command in milliseconds, or -1 when its output lacks `expect`.
double bestOf(const std::string& command, const std::string& expect) {
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (out.find(expect) == std::string::npos) {
      std::fprintf(stderr, "unexpected output of %s:\n%s\n", command.c_str(), out.c_str());
      return -1;
    }
    if (best < 0 || ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main() {
  http_test::LoopbackServer server({"http"});
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/big";
  double vm = bestOf(std::string(QUOR_VMRUN) + " -classpath " + QUOR_DOWNLOAD_BENCH_CLASSES + " DownloadBench " + url +
                         " 2>&1",
                     "size 10485760 ");
  double curl = bestOf("curl -s -o /dev/null -w 'size %{size_download}' " + url, "size 10485760");
  if (vm < 0 || curl < 0) return 1;
  std::printf("10 MB over loopback HTTP: HttpConnection on vmrun %.0f ms (%.1f MB/s), curl %.0f ms; ratio %.2f\n", vm,
              10.0 * 1000 / vm, curl, vm / curl);
  return 0;
}
