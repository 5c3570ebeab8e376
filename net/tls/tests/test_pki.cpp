/*
 * Makes the keys and certificates of the test PKI with OpenSSL and writes them to PEM or store
 * files. TestPki's constructor creates the keys first, then the issuers, then the certificates
 * signed by them, since each signature needs its issuer's name and key. The certificates all come
 * out of makeCertificate, some by way of serverCertificate, which fixes the key and serial. A
 * failed check throws, so a certificate whose making failed at a checked step is not handed out.
 */
#include "net/tls/tests/test_pki.h"

#include "pki/cert_store.h"

#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>

namespace tls_test {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

// Position -1 with set 0 appends each part as a component of its own. The order of the parts is
// thus the order in the name, and repeated types such as several OU stay separate.
void setName(X509_NAME* name, const NameParts& parts) {
  for (const auto& [type, value] : parts) {
    check(X509_NAME_add_entry_by_txt(name, type.c_str(), MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(value.data()),
                                     static_cast<int>(value.size()), -1, 0) == 1,
          "name entry");
  }
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The context tells OpenSSL which certificate the extension is for; the value "hash" takes the
  // public key from there.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
  // X509_add_ext stores a copy, so the extension made here must be freed.
  X509_EXTENSION_free(extension);
}

// An extension by its name or dotted OID (a private OID takes "critical,DER:05:00").
void addExtensionText(X509* certificate, X509* issuer, const char* name, const char* value) {
  // The name goes in as text, which allows an OID that has no NID and so cannot pass through
  // addExtension.
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf(nullptr, &context, name, value);
  check(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
  X509_EXTENSION_free(extension);
}

void setTime(ASN1_TIME* time, long days, bool generalized) {
  if (generalized) {
    check(ASN1_TIME_adj(time, std::time(nullptr), static_cast<int>(days), 0) != nullptr, "time");
    // ASN1_TIME_adj writes a UTCTime for years up to 2049, so the other form needs this
    // conversion. The result goes into the same object, since &time points to the existing
    // certificate field: 13 characters become 15 with the four-digit year.
    check(ASN1_TIME_to_generalizedtime(time, &time) != nullptr, "generalized time");
  } else {
    check(X509_time_adj_ex(time, static_cast<int>(days), 0, nullptr) != nullptr, "time");
  }
}

// A null issuer makes the certificate self-signed with serverKey. The serial is fixed because the
// socket test reads it back.
CertPtr serverCertificate(NameParts subject, const TestPki& pki, X509* issuer, EVP_PKEY* issuerKey) {
  CertSpec spec;
  spec.subject = std::move(subject);
  spec.serial = {0x01, 0xA3, 0xFF};
  return makeCertificate(spec, pki.serverKey.get(), issuer, issuerKey);
}

}  // namespace

KeyPtr makeKey() {
  KeyPtr key(EVP_RSA_gen(2048));
  check(key != nullptr, "key");
  return key;
}

CertPtr makeCertificate(const CertSpec& spec, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey) {
  CertPtr certificate(X509_new());
  X509* c = certificate.get();
  // The field counts from zero, so 2 means version 3, the version that may carry extensions.
  check(X509_set_version(c, 2) == 1, "version");
  ASN1_INTEGER* serial = ASN1_INTEGER_new();
  // The bytes are read with the highest first: 01 A3 FF becomes 0x01A3FF, or 107519.
  BIGNUM* number = BN_bin2bn(spec.serial.data(), static_cast<int>(spec.serial.size()), nullptr);
  check(BN_to_ASN1_INTEGER(number, serial) != nullptr, "serial");
  X509_set_serialNumber(c, serial);
  // X509_set_serialNumber has taken a copy, so both numbers are freed here.
  ASN1_INTEGER_free(serial);
  BN_free(number);
  setTime(X509_getm_notBefore(c), spec.notBeforeDays, spec.generalizedTimes);
  setTime(X509_getm_notAfter(c), spec.notAfterDays, spec.generalizedTimes);
  setName(X509_get_subject_name(c), spec.subject);
  // A self-signed certificate copies its own subject, so the subject must be set before this line.
  X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(c));
  check(X509_set_pubkey(c, key) == 1, "public key");
  X509* signerCert = issuer ? issuer : c;
  addExtension(c, signerCert, NID_basic_constraints, spec.ca ? "critical,CA:TRUE" : "CA:FALSE");
  // The identifier is a hash of the certificate's public key, so the key must already be set.
  addExtension(c, signerCert, NID_subject_key_identifier, "hash");
  // An empty text leaves the extension out altogether, and the common name then names the host.
  if (!spec.altNames.empty()) addExtension(c, signerCert, NID_subject_alt_name, spec.altNames.c_str());
  if (spec.unknownCriticalExtension) addExtensionText(c, signerCert, "1.3.6.1.4.1.55555.1", "critical,DER:05:00");
  // Signing comes last because the signature covers all fields set above. X509_sign returns the
  // signature's length, hence the test for more than 0 and not for 1.
  check(X509_sign(c, issuer ? issuerKey : key, spec.digest ? spec.digest : EVP_sha256()) > 0, "sign");
  return certificate;
}

const TestPki& TestPki::get() {
  // Built at the first call, and only once even if threads race for it. If the constructor throws,
  // the next call tries again.
  static const TestPki pki;
  return pki;
}

