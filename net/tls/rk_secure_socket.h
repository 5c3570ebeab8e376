// Secure (TLS client) sockets at the porting level: six slots (handle = index), each
// with an AiSecureSocket and its TCP socket; four worker tasks of variant A
// (connecting, receiving, sending, closing) run the blocking steps and report them
// through the secure-socket notifier. Results: 0 queued, -30000 failure
// (RkSecureSocketOpen: handle or -1).
//
// Events (0 connect, 1 send, 2 receive, 3 shutdown, 4 close) go to the notifier the VM host
// installs with SetSecureSocketNotifier (DmSecureSocketNotifyEvent). A refused certificate
// ends the connect with 100 plus the MIDP reason (108 unknown issuer, 103 expired, ...), and
// the server's name is checked against the host as for HTTPS (107). Socket options are the TCP
// sockets' (socket_internal.h).
#pragma once

#include <cstdint>

constexpr std::int32_t kRkSecureSocketSlots = 6;

// Connect event values above this base are MIDP certificate-exception reasons.
constexpr std::int32_t kSecureSocketCertificateBase = 100;

// Events: 0 connect, 1 send, 2 receive, 3 shutdown, 4 close.
using SecureSocketNotifier = void (*)(std::int32_t handle, std::int32_t event, std::int32_t value);
// The VM host installs DmSecureSocketNotifyEvent; null drops events.
void SetSecureSocketNotifier(SecureSocketNotifier notifier);

std::int32_t SecureSocketResourceInitialize();  // 0, or -1 after its message
std::int32_t SecureSocketResourceFinalize();

std::int32_t RkSecureSocketOpen(const char* host, std::int32_t hostLength, std::int32_t port);
std::int32_t RkSecureSocketConnect(std::int32_t handle);
// data and buffer must stay valid until the send or receive event.
std::int32_t RkSecureSocketSend(std::int32_t handle, const void* data, std::int32_t length);
std::int32_t RkSecureSocketReceive(std::int32_t handle, void* buffer, std::int32_t size);
// how: 1 receiving, 2 sending, 3 both.
std::int32_t RkSecureSocketShutdown(std::int32_t handle, std::int32_t how);
std::int32_t RkSecureSocketClose(std::int32_t handle);
std::int32_t RkSecureSocketAvailable(std::int32_t handle);
std::int32_t RkSecureSocketGetAddress(std::int32_t handle, char* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketGetLocalAddress(std::int32_t handle, char* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketGetPort(std::int32_t handle);
std::int32_t RkSecureSocketGetLocalPort(std::int32_t handle);
// Options as RK_SOCKET_OPTION_* (1 delay, 2 keep-alive, 3 linger, 4/5 buffer sizes).
std::int32_t RkSecureSocketGetOption(std::int32_t handle, std::int32_t option);
std::int32_t RkSecureSocketSetOption(std::int32_t handle, std::int32_t option, std::int32_t value);

// Texts in UTF-16 units: a null buffer returns the length, a big enough buffer gets the
// text (no terminator) and 0; otherwise -30000.
std::int32_t RkSecureSocketGetCipherSuite(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketCertGetType(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketCertGetSubject(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketCertGetIssuer(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketCertGetSigAlgName(std::int32_t handle, std::uint16_t* buffer, std::int32_t capacity);
std::int32_t RkSecureSocketCertGetVersion(std::int32_t handle);
// A null buffer returns the byte count; else the bytes, the flag (0 UTCTime,
// 1 GeneralizedTime) and 0.
std::int32_t RkSecureSocketCertGetNotBefore(std::int32_t handle, char* buffer, std::int32_t capacity,
                                            std::int32_t* flag);
std::int32_t RkSecureSocketCertGetNotAfter(std::int32_t handle, char* buffer, std::int32_t capacity,
                                           std::int32_t* flag);
std::int32_t RkSecureSocketCertGetSerialNumber(std::int32_t handle, std::uint8_t* buffer, std::int32_t capacity);
