// Server sockets: the seven server slots, the RkServerSocket porting functions and the
// listen, accept and close commands. An accepted connection becomes a client slot.
//
// Socket push (listeners that the push registry starts for registered ports, shared
// with an application's server connection) joins here when the push registry exists:
// it takes server slots the same way and marks them shared.
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

#include "net/socket/connection_events.h"
#include "net/socket/socket_internal.h"
#include "vm/platform/RkPorting.h"

namespace quor::net {

namespace {

constexpr std::int32_t kAddressLength = 8;
constexpr std::int32_t kListenBacklog = 3;

struct ServerSocketSlot {
  std::atomic<std::int32_t> inUse{0};
  std::atomic<std::int32_t> socket{-1};
  std::int32_t port = 0;  // -1: from the dynamic counter at listen
  PsaiSocketAddress local{};
};

ServerSocketSlot serverSlots[kRkServerSocketSlots];
// Process-wide; every listen of a slot opened with port -1 takes the next value.
std::atomic<std::int32_t> dynamicPort{kRkDynamicPortBase};

ServerSocketSlot* slotOf(std::int32_t handle) {
  if (handle < 0 || handle >= kRkServerSocketSlots) return nullptr;
  ServerSocketSlot& slot = serverSlots[handle];
  return slot.inUse ? &slot : nullptr;
}

void freeSlot(ServerSocketSlot& slot) {
  slot.socket = -1;
  slot.port = 0;
  slot.local = {};
  slot.inUse = 0;
}

std::int32_t orError(std::int32_t result) { return result == 0 ? 0 : kSocketError; }

}  // namespace

void performServerListen(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  if (slot && slot->socket >= 0) {
    std::int32_t port = slot->port;
    if (port == -1) {
      port = dynamicPort++;
      if (port > 65535) nxc_printf("[ServerSocket:listenProc] ERROR: no dynamic port left (%d).\n", port);
    }
    // Listeners bind to any address, as the handset's server connections expect.
    PsaiSocketAddress any{0, static_cast<std::uint16_t>(port)};
    if (port >= 0 && port <= 65535 && PsaiSocketBind(slot->socket, &any, kAddressLength) == PSAI_OK &&
        PsaiSocketListen(slot->socket, kListenBacklog) == PSAI_OK) {
      // Port 0 lets the host choose; report the port it bound.
      PsaiSocketAddress bound{};
      std::int32_t size = kAddressLength;
      if (port == 0 && PsaiSocketGetLocalName(slot->socket, &bound, &size) == PSAI_OK) port = bound.port;
      slot->local = {0, static_cast<std::uint16_t>(port)};
      result = 0;
    }
  }
  notifyServerSocket(handle, kCommandListen, result);
}

void performServerAccept(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  PsaiSocketAddress peer{};
  std::int32_t size = kAddressLength;
  std::int32_t accepted = slot ? PsaiSocketAccept(slot->socket, &peer, &size) : -1;
  if (accepted < 0) {
    notifyServerSocketAccept(handle, kSocketError, -1);
    return;
  }
  std::int32_t client = takeAcceptedClientSlot(accepted, peer);
  if (client < 0) {
    // No client slot for it: the connection is closed rather than leaked.
    PsaiSocketClose(accepted);
    notifyServerSocketAccept(handle, kSocketError, -1);
    return;
  }
  notifyServerSocketAccept(handle, 0, client);
}

void performServerClose(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  if (slot) {
    // Closing wakes an accept worker blocked on the listening socket.
    std::int32_t s = slot->socket.exchange(-1);
    if (s >= 0 && closeWaking(s) == PSAI_OK) result = 0;
    freeSlot(*slot);
  }
  notifyServerSocket(handle, kCommandServerClose, result);
}

}  // namespace quor::net

using namespace quor::net;

std::int32_t ServerSocketResourceInitialize() {
  for (ServerSocketSlot& slot : serverSlots) freeSlot(slot);
  return 0;
}

std::int32_t RkServerSocketGetMaxSessions() { return kRkServerSocketSlots; }

std::int32_t RkServerSocketOpen(std::int32_t port) {
  for (std::int32_t i = 0; i < kRkServerSocketSlots; ++i) {
    std::int32_t expected = 0;
    if (!serverSlots[i].inUse.compare_exchange_strong(expected, 1)) continue;
    ServerSocketSlot& slot = serverSlots[i];
    std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
      freeSlot(slot);
      return -1;
    }
    slot.socket = s;
    slot.port = port;
    slot.local = {};
    return i;
  }
  return -1;
}

std::int32_t RkServerSocketListen(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickConnectTask(kCommandListen, handle));
}

std::int32_t RkServerSocketAccept(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickAcceptWorker(handle));
}

std::int32_t RkServerSocketClose(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickCloseTask(kCommandServerClose, handle, -1));
}

std::int32_t RkServerSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length) {
  ServerSocketSlot* slot = slotOf(handle);
  return slot ? formatLocalAddress(slot->socket, buffer, length) : kSocketError;
}

std::int32_t RkServerSocketGetLocalPort(std::int32_t handle) {
  ServerSocketSlot* slot = slotOf(handle);
  return slot ? slot->local.port : kSocketError;
}
