// UDP datagrams at the porting level: six slots (handle = index), ten worker tasks of
// variant A (connecting, one receiving task per slot, sending, closing, querying) and
// the outcomes as connection notifications (udpEvent, udpReceive, udpQuery).
// Results: 0 queued, -30000 failure (RkUdpOpen: handle or -1).
//
// The nominal and maximum lengths are the send buffer's size clamped to 65,507.
#pragma once

#include <cstdint>

constexpr std::int32_t kRkUdpSlots = 6;
// The largest IPv4 UDP payload: the nominal and maximum lengths never exceed it.
constexpr std::int32_t kRkUdpMaxDatagram = 65507;

std::int32_t UDPResourceInitialize();  // 0, or -1 after its message
void UDPResourceFinalize();

// host null: a local endpoint; port -1 binds any port. The handle, or -1.
std::int32_t RkUdpOpen(const char* host, std::int32_t hostLength, std::int32_t port);
std::int32_t RkUdpConnect(std::int32_t handle);
// data and host must stay valid until the send event.
std::int32_t RkUdpSendTo(std::int32_t handle, const void* data, std::int32_t length, const char* host,
                         std::int32_t hostLength, std::int32_t port);
// buffer and address must stay valid until the receive event.
std::int32_t RkUdpReceiveFrom(std::int32_t handle, void* buffer, std::int32_t size, char* address,
                              std::int32_t addressLength);
std::int32_t RkUdpClose(std::int32_t handle);
std::int32_t RkUdpGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t length);
std::int32_t RkUdpGetLocalPort(std::int32_t handle);
std::int32_t RkUdpGetNominalLength(std::int32_t handle);
std::int32_t RkUdpGetMaximumLength(std::int32_t handle);
// One check at a time may wait while another runs; the answer is a query event.
std::int32_t RkUdpQueryHostname(const char* host, std::int32_t hostLength);

// The "datagram" push handler's operations (permission
// "javax.microedition.io.Connector.datagramreceiver"). Start: 0, -1 bad connection
// string, -2 bad filter, -4 no slot or socket, -100 bind; stop: 0, -100 no match;
// discard: 0, or -100 when nothing matched or waited.
std::int32_t UDPPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                   std::int32_t filterLength);
std::int32_t UDPPushStopListening(const char* connection, std::int32_t length);
bool UDPPushHasPendingData(const char* connection, std::int32_t length);
std::int32_t UDPPushDiscardPendingData(const char* connection, std::int32_t length);
