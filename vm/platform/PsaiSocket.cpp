/*
 * Maps the PSAI socket calls onto host sockets, using the host descriptor itself as the PSAI
 * handle, so there is no table to keep in step. Addresses and ports are in host byte order on the
 * PSAI side and are swapped only on the way to and from sockaddr_in. Calls that return a
 * descriptor or a byte count answer -1 on failure; the others report a PSAI result. The only state
 * kept between calls is the local host name's address.
 */
#include "vm/platform/Psai.h"
#include "vm/platform/PsaiThreadControl.h"
#include "vm/platform/loopback_names.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

// IPv4 sockets over BSD sockets. Calls interrupted by a signal are retried after the
// calling PSAI thread has honoured a pending suspend or terminate; sends never raise
// SIGPIPE; name look-ups use the thread-safe resolver, except for the loopback names,
// which are answered here (a fresh machine has no /etc/hosts to answer them).

namespace {

// The call must return a signed value that is negative on failure, with the reason in errno. errno
// is read straight after the call, before psaiSafePoint could change it.
template <typename Call>
auto retryOnInterrupt(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    psaiSafePoint();
  }
}

// Port 80 is 0x0050 and goes out as the bytes 00 50; loopback is 0x7F000001 on the PSAI side.
sockaddr_in toHost(const PsaiSocketAddress& address) {
  sockaddr_in host{};
  host.sin_family = AF_INET;
  host.sin_port = htons(address.port);
  host.sin_addr.s_addr = htonl(address.address);
  return host;
}

PsaiSocketAddress fromHost(const sockaddr_in& host) { return {ntohl(host.sin_addr.s_addr), ntohs(host.sin_port)}; }

// Size of an address as PSAI callers see it, not the host's sockaddr_in.
constexpr std::int32_t kAddressLength = 8;

