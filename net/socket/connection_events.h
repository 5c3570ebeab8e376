// Where the connection workers report their outcomes: the VM host's notifications
// (DmSocketNotifyEvent and its sisters), which post into the connection event queues.
// The networking layer calls them only through this table, so it needs nothing of the
// host to be built and tested; the host installs its posters at start-up and tests
// install recorders. Without an installed table the events are dropped.
#pragma once

#include <cstdint>

namespace quor::net {

struct ConnectionNotifications {
  // TCP socket events 1 connect, 2 send, 3 receive, 4 shutdown, 5 close.
  void (*socketEvent)(std::int32_t handle, std::int32_t event, std::int32_t value) = nullptr;
  // Server socket events 1001 listen, 1002 close.
  void (*serverSocketEvent)(std::int32_t handle, std::int32_t event, std::int32_t value) = nullptr;
  void (*serverSocketAccept)(std::int32_t handle, std::int32_t result, std::int32_t client) = nullptr;
  // UDP types 0 connect, 1 send, 2 close.
  void (*udpEvent)(std::int32_t handle, std::int32_t type, std::int32_t value) = nullptr;
  void (*udpReceive)(std::int32_t handle, std::int32_t count, std::int32_t addressLength, std::int32_t port) = nullptr;
  void (*udpQuery)(std::int32_t value) = nullptr;
  // Serial events 1 connect, 2 read, 3 write, 4 disconnect.
  void (*commEvent)(std::int32_t handle, std::int32_t event, std::int32_t value) = nullptr;
};

// Installs the table (copied); null drops every event again.
void SetConnectionNotifications(const ConnectionNotifications* notifications);

void notifySocket(std::int32_t handle, std::int32_t event, std::int32_t value);
void notifyServerSocket(std::int32_t handle, std::int32_t event, std::int32_t value);
void notifyServerSocketAccept(std::int32_t handle, std::int32_t result, std::int32_t client);
void notifyUdp(std::int32_t handle, std::int32_t type, std::int32_t value);
void notifyUdpReceive(std::int32_t handle, std::int32_t count, std::int32_t addressLength, std::int32_t port);
void notifyUdpQuery(std::int32_t value);
void notifyComm(std::int32_t handle, std::int32_t event, std::int32_t value);

// The porting result of every socket, server-socket and UDP failure.
constexpr std::int32_t kSocketError = -30000;

}  // namespace quor::net
