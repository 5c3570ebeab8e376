/*
 * Carries one GET or POST from URL to parsed answer, keeping what it learns in the caller's
 * context. NAppOtaHttpConnect parses the URL, connects, builds the request, sends it, reads the
 * answer and closes the socket, in that order: the request line depends on the connection made,
 * and the parsing of the answer on the header length found while reading. One deadline bounds
 * connecting and receiving. Before each stage the context's failure is set to what a -1 there
 * would mean, and NAppOtaDescribeFailure later turns it into words.
 */
#include "ams/ota/ota_http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "ams/appbase/ams_trace.h"
#include "ams/ota/network_setting.h"
#include "vm/platform/Psai.h"

namespace {

// Counts the terminator, so the longest host name that open accepts is 255 characters.
constexpr std::int32_t kHostTextSize = 256;
// How often a wait for the server asks whether the user has ended it.
constexpr std::int32_t kCancelCheckMs = 100;

// Cancelled stays apart from Failed so that NAppOtaHttpConnect can return kOtaCancelled instead of
// -1.
enum class Received { Complete, Failed, Cancelled };
enum class Opened { kOpened, kFailed, kCancelled };
using Clock = std::chrono::steady_clock;

// A deadline already passed gives 0, not a negative number. Fractions are dropped, so 0.9 ms left
// also gives 0, which waitForData takes as timed out.
std::int32_t millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
}

// Appends to the request buffer; false when the request would not fit.
bool append(NAppOtaHttpContext* c, const char* text, std::int32_t length) {
  // Comparing with the room left, rather than adding the lengths, cannot overflow: with 4090 bytes
  // used, 6 more fit and 7 are refused. The buffer may be filled to its last byte, since
  // requestLength and not a terminator marks the end.
  if (length < 0 || length > kOtaRequestBufferSize - c->requestLength) return false;
  std::memcpy(c->request + c->requestLength, text, static_cast<std::size_t>(length));
  c->requestLength += length;
  return true;
}
bool append(NAppOtaHttpContext* c, const char* text) {
  return append(c, text, static_cast<std::int32_t>(std::strlen(text)));
}

// The request target: the absolute URL for a proxy; for the origin server its origin
// form, the path and query ("/" when the URL has none), never the fragment.
bool appendTarget(NAppOtaHttpContext* c) {
  if (c->viaProxy) return append(c, c->url, c->urlLength);
  std::int32_t length = 0;
  while (length < c->pathLength && c->path[length] != '#') ++length;
  if ((length == 0 || c->path[0] != '/') && !append(c, "/")) return false;
  return append(c, c->path, length);
}

// Reads viaProxy, so open must have run first. The first piece that does not fit turns ok false
// and stops the rest, and the caller then gives up without sending the partial request.
bool buildRequest(NAppOtaHttpContext* c, const char* credentials, std::int32_t credentialsLength, const char* body) {
  bool ok = append(c, c->method == kOtaGet ? "GET " : "POST ") && appendTarget(c) && append(c, " HTTP/1.1\r\n");
  if (ok && credentials && credentialsLength > 0)
    ok = append(c, c->proxyCredentials ? "Proxy-Authorization: Basic " : "Authorization: Basic ") && append(c, credentials, credentialsLength) && append(c, "\r\n");
  // The port too when it is not http's default (HTTP/1.1).
  ok = ok && append(c, "Host:") && append(c, c->host, c->hostLength);
  if (ok && c->port != 0 && c->port != 80) {
    // The longest text, ":65535" with its terminator, takes 7 bytes.
    char port[8];
    std::snprintf(port, sizeof port, ":%u", static_cast<unsigned>(c->port));
    ok = append(c, port);
  }
  ok = ok && append(c, "\r\n");
  // The length comes from the text's terminator, not from the caller's length argument. A POST
  // without a body declares 0.
  std::int32_t bodyLength = body ? static_cast<std::int32_t>(std::strlen(body)) : 0;
  if (ok && c->method == kOtaPost) {
    char line[48];
    std::snprintf(line, sizeof line, "Content-Length: %d\r\n", bodyLength);
    ok = append(c, line);
  }
  // Asks the server to close after its answer; that close is how receive finds the end of a body
  // without a Content-Length. The second CR LF is the empty line that ends the header, so the body
  // has to follow it.
  ok = ok && append(c, "Connection:close\r\n\r\n");
  if (ok && c->method == kOtaPost && body) ok = append(c, body, bodyLength);
  return ok;
}

