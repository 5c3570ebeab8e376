// build/bin/http_download_bench: a 10 MB download from the loopback HTTP test server
// through HttpConnection (DownloadBench on vmrun) against the same download by curl. Only
// the transfers are timed, both warm: DownloadBench downloads once, then times its best
// of a few downloads inside one VM run; curl's best total time of a few runs after a
// first. A benchmark, not a test: it prints the figures and the ratio.
#include "net/http/tests/loopback_servers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRuns = 3;

std::string outputOf(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The number after `label` in the output, or -1 when the output lacks `expect`.
double figureAfter(const std::string& out, const std::string& expect, const std::string& label) {
  std::size_t at = out.find(label);
  if (out.find(expect) == std::string::npos || at == std::string::npos) {
    std::fprintf(stderr, "unexpected output:\n%s\n", out.c_str());
    return -1;
  }
  return std::atof(out.c_str() + at + label.size());
}

double vmTransferMs(const std::string& url) {
  std::string out = outputOf(std::string(QUOR_VMRUN) + " -classpath " + QUOR_DOWNLOAD_BENCH_CLASSES +
                             " DownloadBench " + url + " " + std::to_string(kRuns) + " 2>&1");
  return figureAfter(out, "size 10485760 ", "best ");
}

double curlTransferMs(const std::string& url) {
  const std::string command = "curl -s -o /dev/null -w 'size %{size_download} total %{time_total}' " + url;
  outputOf(command);  // warm
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    double seconds = figureAfter(outputOf(command), "size 10485760", "total ");
    if (seconds < 0) return -1;
    if (best < 0 || seconds * 1000 < best) best = seconds * 1000;
  }
  return best;
}

}  // namespace

int main() {
  http_test::LoopbackServer server({"http"});
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/big";
  double vm = vmTransferMs(url);
  double curl = curlTransferMs(url);
  if (vm < 0 || curl < 0) return 1;
  std::printf("10 MB over loopback HTTP, transfer only, warm: HttpConnection on vmrun %.0f ms (%.1f MB/s), "
              "curl %.0f ms; ratio %.2f\n",
              vm, 10.0 * 1000 / vm, curl, vm / curl);
  return 0;
}
