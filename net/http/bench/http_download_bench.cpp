// build/bin/http_download_bench: 10 MB from the loopback HTTP test server through
// HttpConnection (DownloadBench on vmrun) against the same download by curl, then 10 MB
// POSTed to the same server through HttpConnection (UploadBench) against curl
// --data-binary. Only the transfers are timed, both warm: the Java side transfers once,
// then times its best of a few transfers inside one VM run; curl's best total time of a
// few runs after a first. A benchmark, not a test: it prints the figures and the ratios.
#include "net/http/tests/loopback_servers.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr int kBytes = 10 * 1024 * 1024;
// The application's heap: the project's default.
constexpr const char* kHeap = "12m";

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

// The best time of the Java class on vmrun, whose output must hold `expect`.
double vmTransferMs(const std::string& bench, const std::string& arguments, const std::string& expect) {
  std::string out = outputOf(std::string(QUOR_VMRUN) + " -heapsize " + kHeap + " -classpath " +
                             QUOR_HTTP_BENCH_CLASSES + " " + bench + " " + arguments + " " +
                             std::to_string(kRuns) + " 2>&1");
  return figureAfter(out, expect, "best ");
}

double curlTransferMs(const std::string& options, const std::string& url, const std::string& expect) {
  const std::string command = "curl -s -o /dev/null " + options + " -w '%{size_download} %{size_upload} total %{time_total}' " + url;
  outputOf(command);  // warm
  double best = -1;
  for (int i = 0; i < kRuns; ++i) {
    double seconds = figureAfter(outputOf(command), expect, "total ");
    if (seconds < 0) return -1;
    if (best < 0 || seconds * 1000 < best) best = seconds * 1000;
  }
  return best;
}

// The file curl uploads: the bytes UploadBench writes, 64 KB pieces of one pattern.
bool writeUploadFile(const std::string& path) {
  std::vector<char> piece(65536);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 7 + 3);
  std::ofstream out(path, std::ios::binary);
  for (int left = kBytes; left > 0; left -= static_cast<int>(piece.size()))
    out.write(piece.data(), std::min<std::streamsize>(left, static_cast<std::streamsize>(piece.size())));
  return static_cast<bool>(out);
}

void report(const char* what, double vm, double curl) {
  std::printf("10 MB %s over loopback HTTP, transfer only, warm: HttpConnection on vmrun %.0f ms (%.1f MB/s), "
              "curl %.0f ms; ratio %.2f\n",
              what, vm, 10.0 * 1000 / vm, curl, vm / curl);
}

}  // namespace

int main() {
  http_test::LoopbackServer server({"http"});
  std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const std::string size = std::to_string(kBytes);

  double vmDown = vmTransferMs("DownloadBench", base + "/big", "size " + size + " ");
  double curlDown = curlTransferMs("", base + "/big", size + " 0 ");
  if (vmDown < 0 || curlDown < 0) return 1;
  report("download", vmDown, curlDown);

  // The server answers a POST with "got " and the bytes it read. curl is kept from
  // waiting for a 100 Continue that the server never sends.
  std::string file = http_test::scratchFolder("http_upload_bench") + "/upload.bin";
  if (!writeUploadFile(file)) return 1;
  double vmUp = vmTransferMs("UploadBench", base + "/post " + size, "answer got " + size + " ");
  double curlUp = curlTransferMs("-H 'Expect:' -H 'Content-Type: application/octet-stream' --data-binary @" + file,
                                 base + "/post", " " + size + " ");
  std::remove(file.c_str());
  if (vmUp < 0 || curlUp < 0) return 1;
  report("upload (POST)", vmUp, curlUp);
  return 0;
}
