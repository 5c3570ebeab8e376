/*
 * Runs server programs as child processes for tests, opens a bare loopback listener and handles
 * scratch files. The factories and the public constructor choose a command line and an output
 * pattern; one private constructor spawns the command and reads the child's output until the
 * pattern yields the port. The destructor ends the child and reaps it.
 */
#include "net/http/tests/loopback_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace http_test {

namespace {

std::vector<std::string> scriptCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"python3", HTTP_TEST_SERVER_SCRIPT};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

}  // namespace

LoopbackServer::LoopbackServer(const std::vector<std::string>& arguments)
    : LoopbackServer(scriptCommand(arguments), "PORT %u") {}

// The -u keeps Python from buffering its piped output, which would hold back the line with the
// port; port 0 lets the system pick a free one.
std::unique_ptr<LoopbackServer> LoopbackServer::stockHttpServer(const std::string& folder) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer({"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder},
                            "Serving HTTP on 127.0.0.1 port %u"));
  server->stock_ = true;
  return server;
}

std::unique_ptr<LoopbackServer> LoopbackServer::opensslServer(const std::string& mode, const std::string& cert,
                                                              const std::string& key, const std::string& folder) {
  std::unique_ptr<LoopbackServer> server(new LoopbackServer(
      {"openssl", "s_server", mode, "-accept", "127.0.0.1:0", "-cert", cert, "-key", key}, "ACCEPT 127.0.0.1:%u",
      folder));
  server->stock_ = true;
  return server;
}

LoopbackServer::LoopbackServer(std::vector<std::string> words, const char* portFormat, const std::string& folder) {
  int toChild[2], fromChild[2];
  // Close-on-exec keeps these ends out of other children, where a stray copy of the write end
  // would stop this child from seeing end of input. The dup2 copies on 0 and 1 lose the flag and
  // so survive.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  // The pointers reach into words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error(std::string("cannot start ") + argv[0]);
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  // With the parent's write end closed, a child that dies early gives end of file below instead of
  // a blocked read.
  close(fromChild[1]);
  input_ = toChild[1];
  FILE* out = fdopen(fromChild[0], "r");
  unsigned port = 0;
  // Whole lines: a server that writes the rest of the line after the port must not meet a
  // closed pipe.
  char line[512];
  while (out && port == 0 && std::fgets(line, sizeof line, out)) {
    if (std::sscanf(line, portFormat, &port) != 1) port = 0;
  }
  if (port == 0) throw std::runtime_error("test server did not start");
  std::fclose(out);
  port_ = static_cast<std::uint16_t>(port);
}

LoopbackServer::~LoopbackServer() {
  close(input_);
  if (stock_) kill(pid_, SIGTERM);
  int status = 0;
  // Polls up to 200 times 10 ms, about two seconds, before the child is killed.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
}

LoopbackListener::LoopbackListener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so bind picks a free one and getsockname writes it back here.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 4) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() { close(fd_); }

std::string scratchFolder(const std::string& name) {
  std::filesystem::path folder = std::filesystem::path(HTTP_TEST_SCRATCH_ROOT) / name;
  // Clears what an earlier run left. The name must be relative, as an absolute one would replace
  // the root.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

// An unreadable file gives an empty string, just as an empty file does.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace http_test
