// SIP application push: the SIP connection string of a suite, the SIP push request the
// user injected (stored until the next one) and the latest-request list, the porting
// functions the SIP natives reach through the VM host's SIP layer, the copies of the
// requests for the running application, and install-time SIP registration. Receiving,
// delivery and registration are the SIP service's (net/wma/sip_service.h); each message
// it delivers also becomes the latest request of its suite (at most 32 are kept).
#pragma once

#include <cstdint>
#include <string>

#include "ams/push/push_service.h"

struct PushProtocolHandler;

constexpr std::int32_t kSipFailure = -20000;
constexpr const char* kSipScheme = "quorsipmsg://";
constexpr std::int32_t kSipSchemeLength = 13;

// "quorsipmsg://", (suite length + 32) as a byte, the suite, (vendor length + 32), the vendor.
std::string SipMakeConnection(const std::string& suite, const std::string& vendor);
bool SipParseConnection(const std::string& connection, std::string* suite, std::string* vendor);
std::int32_t SipConnectionIsSip(const char* connection);  // NUL-terminated; 0 for null
std::int32_t SipConnectionNamesSuite(const char* connection, const char* suite, std::int32_t suiteLength,
                                     const char* vendor, std::int32_t vendorLength);

// A SIP request (UTF-8 texts; present flags stand for the fields that exist).
struct SipRequestRecord {
  std::uint16_t kind = 0;
  std::string nickname;
  std::uint32_t requestMark = 0;  // non-zero: may be returned as the latest request
  std::uint32_t timeHigh = 0, timeLow = 0;
  std::string applicationName, vendor, version, message, infoLink, contentType, applicationData;
  bool hasNickname = false, hasVersion = false, hasMessage = false, hasInfoLink = false, hasContentType = false;
};

void SipStoredRequestSet(const SipRequestRecord& record);
void SipStoredRequestFree();
// Tests and the SIP service: a request on the latest-request list.
void SipLatestRequestAdd(const SipRequestRecord& record);
std::int32_t SipLatestRequestRemove(const char* suite, std::int32_t suiteLength, const char* vendor,
                                    std::int32_t vendorLength);
std::int32_t SipPostAppStopped(const char* suite, std::int32_t suiteLength, const char* vendor,
                               std::int32_t vendorLength);
std::int32_t SipNotifySuite(const char* connection);
std::int32_t SipClearCurrentTarget(const char* suite, std::int32_t suiteLength, const char* vendor,
                                   std::int32_t vendorLength);

// The view the porting functions hand to a caller's function (pairs point into the record).
struct SipPair {
  const char* data;
  std::uint32_t length;
};
struct SipRequestView {
  std::uint32_t timeHigh, timeLow;
  const SipPair* nickname;
  const SipPair* headers[5];  // application name, vendor, version, message, information link
  const SipPair* contentType;
  const char* applicationData;
  std::uint32_t applicationDataLength;
};
using SipRequestFunction = std::int32_t (*)(const SipRequestView& view, void* argument);

std::int32_t RkNxclSipGetPushRequest(SipRequestFunction function, void* argument);
std::int32_t RkNxclSipGetLatestRequest(SipRequestFunction function, void* argument);
std::int32_t RkNxclSipReceiverOpen();
std::int32_t RkNxclSipReceiverClose(std::int32_t handle);
std::int32_t RkNxclSipGetMessage(std::int32_t message, void* argument, SipRequestFunction function);
std::int32_t RkNxclSipReleaseMessage(std::int32_t message);
std::int32_t RkNxclSipGetRegistrationStatus();
std::int32_t RkNxclSipRegister();

// The SIP service's notices to the SIP event thread: {1, receiver, message}, or
// {-1, receiver, -20000} for message -1 with status -20000 (-20000 for receiver -1 or
// another status); {2, state, 0} for state 0 or 1 (else -20000). 0 when posted.
std::int32_t DmSipNotifyMessage(std::int32_t receiver, std::int32_t message, std::int32_t status);
std::int32_t DmSipNotifyRegistration(std::int32_t state);

// Copies the stored push request and the running application's latest request for the
// VM (the copies the SIP natives read); 0.
std::int32_t quorsipCollectRequests();
// The copies' checks: 0, or -20000 for a request that breaks the limits.
std::int32_t SipCheckCopyLimits(const SipRequestView& view);

// The SIP push handler stand-in ("quorsipmsg", permission javax.microedition.io.PushRegistry):
// it accepts SIP connection strings with the filter "*"; no SIP message ever waits.
const PushProtocolHandler* SipPushHandler();
void SipPushInitialize();  // installs the VM host's SIP layer for the natives
void SipPushFinalize();

// Install time: with "MIDqlet-SIP: Y" the suite is registered for SIP push. 0 (also
// without the attribute), -1 bad attribute, -2 not declared, -3 refused, -4 no handler.
std::int32_t SipPushRegisterFromDescriptor(const PushAttributeLookup& attributes, bool checkDeclared);
