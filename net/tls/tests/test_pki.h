// Certificates made by the tests with the OpenSSL API: a test root, an intermediate,
// server certificates for loopback names, and the variants a man in the middle or a
// careless server presents (expired, not yet valid, other host, unknown root, forged
// below a genuine intermediate, 17 name components).
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tls_test {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

using NameParts = std::vector<std::pair<std::string, std::string>>;

struct CertSpec {
  NameParts subject;
  bool ca = false;
  long notBeforeDays = -1;  // from now
  long notAfterDays = 365;
  std::vector<std::uint8_t> serial = {0x01};
  const EVP_MD* digest = nullptr;  // SHA-256 when null
  bool generalizedTimes = false;   // validity written as GeneralizedTime
  std::string altNames = {};       // a subjectAltName value such as "DNS:localhost,IP:127.0.0.1"
  bool unknownCriticalExtension = false;  // a critical extension of a private OID
};

KeyPtr makeKey();  // RSA 2048
// Signed by issuer with issuerKey; self-signed when issuer is null.
CertPtr makeCertificate(const CertSpec& spec, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey);


// The test world, made once per program.
class TestPki {
 public:
  static const TestPki& get();

  KeyPtr rootKey, intermediateKey, serverKey, otherRootKey;
  CertPtr root;          // self-signed CA "Quor Test Root", the one placed in the store
  CertPtr intermediate;  // CA issued by the root
  CertPtr otherRoot;     // a CA the store does not hold
  CertPtr localhost;     // CN=localhost issued by the root
  CertPtr loopback;      // C=JP;O=Example;CN=127.0.0.1 issued by the root
  CertPtr viaIntermediate;  // CN=127.0.0.1 issued by the intermediate
  CertPtr expired, notYetValid, otherHost, unknownRoot, selfSigned;
  CertPtr forgedBelowIntermediate;  // issuer name of the intermediate, signed by another key
  CertPtr seventeenParts;
  CertPtr leafAsIssuer;             // a non-CA certificate used as an intermediate
  CertPtr belowLeaf;                // CN=127.0.0.1 "issued" by leafAsIssuer
  CertPtr altAddressOnly;           // CN=www.example.com, subjectAltName IP:127.0.0.1
  CertPtr altOtherName;             // CN=127.0.0.1, subjectAltName DNS:www.example.com
  CertPtr altLocalhost;             // CN=Quor Test Server, subjectAltName DNS:LocalHost
  CertPtr unknownCritical;          // CN=127.0.0.1 with a critical extension nobody knows

 private:
  TestPki();
};

// Files of the certificate and key in PEM, for servers outside the test process.
void writePem(const std::string& path, X509* certificate);
void writePemChain(const std::string& path, const std::vector<X509*>& certificates);
void writeKeyPem(const std::string& path, EVP_PKEY* key);
// A store file holding the certificates in order, as the certificate store tool writes it.
void writeStore(const std::string& path, const std::vector<X509*>& certificates);

}  // namespace tls_test
