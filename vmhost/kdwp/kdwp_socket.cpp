// The debugger agent's TCP transport (see kdwp_socket.h).
#include "vmhost/kdwp/kdwp_socket.h"

#include "vm/platform/Psai.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>

namespace quor {

// Carries the debugger's bytes over IPv4 in blocking calls on plain descriptors, with no state
// kept between calls. The listener made here goes to accept, whose result is the connection that
// the send and receive calls work on; the caller owns both and must close them. Failures come back
// as -1 or false. Time limits run on the steady clock, so changes of the system time do not move
// them.
int omKdwpSocket_listen(const char* address, std::int32_t port) {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, address, &where.sin_addr) != 1) {
    ::close(s);
    // inet_pton returns 0 for a malformed address without setting errno, so the reason is set
    // here.
    errno = EINVAL;
    return -1;
  }
  if (::bind(s, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || ::listen(s, 1) != 0) {
    // close may overwrite errno, so the cause of the bind or listen failure is kept across it.
    int error = errno;
    ::close(s);
    errno = error;
    return -1;
  }
  return s;
}

int omKdwpSocket_accept(int listener, std::int32_t seconds, bool (*stop)()) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || (stop && stop())) return -1;
    pollfd p{listener, POLLIN, 0};
    // Waiting at most 250 ms at a time lets stop be asked about four times a second, however far
    // off the deadline is.
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 250)));
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      // A client that gave up before it was accepted does not end the wait for another.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return -1;
    }
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return c;
  }
}

int omKdwpSocket_waitReadable(int socket, std::int32_t ms) { return PsaiSocketWaitReadable(socket, ms); }

bool omKdwpSocket_send(int socket, const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return; the SIGPIPE raised
    // otherwise ends the process by default.
    ssize_t n = ::send(socket, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

// One read into the rest of the buffer, which it advances; false on an error or the peer's close.
bool receiveSome(int socket, char** p, std::size_t* length) {
  ssize_t n = 0;
  do {
    n = ::recv(socket, *p, *length, 0);
  } while (n < 0 && errno == EINTR);
  // 0 bytes means the peer closed. A request for zero bytes could return 0 as well, so callers
  // must ask for at least one.
  if (n <= 0) return false;
  *p += n;
  *length -= static_cast<std::size_t>(n);
  return true;
}

}  // namespace

// A plain blocking read: the socket's own receive time-out, when it has one, still applies.
bool omKdwpSocket_recv(int socket, void* data, std::size_t length) {
  auto* p = static_cast<char*>(data);
  while (length > 0)
    if (!receiveSome(socket, &p, &length)) return false;
  return true;
}

bool omKdwpSocket_recvWithin(int socket, void* data, std::size_t length, std::int32_t ms) {
  // One deadline covers the whole buffer: with 5000 ms, a first part that arrives after 4900
  // leaves 100 for the rest. On false, some bytes may already have been taken from the socket.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto* p = static_cast<char*>(data);
  while (length > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wait{socket, POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !receiveSome(socket, &p, &length)) return false;
  }
  return true;
}

void omKdwpSocket_close(int socket, std::int32_t lingerMs) {
  if (socket < 0) return;
  if (lingerMs > 0) {
    // Let the peer read what was sent and close its end first.
    ::shutdown(socket, SHUT_WR);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lingerMs);
    char sink[256];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || omKdwpSocket_waitReadable(socket, static_cast<std::int32_t>(left.count())) <= 0) break;
      // Input is drained because closing with unread data can make TCP reset the connection, and
      // the peer could then lose what it has not read yet.
      if (::recv(socket, sink, sizeof sink, 0) <= 0) break;
    }
  }
  ::shutdown(socket, SHUT_RDWR);
  ::close(socket);
}

}  // namespace quor
