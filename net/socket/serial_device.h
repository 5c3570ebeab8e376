// Our small layer over the host's serial devices (termios), standing in for the port
// file calls the serial ports expect: open exclusively, line settings, queue count,
// reads of what waits and writes with a deadline.
//
// The open is exclusive (TIOCEXCL), the line raw; the queue count is TIOCINQ; writes wait in
// poll with deadlines.
#pragma once

#include <cstdint>
#include <string>

namespace quor::net {

struct SerialLineSettings {
  std::int32_t baudRate;
  std::int32_t bitsPerChar;  // 7 or 8
  std::int32_t stopBits;     // 1 or 2
  std::int32_t parity;       // 0 none, 1 odd, 2 even
  bool autoCts;              // hardware flow control (termios has no separate RTS toggle)
};

// An existing device opened for reading and writing, exclusively; the descriptor or -1.
std::int32_t serialOpen(const std::string& path);
void serialClose(std::int32_t fd);
// 0, or -1 when the device refuses or a value has no host form (a baud rate that is not
// one of the standard rates).
std::int32_t serialApply(std::int32_t fd, const SerialLineSettings& settings);
std::int32_t serialSetBaudRate(std::int32_t fd, std::int32_t baudRate);
// Bytes waiting in the input queue, or -1.
std::int32_t serialAvailable(std::int32_t fd);
// Reads at most count of the bytes that wait, never blocking; the count or -1.
std::int32_t serialReadWaiting(std::int32_t fd, void* buffer, std::int32_t count);
// Writes what the device takes within the time (-1: no limit is not offered; callers
// pass slices); the count written (0 on a time-out) or -1.
std::int32_t serialWriteSome(std::int32_t fd, const void* data, std::int32_t count, std::int32_t milliseconds);

}  // namespace quor::net
