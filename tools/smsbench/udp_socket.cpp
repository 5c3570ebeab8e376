/*
 * Wraps a bound IPv4 datagram socket together with a pipe that lives as long as the object. A
 * receiving thread sleeps in poll on both descriptors, and a byte written to the pipe wakes it
 * from another thread. Addresses and ports are in host byte order at this interface; they are
 * swapped only where a sockaddr_in is built or text is parsed. Until open has succeeded, sending
 * and receiving just fail.
 */
#include "tools/smsbench/udp_socket.h"

#include "vm/platform/Psai.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

sockaddr_in socketAddress(BenchIpv4 address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(address);
  sa.sin_port = htons(port);
  return sa;
}

}  // namespace

bool BenchLookupIpv4(const std::string& name, BenchIpv4* address) {
  // The platform layer's look-up: the loopback names need no /etc/hosts there.
  std::uint32_t found = 0;
  if (PsaiSocketGetHostByName(name.c_str(), &found) != PSAI_OK) return false;
  *address = found;
  return true;
}

bool BenchParseIpv4(const std::string& text, BenchIpv4* address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  *address = ntohl(parsed.s_addr);
  return true;
}

UdpSocket::UdpSocket() {
  int fds[2];
  // If the pipe cannot be made, both ends stay -1: receive then reports an error at once and
  // interrupt does nothing, while sending still works.
  if (pipe2(fds, O_CLOEXEC) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

UdpSocket::~UdpSocket() {
  close();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

bool UdpSocket::open(BenchIpv4 address, uint16_t port) {
  close();
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in sa = socketAddress(address, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    ::close(fd);
    return false;
  }
  // Stored only after bind has succeeded, so a failed open leaves the object closed, the previous
  // socket included.
  fd_ = fd;
  return true;
}

bool UdpSocket::sendTo(const uint8_t* data, size_t length, BenchIpv4 address, uint16_t port) {
  if (fd_ < 0) return false;
  sockaddr_in sa = socketAddress(address, port);
  ssize_t sent;
  do {
    sent = sendto(fd_, data, length, 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(length);
}

UdpSocket::Wait UdpSocket::receive(uint8_t* buffer, size_t capacity, size_t* length) {
  if (fd_ < 0 || wakeRead_ < 0) return Wait::error;
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::error;
    // The pipe is tested before the socket, so an interrupt wins over a waiting datagram. Its byte
    // is never read, which keeps the pipe readable for later calls, even after a reopen.
    if (fds[1].revents != 0) return Wait::interrupted;
    if (fds[0].revents & POLLIN) break;
    if (fds[0].revents != 0) return Wait::error;
  }
  // MSG_TRUNC makes a cut datagram report its full size.
  ssize_t got = recv(fd_, buffer, capacity, MSG_TRUNC);
  if (got < 0) return errno == EINTR ? receive(buffer, capacity, length) : Wait::error;
  *length = static_cast<size_t>(got);
  return Wait::datagram;
}

void UdpSocket::interrupt() {
  if (wakeWrite_ >= 0) {
    const char wake = 1;
    ssize_t ignored = write(wakeWrite_, &wake, 1);
    (void)ignored;
  }
}

void UdpSocket::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}
