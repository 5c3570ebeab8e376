// TCP client sockets: the three client slots, the RkSocket porting functions and the
// commands the TCP tasks run for them.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "net/socket/connection_events.h"
#include "net/socket/socket_internal.h"

namespace quor::net {

// Holds the client connections and carries out their commands. Opening only claims a slot and
// stores host and port; connect, send, receive, shutdown and close check the handle and queue
// work, and the perform functions later run on the task threads and report by event. Address,
// port, available and option calls act at once on the caller's thread. Both sides meet in the slot
// table, where inUse decides who owns a slot and socket is -1 while there is no connection. After
// a successful open, a slot is given back by the close command.
ClientSocketSlot gClientSockets[kRkSocketSlots];

namespace {

constexpr std::int32_t kAddressLength = 8;

// A handle of a taken slot; a stale or free one is refused, so it never acts on a
// socket that now belongs to another connection.
ClientSocketSlot* slotOf(std::int32_t handle) {
  if (handle < 0 || handle >= kRkSocketSlots) return nullptr;
  ClientSocketSlot& slot = gClientSockets[handle];
  return slot.inUse ? &slot : nullptr;
}

// Leaves inUse alone, so the caller still owns the slot while its fields change. It forgets the
// socket number without closing it; whoever calls this must have dealt with the socket before.
void clearSlot(ClientSocketSlot& slot) {
  slot.socket = -1;
  slot.host[0] = 0;
  slot.port = 0;
  slot.remote = {};
  slot.bufferSizes = {};
}

// Takes the first free slot; -1 when all are in use.
std::int32_t takeSlot() {
  for (std::int32_t i = 0; i < kRkSocketSlots; ++i) {
    // Set anew for each slot, because a failed exchange overwrites it with the value it found. The
    // exchange is atomic, so two threads opening at once cannot get the same slot.
    std::int32_t expected = 0;
    if (gClientSockets[i].inUse.compare_exchange_strong(expected, 1)) return i;
  }
  return -1;
}

std::int32_t orError(std::int32_t result) { return result == 0 ? 0 : kSocketError; }

}  // namespace

// The slot starts out connected, so it has no host name and its port is -1; the peer is kept as
// the remote address. On -1 the socket still belongs to the caller, which has to close it.
std::int32_t takeAcceptedClientSlot(std::int32_t socket, const PsaiSocketAddress& peer) {
  std::int32_t index = takeSlot();
  if (index < 0) return -1;
  ClientSocketSlot& slot = gClientSockets[index];
  clearSlot(slot);
  slot.socket = socket;
  slot.port = -1;
  slot.remote = peer;
  return index;
}

void performClientConnect(std::int32_t handle) {
  ClientSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  std::uint32_t address = 0;
  if (slot && PsaiSocketGetHostByName(slot->host, &address) == PSAI_OK) {
    // Stored as soon as the name resolves, so the remote address can be read even if the connect
    // then fails.
    slot->remote = {address, static_cast<std::uint16_t>(slot->port)};
    std::int32_t s = PsaiSocketOpen(AF_INET, SOCK_STREAM, 0);
    if (s >= 0) {
      // Stored before the connect, which may block, so that a close running meanwhile on the close
      // task finds the socket. After a failed connect it stays here until the slot is closed.
      slot->socket = s;
      if (PsaiSocketConnect(s, &slot->remote, kAddressLength) == PSAI_OK) result = 0;
    }
  }
  notifySocket(handle, 1, result);
}

void performClientShutdown(std::int32_t handle, std::int32_t direction) {
  ClientSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  // The socket stays in the slot after a shutdown in any direction; only a close releases it.
  if (slot && slot->socket >= 0 && PsaiSocketShutdown(slot->socket, direction) == PSAI_OK) result = 0;
  notifySocket(handle, 4, result);
}

void performClientClose(std::int32_t handle) {
  ClientSocketSlot* slot = slotOf(handle);
  std::int32_t result = kSocketError;
  if (slot) {
    // Closing wakes a receive worker blocked on this socket; it reports its failure.
    std::int32_t s = slot->socket.exchange(-1);
    // The exchange hands the socket to one closer only, and other threads read -1 from then on. A
    // slot that was never connected has no socket: it is freed all the same, but the event carries
    // kSocketError.
    if (s >= 0 && closeWaking(s) == PSAI_OK) result = 0;
    clearSlot(*slot);
    // Given back last, so that a new open cannot claim the slot while it is being cleared.
    slot->inUse = 0;
  }
  notifySocket(handle, 5, result);
}

std::int32_t closeWaking(std::int32_t socket) {
  PsaiSocketShutdown(socket, 2);  // fails on an unconnected socket, but wakes its waiters
  // Only the result of the close counts, since the shutdown may fail on a socket that closes
  // normally.
  return PsaiSocketClose(socket);
}

std::int32_t formatLocalAddress(std::int32_t socket, char* buffer, std::int32_t length) {
  PsaiSocketAddress local{};
  std::int32_t size = kAddressLength;
  if (socket < 0 || PsaiSocketGetLocalName(socket, &local, &size) != PSAI_OK) return kSocketError;
  return RkFormatDottedAddress(local.address, buffer, length);
}

}  // namespace quor::net

