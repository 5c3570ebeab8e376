// X.509 certificates as the certificate store tool handles them: decoded from PEM
// or DER file contents, encoded back, compared by content, summarised for listing.
#pragma once

#include "pki/openssl_handles.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quor::certstore {

enum class CertFileType { Pem, Der };

// The first certificate of a PEM text, or of a DER encoding; null when there is none.
X509Ptr decodeCertificate(std::span<const std::uint8_t> contents, CertFileType type);
// The certificate's file form; nullopt when OpenSSL cannot encode it.
std::optional<std::vector<std::uint8_t>> encodeCertificate(X509* certificate, CertFileType type);

// True when both carry the same version, serial number, issuer, subject, validity,
// public key and extensions. Signatures are not compared: a certificate signed again
// with the same content is the same certificate for the store.
bool haveSameContent(X509* a, X509* b);

// The serial number as a 32-bit signed integer: the low 32 bits of its two's
// complement value, so serials of any length give a stable number.
std::int32_t serialNumber32(X509* certificate);

// One-line distinguished name, non-ASCII and control bytes escaped so that a
// certificate cannot put terminal controls on the console.
void printName(std::FILE* out, X509_NAME* name);
// OpenSSL's full text dump of the certificate.
void printCertificate(std::FILE* out, X509* certificate);

}  // namespace quor::certstore
