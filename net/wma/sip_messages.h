// SIP messages for the extension platform's SIP package: the view of a received
// message that the VM host's SIP layer hands to a reader, the limits a message must keep
// before it becomes Java objects, the stored SIP requests, and the seam through which
// the natives reach the SIP layer (receiver, pending message, stored requests,
// registration). Until the VM host installs its layer, the natives reach the SIP service
// (sip_service.h) directly and there are no stored requests.
#pragma once

#include <cstdint>

constexpr std::int32_t kSipError = -20000;

struct SipText {
  const char* data = nullptr;  // UTF-8, not terminated; null when absent
  std::int32_t length = 0;
};

struct SipMessageView {
  SipText nickname;
  bool hasPushInfo = false;
  SipText applicationName, vendor, version, message, infoUrl;
  SipText contentType;
  const std::uint8_t* applicationData = nullptr;
  std::int32_t applicationDataLength = 0;
};

// 0 when the message keeps the limits: a nickname, push information with an application
// name and vendor of 1 to 64 bytes, a version of at most 32, a message of at most 60 and
// an information URL of at most 1024 bytes, and with application data a content type and
// at most 20,480 bytes of data; else -20000. (The nickname's length in characters is
// checked when it has become a String: fewer than 25.)
std::int32_t SipCheckMessage(const SipMessageView& view);
constexpr std::int32_t kSipNicknameCharactersMax = 24;

// A stored SIP request (texts NUL-terminated UTF-8, each may be null).
struct SipStoredRequest {
  std::uint32_t receivedHigh = 0, receivedLow = 0;
  const char* nickname = nullptr;
  bool hasPushInfo = false;
  const char* applicationName = nullptr;
  const char* vendor = nullptr;
  const char* version = nullptr;
  const char* message = nullptr;
  const char* infoUrl = nullptr;
  const char* contentType = nullptr;
  const std::uint8_t* applicationData = nullptr;
  std::int32_t applicationDataLength = 0;
};

using SipMessageReader = std::int32_t (*)(const SipMessageView& view, void* target);

class SipLayer {
 public:
  virtual ~SipLayer() = default;
  virtual std::int32_t receiverOpen() { return -1; }
  virtual std::int32_t receiverClose(std::int32_t) { return 0; }
  // Hands the pending message of the receiver to the reader: its result, or -20000.
  virtual std::int32_t getMessage(std::int32_t, SipMessageReader, void*) { return kSipError; }
  virtual std::int32_t releaseMessage(std::int32_t) { return 0; }
  virtual std::int32_t registrationStatus() { return 0; }
  virtual std::int32_t registerNow() { return kSipError; }
  virtual const SipStoredRequest* pushRequest() { return nullptr; }
  virtual const SipStoredRequest* latestRequest() { return nullptr; }
};

void SetSipLayer(SipLayer* layer);  // null: the stand-in
SipLayer& GetSipLayer();
