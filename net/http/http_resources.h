// The engine's tables, shared by the engine and its session layer: the three connection
// resources and the three worker slots.
#pragma once

#include "net/http/http_engine.h"
#include "net/http/http_host_services.h"
#include "vm/platform/Psai.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

struct AiSecureSocket;

constexpr int kHttpSlotCount = 3;
constexpr std::int32_t kHttpOutputSize = 4096;
constexpr std::int32_t kHttpHostSize = 256;

struct HttpResource {
  HttpHandle handle = kHttpInvalidHandle;
  // The session socket: a plain descriptor for http, a TLS connection for https. The
  // caller's thread may close it while the worker uses it, hence the lock.
  std::mutex sessionLock;
  std::int32_t plainSocket = -1;
  AiSecureSocket* tls = nullptr;
  std::int32_t socketToClose = -1;  // shut down by a close, released by the worker
  bool unhooked = false;            // the caller closed the connection (under sessionLock)
  bool sendRefused = false;         // the server's name did not match its certificate
  char host[kHttpHostSize];
  std::int32_t hostLength = 0;
  std::uint16_t port = 0;
  const std::uint8_t* path = nullptr;
  std::int32_t pathLength = 0;
  std::uint8_t output[kHttpOutputSize];
  std::int32_t outputCount = 0;
  const std::uint8_t* url = nullptr;
  std::int32_t urlLength = 0;
  std::int32_t method = 0;
  const HttpHeaderEntry* headers = nullptr;
  std::int32_t headerCount = 0;
  const std::uint8_t* body = nullptr;
  std::int32_t bodyLength = 0;
  std::uint8_t* readBuffer = nullptr;
  std::int32_t readSize = 0;
  std::int32_t secure = 0;
  bool timeouts = false;  // the application asked for read time-outs
  // Where the connection goes: the origin, or the proxy for it (taken at the open).
  HttpProxyAnswer route;
};

enum HttpPhase : std::int32_t {
  kPhaseNone = 0,
  kPhaseRequestLine = 1,
  kPhaseHeaders = 2,
  kPhaseBody = 3,
  kPhaseFinish = 4,
  kPhaseRead = 5,
  kPhaseFlush = 7,
};

struct HttpThreadSlot {
  std::atomic<HttpHandle> served{kHttpInvalidHandle};
  PsaiEventId event = -1;
  PsaiThreadId thread = -1;
  // Phases in the order the caller started them; a phase started before the worker took
  // the previous one waits behind it instead of replacing it.
  std::mutex phaseLock;
  std::deque<std::int32_t> phases;
  // Held while a phase or the close runs on the connection, by the worker or by a read
  // that takes arrived bytes on the caller's thread: one user of the socket at a time.
  std::mutex useLock;
  std::int32_t eventTarget = 0;
  std::int32_t lastError = 0;
  bool connected = false;  // the worker changes it under useLock
  bool headerEnded = false;
  std::atomic<bool> closeFlag{false};
};

HttpResource* HttpGetResource(HttpHandle handle);
HttpThreadSlot* HttpFindThread(HttpHandle handle, int* index = nullptr);
void HttpNotifySlotEvent(HttpHandle handle, std::int32_t code, std::int32_t value);
void HttpSetSlotError(HttpHandle handle, std::int32_t value);
// How long a read of the resource waits for data, in milliseconds.
std::int32_t HttpReadWaitMs(const HttpResource* resource);
// Fills host, port, path and the secure flag; 0 or -1.
std::int32_t HttpParseUrl(const std::uint8_t* url, std::int32_t length, HttpResource* resource);

// Log lines of the engine and the session layer, printed only while the switch is on.
void HttpLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