// Connects to the proxy or the origin server and records which in viaProxy for appendTarget. A
// socket that opened but did not connect stays in the context, where the caller's call to failed
// closes it.
Opened open(NAppOtaHttpContext* c, Clock::time_point deadline) {
  if (c->hostLength >= kHostTextSize) {
    TracePrintf("[HttpOpen] ERROR: host name is too long. length:%d\n", c->hostLength);
    return Opened::kFailed;
  }
  char host[kHostTextSize];
  // The host in the context points into the URL and ends by length only, while the address passed
  // below carries no length and needs a terminated text.
  std::memcpy(host, c->host, static_cast<std::size_t>(c->hostLength));
  host[c->hostLength] = '\0';
  NAppHostAddress origin{host, c->port}, target{nullptr, 0};
  NAppNetworkSettingGetHttpProxy(&origin, &target);
  // Pointers are compared, not names, so a proxy whose name reads the same as the origin's still
  // counts as a proxy if its text lies elsewhere.
  c->viaProxy = target.host != origin.host;  // the setting hands the origin back when no proxy is set
  std::uint32_t address = 0;
  if (!target.host || PsaiSocketGetHostByName(target.host, &address) != PSAI_OK) {
    TracePrintf("[HttpOpen] ERROR: resolve server address failure.\n");
    return Opened::kFailed;
  }
  c->socket = PsaiSocketOpen(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  PsaiSocketAddress to{address, target.port};
  // A server that never takes the connection is given up at the deadline, or at the end key.
  std::int32_t connected =
      c->socket < 0 ? -1 : PsaiSocketConnectWithin(c->socket, &to, millisecondsLeft(deadline), c->cancelCheck);
  // The connect gives 1 for connected and 2 for ended by the cancel check; anything else, such as
  // the -1 put in for a socket that did not open, is a failure.
  if (connected == 2) return Opened::kCancelled;
  if (connected != 1) {
    TracePrintf("[HttpOpen] ERROR: failed to connect\n");
    return Opened::kFailed;
  }
  return Opened::kOpened;
}

bool send(NAppOtaHttpContext* c) {
  // The platform may take only part of the bytes: if 300 of 1000 go out, the next round sends 700
  // from offset 300.
  for (std::int32_t sent = 0; sent < c->requestLength;) {
    std::int32_t n = PsaiSocketSend(c->socket, c->request + sent, c->requestLength - sent);
    if (n < 0) {
      TracePrintf("[HttpSend] ERROR: SOCKET_ERROR %d\n", n);
      return false;
    }
    sent += n;
  }
  return true;
}

enum class DataWait { Ready, TimedOut, Cancelled, Failed };

// Tells the context's progress receiver how much of the body has come.
void tellProgress(NAppOtaHttpContext* c, std::int32_t contentLength) {
  // Quiet until the header is whole, because before that the received bytes cannot be split into
  // header and body.
  if (c->progress && c->headerLength > 0) c->progress(c->received - c->headerLength, contentLength);
}

// Waits for the server's next bytes (or its close) until the exchange's deadline, asking
// the context's cancel check meanwhile; the progress receiver hears again while nothing
// comes, so that it may show the last of it.
DataWait waitForData(NAppOtaHttpContext* c, Clock::time_point deadline, std::int32_t contentLength) {
  for (;;) {
    // Asked before each wait, so the user can end even an answer that keeps arriving. It comes
    // ahead of the deadline, so cancelling wins when both apply.
    if (c->cancelCheck && c->cancelCheck()) return DataWait::Cancelled;
    std::int32_t left = millisecondsLeft(deadline);
    if (left <= 0) return DataWait::TimedOut;
    // With a cancel check, 250 ms left is waited out in slices of about 100, 100 and 50 ms;
    // without one, a single wait takes all the time left.
    std::int32_t slice = c->cancelCheck ? std::min(left, kCancelCheckMs) : left;
    std::int32_t ready = PsaiSocketWaitReadable(c->socket, slice);
    if (ready != 0) return ready > 0 ? DataWait::Ready : DataWait::Failed;
    tellProgress(c, contentLength);
  }
}

// Records the reason together with the result, replacing the kBrokeOff that NAppOtaHttpConnect set
// before sending.
Received failedWith(NAppOtaHttpContext* c, NAppOtaFailure failure) {
  c->failure = failure;
  return Received::Failed;
}

// Reads until the Content-Length is complete or the server closes, all before the deadline.
Received receive(NAppOtaHttpContext* c, Clock::time_point deadline) {
  std::memset(c->receive, 0, static_cast<std::size_t>(c->receiveCapacity));
  std::int32_t contentLength = -1;
  for (;;) {
    // Also guarantees that the read below asks for at least one byte, as a 0 from it is taken for
    // the server's close. A body without a Content-Length that exactly fills the buffer is refused
    // too, because its end has not been seen.
    if (c->received >= c->receiveCapacity) {
      TracePrintf("[HttpRecv] ERROR: buffer is short.\n");
      return failedWith(c, NAppOtaFailure::kTooLarge);
    }
    switch (waitForData(c, deadline, contentLength)) {
      case DataWait::Ready: break;
      case DataWait::Cancelled:
        TracePrintf("[HttpRecv] cancelled by the user.\n");
        return Received::Cancelled;
      case DataWait::TimedOut:
        if (c->received == 0) {
          TracePrintf("[HttpRecv] ERROR: the server sent nothing for %d s.\n", kOtaReadTimeoutMs / 1000);
          return failedWith(c, NAppOtaFailure::kSilent);
        }
        TracePrintf("[HttpRecv] ERROR: the answer was not whole after %d s (%d bytes came).\n",
                    kOtaReadTimeoutMs / 1000, c->received);
        return failedWith(c, NAppOtaFailure::kTooSlow);
      case DataWait::Failed:
        TracePrintf("[HttpRecv] ERROR: SOCKET_ERROR\n");
        return failedWith(c, NAppOtaFailure::kBrokeOff);
    }
    std::int32_t n = PsaiSocketRecv(c->socket, c->receive + c->received, c->receiveCapacity - c->received);
    if (n < 0) {
      TracePrintf("[HttpRecv] ERROR: SOCKET_ERROR\n");
      return failedWith(c, NAppOtaFailure::kBrokeOff);
    }
    // A close can end a body but not a header: without the empty line there is nothing to parse.
    if (n == 0 && c->headerLength <= 0) {
      TracePrintf("[HttpRecv] ERROR: Connection is closed in receiving response header.\n");
      return failedWith(c, NAppOtaFailure::kBrokeOff);
    }
    if (n == 0) break;
    // The search for the empty line goes on where the last one stopped (a trickling
    // server costs no rescans).
    std::int32_t from = c->received > 3 ? c->received - 3 : 0;
    c->received += n;
    if (c->headerLength <= 0) {
      // With 100 bytes held the search starts at 97, since three of the empty line's four bytes
      // may already be there. The result counts from that start: a match at offset 1 gives 5, so
      // the header length is 102.
      std::int32_t end = NAppOtaHeaderLength(c->receive + from, c->received - from);
      c->headerLength = end > 0 ? from + end : 0;
      if (c->headerLength > 0) contentLength = NAppOtaContentLength(c->receive, c->headerLength);
      // A declared body that cannot fit is refused before any more is read.
      if (contentLength > c->receiveCapacity - c->headerLength) {
        TracePrintf("[HttpRecv] ERROR: buffer is short.\n");
        return failedWith(c, NAppOtaFailure::kTooLarge);
      }
    }
    tellProgress(c, contentLength);
    // A Content-Length of 0 completes as soon as the header is whole. Bytes past the declared
    // length may have come with the same read; bodyLength leaves them out.
    if (c->headerLength > 0 && contentLength >= 0 && c->received - c->headerLength >= contentLength) {
      c->bodyLength = contentLength;
      return Received::Complete;
    }
  }
  c->bodyLength = c->received - c->headerLength;
  return Received::Complete;
}

bool closeSocket(NAppOtaHttpContext* c) {
  std::int32_t s = c->socket;
  // Cleared before the close, so that when the close fails, failed does not close the same socket
  // again.
  c->socket = -1;
  if (PsaiSocketClose(s) != PSAI_OK) {
    TracePrintf("[HttpClose] ERROR: SOCKET_ERROR.\n");
    return false;
  }
  return true;
}

// Leaves the context's failure as the stage set it. The -1 is for direct return; the cancel paths
// ignore it and return kOtaCancelled.
std::int32_t failed(NAppOtaHttpContext* c, const char* step) {
  TracePrintf("[NAppOtaHttpConnect]!!ERROR!! %s ERROR!!\n", step);
  if (c->socket >= 0) PsaiSocketClose(c->socket);
  c->socket = -1;
  return -1;
}

}  // namespace

