// The loopback peers of the HTTP tests: http_test_server.py run as a child process
// (HTTP, HTTPS, CONNECT proxy, TLS echo), stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace http_test {

class LoopbackServer {
 public:
  // Arguments after the script, for example {"https", "--cert", path, "--key", path}.
  explicit LoopbackServer(const std::vector<std::string>& arguments);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;  // closing it ends the server
  std::uint16_t port_ = 0;
};

// A fresh folder under the build tree for one test's files.
std::string scratchFolder(const std::string& name);
std::string readFile(const std::string& path);

}  // namespace http_test
