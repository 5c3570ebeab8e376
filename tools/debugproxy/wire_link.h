// The proxy's two connections and their handshakes: the debugger's (JDWP; the proxy
// listens on loopback and answers "JDWP-Handshake") and the VM agent's (KDWP; the proxy
// connects and handshakes with the vendor command set 128). Both carry packets of one
// format (vmhost/kdwp/kdwp_stream.h).
//
// Both peers are untrusted. A length is checked before anything is allocated for it; a
// packet that has begun must be complete within kPeerSeconds, and a send must go out
// within the same time, or the link closes; close() from another thread wakes a reader
// that waits for the next packet.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "vmhost/kdwp/kdwp_stream.h"

namespace quor::debugproxy {

constexpr std::chrono::seconds kPeerSeconds{30};
// The debugger's commands are small; the agent's replies can carry a large array.
constexpr std::uint32_t kDebuggerPacketLimit = 1u << 20;
constexpr std::uint32_t kAgentPacketLimit = 64u << 20;

class WireLink {
 public:
  WireLink(int socket, std::uint32_t packetLimit);
  ~WireLink();
  WireLink(const WireLink&) = delete;
  WireLink& operator=(const WireLink&) = delete;

  // The next packet, waiting for its first byte without limit or at most firstByteMs;
  // false once the peer has closed, broken the link, sent a header that lies or not begun
  // in time (error() says which).
  bool receive(omKdwpInStream* packet, std::int32_t firstByteMs = -1);
  // False when the peer is gone or does not take the bytes in time (the link is closed then).
  bool send(const omKdwpOutStream& packet);
  bool sendBytes(const void* data, std::size_t length);
  bool receiveBytes(void* data, std::size_t length);
  // Wakes every reader and writer; every later call fails. Any thread.
  void close(const std::string& why = "closed");
  // Wakes a reader and fails every later receive, while sends still go out: what is owed
  // to the peer (a reply already on its way) reaches it before the link closes. Any thread.
  void stopReading(const std::string& why);
  bool closed() const { return closed_; }
  std::string error() const;

 private:
  bool fail(const std::string& why);

  int socket_;
  std::uint32_t packetLimit_;
  std::mutex sendLock_;
  mutable std::mutex errorLock_;
  std::string error_;
  std::atomic<bool> closed_{false};
  std::atomic<bool> readingStopped_{false};
};

// Listens on 127.0.0.1:port (0 takes a free port): the socket and the port, or -1.
int listenOnLoopback(std::uint16_t port, std::uint16_t* taken);
// The first peer within the limit whose whole "JDWP-Handshake" has come (not answered yet:
// answerDebugger). Handshakes are read side by side, so that a peer that stays silent
// does not hold up the next; a peer that says anything else, or nothing within
// kPeerSeconds, is turned away. Null when the limit passes.
std::unique_ptr<WireLink> acceptDebugger(int listener, std::chrono::seconds limit);
// "JDWP-Handshake" back: the debugger may send its commands. False when it is gone.
bool answerDebugger(WireLink& debugger);
// The agent at host:port, tried again until it accepts or the deadline passes, then the
// vendor handshake; null with the reason in *error. notice hears why the first try failed
// when there is time for more.
std::unique_ptr<WireLink> connectAgent(const std::string& host, std::uint16_t port,
                                       std::chrono::steady_clock::time_point deadline, std::string* error,
                                       const std::function<void(const std::string&)>& notice = nullptr);

}  // namespace quor::debugproxy