using namespace quor::net;

std::int32_t RkFormatDottedAddress(std::uint32_t address, char* buffer, std::int32_t length) {
  char text[16];
  std::int32_t used = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    std::uint32_t byte = (address >> shift) & 0xFF;
    if (byte >= 100) text[used++] = static_cast<char>('0' + byte / 100);
    if (byte >= 10) text[used++] = static_cast<char>('0' + byte / 10 % 10);
    text[used++] = static_cast<char>('0' + byte % 10);
    if (shift > 0) text[used++] = '.';
  }
  if (!buffer || used > length) return kSocketError;
  std::memcpy(buffer, text, static_cast<std::size_t>(used));
  return used;
}

// Marks every slot free without closing sockets, so it belongs before the first open.
std::int32_t SocketResourceInitialize() {
  for (ClientSocketSlot& slot : gClientSockets) {
    clearSlot(slot);
    slot.inUse = 0;
  }
  return 0;
}

std::int32_t RkSocketGetMaxSessions() { return kRkSocketSlots; }

std::int32_t RkSocketOpen(const char* host, std::int32_t hostLength, std::int32_t port) {
  // The host field holds 255 bytes and a terminator: a longer name is refused, not cut.
  if (!host || hostLength < 0 || hostLength > kRkSocketHostMax) return -1;
  std::int32_t index = takeSlot();
  if (index < 0) return -1;
  ClientSocketSlot& slot = gClientSockets[index];
  clearSlot(slot);
  // The name is taken by length and need not be terminated by the caller; the terminator is added
  // below.
  std::memcpy(slot.host, host, static_cast<std::size_t>(hostLength));
  slot.host[hostLength] = 0;
  slot.port = port;
  return index;
}

// A result of 0 means queued, not connected; the outcome comes with the event. The slot is looked
// up again on the task, as it may be closed in between.
std::int32_t RkSocketConnect(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickConnectTask(kCommandConnect, handle));
}

std::int32_t RkSocketSend(std::int32_t handle, const void* data, std::int32_t length) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickSendTask(handle, data, length));
}

std::int32_t RkSocketReceive(std::int32_t handle, void* buffer, std::int32_t size) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickReceiveWorker(handle, buffer, size));
}

std::int32_t RkSocketAvailable(std::int32_t handle) {
  ClientSocketSlot* slot = slotOf(handle);
  if (!slot) return kSocketError;
  std::int32_t available = PsaiSocketAvailable(slot->socket);
  return available < 0 ? kSocketError : available;
}

std::int32_t RkSocketShutdown(std::int32_t handle, std::int32_t how) {
  if (!slotOf(handle)) return kSocketError;
  // Maps 1, 2 and 3 to the platform's directions 0, 1 and 2, so 3 shuts down both ways. Other
  // values pass through unchanged.
  std::int32_t direction = how == 1 ? 0 : how == 2 ? 1 : how == 3 ? 2 : how;
  return orError(kickCloseTask(kCommandShutdown, handle, direction));
}

// The handle stays valid until the close task has run, so the slot cannot be reused right after
// this returns.
std::int32_t RkSocketClose(std::int32_t handle) {
  if (!slotOf(handle)) return kSocketError;
  return orError(kickCloseTask(kCommandClose, handle, -1));
}

std::int32_t RkSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length) {
  ClientSocketSlot* slot = slotOf(handle);
  return slot ? formatLocalAddress(slot->socket, buffer, length) : kSocketError;
}

std::int32_t RkSocketGetLocalPort(std::int32_t handle) {
  ClientSocketSlot* slot = slotOf(handle);
  PsaiSocketAddress local{};
  std::int32_t size = kAddressLength;
  // Asked of the socket itself, because the local port is not kept in the slot.
  if (!slot || slot->socket < 0 || PsaiSocketGetLocalName(slot->socket, &local, &size) != PSAI_OK) return kSocketError;
  return local.port;
}

std::int32_t RkSocketGetAddress(std::int32_t handle, char* buffer, std::int32_t length) {
  ClientSocketSlot* slot = slotOf(handle);
  return slot ? RkFormatDottedAddress(slot->remote.address, buffer, length) : kSocketError;
}

std::int32_t RkSocketGetPort(std::int32_t handle) {
  ClientSocketSlot* slot = slotOf(handle);
  // This is the remote port, not the one given at open: a slot opened for port 443 reads 0 until
  // its name has been resolved.
  return slot ? slot->remote.port : kSocketError;
}

