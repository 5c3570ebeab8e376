// A small POSIX UDP socket for smsbench: bind, send to an IPv4 address, and a
// receive that another thread can interrupt (close alone does not wake recvfrom on Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address in host byte order.
using BenchIpv4 = uint32_t;
inline constexpr BenchIpv4 kBenchLoopback = 0x7F000001;

// The first IPv4 address of a host name, or nothing when the lookup fails.
bool BenchLookupIpv4(const std::string& name, BenchIpv4* address);
// Dotted-quad text only.
bool BenchParseIpv4(const std::string& text, BenchIpv4* address);

class UdpSocket {
 public:
  UdpSocket();
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  bool open(BenchIpv4 address, uint16_t port);
  bool isOpen() const { return fd_ >= 0; }
  bool sendTo(const uint8_t* data, size_t length, BenchIpv4 address, uint16_t port);

  enum class Wait { datagram, interrupted, error };
  // Receives one datagram into buffer. length is the datagram's full size,
  // which exceeds capacity when it was cut.
  Wait receive(uint8_t* buffer, size_t capacity, size_t* length);
  // Makes the current and every later receive return interrupted.
  void interrupt();
  void close();

 private:
  int fd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};
