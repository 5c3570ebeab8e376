// The proxy's connections and handshakes (see wire_link.h).
#include "tools/debugproxy/wire_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "vmhost/kdwp/kdwp_socket.h"

namespace quor::debugproxy {

namespace {

constexpr char kJdwpHandshake[] = "JDWP-Handshake";
constexpr std::size_t kJdwpHandshakeBytes = sizeof kJdwpHandshake - 1;
constexpr const char* kAgentGreeting = "KVM Reference Debugger Interface";

// Reads and writes that stall end after the peer's time; a read that waits for the next
// packet polls first, without this limit.
void limitBlockingCalls(int socket) {
  timeval limit{static_cast<time_t>(kPeerSeconds.count()), 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

int connectOnce(const std::string& host, std::uint16_t port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0) {
    *error = "cannot resolve " + host + ": " + ::gai_strerror(status);
    return -1;
  }
  int connected = -1;
  for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
    int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    limitBlockingCalls(s);
    if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
      // Events and replies are small packets a person waits for: no coalescing delay.
      int one = 1;
      ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      connected = s;
    } else {
      *error = std::strerror(errno);
      ::close(s);
    }
  }
  ::freeaddrinfo(found);
  return connected;
}

// Set 128 command 1 {name, major 1, minor 2}: method indexes then count from 1, so that no
// method id is 0. The agent sends nothing before its reply.
bool kdwpHandshake(WireLink& agent, std::string* error) {
  omKdwpOutStream hello = omKdwpOutStream::command(0, 128, 1);
  hello.writeString("quor_debug_proxy");
  hello.writeByte(1);
  hello.writeByte(2);
  omKdwpInStream reply;
  auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kPeerSeconds);
  if (!agent.send(hello) || !agent.receive(&reply, static_cast<std::int32_t>(limit.count()))) {
    *error = "the VM closed the link during the handshake (" + agent.error() + ")";
    return false;
  }
  if (!reply.header().isReply() || reply.packetId() != 0 || reply.header().errorCode != 0 ||
      reply.readString() != kAgentGreeting || reply.failed()) {
    *error = "the peer is not a KDWP debugger agent";
    return false;
  }
  return true;
}

}  // namespace

WireLink::WireLink(int socket, std::uint32_t packetLimit) : socket_(socket), packetLimit_(packetLimit) {
  limitBlockingCalls(socket_);
}

WireLink::~WireLink() {
  close();
  ::close(socket_);
}

bool WireLink::fail(const std::string& why) {
  close(why);
  return false;
}

void WireLink::close(const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(errorLock_);
    if (closed_) return;
    error_ = why;
    closed_ = true;
  }
  ::shutdown(socket_, SHUT_RDWR);
}

std::string WireLink::error() const {
  std::lock_guard<std::mutex> lock(errorLock_);
  return error_;
}

bool WireLink::receiveBytes(void* data, std::size_t length) {
  if (closed_) return false;
  return omKdwpSocket_recv(socket_, data, length) || fail("the peer closed the link or stalled");
}

bool WireLink::sendBytes(const void* data, std::size_t length) {
  std::lock_guard<std::mutex> lock(sendLock_);
  if (closed_) return false;
  return omKdwpSocket_send(socket_, data, length) || fail("the peer closed the link or stopped reading");
}

bool WireLink::receive(omKdwpInStream* packet, std::int32_t firstByteMs) {
  // Woken by the peer's bytes, its close, or close() here (shutdown makes the socket readable).
  int ready = closed_ ? -1 : omKdwpSocket_waitReadable(socket_, firstByteMs);
  if (ready == 0) return fail("the peer said nothing in time");
  if (ready < 0 || closed_) return fail("closed");
  std::uint8_t head[kKdwpHeaderBytes];
  if (!receiveBytes(head, sizeof head)) return false;
  std::uint32_t length = 0;
  KdwpHeader header;
  if (!kdwpDecodeHeader(head, &length, &header, packetLimit_)) {
    return fail("the peer sent a packet length of " + std::to_string(length));
  }
  std::vector<std::uint8_t> data(length - kKdwpHeaderBytes);
  if (!data.empty() && !receiveBytes(data.data(), data.size())) return false;
  *packet = omKdwpInStream(header, std::move(data));
  return true;
}

bool WireLink::send(const omKdwpOutStream& packet) {
  std::vector<std::uint8_t> bytes = packet.encode();
  return sendBytes(bytes.data(), bytes.size());
}

int listenOnLoopback(std::uint16_t port, std::uint16_t* taken) {
  int listener = omKdwpSocket_listen("127.0.0.1", port);
  if (listener < 0) return -1;
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    omKdwpSocket_close(listener);
    return -1;
  }
  *taken = ntohs(bound.sin_port);
  return listener;
}

std::unique_ptr<WireLink> acceptDebugger(int listener, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    int socket = omKdwpSocket_accept(listener, static_cast<std::int32_t>(left.count()));
    if (socket < 0) return nullptr;
    auto link = std::make_unique<WireLink>(socket, kDebuggerPacketLimit);
    char said[kJdwpHandshakeBytes];
    if (link->receiveBytes(said, sizeof said) && std::memcmp(said, kJdwpHandshake, sizeof said) == 0 &&
        link->sendBytes(kJdwpHandshake, kJdwpHandshakeBytes)) {
      return link;
    }
    std::fprintf(stderr, "quor_debug_proxy: turned away a peer that is not a JDWP debugger\n");
  }
}

std::unique_ptr<WireLink> connectAgent(const std::string& host, std::uint16_t port, std::chrono::seconds limit,
                                       std::string* error) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  auto pause = std::chrono::milliseconds(50);
  for (;;) {
    int socket = connectOnce(host, port, error);
    if (socket >= 0) {
      auto link = std::make_unique<WireLink>(socket, kAgentPacketLimit);
      return kdwpHandshake(*link, error) ? std::move(link) : nullptr;
    }
    if (std::chrono::steady_clock::now() + pause >= deadline) return nullptr;
    // The VM may not listen yet: try again, less often as time goes on.
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

}  // namespace quor::debugproxy
