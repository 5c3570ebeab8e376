// The proxy's connections and handshakes (see wire_link.h).
#include "tools/debugproxy/wire_link.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "vmhost/kdwp/kdwp_socket.h"

namespace quor::debugproxy {

namespace {

// The array holds the 14 letters and a closing NUL. The length below takes one off sizeof, 15 - 1
// = 14, because the NUL never goes on the wire.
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

// Tries each resolved address in turn and returns the first socket that connects, or -1. *error
// can be filled even on success: if the first address refuses and the second accepts, it still
// holds the refusal, so callers must go by the returned socket.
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
    // Set before connect, because on Linux the send timeout bounds connect as well.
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
  // Id 0 is sent here and checked again in the reply, so an answer to anything else is refused.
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
  // The header is tested before the body is read, since an error reply need not carry a greeting.
  // failed() comes last because it tells about the readString before it.
  if (!reply.header().isReply() || reply.packetId() != 0 || reply.header().errorCode != 0 ||
      reply.readString() != kAgentGreeting || reply.failed()) {
    *error = "the peer is not a KDWP debugger agent";
    return false;
  }
  return true;
}

}  // namespace

// Takes over the socket, which the destructor closes. The limits are set here too because sockets
// from acceptDebugger have not been through connectOnce.
WireLink::WireLink(int socket, std::uint32_t packetLimit) : socket_(socket), packetLimit_(packetLimit) {
  limitBlockingCalls(socket_);
}

WireLink::~WireLink() {
  close();
  ::close(socket_);
}

// Closes the link and returns false, so that callers can write "return done || fail(why)".
bool WireLink::fail(const std::string& why) {
  close(why);
  return false;
}

// The first reason wins: a reader woken by this shutdown calls fail("closed"), which finds closed_
// set and leaves error_ alone. Only shutdown is used here. The descriptor itself lives until the
// destructor, so a thread still blocked on it cannot end up on a reused number.
void WireLink::close(const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(errorLock_);
    if (closed_) return;
    error_ = why;
    closed_ = true;
  }
  ::shutdown(socket_, SHUT_RDWR);
}

// Leaves closed_ unset, so sendBytes goes on working. A later close() may still replace the reason
// stored here.
void WireLink::stopReading(const std::string& why) {
  {
    std::lock_guard<std::mutex> lock(errorLock_);
    if (closed_ || readingStopped_) return;
    error_ = why;
    readingStopped_ = true;
  }
  ::shutdown(socket_, SHUT_RD);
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
  // Held for the whole send, so that packets from two threads cannot mix on the wire. close()
  // takes only errorLock_ and can therefore cut short a send that is blocked here.
  std::lock_guard<std::mutex> lock(sendLock_);
  if (closed_) return false;
  return omKdwpSocket_send(socket_, data, length) || fail("the peer closed the link or stopped reading");
}

bool WireLink::receive(omKdwpInStream* packet, std::int32_t firstByteMs) {
  // Woken by the peer's bytes, its close, or close() here (shutdown makes the socket readable).
  if (readingStopped_) return false;
  // The wait returns 0 for a timeout and a negative value for a failure. After a positive result
  // both flags are read again, because a shutdown from another thread also ends the wait.
  int ready = closed_ ? -1 : omKdwpSocket_waitReadable(socket_, firstByteMs);
  if (ready == 0) return fail("the peer said nothing in time");
  if (ready < 0 || closed_) return fail("closed");
  // Returns without fail(), which would close the link and stop the sends that stopReading() still
  // allows.
  if (readingStopped_) return false;
  std::uint8_t head[kKdwpHeaderBytes];
  if (!receiveBytes(head, sizeof head)) return false;
  std::uint32_t length = 0;
  KdwpHeader header;
  if (!kdwpDecodeHeader(head, &length, &header, packetLimit_)) {
    return fail("the peer sent a packet length of " + std::to_string(length));
  }
  // The length on the wire counts the header too. The subtraction relies on kdwpDecodeHeader
  // having refused anything shorter, or it would wrap round to a huge size. A packet of just a
  // header leaves data empty and skips the second read.
  std::vector<std::uint8_t> data(length - kKdwpHeaderBytes);
  if (!data.empty() && !receiveBytes(data.data(), data.size())) return false;
  *packet = omKdwpInStream(header, std::move(data));
  return true;
}

bool WireLink::send(const omKdwpOutStream& packet) {
  // Encoded into one buffer and sent with one call, so header and body go out under a single hold
  // of sendLock_.
  std::vector<std::uint8_t> bytes = packet.encode();
  return sendBytes(bytes.data(), bytes.size());
}

int listenOnLoopback(std::uint16_t port, std::uint16_t* taken) {
  int listener = omKdwpSocket_listen("127.0.0.1", port);
  if (listener < 0) return -1;
  // Asks the socket for its port, as port 0 lets the system choose one. *taken is written only on
  // success.
  sockaddr_in bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    omKdwpSocket_close(listener);
    return -1;
  }
  *taken = ntohs(bound.sin_port);
  return listener;
}

