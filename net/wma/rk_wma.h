// Wireless messaging: the SMS and CBS protocols over the messaging transport and the
// protocol-independent connection layer (ten connection slots with queues of received
// messages, the push entries that collect messages before an application runs, the
// events to the VM).
//
// Start order: WmaTransportStart, SmsInitialize and CbsInitialize with the own number,
// WmaInitialize with the VM's event callback (DmWmaNotifyEvent). Stop: WmaTransportStop,
// WmaFinalize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : std::int32_t {
  RK_WMA_OK = 0,
  RK_WMA_ERROR_NOT_PERMITTED = -1,
  RK_WMA_ERROR_CONNECTION_CANT_CREATE = -2,
  RK_WMA_ERROR_PROTOCOL_DOESNOT_EXIST = -3,
  RK_WMA_ERROR_IO_ERROR = -4,
  RK_WMA_ERROR_PAYLOAD_OVER = -5,
  RK_WMA_ERROR_NO_DATA_RECEIVED = -6,
};

// Events to the VM: (connection handle, event, value).
enum : std::int32_t {
  kWmaEventSent = 1,
  kWmaEventSendFailed = 2,
  kWmaEventReceived = 3,
  kWmaEventTransportError = 4,
};

constexpr std::int32_t kWmaMessageText = 1;
constexpr std::int32_t kWmaMessageBinary = 2;

// A message; a taken message owns its copies.
struct RkWmaMessage {
  std::int32_t type = kWmaMessageText;
  std::string address;  // "sms://+123:5000"; empty for none
  bool timeStampAvailable = false;
  std::uint32_t timeStampHigh = 0;
  std::uint32_t timeStampLow = 0;
  std::vector<std::uint8_t> binary;
  std::vector<std::uint16_t> text;  // UCS-2
};

// What GetMessageInfo reports of the oldest queued message.
struct RkWmaMessageInfo {
  std::int32_t type;
  std::int32_t addressLength;
  std::int32_t textLength;    // characters, for a text
  std::int32_t binaryLength;  // bytes, for a binary message
};

// The parts of a messaging URL: the scheme before the first ':', the host after "://"
// up to the next ':', the port text after that ':' (at most 5 characters).
struct WmaUrlParts {
  std::string scheme;
  std::string host;
  std::string portText;
  bool hasPort = false;
};
WmaUrlParts WmaParseUrl(const std::string& url);

using WmaVmCallback = std::int32_t (*)(std::int32_t handle, std::int32_t event, std::int32_t value);

// ---- Protocols ----------------------------------------------------------------------

// Registers the SMS service's system property ("wireless.messaging.sms.smsc") as well.
std::int32_t SmsInitialize(const char* ownNumber, std::int32_t length);
// Puts the SMS centre's number into the platform's added-property table unless the table
// already answers it: at platform start, before the messaging service itself starts with
// the first connection, so that an application reads it at any time. 0, or -1 when the
// table cannot take it.
std::int32_t SmsRegisterProperties();
std::int32_t CbsInitialize(const char* ownNumber, std::int32_t length);
// Segments a message needs on a URL (0: too long, or a CBS address).
std::int32_t WmaSmsSegments(const RkWmaMessage& message, bool withPort);
// The ports SMS refuses to send to.
bool WmaSmsReservedPort(std::int32_t port);

// ---- Connection layer ---------------------------------------------------------------

constexpr std::int32_t kWmaConnections = 10;

std::int32_t WmaInitialize(WmaVmCallback callback);
void WmaFinalize();

std::int32_t RkWmaOpen(const char* url, std::int32_t length, std::int32_t* handle);
std::int32_t RkWmaClose(std::int32_t handle);
std::int32_t RkWmaNumberOfSegments(std::int32_t handle, const RkWmaMessage& message);
std::int32_t RkWmaNumberOfSegmentsByUrl(const char* url, std::int32_t length, const RkWmaMessage& message);
std::int32_t RkWmaSend(std::int32_t handle, const RkWmaMessage& message);
std::int32_t RkWmaGetMessageInfo(std::int32_t handle, RkWmaMessageInfo* info);
std::int32_t RkWmaReceive(std::int32_t handle, RkWmaMessage* message);

// Push handlers of "sms" and "cbs" (registered with the push registry when it exists).
std::int32_t WmaPushStartListening(const char* connection, std::int32_t length, const char* filter,
                                   std::int32_t filterLength);
std::int32_t WmaPushStopListening(const char* connection, std::int32_t length);
bool WmaPushHasPendingData(const char* connection, std::int32_t length);
std::int32_t WmaPushDiscardPendingData(const char* connection, std::int32_t length);

// The most messages a connection or push entry keeps waiting; a flood beyond it is dropped.
constexpr std::size_t kWmaQueueLimit = 64;
