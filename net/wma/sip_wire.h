// The SIP text format as the handset's SIP service speaks it over UDP: one request or
// response per datagram, read with every length checked against the datagram, and the
// few messages the service writes (REGISTER and the answers to requests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t kSipHeadersMax = 64;

struct SipWireMessage {
  bool request = false;
  std::string_view method, uri;  // requests
  std::int32_t status = 0;       // responses
  std::string_view reason;
  std::vector<std::pair<std::string_view, std::string_view>> headers;  // in order, values trimmed
  std::string_view body;
};

enum class SipWireResult {
  ok,
  badStartLine,  // not a request line nor a status line of SIP/2.0
  badHeader,     // a header line without a name and ':', a folded line, too many headers
  badLength,     // Content-Length not a number, or more than the datagram holds
};

// Reads one datagram. The views point into `datagram`. With badLength the start line and
// the headers are filled (so the request can still be answered); with the other errors
// nothing may be used.
SipWireResult SipWireParse(std::string_view datagram, SipWireMessage* out);

// The value of the first header of that name (ignoring letter case) or of its compact
// form (0 for none); empty when absent.
std::string_view SipWireHeader(const SipWireMessage& message, std::string_view name, char compact = 0);
bool SipWireHasHeader(const SipWireMessage& message, std::string_view name, char compact = 0);

// The sender's display name of a From value ("Alice" <sip:a@h>, Alice <sip:a@h>), else
// the user part of its address; empty when it has neither.
std::string SipWireNickname(std::string_view from);

// The number of a CSeq value ("12 REGISTER" gives 12, its method in *method); -1 when it
// is not a number and a method.
std::int64_t SipWireCseq(std::string_view cseq, std::string_view* method);

// The answer to a request: its Via headers in order, From, To (with our tag when it has
// none and the answer is final), Call-ID and CSeq, then `extra` lines (each ending in
// CR LF) and an empty body.
std::string SipWireResponse(const SipWireMessage& request, std::int32_t status, std::string_view reason,
                            std::string_view toTag, std::string_view extra = {});

struct SipRegisterRequest {
  std::string server;  // host of the registrar
  std::uint16_t serverPort = 0;
  std::string user;
  std::string localAddress;  // dotted address the answers reach us at
  std::uint16_t localPort = 0;
  std::string callId, fromTag, branch;
  std::int64_t cseq = 1;
  std::int32_t expires = 3600;
};
std::string SipWireRegister(const SipRegisterRequest& request);