NAppOtaHttpContext* NAppOtaHttpContextCreate(std::int32_t receiveCapacity) {
  if (receiveCapacity < kOtaReceiveBufferSize) receiveCapacity = kOtaReceiveBufferSize;
  // Context and receive buffer share one block, so a single free releases both.
  std::size_t bytes = sizeof(NAppOtaHttpContext) + static_cast<std::size_t>(receiveCapacity);
  void* block = PsaiMemoryAlloc(bytes);
  if (!block) return nullptr;
  // The empty braces zero every field, which leaves the callbacks null and proxyCredentials false
  // until the caller sets them.
  auto* context = new (block) NAppOtaHttpContext{};
  // Zero would pass the socket >= 0 tests and be closed as if it were open.
  context->socket = -1;
  context->receive = static_cast<char*>(block) + sizeof(NAppOtaHttpContext);
  context->receiveCapacity = receiveCapacity;
  return context;
}

// Accepts null. Pointers in a response filled from this context end with it.
void NAppOtaHttpContextFree(NAppOtaHttpContext* context) {
  if (!context) return;
  if (context->socket >= 0) PsaiSocketClose(context->socket);
  PsaiMemoryFree(context);
}

// The context can be used again: per-exchange state is reset here, while cancelCheck, progress and
// proxyCredentials stay as the caller set them.
std::int32_t NAppOtaHttpConnect(NAppOtaHttpContext* c, NAppOtaHttpResponse* response, const char* url,
                                std::int32_t urlLength, const char* credentials, std::int32_t credentialsLength,
                                const char* body, std::int32_t, std::int32_t kind) {
  if (!c || !url || urlLength < 0 || (kind != kOtaGet && kind != kOtaPost)) return -1;
  c->requestLength = 0;
  std::memset(c->request, 0, sizeof c->request);
  // The URL is not copied; host and path point into it as well, so it must stay valid throughout
  // the call.
  c->url = url;
  c->urlLength = urlLength;
  c->method = kind;
  // A header length left from an earlier exchange would make receive skip its search for the new
  // header.
  c->received = c->headerLength = c->bodyLength = 0;
  c->failure = NAppOtaFailure::kRequest;
  // The deadline counts from here: connecting and sending take from the server's time too.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kOtaReadTimeoutMs);
  NAppOtaUrl parsed{};
  // No connection has been made yet, so this returns without going through failed.
  if (NAppOtaParseUrl(url, urlLength, &parsed) < 0) return -1;
  c->host = parsed.host;
  c->hostLength = parsed.hostLength;
  c->port = parsed.port;
  c->path = parsed.path;
  c->pathLength = parsed.pathLength;
  // Connected first: the request line depends on whether a proxy carries it.
  c->failure = NAppOtaFailure::kUnreachable;
  Opened opened = open(c, deadline);
  if (opened != Opened::kOpened) {
    failed(c, "httpOpen");
    return opened == Opened::kCancelled ? kOtaCancelled : -1;
  }
  c->failure = NAppOtaFailure::kRequest;
  if (!buildRequest(c, credentials, credentialsLength, body)) return failed(c, "httpRequest");
  c->failure = NAppOtaFailure::kBrokeOff;
  if (!send(c)) return failed(c, "httpSend");
  Received received = receive(c, deadline);
  if (received == Received::Cancelled) {
    failed(c, "httpRecv");
    return kOtaCancelled;
  }
  if (received == Received::Failed) return failed(c, "httpRecv");
  if (!closeSocket(c)) return failed(c, "httpClose");
  std::int32_t status = NAppOtaStatusCode(c->receive, c->headerLength);
  TracePrintf("[NAppOtaHttpConnect] status %d, body %d bytes\n", status, c->bodyLength);
  // The response points into the receive buffer, so it holds only until the next exchange or the
  // free.
  std::int32_t result = NAppOtaAnalyzeHeader(c->receive, c->headerLength, c->bodyLength, response);
  // A 401, 404 or 407 counts as an answer and leaves kNone; the caller learns of it from the
  // result.
  c->failure = result == -1 ? NAppOtaFailure::kNoType : NAppOtaFailure::kNone;
  if (result == -1) TracePrintf("[analyzeHeader] ERROR: No Content-Type header.\n");
  return result;
}

