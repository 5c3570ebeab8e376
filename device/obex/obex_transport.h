// The emulated infrared link of OBEX: a TCP link to the peer whose address and port the
// project's IrDA page gives, one connection per packet exchange. The client connects,
// sends one packet, reads one answer and closes; the server accepts one connection per
// received packet and answers on it. A watchdog cuts a client exchange that takes longer
// than 3000 ms. One transport for the process (there is one OBEX session at a time).
#pragma once

#include <cstdint>
#include <string>

namespace quor {

constexpr std::int32_t kObexWatchdogMs = 3000;

std::int32_t ObexTransportStart();
// New connects and receives fail from now on; the sockets are shut, so a blocked accept
// or receive returns; the watchdog ends.
std::int32_t ObexTransportStop();

// One client exchange: 0 done (with expectAnswer the answer's bytes in `buffer`, at most
// `size`; a connection that could not be made gives 1 and nothing received), -1 the link
// failed, -2 the watchdog cut the exchange. Without expectAnswer every outcome is 0.
std::int32_t Dev_Clt_sendPacket(const std::uint8_t* packet, std::int32_t length, std::uint8_t* buffer,
                                std::int32_t* received, std::int32_t size, bool expectAnswer);
// Accepts the next connection on the listening socket (made on first use) and receives one
// packet from it: 0 with the count, -2 when the watchdog cut a packet that did not come
// whole within its time, or -1.
std::int32_t Dev_Svr_recvPacket(std::uint8_t* buffer, std::int32_t* received, std::int32_t size);
// Answers on the connection of the last received packet and closes it; -1 without one.
std::int32_t Dev_Svr_sendPacket(const std::uint8_t* packet, std::int32_t length);

// The socket connected to (accepted from) the host and port, or -1 (also while stopping).
std::int32_t ObexConnectPeer(const std::string& host, std::int32_t port);
std::int32_t ObexAcceptPeer(const std::string& host, std::int32_t port);

// The IrSimple setting of the project (bit 0 one-way, bit 1 two-way supported).
std::int32_t DevPropGetIrSimple();

}  // namespace quor
