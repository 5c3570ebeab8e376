// The debugger agent's TCP transport: one listening socket and one connection, plain
// BSD sockets. Every call returns -1 on failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quor {

// Listens on address:port (SO_REUSEADDR, backlog 1); the socket, or -1 with errno saying why.
int omKdwpSocket_listen(const char* address, std::int32_t port);
// Waits up to seconds for a peer, giving up early once stop (may be null) says so; the
// connection (TCP_NODELAY) or -1.
int omKdwpSocket_accept(int listener, std::int32_t seconds, bool (*stop)() = nullptr);
// 1 when data (or the peer's close) can be read within ms (-1: no limit), 0 when not, -1 on error.
int omKdwpSocket_waitReadable(int socket, std::int32_t ms);
// Sends or receives exactly length bytes; false on a socket error or the peer's close.
bool omKdwpSocket_send(int socket, const void* data, std::size_t length);
bool omKdwpSocket_recv(int socket, void* data, std::size_t length);
// The same, but false too when the bytes have not all come within ms: a peer that stops
// inside a packet does not hold the caller.
bool omKdwpSocket_recvWithin(int socket, void* data, std::size_t length, std::int32_t ms);
// Waits up to ms for the peer to close first, then shuts both directions and closes.
void omKdwpSocket_close(int socket, std::int32_t lingerMs = 0);

}  // namespace quor
