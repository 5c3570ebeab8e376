// The certificate store: a certificate-only PKCS#7 SignedData in DER, the file the
// emulator's TLS client trusts and the certificate store tool edits.
//
// Certificates are numbered from 1 in store order; the TLS client walks them in that
// order, so appending and removing keep the order of the others.
//
// The store has the form `openssl crl2pkcs7 -nocrl` writes; the build makes
// build/bin/CertStoreSSL.p7b that way from the host's trusted roots only when the file
// does not exist yet, so a store changed with certstore is kept.
#pragma once

#include "pki/openssl_handles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quor::certstore {

class CertStore {
 public:
  // An empty certificate-only SignedData of version 1 with detached (absent) content.
  static CertStore createEmpty();
  // nullopt when the bytes are not a DER PKCS#7 SignedData. Bytes after the
  // encoding are ignored.
  static std::optional<CertStore> fromDer(std::span<const std::uint8_t> der);

  int certificateCount() const;
  // The certificate numbered `number` (from 1), or nullptr when there is none.
  // The store keeps ownership.
  X509* certificate(int number) const;
  // The certificates in store order (may be empty, never null); owned by the store.
  const STACK_OF(X509)* certificates() const;

  // Adds the certificate at the end of the list. False when OpenSSL refuses.
  bool append(X509* certificate);
  // Unlinks the certificate numbered `number`; false when there is none. Other
  // entries (CRLs, signer infos) stay as they were.
  bool remove(int number);

  // The DER encoding; nullopt when OpenSSL cannot encode the structure.
  std::optional<std::vector<std::uint8_t>> toDer() const;

 private:
  explicit CertStore(Pkcs7Ptr pkcs7) : pkcs7_(std::move(pkcs7)) {}
  STACK_OF(X509)* certificateStack() const;

  Pkcs7Ptr pkcs7_;
};

}  // namespace quor::certstore
