/*
 * Hands each connection event to the matching callback of one installed table, or drops it. The
 * callback runs on the thread that calls the notify function, which returns only after it does.
 */
#include "net/socket/connection_events.h"

#include <atomic>

namespace quor::net {

namespace {

// Installed once at start-up, before any worker runs; read by every worker thread.
ConnectionNotifications installed;
std::atomic<bool> haveTable{false};

}  // namespace

void SetConnectionNotifications(const ConnectionNotifications* notifications) {
  // Lowered before the copy and raised after it: a thread that reads the final true also sees the
  // pointers stored before it.
  haveTable = false;
  installed = notifications ? *notifications : ConnectionNotifications{};
  haveTable = notifications != nullptr;
}

// A macro because `member` is a field name; the arguments are evaluated only when a callback
// exists.
#define QUOR_NOTIFY(member, ...)                                  \
  do {                                                            \
    if (haveTable && installed.member) installed.member(__VA_ARGS__); \
  } while (0)

void notifySocket(std::int32_t handle, std::int32_t event, std::int32_t value) {
  QUOR_NOTIFY(socketEvent, handle, event, value);
}
void notifyServerSocket(std::int32_t handle, std::int32_t event, std::int32_t value) {
  QUOR_NOTIFY(serverSocketEvent, handle, event, value);
}
void notifyServerSocketAccept(std::int32_t handle, std::int32_t result, std::int32_t client) {
  QUOR_NOTIFY(serverSocketAccept, handle, result, client);
}
void notifyUdp(std::int32_t handle, std::int32_t type, std::int32_t value) { QUOR_NOTIFY(udpEvent, handle, type, value); }
void notifyUdpReceive(std::int32_t handle, std::int32_t count, std::int32_t addressLength, std::int32_t port) {
  QUOR_NOTIFY(udpReceive, handle, count, addressLength, port);
}
void notifyUdpQuery(std::int32_t value) { QUOR_NOTIFY(udpQuery, value); }
// With commEvent null, serial events are dropped while the table's other callbacks still run.
void notifyComm(std::int32_t handle, std::int32_t event, std::int32_t value) {
  QUOR_NOTIFY(commEvent, handle, event, value);
}

#undef QUOR_NOTIFY

}  // namespace quor::net
