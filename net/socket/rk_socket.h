// TCP client sockets and server sockets at the porting level: three client slots and
// seven server slots, handles are slot indexes. Every blocking step is queued on the
// TCP worker tasks (connect task, close task, send task, one receive worker per client
// slot, one accept worker per server slot) and reported through the connection
// notifications (net/socket/connection_events.h). Results: 0 queued, -30000 failure.
//
// Call order at platform start: SocketResourceInitialize, SocketTaskInitialize,
// ServerSocketResourceInitialize; at stop SocketTaskFinalize.
//
// A stale or free handle is refused, so it never acts on another connection's socket; an
// accepted socket with no free client slot is closed (its accept event reports -30000); a
// server listening on port 0 reports the port the host chose. Push listeners allow address
// reuse, so a registered port is bound again after a power cycle while its last connections
// linger in TIME_WAIT. The buffer-size options read back what the application set (Linux
// doubles them).
#pragma once

#include <cstdint>

std::int32_t SocketResourceInitialize();
std::int32_t SocketTaskInitialize();  // 0, or -1 at the first task that cannot be made
void SocketTaskFinalize();
std::int32_t ServerSocketResourceInitialize();

// ---- Client sockets -----------------------------------------------------------------

constexpr std::int32_t kRkSocketSlots = 3;
constexpr std::int32_t kRkSocketHostMax = 255;

// Porting options.
enum : std::int32_t {
  RK_SOCKET_OPTION_DELAY = 1,
  RK_SOCKET_OPTION_KEEPALIVE = 2,
  RK_SOCKET_OPTION_LINGER = 3,
  RK_SOCKET_OPTION_RCVBUF = 4,
  RK_SOCKET_OPTION_SNDBUF = 5,
};

std::int32_t RkSocketGetMaxSessions();
// A free slot with the host and port; no socket yet. -1 when all slots are taken or the
// host is longer than 255 bytes.
std::int32_t RkSocketOpen(const char* host, std::int32_t hostLength, std::int32_t port);
std::int32_t RkSocketConnect(std::int32_t handle);
// data and buffer must stay valid until the send or receive event.
std::int32_t RkSocketSend(std::int32_t handle, const void* data, std::int32_t length);
std::int32_t RkSocketReceive(std::int32_t handle, void* buffer, std::int32_t size);
std::int32_t RkSocketAvailable(std::int32_t handle);
// how: 1 input, 2 output, 3 both.
std::int32_t RkSocketShutdown(std::int32_t handle, std::int32_t how);
std::int32_t RkSocketClose(std::int32_t handle);
std::int32_t RkSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length);
std::int32_t RkSocketGetLocalPort(std::int32_t handle);
std::int32_t RkSocketGetAddress(std::int32_t handle, char* buffer, std::int32_t length);
std::int32_t RkSocketGetPort(std::int32_t handle);
std::int32_t RkSocketSetOption(std::int32_t handle, std::int32_t option, std::int32_t value);
std::int32_t RkSocketGetOption(std::int32_t handle, std::int32_t option);

// The Java socket API's option codes (0 delay, 1 linger, 2 keep-alive, 3 receive buffer,
// 4 send buffer) as porting options; other codes pass unchanged.
std::int32_t RkSocketOptionFromJava(std::int32_t javaOption);

// ---- Server sockets -----------------------------------------------------------------

constexpr std::int32_t kRkServerSocketSlots = 7;
constexpr std::int32_t kRkDynamicPortBase = 10000;

std::int32_t RkServerSocketGetMaxSessions();
// port -1 takes a port from the dynamic counter at listen; a slot index or -1.
std::int32_t RkServerSocketOpen(std::int32_t port);
std::int32_t RkServerSocketListen(std::int32_t handle);
std::int32_t RkServerSocketAccept(std::int32_t handle);
std::int32_t RkServerSocketClose(std::int32_t handle);
std::int32_t RkServerSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length);
std::int32_t RkServerSocketGetLocalPort(std::int32_t handle);

// ---- Socket push --------------------------------------------------------------------
//
// The "socket" push handler's operations (the push registry registers them with the
// permission "javax.microedition.io.Connector.serversocket"). Start: 0, -1 bad
// connection string, -2 bad filter, -4 no slot or socket, -100 bind, listen or thread.
std::int32_t ServerSocketPushInitialize();  // 0, or -1 when the mutex or event cannot be made
void ServerSocketPushFinalize();
std::int32_t SocketPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                      std::int32_t filterLength);
std::int32_t SocketPushStopListening(const char* connection, std::int32_t length);
bool SocketPushHasPendingData(const char* connection, std::int32_t length);
// 0 when a registration matched (its pending connection closed), else -1.
std::int32_t SocketPushDiscardPendingData(const char* connection, std::int32_t length);

// ---- Shared helpers -----------------------------------------------------------------

// The address as dotted-decimal text without a terminator; its length, or -30000 when
// it does not fit.
std::int32_t RkFormatDottedAddress(std::uint32_t address, char* buffer, std::int32_t length);