std::string NAppOtaDescribeFailure(const NAppOtaHttpContext* c, std::int32_t result) {
  std::string seconds = std::to_string(kOtaReadTimeoutMs / 1000) + " s";
  // Checked before the failure, which after a cancel still holds the stage's preset, kUnreachable
  // or kBrokeOff.
  if (result == kOtaCancelled) return "the user ended it";
  if (result > 0) return "the server answered " + std::to_string(result);
  // A null context, as when its allocation failed, is described as an unreachable server.
  switch (c ? c->failure : NAppOtaFailure::kUnreachable) {
    case NAppOtaFailure::kNone: return "the server answered";
    case NAppOtaFailure::kUnreachable: return "the server could not be reached";
    case NAppOtaFailure::kRequest: return "the URL is no plain http URL, or its request is too long";
    case NAppOtaFailure::kBrokeOff: return "the server broke off";
    case NAppOtaFailure::kSilent: return "the server sent nothing for " + seconds;
    case NAppOtaFailure::kTooSlow:
      return "the answer was not whole after " + seconds + " (" + std::to_string(c->received) + " bytes came)";
    case NAppOtaFailure::kTooLarge: return "the answer is larger than " + std::to_string(c->receiveCapacity) + " bytes";
    case NAppOtaFailure::kNoType:
      // Parses the status again from the receive buffer, so the context must not have been reused
      // since.
      return "the server answered " + std::to_string(NAppOtaStatusCode(c->receive, c->headerLength)) +
             " without a Content-Type";
  }
  return "the exchange failed";
}
