// The TLS client connection shared by HTTPS and secure sockets: one OpenSSL client
// connection around a TCP socket, the server judged by our own verify callback against
// the trusted certificates of the store "CertStoreSSL.p7b" beside the program, at most
// five at a time.
//
// Threads: one thread may read, one write and one poll a connection at the same time,
// and any thread may close it. Every OpenSSL call on a connection is made under the
// connection's lock on a non-blocking socket; waiting for the network happens outside
// the lock, in poll() on the socket and the connection's wake-up descriptor, so a close
// ends a blocked read or handshake at once. The record is freed by whoever lets go of
// it last.
//
// All connections share one SSL_CTX: security level 1, TLS 1.0 and up, an unexpected EOF
// read as the end of the stream, the system openssl.cnf not loaded. The store is read through
// quor_pki once per start. Callers that share a connection's pointer hold it with
// AiSecureSocketRetain and AiSecureSocketRelease; the socket is closed only when the last
// user lets go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AiSecureSocket;

// Certificate statuses of the verify callback (0: accepted).
enum : std::int32_t {
  kTlsStatusVerifyFailed = 1,
  kTlsStatusNotYetValid = 2,
  kTlsStatusExpired = 3,
  kTlsStatusBrokenChain = 4,
  kTlsStatusUntrusted = 5,
  kTlsStatusUnsupportedAlgorithm = 6,
};

// Connection states (low four bits) and shutdown marks.
enum : std::int32_t {
  kTlsStateNew = 0,
  kTlsStateRefused = 1,
  kTlsStateEstablished = 2,
  kTlsStateClosed = 4,
  kTlsStateMask = 0x0F,
  kTlsReceiveShutDown = 0x10,
  kTlsSendShutDown = 0x20,
};

// One distinguished name: its components in certificate order (type name and value)
// and the joined text "C=JP;O=Example;CN=host".
struct DistinguishedNameInfo {
  std::string text;
  std::vector<std::pair<std::string, std::string>> components;
};

struct CertificateTime {
  std::string text;   // the ASN.1 time's own characters, at most 19
  std::int32_t flag;  // 0 UTCTime, 1 GeneralizedTime
};

struct CertificateInfo {
  std::string type = "X.509";
  std::int32_t version = 0;  // the version field plus 1
  DistinguishedNameInfo subject;
  DistinguishedNameInfo issuer;
  std::string signatureAlgorithm;
  CertificateTime notBefore;
  CertificateTime notAfter;
  std::vector<std::uint8_t> serialNumber;  // the DER integer's content bytes
  // The subjectAltName entries the host check reads: DNS names, and IPv4 addresses as
  // dotted text.
  std::vector<std::string> altDnsNames;
  std::vector<std::string> altIpAddresses;
};

// Start and end of the wrapper (the HTTP engine's start and stop). Init reads the store
// file once and returns 0; its certificates are decoded, and OpenSSL started, at the first
// connection or certificate question, so that a run without TLS never loads OpenSSL.
std::int32_t AiSecureSocketInit();
void AiSecureSocketTerm();
// The store's certificates, or false when the file is missing or unreadable. The name is
// resolved in the program's folder.
bool AiSecureSocketLoadStore(const char* fileName);
std::int32_t AiSecureSocketTrustedCount();  // -1 when no store was read

AiSecureSocket* AiSecureSocketNew();
AiSecureSocket* AiSecureSocketOpen();  // with a TCP socket of its own
std::int32_t AiSecureSocketSetSocket(AiSecureSocket* connection, std::int32_t descriptor);
std::int32_t AiSecureSocketGetSocket(AiSecureSocket* connection);
// The server name sent with the handshake (SNI); optional.
void AiSecureSocketSetHostName(AiSecureSocket* connection, const char* host);

// The longest a handshake may take (as long as an HTTP read may wait for the server).
inline constexpr std::int32_t kTlsHandshakeTimeLimitMs = 30000;
// Failures of a connect or a handshake besides the certificate statuses.
inline constexpr std::int32_t kTlsConnectFailed = -1;       // the TCP connect, or closed meanwhile
inline constexpr std::int32_t kTlsHandshakeFailed = -2;     // the server broke the handshake off
inline constexpr std::int32_t kTlsHandshakeTimedOut = -3;   // it did not finish within the limit

// 0 established, 1..6 the certificate status, or one of the failures above.
std::int32_t AiSecureSocketConnect(AiSecureSocket* connection, std::uint32_t address, std::uint16_t port);
std::int32_t AiSecureSocketStartHandshake(AiSecureSocket* connection);

std::int32_t AiSecureSocketWrite(AiSecureSocket* connection, const void* bytes, std::int32_t count);
// Bytes read, 0 at the end of the stream, -1 on failure or when closed meanwhile.
std::int32_t AiSecureSocketRead(AiSecureSocket* connection, void* buffer, std::int32_t size);
// Bytes a read returns without blocking, or -1 when not established.
std::int32_t AiSecureSocketAvailable(AiSecureSocket* connection);
// The description code of the last fatal alert the peer sent (RFC 8446 section 6), -1
// when none came; and OpenSSL's text for such a code ("bad record mac").
std::int32_t AiSecureSocketPeerFatalAlert(AiSecureSocket* connection);
const char* AiSecureSocketAlertDescription(std::int32_t alert);
// Whether a read answers without waiting: 1 when plaintext has arrived or the peer's
// close_notify has (the read then gives the end of the stream), 0 when it would wait, -1
// when not established.
std::int32_t AiSecureSocketReadable(AiSecureSocket* connection);
std::int32_t AiSecureSocketShutdown(AiSecureSocket* connection, std::int32_t how);
std::int32_t AiSecureSocketClose(AiSecureSocket* connection);

std::int32_t AiSecureSocketGetState(AiSecureSocket* connection);
std::int32_t AiSecureSocketGetVerifyStatus(AiSecureSocket* connection);
// The negotiated suite under its SSL 3.0 name, "UNKNOWN_ALGORITHM" for any other.
const char* AiSecureSocketGetCipherSuite(AiSecureSocket* connection);
// Built on the first call from the server's certificate; only once the handshake has
// run (states 1 and 2). The connection keeps it.
const CertificateInfo* AiSecureSocketGetPeerCertificate(AiSecureSocket* connection);

// Keeps the record alive across a call made with a pointer that another thread may
// close meanwhile; every retain needs its release.
void AiSecureSocketRetain(AiSecureSocket* connection);
void AiSecureSocketRelease(AiSecureSocket* connection);
