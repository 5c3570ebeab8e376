// The handset's SIP service: a small SIP user agent over UDP that registers with the SIP
// server of the settings and takes the MESSAGE requests the server sends to the handset.
// Each message becomes a pending message of the one SIP receiver that the running
// application may open. The service runs only when a server port is set
// ("-sip_server_port"); without one there is no SIP service (receivers cannot be opened,
// registration answers -20000), as on a handset without SIP.
//
// A message for an application carries its push information in headers and its
// application data as the body:
//   From: "Alice" <sip:alice@example.com>    the nickname (display name, else the user)
//   X-Push-App-Name, X-Push-Vendor, X-Push-Version, X-Push-Message, X-Push-Info-URL
//   Content-Type: text/plain                 with a body: the data's type
// The service answers 200 once a message is pending, 480 while no receiver is open, 486
// when too many wait, 400 for a datagram whose length fields lie, 200 to OPTIONS and 405
// to other requests. Only datagrams from the server's address are taken.
//
// REGISTER goes to the server of "-sip_server_name" and "-sip_server_port": the registration
// is 1 until a final answer or a 5 s timer, then 2 or 0, with the registration event. At most
// 16 messages wait for the receiver.
#pragma once

#include <cstdint>

#include "net/wma/sip_messages.h"

// "-sip_server_name HOST" (default 127.0.0.1), "-sip_server_port PORT" (none: no service),
// "-sip_client_port PORT" (default 0: any free port), "-sip_user NAME" (default "handset").
void SipServiceApplyOptions(std::int32_t argc, const char* const* argv);
// 0 running, 1 not configured, -1 the socket or the thread failed.
std::int32_t SipServiceStart();
void SipServiceStop();
bool SipServiceRunning();

constexpr std::int32_t kSipPendingMessagesMax = 16;

std::int32_t SipServiceReceiverOpen();                      // its handle, or -1
std::int32_t SipServiceReceiverClose(std::int32_t handle);  // 0, or -20000
// Hands the oldest pending message of the receiver to the reader: its result, or -20000.
std::int32_t SipServiceGetMessage(std::int32_t handle, SipMessageReader reader, void* target);
std::int32_t SipServiceReleaseMessage(std::int32_t handle);  // drops it: 0, or -20000
std::int32_t SipServiceRegistrationStatus();                 // 0 not registered, 1 registering, 2 registered
std::int32_t SipServiceRegister();                           // 0 sent, or -20000

// How the service tells of its events; the defaults post the SIP events {1, receiver,
// message} and {2, 1 registered or 0 not, 0} themselves. `request` (may be null) sees
// every message delivered, with its arrival time in ms since 1970.
struct SipServiceNotifier {
  void (*message)(std::int32_t receiver, std::int32_t message) = nullptr;
  void (*registration)(std::int32_t state) = nullptr;
  void (*request)(const SipMessageView& view, std::uint64_t receivedMs) = nullptr;
};
void SipServiceSetNotifier(const SipServiceNotifier* notifier);  // null: the defaults
