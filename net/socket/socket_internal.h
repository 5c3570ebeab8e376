// Internal: what the TCP client and server socket modules share, the client slot
// table (an accept fills a client slot) and the TCP worker tasks with their rings.
#pragma once

#include <atomic>
#include <cstdint>

#include "net/socket/connection_tasks.h"
#include "net/socket/rk_socket.h"
#include "vm/platform/Psai.h"

namespace quor::net {

// Buffer sizes as the application set them (Linux reports twice the value); 0 unset.
struct SocketBufferSizes {
  std::int32_t sendSet = 0;
  std::int32_t receiveSet = 0;
};

// The porting options (RK_SOCKET_OPTION_*) on a connected socket, shared by TCP and
// secure sockets: 0 or the value read, -30000 for a bad socket or option.
std::int32_t setSocketOption(std::int32_t socket, std::int32_t option, std::int32_t value, SocketBufferSizes& sizes);
std::int32_t getSocketOption(std::int32_t socket, std::int32_t option, const SocketBufferSizes& sizes);

struct ClientSocketSlot {
  std::atomic<std::int32_t> inUse{0};
  std::atomic<std::int32_t> socket{-1};
  char host[kRkSocketHostMax + 1] = {};
  std::int32_t port = 0;
  PsaiSocketAddress remote{};
  SocketBufferSizes bufferSizes;
};

extern ClientSocketSlot gClientSockets[kRkSocketSlots];

// Takes a free client slot for an accepted socket and peer; its index, or -1.
std::int32_t takeAcceptedClientSlot(std::int32_t socket, const PsaiSocketAddress& peer);

// Commands of the connect and close tasks.
enum : std::int32_t {
  kCommandConnect = 1,
  kCommandShutdown = 4,
  kCommandClose = 5,
  kCommandListen = 1001,
  kCommandServerClose = 1002,
};

// Kicks of the TCP rings: 0 queued, -1 not.
std::int32_t kickConnectTask(std::int32_t command, std::int32_t handle);
std::int32_t kickCloseTask(std::int32_t command, std::int32_t handle, std::int32_t argument);
std::int32_t kickSendTask(std::int32_t handle, const void* data, std::int32_t length);
std::int32_t kickReceiveWorker(std::int32_t handle, void* buffer, std::int32_t size);
std::int32_t kickAcceptWorker(std::int32_t serverHandle);

// Commands performed by the tasks, defined by the module of their kind.
void performClientConnect(std::int32_t handle);
void performClientShutdown(std::int32_t handle, std::int32_t direction);
void performClientClose(std::int32_t handle);
void performServerListen(std::int32_t handle);
void performServerClose(std::int32_t handle);
void performServerAccept(std::int32_t handle);

// Closes a socket so that a worker blocked on it in recv, recvfrom or accept returns:
// the platform close alone does not wake it.
std::int32_t closeWaking(std::int32_t socket);

// The local address of a socket as dotted text (the machine's address, as resolving
// its own name gives it); its length or -30000.
std::int32_t formatLocalAddress(std::int32_t socket, char* buffer, std::int32_t length);

}  // namespace quor::net