bool firstIpv4Address(const char* name, std::uint32_t* address) {
  if (quor::isLoopbackName(name)) {
    *address = quor::kLoopbackAddress;
    return true;
  }
  addrinfo hints{};
  // Limits the answers to IPv4, which is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  *address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

PsaiResult setIntOption(std::int32_t s, int level, int name, int value) {
  return setsockopt(s, level, name, &value, sizeof value) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

// Writes four bytes to value and sets length without reading it, so the caller must provide that
// room.
PsaiResult getFlagOption(std::int32_t s, int level, int name, void* value, std::int32_t* length) {
  int flag = 0;
  socklen_t size = sizeof flag;
  if (getsockopt(s, level, name, &flag, &size) != 0) return PSAI_ERR_INVALID;
  // The host may report a set flag as any non-zero number; callers get exactly 0 or 1.
  std::int32_t answer = flag ? 1 : 0;
  std::memcpy(value, &answer, 4);
  *length = 4;
  return PSAI_OK;
}

}  // namespace

std::int32_t PsaiSocketOpen(std::int32_t family, std::int32_t type, std::int32_t protocol) {
  // Close-on-exec keeps the socket out of programs this process starts.
  int s = socket(family, type | SOCK_CLOEXEC, protocol);
  return s < 0 ? -1 : s;
}

// The unnamed last parameter is ignored, because a PSAI address has a fixed size.
PsaiResult PsaiSocketBind(std::int32_t s, const PsaiSocketAddress* address, std::int32_t) {
  if (!address) return PSAI_ERR_INVALID;
  sockaddr_in host = toHost(*address);
  return bind(s, reinterpret_cast<sockaddr*>(&host), sizeof host) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

PsaiResult PsaiSocketConnect(std::int32_t s, const PsaiSocketAddress* address, std::int32_t) {
  if (!address) return PSAI_ERR_INVALID;
  sockaddr_in host = toHost(*address);
  int result = connect(s, reinterpret_cast<sockaddr*>(&host), sizeof host);
  // An interrupted connect must not simply be called again: the attempt is still running, and a
  // second call would report that instead of the outcome.
  if (result < 0 && errno == EINTR) {
    // The connection goes on in the background; wait for its outcome.
    psaiSafePoint();
    int error = 0;
    socklen_t size = sizeof error;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(s, &writable);
    if (retryOnInterrupt([&] { return select(s + 1, nullptr, &writable, nullptr, nullptr); }) < 0) return -1;
    // A socket becomes writable on failure as well as on success; only SO_ERROR tells them apart.
    // A refused connection arrives here with a non-zero error.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return PSAI_ERR_INVALID;
    return PSAI_OK;
  }
  return result == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

// Connects with a time limit: 1 when connected, 0 when the time ran out, 2 when stop asked to give
// up, -1 on failure. The socket is non-blocking meanwhile, so that the wait happens in poll and
// can be left.
std::int32_t PsaiSocketConnectWithin(std::int32_t s, const PsaiSocketAddress* address, std::int32_t ms,
                                     bool (*stop)()) {
  if (!address) return -1;
  int flags = fcntl(s, F_GETFL);
  if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  sockaddr_in host = toHost(*address);
  int result = connect(s, reinterpret_cast<sockaddr*>(&host), sizeof host);
  // 1 if connected at once, 0 if still under way, which includes an interrupted call, and -1 for
  // anything else.
  std::int32_t outcome = result == 0 ? 1 : errno == EINPROGRESS || errno == EINTR ? 0 : -1;
  // A negative limit counts as 0, which makes one attempt without waiting. The steady clock keeps
  // the limit right when the wall clock is changed.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int32_t>(ms, 0));
  while (outcome == 0) {
    if (stop && stop()) {
      outcome = 2;
      break;
    }
    psaiSafePoint();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watched{s, POLLOUT, 0};
    // Waits at most 100 ms at a time so that stop and psaiSafePoint get their turn: 250 ms are
    // spent as about 100, 100 and 50.
    int ready = poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 100)));
    if (ready < 0 && errno != EINTR) outcome = -1;
    // Nothing to report yet, or poll failed; in the latter case the -1 set above ends the loop.
    if (ready <= 0) continue;
    int error = 0;
    socklen_t size = sizeof error;
    outcome = getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 1 : -1;
  }
  // Restores the caller's blocking mode for every outcome. After 0 or 2 the connection attempt has
  // not been cancelled and may still complete on this socket.
  fcntl(s, F_SETFL, flags);
  return outcome;
}

