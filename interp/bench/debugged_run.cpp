// The debugged run (see debugged_run.h): the least a debugger does, the greeting and then
// reading what the agent sends, so that the time measured is the VM's.
#include "interp/bench/debugged_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace quor::bench {

namespace {

constexpr int kConnectSeconds = 30;
constexpr int kQuietSeconds = 600;  // the longest a kernel may run without a packet
constexpr std::uint8_t kReplyFlag = 0x80;

int freePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = -1;
  if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port = ntohs(a.sin_port);
  }
  if (s >= 0) ::close(s);
  return port;
}

// Connects to the VM's debug port, retrying while the VM starts up.
int connectTo(int port, pid_t vm) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
  while (std::chrono::steady_clock::now() < deadline && ::waitpid(vm, nullptr, WNOHANG) == 0) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    ::close(s);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

bool readFully(int fd, std::uint8_t* to, std::size_t count) {
  while (count > 0) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kQuietSeconds * 1000) <= 0) return false;
    ssize_t n = ::read(fd, to, count);
    if (n <= 0) return false;
    to += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

std::uint32_t bigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The agent's greeting command: the debugger's name and its protocol version 1.2.
bool greet(int fd) {
  const char name[] = "quor_bench";
  std::uint8_t packet[11 + 4 + sizeof name - 1 + 2];
  std::uint32_t length = sizeof packet, nameLength = sizeof name - 1;
  for (int i = 0; i < 4; ++i) {
    packet[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    packet[4 + i] = 0;  // id 0
    packet[11 + i] = static_cast<std::uint8_t>(nameLength >> (24 - 8 * i));
  }
  packet[8] = 0;
  packet[9] = 128;
  packet[10] = 1;
  for (std::uint32_t i = 0; i < nameLength; ++i) packet[15 + i] = static_cast<std::uint8_t>(name[i]);
  packet[15 + nameLength] = 1;
  packet[16 + nameLength] = 2;
  return ::write(fd, packet, sizeof packet) == static_cast<ssize_t>(sizeof packet);
}

// One console character as UTF-8.
void putConsole(std::uint32_t c) {
  if (c < 0x80) {
    std::putchar(static_cast<int>(c));
  } else if (c < 0x800) {
    std::putchar(static_cast<int>(0xC0 | c >> 6));
    std::putchar(static_cast<int>(0x80 | (c & 0x3F)));
  } else {
    std::putchar(static_cast<int>(0xE0 | (c >> 12 & 0x0F)));
    std::putchar(static_cast<int>(0x80 | (c >> 6 & 0x3F)));
    std::putchar(static_cast<int>(0x80 | (c & 0x3F)));
  }
}

// Reads the agent's packets until the link closes, printing its console output.
void followAgent(int fd) {
  std::uint8_t head[11];
  while (readFully(fd, head, sizeof head)) {
    std::uint32_t length = bigEndian(head);
    if (length < sizeof head || length > (1u << 24)) return;
    std::vector<std::uint8_t> body(length - sizeof head);
    if (!readFully(fd, body.data(), body.size())) return;
    bool command = !(head[8] & kReplyFlag);
    if (command && head[9] == 200 && head[10] == 1 && body.size() >= 4) putConsole(bigEndian(body.data()));
  }
}

}  // namespace

int runUnderDebugger(const std::string& vmrun, const std::vector<std::string>& arguments) {
  int port = freePort();
  if (port < 0) return 1;
  std::fflush(stdout);
  pid_t vm = ::fork();
  if (vm < 0) return 1;
  if (vm == 0) {
    std::vector<std::string> args = {vmrun, "-debugger", "-port", std::to_string(port)};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int fd = connectTo(port, vm);
  if (fd < 0) {
    ::kill(vm, SIGKILL);  // it would wait for its debugger for a long time
  } else {
    if (greet(fd)) followAgent(fd);
    ::close(fd);
  }
  std::fflush(stdout);
  int status = 0;
  if (::waitpid(vm, &status, 0) != vm) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace quor::bench
