// Internal: the operation table of a messaging protocol (SMS, CBS) that the connection
// layer calls, and the listener through which the protocols report to it.
#pragma once

#include <cstdint>
#include <string>

#include "net/wma/rk_wma.h"

struct WmaProtocolOps {
  const char* scheme;
  // A protocol handle (1 to 10) or a negative RK_WMA code.
  std::int32_t (*open)(std::int32_t connection, const std::string& host, std::int32_t port, bool server);
  std::int32_t (*close)(std::int32_t protocolHandle);
  std::int32_t (*segments)(std::int32_t protocolHandle, const RkWmaMessage& message);
  std::int32_t (*segmentsByUrl)(const std::string& host, std::int32_t port, bool server, const RkWmaMessage& message);
  std::int32_t (*send)(std::int32_t protocolHandle, const RkWmaMessage& message);
  bool (*acceptsFilter)(const std::string& filter);
};

// (connection handle or -1, event, value, message (the listener takes it) or null,
// push address for a message without connection).
using WmaProtocolListener = void (*)(std::int32_t connection, std::int32_t event, std::int32_t value,
                                     RkWmaMessage* message, const std::string& pushAddress);

const WmaProtocolOps& WmaSmsProtocol();
const WmaProtocolOps& WmaCbsProtocol();
void WmaSetProtocolListener(WmaProtocolListener listener);

// Turns one received data packet into a message, as both protocols read them. Fields are
// bounded by the bytes present; false (the packet is dropped) for an unknown payload type.
struct WmaPacket;
bool WmaMessageFromPacket(const WmaPacket& packet, bool withSender, const char* scheme, RkWmaMessage* message);
