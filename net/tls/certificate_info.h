// The certificate information that the certificate natives hand to Java, built from an
// OpenSSL certificate, the names of signature algorithms and SSL 3.0 cipher suites, and
// the server-name check of HTTPS and secure sockets.
#pragma once

#include "net/tls/ai_secure_socket.h"

#include <openssl/x509.h>

#include <cstdint>
#include <memory>

// Null when a name has more than 16 components, a value holds a NUL byte or cannot be
// converted, or a validity time is missing or longer than 19 characters.
std::unique_ptr<CertificateInfo> AiSecureSocketBuildCertificateInfo(X509* certificate);
// False for more than 16 components or a value that cannot be had.
bool AiSecureSocketFormatName(X509_NAME* name, DistinguishedNameInfo* out);

const char* TlsSignatureAlgorithmName(int signatureNid);
const char* TlsCipherSuiteName(std::uint32_t suiteCode);

// True when a component of type exactly "CN" equals the host (ASCII letters compared
// without case, lengths compared exactly, so no wildcard and no embedded NUL matches).
bool CertificateCommonNameMatches(const CertificateInfo& info, const char* host, std::size_t hostLength);
// The server-name check of HTTPS and secure sockets: a certificate with subjectAltName
// entries names the host when one of them equals it (an IPv4 literal host against the
// IP entries, any other against the DNS entries, compared as the common name is); the
// common name counts only for a certificate without such entries.
bool CertificateNamesHost(const CertificateInfo& info, const char* host, std::size_t hostLength);
