// The application manager's own minimal HTTP/1.1 client for over-the-air installs: one
// GET or POST a call, absolute URL in the request line, "Connection:close", the whole
// response read into the context's receive buffer. It is separate from the HTTP engine
// that Java applications use; only the proxy setting is shared, and the engine's read
// time-out, which here bounds the whole exchange: a server that trickles its answer
// cannot hold the manager longer than one that stays silent.
#pragma once

#include <cstdint>
#include <string>

#include "net/http/http_engine.h"

constexpr std::int32_t kOtaRequestBufferSize = 4096;
constexpr std::int32_t kOtaReceiveBufferSize = 0x100000;  // header included
constexpr std::int32_t kOtaGet = 1, kOtaPost = 2;
constexpr std::int32_t kOtaReadTimeoutMs = kHttpDefaultTimeoutMs;
// The result of an exchange the user ended (through the context's cancel check).
constexpr std::int32_t kOtaCancelled = -2;

// Asked while the client waits for the server: true ends the exchange.
using NAppOtaCancelCheck = bool (*)();
// Told after each read: the body bytes so far and the Content-Length (-1 while unknown).
using NAppOtaProgress = void (*)(std::int32_t bodyReceived, std::int32_t bodyExpected);

// Why an exchange gave -1 (see NAppOtaDescribeFailure).
enum class NAppOtaFailure : std::int32_t {
  kNone, kUnreachable, kRequest, kBrokeOff, kSilent, kTooSlow, kTooLarge, kNoType
};

// One exchange: the parsed URL, the request bytes and the received response.
struct NAppOtaHttpContext {
  std::int32_t socket;
  const char* host;  // into the URL
  std::int32_t hostLength;
  std::uint16_t port;
  const char* path;  // from the first '/', '?' or '#'; sent (without its fragment) to an origin server
  std::int32_t pathLength;
  char request[kOtaRequestBufferSize];
  std::int32_t requestLength;
  const char* url;
  std::int32_t urlLength;
  std::int32_t method;
  bool proxyCredentials;  // the credentials go in Proxy-Authorization (a 407's retry)
  NAppOtaCancelCheck cancelCheck;  // null: the exchange runs until it ends or times out
  NAppOtaProgress progress;        // null: nobody watches
  NAppOtaFailure failure;          // of the last exchange
  bool viaProxy;          // connected to a proxy: the request line carries the absolute URL
  char* receive;  // receiveCapacity bytes behind the context
  std::int32_t receiveCapacity;
  std::int32_t received;
  std::int32_t headerLength;  // up to and including the empty line
  std::int32_t bodyLength;
};

// A successful exchange's content type and body, pointing into the context.
struct NAppOtaHttpResponse {
  const char* contentType;
  std::int32_t contentTypeLength;
  const char* body;
  std::int32_t bodyLength;
};

// A context with a receive buffer of the given capacity (at least kOtaReceiveBufferSize)
// from the platform memory; null when it cannot be had. Freed with NAppOtaHttpContextFree.
NAppOtaHttpContext* NAppOtaHttpContextCreate(std::int32_t receiveCapacity);
void NAppOtaHttpContextFree(NAppOtaHttpContext* context);

// One exchange: 0 (response filled), 401, 404 or 407 (the server's status),
// kOtaCancelled, or -1 (also when the whole answer has not come kOtaReadTimeoutMs after
// the exchange began; the context's failure says why).
// credentials are already Base64-encoded; body is a terminated text (POST only).
std::int32_t NAppOtaHttpConnect(NAppOtaHttpContext* context, NAppOtaHttpResponse* response, const char* url,
                                std::int32_t urlLength, const char* credentials, std::int32_t credentialsLength,
                                const char* body, std::int32_t bodyLength, std::int32_t kind);

// Why an exchange that gave result went wrong, in words for a screen line or the console:
// "the server sent nothing for 30 s", "the server answered 404" and the like.
std::string NAppOtaDescribeFailure(const NAppOtaHttpContext* context, std::int32_t result);

// The pieces of the exchange that read outside bytes (also fuzzed).
struct NAppOtaUrl {
  const char* host;
  std::int32_t hostLength;
  std::uint16_t port;
  const char* path;
  std::int32_t pathLength;
};
// 0, or -1 for anything but "http://" (any case) with a host and an optional port 1..65535.
std::int32_t NAppOtaParseUrl(const char* url, std::int32_t length, NAppOtaUrl* parsed);
// The header's length with its empty line, or -1 while "\r\n\r\n" has not arrived.
std::int32_t NAppOtaHeaderLength(const char* data, std::int32_t length);
// The Content-Length value (a line of the header, name in any case, digits then CR LF),
// or -1 when absent, malformed or above 2^31 - 1.
std::int32_t NAppOtaContentLength(const char* header, std::int32_t headerLength);
// The status after "HTTP/1.1 " or "HTTP/1.0 " (exact case), or -1.
std::int32_t NAppOtaStatusCode(const char* header, std::int32_t headerLength);
// The result of a received response: 401, 404, 407 as they are; otherwise 0 with the
// response filled when a non-empty Content-Type line exists, else -1.
std::int32_t NAppOtaAnalyzeHeader(const char* data, std::int32_t headerLength, std::int32_t bodyLength,
                                  NAppOtaHttpResponse* response);
