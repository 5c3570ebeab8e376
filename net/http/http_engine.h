// The HTTP engine: every HTTP and HTTPS request of the handset. Each porting function
// but HttpReadArrived (which takes bytes already there) hands one phase of a connection
// (request line, headers, body, flush, finish, read, close) to one of three worker
// threads and returns at once; the worker reports the phase's outcome as an event
// (event target, code, value) through the host's HTTP notifier. The request goes out as HTTP/1.1 with "Connection: close"; the response
// comes back as raw bytes for the Java side to parse.
//
// The caller keeps the URL, header entries, body and read buffer in place (pinned)
// until the event of the phase that uses them.
//
// Phases are queued per slot in the order they were started, so a phase started early is
// never lost and the callers never sleep. The output buffer holds 4,096 bytes; a header with
// CR, LF or NUL fails its phase. HttpClose on the caller's thread shuts the socket down and
// leaves the descriptor to the worker.
#pragma once

#include <cstdint>

using HttpHandle = std::int32_t;
constexpr HttpHandle kHttpInvalidHandle = -1;

enum HttpMethod : std::int32_t { kHttpGet = 1, kHttpHead = 2, kHttpPost = 3 };

enum HttpEventCode : std::int32_t {
  kHttpEventFailed = 0,
  kHttpEventRequestLine = 1,
  kHttpEventSecured = 2,
  kHttpEventHeaders = 3,
  kHttpEventBody = 4,
  kHttpEventFlushed = 5,
  kHttpEventFinished = 6,
  kHttpEventRead = 7,
  kHttpEventClosed = 8,
};

constexpr std::int32_t kHttpErrorValue = 10000;
// Failure values that name what ended a read or a connect: the wait ran past the time-out the
// application asked for, past the bound of a connection without time-outs, or the
// connection was closed meanwhile.
constexpr std::int32_t kHttpTimedOutValue = 10001;
constexpr std::int32_t kHttpWaitBoundValue = 10002;
constexpr std::int32_t kHttpClosedValue = 10003;
// The server (or the proxy) could not be reached: its name did not resolve, or the
// connect was refused or failed.
constexpr std::int32_t kHttpConnectFailedValue = 10004;
// The TLS handshake with the server broke off, or did not finish within its time limit.
constexpr std::int32_t kHttpHandshakeFailedValue = 10005;
constexpr std::int32_t kHttpHandshakeTimedOutValue = 10006;
constexpr std::int32_t kHttpDefaultTimeoutMs = 30000;
constexpr std::int32_t kHttpDefaultWaitBoundMs = 300000;
constexpr std::int32_t kHttpCertificateBase = 100;

// One application header; neither text is terminated.
struct HttpHeaderEntry {
  const std::uint8_t* name;
  std::int32_t nameLength;
  const std::uint8_t* value;
  std::int32_t valueLength;
};

std::int32_t HttpInit();
void HttpTerm();

HttpHandle HttpOpen(const std::uint8_t* url, std::int32_t urlLength, std::int32_t method, std::int32_t eventTarget);
std::int32_t HttpWriteHeader(HttpHandle handle, const HttpHeaderEntry* headers, std::int32_t count);
std::int32_t HttpWrite(HttpHandle handle, const std::uint8_t* body, std::int32_t length);
std::int32_t HttpFlush(HttpHandle handle);
std::int32_t HttpFinishRequest(HttpHandle handle);
std::int32_t HttpRead(HttpHandle handle, std::uint8_t* buffer, std::int32_t size);
// The read without a hand-off: takes what has already arrived on the caller's thread
// and answers with the count (0 at the end of the response), as the read event would.
// kHttpReadLater when nothing has arrived or the connection's worker is busy: HttpRead
// then waits for the data. kHttpReadFailed when the receive failed: its failure event
// has been posted, as after HttpRead.
constexpr std::int32_t kHttpReadLater = -1;
constexpr std::int32_t kHttpReadFailed = -3;
std::int32_t HttpReadArrived(HttpHandle handle, std::uint8_t* buffer, std::int32_t size);
std::int32_t HttpAvailable(HttpHandle handle);
std::int32_t HttpClose(HttpHandle handle);
// The connection's reads end after the time-out instead of the bound; 0, or -1.
std::int32_t HttpUseTimeouts(HttpHandle handle);
// The longest a read waits for data, with time-outs and without (milliseconds, > 0).
void HttpSetReadWaits(std::int32_t timeoutMs, std::int32_t boundMs);

// 1 when the first n bytes are equal, ASCII letters compared without case.
std::int32_t HttpCompareNoCase(const void* a, const void* b, std::int32_t n);

void UserAgentSetTrusted(std::int32_t trusted);
std::int32_t UserAgentIsTrusted();
// The settings' User-Agent text into a 512-byte buffer, without a terminator; its length.
std::int32_t UserAgentGetString(char* buffer);

// The HTTP log switch of the open project's options (read at every log point).
std::int32_t SettingsGetHttpLogEnabled();