std::int32_t RkSocketOptionFromJava(std::int32_t javaOption) {
  // Indexed by the Java option number, so the order matters: 0 is delay, 1 linger, 2 keepalive, 3
  // and 4 the receive and send buffers. Numbers outside 0 to 4 are returned unchanged.
  static constexpr std::int32_t kMap[] = {RK_SOCKET_OPTION_DELAY, RK_SOCKET_OPTION_LINGER, RK_SOCKET_OPTION_KEEPALIVE,
                                          RK_SOCKET_OPTION_RCVBUF, RK_SOCKET_OPTION_SNDBUF};
  return javaOption >= 0 && javaOption < 5 ? kMap[javaOption] : javaOption;
}

std::int32_t quor::net::setSocketOption(std::int32_t s, std::int32_t option, std::int32_t value, SocketBufferSizes& sizes) {
  if (s < 0) return kSocketError;
  switch (option) {
    case RK_SOCKET_OPTION_DELAY: {
      // The option is the inverse of the platform's: delay 0 turns no-delay on, any other value
      // turns it off.
      std::int32_t noDelay = value == 0 ? 1 : 0;
      return orError(PsaiSocketSetOption(s, PSAI_SOCKOPT_NODELAY, &noDelay, 4));
    }
    case RK_SOCKET_OPTION_KEEPALIVE: {
      std::int32_t on = value != 0 ? 1 : 0;
      return orError(PsaiSocketSetOption(s, PSAI_SOCKOPT_KEEPALIVE, &on, 4));
    }
    case RK_SOCKET_OPTION_LINGER: {
      // A switch and a time: 5 gives {1, 5}, while 0 or a negative value gives {0, 0} and turns
      // lingering off.
      std::int32_t linger[2] = {value > 0 ? 1 : 0, value > 0 ? value : 0};
      return orError(PsaiSocketSetOption(s, PSAI_SOCKOPT_LINGER, linger, 8));
    }
    case RK_SOCKET_OPTION_RCVBUF:
    case RK_SOCKET_OPTION_SNDBUF: {
      bool send = option == RK_SOCKET_OPTION_SNDBUF;
      // The size is recorded only once the platform has accepted it, so a refused one leaves the
      // earlier record in place.
      if (PsaiSocketSetOption(s, send ? PSAI_SOCKOPT_SNDBUF : PSAI_SOCKOPT_RCVBUF, &value, 4) != PSAI_OK) {
        return kSocketError;
      }
      (send ? sizes.sendSet : sizes.receiveSet) = value;
      return 0;
    }
    default:
      return kSocketError;
  }
}

std::int32_t quor::net::getSocketOption(std::int32_t s, std::int32_t option, const SocketBufferSizes& sizes) {
  if (s < 0) return kSocketError;
  // Two values because linger fills both; the other options use the first alone.
  std::int32_t value[2] = {0, 0};
  std::int32_t size = sizeof value;
  switch (option) {
    case RK_SOCKET_OPTION_DELAY:
      if (PsaiSocketGetOption(s, PSAI_SOCKOPT_NODELAY, value, &size) != PSAI_OK) return kSocketError;
      return value[0] ? 0 : 1;
    case RK_SOCKET_OPTION_KEEPALIVE:
      if (PsaiSocketGetOption(s, PSAI_SOCKOPT_KEEPALIVE, value, &size) != PSAI_OK) return kSocketError;
      return value[0] ? 1 : 0;
    case RK_SOCKET_OPTION_LINGER:
      if (PsaiSocketGetOption(s, PSAI_SOCKOPT_LINGER, value, &size) != PSAI_OK) return kSocketError;
      // With lingering off the result is 0, whatever time the platform reports beside it.
      return value[0] ? value[1] : 0;
    case RK_SOCKET_OPTION_RCVBUF:
    case RK_SOCKET_OPTION_SNDBUF: {
      bool send = option == RK_SOCKET_OPTION_SNDBUF;
      // Linux doubles a size on set; the application sees the size it set.
      std::int32_t set = send ? sizes.sendSet : sizes.receiveSet;
      // After setting 8192, Linux would report 16384, but this returns 8192. A size never set is
      // read from the platform and returned as reported.
      if (set > 0) return set;
      if (PsaiSocketGetOption(s, send ? PSAI_SOCKOPT_SNDBUF : PSAI_SOCKOPT_RCVBUF, value, &size) != PSAI_OK) {
        return kSocketError;
      }
      return value[0];
    }
    default:
      return kSocketError;
  }
}

std::int32_t RkSocketSetOption(std::int32_t handle, std::int32_t option, std::int32_t value) {
  ClientSocketSlot* slot = slotOf(handle);
  // The sizes are remembered per slot and cleared with it, so a new connection does not see those
  // of the last one.
  return slot ? setSocketOption(slot->socket, option, value, slot->bufferSizes) : kSocketError;
}

std::int32_t RkSocketGetOption(std::int32_t handle, std::int32_t option) {
  ClientSocketSlot* slot = slotOf(handle);
  return slot ? getSocketOption(slot->socket, option, slot->bufferSizes) : kSocketError;
}
