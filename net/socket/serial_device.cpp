/*
 * Turns host serial devices into descriptors that other code reads, writes and queries. serialOpen
 * yields a non-blocking descriptor, serialApply then puts its line in raw mode, and the transfer
 * functions rely on the non-blocking mode to report an empty or full queue as 0 instead of
 * waiting. No state is kept between calls, so the caller owns the descriptor until serialClose.
 */
#include "net/socket/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quor::net {

namespace {

struct BaudEntry {
  std::int32_t rate;
  speed_t speed;
};

constexpr BaudEntry kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// On Linux the B constants are codes, not the rates themselves, so a rate must match the table
// exactly; 9601 is refused and speed stays unset.
bool speedOf(std::int32_t rate, speed_t* speed) {
  for (const BaudEntry& entry : kBaudRates) {
    if (entry.rate == rate) {
      *speed = entry.speed;
      return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t serialOpen(const std::string& path) {
  if (path.empty()) return -1;
  int fd;
  do {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the device
    // from becoming the process's controlling terminal.
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void serialClose(std::int32_t fd) {
  if (fd < 0) return;
  ioctl(fd, TIOCNXCL);
  ::close(fd);
}

std::int32_t serialApply(std::int32_t fd, const SerialLineSettings& settings) {
  termios line{};
  speed_t speed;
  if (tcgetattr(fd, &line) != 0 || !speedOf(settings.baudRate, &speed)) return -1;
  cfmakeraw(&line);
  line.c_cflag |= CLOCAL | CREAD;
  // Clears the size, stop, parity and flow bits, so nothing of the device's earlier setup
  // survives; 7 bits with even parity then ends as CS7 and PARENB without PARODD.
  line.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
  line.c_cflag |= settings.bitsPerChar == 7 ? CS7 : CS8;
  if (settings.stopBits == 2) line.c_cflag |= CSTOPB;
  if (settings.parity != 0) line.c_cflag |= PARENB | (settings.parity == 1 ? PARODD : 0);
  if (settings.autoCts) line.c_cflag |= CRTSCTS;
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  return tcsetattr(fd, TCSANOW, &line) == 0 ? 0 : -1;
}

std::int32_t serialSetBaudRate(std::int32_t fd, std::int32_t baudRate) {
  termios line{};
  speed_t speed;
  if (tcgetattr(fd, &line) != 0 || !speedOf(baudRate, &speed)) return -1;
  cfsetispeed(&line, speed);
  cfsetospeed(&line, speed);
  return tcsetattr(fd, TCSANOW, &line) == 0 ? 0 : -1;
}

std::int32_t serialAvailable(std::int32_t fd) {
  int waiting = 0;
  if (ioctl(fd, TIOCINQ, &waiting) != 0) return -1;
  return waiting;
}

std::int32_t serialReadWaiting(std::int32_t fd, void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  ssize_t n;
  do {
    n = ::read(fd, buffer, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN ? 0 : -1;
  return static_cast<std::int32_t>(n);
}

std::int32_t serialWriteSome(std::int32_t fd, const void* data, std::int32_t count, std::int32_t milliseconds) {
  pollfd ready{fd, POLLOUT, 0};
  int polled;
  do {
    polled = poll(&ready, 1, milliseconds);
  } while (polled < 0 && errno == EINTR);
  if (polled < 0) return -1;
  if (polled == 0) return 0;
  if (ready.revents & (POLLERR | POLLNVAL)) return -1;
  ssize_t n;
  do {
    n = ::write(fd, data, static_cast<size_t>(count));
  } while (n < 0 && errno == EINTR);
  // The queue may have filled again since poll; 0 tells the caller to try once more.
  if (n < 0) return errno == EAGAIN ? 0 : -1;
  return static_cast<std::int32_t>(n);
}

}  // namespace quor::net
