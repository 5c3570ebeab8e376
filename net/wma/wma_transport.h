// The messaging transport: the emulator's UDP link to the messaging test server. One
// datagram socket on the client port, one receive thread, and a table of three
// listeners chosen by a datagram's first byte (its protocol). Datagrams of three bytes or
// more reach their listener as kind 3 only when the WmaPacket decoder accepts them and
// they come from the server's address; shorter ones as kind 4. The listener reads the
// held datagram with WmaPacketRead before it returns.
//
// The options "-wma_client_port", "-wma_server_port" and "-wma_server_name" set the link
// (WmaApplyOptions). Writers encode into their own buffer; no send buffer is shared.
#pragma once

#include <cstdint>

#include "net/wma/wma_packet.h"

// Listener kinds.
constexpr std::int32_t kWmaDatagramArrived = 3;
constexpr std::int32_t kWmaShortDatagram = 4;

using WmaListener = void (*)(std::int32_t kind, std::int32_t value);

// Scans the VM options for "-wma_client_port", "-wma_server_port" and "-wma_server_name"
// (each takes the next argument; a refused value keeps the setting).
void WmaApplyOptions(std::int32_t argc, const char* const* argv);

// 0, or -1 when the server name does not resolve, the client port cannot be bound or
// the thread cannot start.
std::int32_t WmaTransportStart();
void WmaTransportStop();
// -2 when the protocol byte is registered already or the table is full.
std::int32_t WmaRegisterListener(std::uint8_t protocol, WmaListener listener);
// -4 no packet or no socket, or a packet that does not fit a 512-byte datagram; -3 no
// listener for the protocol byte; 0 once sent.
std::int32_t WmaPacketWrite(std::uint8_t protocol, const WmaPacket& packet);
// The held datagram (its fields point into the receive buffer until the listener
// returns); -6 when none is held.
std::int32_t WmaPacketRead(std::uint8_t protocol, WmaPacket* packet);

constexpr std::size_t kWmaDatagramMax = 512;
