// The session layer of the HTTP engine: the network connection of one engine connection
// (proxy, TCP connect, CONNECT tunnel, TLS handshake and host check), its sends and
// receives, and the traffic log. Every function but Arrived, Available, Close and Release
// runs on the connection's worker thread, or on a thread that holds the slot's useLock.
//
// After any certificate refusal, a host-name mismatch too, the session sends nothing. The
// traffic log, with hex dumps of what goes and comes, is written while the project's HTTP-log
// option is on.
#pragma once

#include "net/http/http_engine.h"

#include <cstdint>

struct HttpResource;
struct AiSecureSocket;

std::int32_t HttpSessionInit();
void HttpSessionTerm();
std::int32_t HttpSessionOpen(HttpHandle handle);
std::int32_t HttpSessionConnect(HttpResource* resource);
std::int32_t HttpSessionSend(HttpHandle handle, const std::uint8_t* bytes, std::int32_t count);
std::int32_t HttpSessionRecv(HttpHandle handle, std::uint8_t* buffer, std::int32_t size);
// 1 when a receive would not wait (bytes, the end of the stream or an error are there),
// 0 when it would, -1 without a connection. May run on the caller's thread.
std::int32_t HttpSessionArrived(HttpHandle handle);
std::int32_t HttpSessionAvailable(HttpHandle handle);
std::int32_t HttpSessionDisconnect(HttpHandle handle);
// From the caller's thread: ends the connection at once (a receive in progress fails);
// the descriptor itself is released by the worker (HttpSessionRelease), so its number
// cannot be reused under a thread still inside a call on it.
std::int32_t HttpSessionClose(HttpHandle handle);
void HttpSessionRelease(HttpHandle handle);

// The TLS connection of an https handle with a reference held for the caller, or null.
AiSecureSocket* HttpSessionRetainTls(HttpHandle handle);

// The traffic log's dump of bytes under a title such as "[HTTP]\n".
void TraceHexDump(const char* title, const std::uint8_t* bytes, std::int32_t count);
