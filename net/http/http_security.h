// What HTTPS connections tell about their security: the porting functions behind the
// SecurityInfo and Certificate natives of HTTPS, on the engine's handle.
#pragma once

#include "net/http/http_engine.h"

#include <cstdint>

struct CertificateInfo;

// 0 when the handle has an open TLS session socket, else -1.
std::int32_t RkHttpIsSecure(HttpHandle handle);
// The server's certificate information, or null. Valid while the connection is open.
const CertificateInfo* RkHttpGetCertificate(HttpHandle handle);
// The negotiated suite's name, or null.
const char* RkHttpGetCipherSuiteName(HttpHandle handle);
// The description code of the fatal alert the server ended the TLS session with, or -1.
std::int32_t RkHttpGetPeerFatalAlert(HttpHandle handle);