namespace {

// A connection whose handshake is still coming, read as its bytes arrive.
struct Greeting {
  // -1 once the peer is turned away or its socket has passed to a WireLink.
  int socket;
  std::chrono::steady_clock::time_point deadline;
  std::size_t received = 0;
  // Not NUL-terminated; only the first received bytes are set.
  char said[kJdwpHandshakeBytes];
};

constexpr std::size_t kMostGreetings = 16;

// Only marks the entry, so it can be called while looping over the list. acceptDebugger erases
// marked entries at the start of its next round.
void turnAway(Greeting& g, const char* why) {
  std::fprintf(stderr, "quor_debug_proxy: turned away a peer that %s\n", why);
  omKdwpSocket_close(g.socket);
  g.socket = -1;
}

// Reads what the peer has sent; true once its whole handshake is the debugger's.
bool readGreeting(Greeting& g) {
  // Asks for no more than the missing bytes, so anything sent after the handshake stays in the
  // socket for the WireLink. The count is never 0 here, because a complete greeting leaves the
  // list.
  ssize_t n = ::recv(g.socket, g.said + g.received, kJdwpHandshakeBytes - g.received, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n <= 0) {
    turnAway(g, "closed before its handshake");
    return false;
  }
  g.received += static_cast<std::size_t>(n);
  // Compares just what has come so far, so a wrong first byte is enough to turn a peer away.
  // "JDWP-" matches over 5 bytes and waits for the other 9.
  if (std::memcmp(g.said, kJdwpHandshake, g.received) != 0) {
    turnAway(g, "is not a JDWP debugger");
    return false;
  }
  return g.received == kJdwpHandshakeBytes;
}

}  // namespace

std::unique_ptr<WireLink> acceptDebugger(int listener, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::vector<Greeting> greetings;
  std::unique_ptr<WireLink> debugger;
  while (!debugger) {
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    for (Greeting& g : greetings) {
      if (g.socket >= 0 && now >= g.deadline) turnAway(g, "said no handshake in time");
    }
    // Must run before waits is built: below, waits[i + 1] belongs to greetings[i], with the
    // listener at index 0.
    greetings.erase(std::remove_if(greetings.begin(), greetings.end(), [](const Greeting& g) { return g.socket < 0; }),
                    greetings.end());
    // The listener and every connection whose handshake is coming, so that a silent one
    // does not hold up the next.
    std::vector<pollfd> waits{{listener, POLLIN, 0}};
    for (const Greeting& g : greetings) waits.push_back({g.socket, POLLIN, 0});
    // Wakes at least every 250 ms, so that deadlines are checked even when no peer sends anything.
    int ready = ::poll(waits.data(), waits.size(), 250);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    for (std::size_t i = 0; i < greetings.size() && !debugger; ++i) {
      if (!(waits[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) || !readGreeting(greetings[i])) continue;
      debugger = std::make_unique<WireLink>(greetings[i].socket, kDebuggerPacketLimit);
      // The link owns the socket now; without the -1 the loop at the end would close it as well.
      greetings[i].socket = -1;
    }
    if (debugger || !(waits[0].revents & POLLIN)) continue;
    int socket = omKdwpSocket_accept(listener, 1);
    if (socket < 0) continue;
    Greeting g{};
    g.socket = socket;
    // Counted from the accept and never extended, so sending one byte at a time gains a peer
    // nothing.
    g.deadline = std::chrono::steady_clock::now() + kPeerSeconds;
    greetings.push_back(g);
    // The 17th entry pushes out the front one, which has waited longest.
    if (greetings.size() > kMostGreetings) turnAway(greetings.front(), "said no handshake while others waited");
  }
  for (Greeting& g : greetings) {
    if (g.socket >= 0) omKdwpSocket_close(g.socket);
  }
  return debugger;
}

// Sent as bare bytes, since the handshake has no packet header.
bool answerDebugger(WireLink& debugger) { return debugger.sendBytes(kJdwpHandshake, kJdwpHandshakeBytes); }

std::unique_ptr<WireLink> connectAgent(const std::string& host, std::uint16_t port,
                                       std::chrono::steady_clock::time_point deadline, std::string* error,
                                       const std::function<void(const std::string&)>& notice) {
  // The pauses run 50, 100, 200, 400, 800 and then 1000 ms.
  auto pause = std::chrono::milliseconds(50);
  for (bool first = true;; first = false) {
    int socket = connectOnce(host, port, error);
    if (socket >= 0) {
      auto link = std::make_unique<WireLink>(socket, kAgentPacketLimit);
      // Only a failed connect is tried again. A failed handshake ends the call, and destroying the
      // link closes its socket.
      return kdwpHandshake(*link, error) ? std::move(link) : nullptr;
    }
    // Gives up when the next try would not start before the deadline. The first try is made even
    // if the deadline has already passed.
    if (std::chrono::steady_clock::now() + pause >= deadline) return nullptr;
    if (first && notice) notice(*error);
    // The VM may not listen yet: try again, less often as time goes on.
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(1000));
  }
}

}  // namespace quor::debugproxy