PsaiResult PsaiSocketListen(std::int32_t s, std::int32_t backlog) {
  return listen(s, backlog) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

std::int32_t PsaiSocketAccept(std::int32_t s, PsaiSocketAddress* peer, std::int32_t* length) {
  sockaddr_in host{};
  socklen_t size = sizeof host;
  // The caller's value is replaced, not read: length ends as 8 when the peer is filled in, and
  // keeps the host's address size when peer is null or the accept fails.
  if (length) *length = static_cast<std::int32_t>(sizeof host);
  psaiSafePoint();
  // The close-on-exec flag is asked for again, as an accepted socket does not inherit it from the
  // listening one.
  int accepted = retryOnInterrupt([&] { return accept4(s, reinterpret_cast<sockaddr*>(&host), &size, SOCK_CLOEXEC); });
  if (accepted < 0) return -1;
  if (peer && length && *length >= kAddressLength) {
    *peer = fromHost(host);
    *length = kAddressLength;
  }
  return accepted;
}

// May send less than count; the result is the number of bytes the host accepted, and the caller
// must send the rest. A connection closed by the peer gives -1.
std::int32_t PsaiSocketSend(std::int32_t s, const void* data, std::int32_t count) {
  if (count < 0) return -1;
  psaiSafePoint();
  ssize_t n = retryOnInterrupt([&] { return send(s, data, static_cast<std::size_t>(count), MSG_NOSIGNAL); });
  return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

// On a stream socket 0 for a non-empty buffer means that the peer has finished sending, not that
// data is late.
std::int32_t PsaiSocketRecv(std::int32_t s, void* buffer, std::int32_t size) {
  if (size < 0) return -1;
  psaiSafePoint();
  ssize_t n = retryOnInterrupt([&] { return recv(s, buffer, static_cast<std::size_t>(size), 0); });
  return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

// 1 when readable, 0 when the time ran out, -1 on failure. A negative ms waits without limit and 0
// only looks. A hang-up or socket error also ends the wait with 1, and the next receive then shows
// what happened.
std::int32_t PsaiSocketWaitReadable(std::int32_t s, std::int32_t ms) {
  if (s < 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int32_t>(ms, 0));
  for (;;) {
    psaiSafePoint();
    // Worked out anew on each round, so interruptions do not lengthen the wait. With a negative ms
    // it is not used.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{s, POLLIN, 0};
    int ready = poll(&watched, 1, ms < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;  // a suspend or terminate is honoured first
    return ready < 0 ? -1 : ready > 0 ? 1 : 0;
  }
}

// The unnamed flags and address length are ignored.
std::int32_t PsaiSocketSendto(std::int32_t s, const void* data, std::int32_t count, std::int32_t,
                              const PsaiSocketAddress* address, std::int32_t) {
  if (!address || count < 0) return -1;
  sockaddr_in host = toHost(*address);
  psaiSafePoint();
  ssize_t n = retryOnInterrupt([&] {
    return sendto(s, data, static_cast<std::size_t>(count), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&host),
                  sizeof host);
  });
  return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

// A datagram longer than the buffer fills it; the rest is lost (as the host does).
std::int32_t PsaiSocketRecvfrom(std::int32_t s, void* buffer, std::int32_t size, std::int32_t,
                                PsaiSocketAddress* sender, std::int32_t* length) {
  if (size < 0) return -1;
  // Zeroed so that a socket that reports no sender yields address 0 and port 0.
  sockaddr_in host{};
  socklen_t hostSize = sizeof host;
  psaiSafePoint();
  ssize_t n = retryOnInterrupt([&] {
    return recvfrom(s, buffer, static_cast<std::size_t>(size), 0, reinterpret_cast<sockaddr*>(&host), &hostSize);
  });
  if (n < 0) return -1;
  if (sender && length) {
    *sender = fromHost(host);
    *length = kAddressLength;
  }
  return static_cast<std::int32_t>(n);
}

std::int32_t PsaiSocketAvailable(std::int32_t s) {
  int count = 0;
  if (ioctl(s, FIONREAD, &count) != 0 || count < 0) return -1;
  return count;  // an int never exceeds 0x7FFFFFFF
}

// Not retried when interrupted: on Linux the descriptor is already gone by then, and a second
// close could hit one that another thread has just opened.
PsaiResult PsaiSocketClose(std::int32_t s) { return close(s) == 0 ? PSAI_OK : PSAI_ERR_INVALID; }

PsaiResult PsaiSocketShutdown(std::int32_t s, std::int32_t how) {
  // Indexed by the PSAI value: 0 stops receiving, 1 sending and 2 both. The range check must come
  // before the look-up.
  static const int hows[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
  if (how < 0 || how > 2) return PSAI_ERR_INVALID;
  return shutdown(s, hows[how]) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
}

PsaiResult PsaiSocketGetHostByName(const char* name, std::uint32_t* address) {
  if (!name || !address) return PSAI_ERR_INVALID;
  return firstIpv4Address(name, address) ? PSAI_OK : PSAI_ERR_INVALID;
}

namespace {

// The name of an address: loopback is "localhost" whatever the resolver knows.
bool hostNameOf(std::uint32_t address, char (&found)[NI_MAXHOST]) {
  // Matches this one address only; other addresses of the loopback network go to the resolver.
  if (address == quor::kLoopbackAddress) {
    std::strcpy(found, quor::kLoopbackName);
    return true;
  }
  sockaddr_in host = toHost({address, 0});
  // NI_NAMEREQD makes an address without a name fail instead of returning its digits as text.
  return getnameinfo(reinterpret_cast<sockaddr*>(&host), sizeof host, found, sizeof found, nullptr, 0,
                     NI_NAMEREQD) == 0;
}

}  // namespace

PsaiResult PsaiSocketGetHostByAddr(std::uint32_t address, char* name, std::int32_t size) {
  if (!name || size <= 0) return PSAI_ERR_INVALID;
  char found[NI_MAXHOST];
  if (!hostNameOf(address, found)) return PSAI_ERR_INVALID;
  std::size_t length = std::strlen(found);
  // A name that does not fit is refused, not cut: "localhost" has 9 characters and needs a size of
  // 10.
  if (length + 1 > static_cast<std::size_t>(size)) return PSAI_ERR_INVALID;
  // Clears the whole buffer, which also supplies the terminating zero.
  std::memset(name, 0, static_cast<std::size_t>(size));
  std::memcpy(name, found, length);
  return PSAI_OK;
}

namespace {

// The local host name's first IPv4 address, looked up once for the process: a resolver
// that answers slowly would otherwise stall every caller (the VM thread among them) at
// each local-name query. The name and its address stay as they were at the first query.
bool hostNameAddress(std::uint32_t* address) {
  struct Lookup {
    bool found = false;
    std::uint32_t address = 0;
  };
  // Threads arriving during the first look-up wait for it. A failure is remembered as well, so a
  // name that did not resolve then is not tried again.
  static const Lookup once = [] {
    Lookup lookup;
    char hostName[256] = {};
    // The last byte is withheld from gethostname and stays zero, so the name is terminated even
    // when it was cut.
    lookup.found = gethostname(hostName, sizeof hostName - 1) == 0 && firstIpv4Address(hostName, &lookup.address);
    return lookup;
  }();
  if (once.found) *address = once.address;
  return once.found;
}

// Covers the whole 127 network: 0x7F000101 shifted right by 24 is 0x7F, or 127, just as for
// 0x7F000001.
bool isLoopbackAddress(std::uint32_t address) { return (address >> 24) == 127; }

// The first IPv4 address of a network interface that is up, loopback left out.
bool networkInterfaceAddress(std::uint32_t* address) {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool found = false;
  for (const ifaddrs* i = interfaces; i && !found; i = i->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before its family is read.
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
      continue;
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    found = true;
  }
  // The list is freed only after the address has been copied out of it.
  freeifaddrs(interfaces);
  return found;
}

// The address by which other machines reach a socket bound to every interface: the host
// name's, unless that names loopback (as Debian's /etc/hosts does) or nothing, then a
// network interface's; loopback on a machine without a network.
std::uint32_t machineAddress() {
  std::uint32_t address = 0;
  if (hostNameAddress(&address) && !isLoopbackAddress(address)) return address;
  if (networkInterfaceAddress(&address)) return address;
  return INADDR_LOOPBACK;
}

}  // namespace

// The port is the socket's. The address of a socket bound to every interface is the
// machine's (above); of any other socket, the local host name's first IPv4 address, or
// where the name does not resolve (no /etc/hosts) the socket's own.
PsaiResult PsaiSocketGetLocalName(std::int32_t s, PsaiSocketAddress* address, std::int32_t* length) {
  if (!address || !length) return PSAI_ERR_INVALID;
  sockaddr_in host{};
  socklen_t size = sizeof host;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&host), &size) != 0) return PSAI_ERR_INVALID;
  std::uint32_t local = ntohl(host.sin_addr.s_addr);
  std::uint32_t named = 0;
  // A socket that was never bound also reports the zero address and takes this branch.
  if (local == INADDR_ANY) {
    local = machineAddress();
  } else if (hostNameAddress(&named)) {
    local = named;
  }
  *address = {local, ntohs(host.sin_port)};
  *length = kAddressLength;
  return PSAI_OK;
}

PsaiResult PsaiSocketGetOption(std::int32_t s, std::int32_t option, void* value, std::int32_t* length) {
  if (!value || !length) return PSAI_ERR_INVALID;
  switch (option) {
    case PSAI_SOCKOPT_SNDBUF:
    case PSAI_SOCKOPT_RCVBUF: {
      if (*length < 0) return PSAI_ERR_INVALID;
      // Here length works both ways: it limits what the host may write and then receives the size
      // written. Linux doubles the size it is asked for, so 8192 set earlier reads back as 16384.
      socklen_t size = static_cast<socklen_t>(*length);
      int name = option == PSAI_SOCKOPT_SNDBUF ? SO_SNDBUF : SO_RCVBUF;
      if (getsockopt(s, SOL_SOCKET, name, value, &size) != 0) return PSAI_ERR_INVALID;
      *length = static_cast<std::int32_t>(size);
      return PSAI_OK;
    }
    case PSAI_SOCKOPT_KEEPALIVE:
      return getFlagOption(s, SOL_SOCKET, SO_KEEPALIVE, value, length);
    case PSAI_SOCKOPT_NODELAY:
      return getFlagOption(s, IPPROTO_TCP, TCP_NODELAY, value, length);
    case PSAI_SOCKOPT_LINGER: {
      linger host{};
      socklen_t size = sizeof host;
      if (getsockopt(s, SOL_SOCKET, SO_LINGER, &host, &size) != 0) return PSAI_ERR_INVALID;
      // Two 32-bit words, on or off and then the seconds, so value needs room for 8 bytes whatever
      // length says.
      std::int32_t words[2] = {host.l_onoff ? 1 : 0, host.l_linger};
      std::memcpy(value, words, sizeof words);
      *length = 8;
      return PSAI_OK;
    }
    default:
      return PSAI_ERR_INVALID;
  }
}

PsaiResult PsaiSocketAllowAddressReuse(std::int32_t s) { return setIntOption(s, SOL_SOCKET, SO_REUSEADDR, 1); }

PsaiResult PsaiSocketSetOption(std::int32_t s, std::int32_t option, const void* value, std::int32_t length) {
  if (!value) return PSAI_ERR_INVALID;
  std::int32_t words[2] = {0, 0};
  // Copied into local words because value need not be aligned. Any other length copies nothing and
  // is refused by the option's own check below.
  if (length == 4 || length == 8) std::memcpy(words, value, static_cast<std::size_t>(length));
  switch (option) {
    case PSAI_SOCKOPT_SNDBUF:
    case PSAI_SOCKOPT_RCVBUF:
      if (length != 4) return PSAI_ERR_INVALID;
      return setIntOption(s, SOL_SOCKET, option == PSAI_SOCKOPT_SNDBUF ? SO_SNDBUF : SO_RCVBUF, words[0]);
    case PSAI_SOCKOPT_KEEPALIVE:
    case PSAI_SOCKOPT_NODELAY:
      // Strictly 0 or 1; other non-zero values are refused, not taken as true.
      if (length != 4 || (words[0] != 0 && words[0] != 1)) return PSAI_ERR_INVALID;
      return option == PSAI_SOCKOPT_KEEPALIVE ? setIntOption(s, SOL_SOCKET, SO_KEEPALIVE, words[0])
                                              : setIntOption(s, IPPROTO_TCP, TCP_NODELAY, words[0]);
    case PSAI_SOCKOPT_LINGER: {
      if (length != 8) return PSAI_ERR_INVALID;
      linger host{};
      // When lingering is off the seconds are neither checked nor passed on: {0, 99999} is
      // accepted, {1, 5} lets a close wait up to five seconds, and {1, 65536} is refused.
      if (words[0] != 0) {
        if (words[1] < 0 || words[1] > 65535) return PSAI_ERR_INVALID;
        host.l_onoff = 1;
        host.l_linger = words[1];
      }
      return setsockopt(s, SOL_SOCKET, SO_LINGER, &host, sizeof host) == 0 ? PSAI_OK : PSAI_ERR_INVALID;
    }
    default:
      return PSAI_ERR_INVALID;
  }
}
