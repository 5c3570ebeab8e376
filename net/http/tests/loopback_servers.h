// The loopback peers of the HTTP tests: http_test_server.py run as a child process
// (HTTP, HTTPS, CONNECT proxy, TLS echo), stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace http_test {

class LoopbackServer {
 public:
  // Arguments after the script, for example {"https", "--cert", path, "--key", path}.
  explicit LoopbackServer(const std::vector<std::string>& arguments);
  // Python's stock http.server serving folder on loopback.
  static std::unique_ptr<LoopbackServer> stockHttpServer(const std::string& folder);
  // openssl s_server on loopback with the identity given: mode "-www" answers every
  // request with its status page, "-WWW" with the file of folder that the path names.
  // After the answer it sends its close_notify and keeps TCP open.
  static std::unique_ptr<LoopbackServer> opensslServer(const std::string& mode, const std::string& cert,
                                                       const std::string& key, const std::string& folder);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // Runs the command in folder (when given); the first of its output lines that
  // portFormat matches gives the port, as its "%u".
  LoopbackServer(std::vector<std::string> command, const char* portFormat, const std::string& folder = "");
  pid_t pid_ = -1;
  int input_ = -1;  // closing it ends the script's servers
  bool stock_ = false;  // a stock server is ended by a signal
  std::uint16_t port_ = 0;
};

// A TCP listener on loopback: a test accepts from it, or leaves the connections in its
// backlog, never answered.
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  int fd() const { return fd_; }
  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A fresh folder under the build tree for one test's files.
std::string scratchFolder(const std::string& name);
std::string readFile(const std::string& path);

}  // namespace http_test