TestPki::TestPki()
    : rootKey(makeKey()), intermediateKey(makeKey()), serverKey(makeKey()), otherRootKey(makeKey()) {
  // The values follow the field order of CertSpec: subject, ca, first day, last day, serial. A
  // first day of -1 makes the certificate valid since yesterday.
  CertSpec rootSpec{{{"C", "JP"}, {"O", "Quor Test"}, {"CN", "Quor Test Root"}}, true, -1, 3650, {0x10}};
  root = makeCertificate(rootSpec, rootKey.get(), nullptr, nullptr);
  CertSpec intermediateSpec{{{"C", "JP"}, {"O", "Quor Test"}, {"CN", "Quor Test Intermediate"}}, true, -1, 3650, {0x11}};
  intermediate = makeCertificate(intermediateSpec, intermediateKey.get(), root.get(), rootKey.get());
  CertSpec otherSpec{{{"C", "JP"}, {"O", "Somebody Else"}, {"CN", "Other Root"}}, true, -1, 3650, {0x12}};
  otherRoot = makeCertificate(otherSpec, otherRootKey.get(), nullptr, nullptr);

  // The object is still under construction here, but serverCertificate reads only serverKey from
  // it, which the initializer list has already set.
  localhost = serverCertificate({{"CN", "localhost"}}, *this, root.get(), rootKey.get());
  loopback = serverCertificate({{"C", "JP"}, {"O", "Example"}, {"CN", "127.0.0.1"}}, *this, root.get(), rootKey.get());
  viaIntermediate = serverCertificate({{"CN", "127.0.0.1"}}, *this, intermediate.get(), intermediateKey.get());
  otherHost = serverCertificate({{"CN", "www.example.com"}}, *this, root.get(), rootKey.get());
  unknownRoot = serverCertificate({{"CN", "127.0.0.1"}}, *this, otherRoot.get(), otherRootKey.get());
  selfSigned = serverCertificate({{"CN", "127.0.0.1"}}, *this, nullptr, nullptr);

  // Valid from 30 days ago until yesterday; the next one starts tomorrow.
  CertSpec expiredSpec{{{"CN", "127.0.0.1"}}, false, -30, -1, {0x20}};
  expired = makeCertificate(expiredSpec, serverKey.get(), root.get(), rootKey.get());
  CertSpec futureSpec{{{"CN", "127.0.0.1"}}, false, 1, 30, {0x21}};
  notYetValid = makeCertificate(futureSpec, serverKey.get(), root.get(), rootKey.get());

  // The attacker names the genuine intermediate as issuer but signs with his own key.
  CertSpec forgedSpec{{{"CN", "127.0.0.1"}}, false, -1, 365, {0x22}};
  // The impostor reuses intermediateSpec, so its subject equals the genuine intermediate's while
  // its key is otherRootKey. The certificate below it fits the intermediate by name, but its
  // signature does not verify with the intermediate's key.
  CertPtr impostor = makeCertificate(intermediateSpec, otherRootKey.get(), nullptr, nullptr);
  forgedBelowIntermediate = makeCertificate(forgedSpec, serverKey.get(), impostor.get(), otherRootKey.get());

  NameParts many;
  // Sixteen OU parts, unit0 to unit15, and the common name make seventeen.
  for (int i = 0; i < 16; ++i) many.emplace_back("OU", "unit" + std::to_string(i));
  many.emplace_back("CN", "127.0.0.1");
  seventeenParts = serverCertificate(many, *this, root.get(), rootKey.get());

  // The root's signature on this certificate and its own signature on belowLeaf are both genuine,
  // so only the missing CA right breaks that chain.
  CertSpec leafIssuerSpec{{{"CN", "Not A CA"}}, false, -1, 365, {0x23}};
  leafAsIssuer = makeCertificate(leafIssuerSpec, intermediateKey.get(), root.get(), rootKey.get());
  belowLeaf = serverCertificate({{"CN", "127.0.0.1"}}, *this, leafAsIssuer.get(), intermediateKey.get());

  auto withExtensions = [this](NameParts subject, std::string altNames, bool critical, std::uint8_t serial) {
    CertSpec spec;
    spec.subject = std::move(subject);
    // The second byte differs for each call, so no two certificates made here share a serial.
    spec.serial = {0x30, serial};
    spec.altNames = std::move(altNames);
    spec.unknownCriticalExtension = critical;
    return makeCertificate(spec, serverKey.get(), root.get(), rootKey.get());
  };
  altAddressOnly = withExtensions({{"CN", "www.example.com"}}, "IP:127.0.0.1", false, 1);
  altOtherName = withExtensions({{"CN", "127.0.0.1"}}, "DNS:www.example.com", false, 2);
  altLocalhost = withExtensions({{"CN", "Quor Test Server"}}, "DNS:LocalHost", false, 3);
  unknownCritical = withExtensions({{"CN", "127.0.0.1"}}, "", true, 4);
}

void writePem(const std::string& path, X509* certificate) { writePemChain(path, {certificate}); }

// The certificates follow one another in one file in the given order; an existing file is
// replaced.
void writePemChain(const std::string& path, const std::vector<X509*>& certificates) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "open PEM file");
  for (X509* certificate : certificates) PEM_write_X509(file, certificate);
  std::fclose(file);
}

void writeKeyPem(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  check(file != nullptr, "open key file");
  // Without a cipher the key is written unencrypted, so a program reading it asks for no
  // passphrase.
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

void writeStore(const std::string& path, const std::vector<X509*>& certificates) {
  auto store = quor::certstore::CertStore::createEmpty();
  for (X509* certificate : certificates) check(store.append(certificate), "store append");
  auto der = store.toDer();
  check(der.has_value(), "store encode");
  // The store is binary DER. Truncating matters because every socket test writes to the same path
  // again.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(der->data()), static_cast<std::streamsize>(der->size()));
  check(out.good(), "store write");
}

}  // namespace tls_test
