/*
 * Checks how an X.509 certificate is turned into text and byte fields, and how its names are
 * compared with a host. Some tests take ready certificates from the test PKI, others make one with
 * a single unusual trait, signed by the test root. The two name checks at the end fill a
 * CertificateInfo by hand, so they depend on no parsing.
 */
#include "net/tls/certificate_info.h"

#include "net/tls/tests/test_pki.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tls_test::CertSpec;
using tls_test::TestPki;

TEST(CertificateInfo, FieldsOfAServerCertificate) {
  const TestPki& pki = TestPki::get();
  auto info = AiSecureSocketBuildCertificateInfo(pki.loopback.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->type, "X.509");
  EXPECT_EQ(info->version, 3);
  EXPECT_EQ(info->subject.text, "C=JP;O=Example;CN=127.0.0.1");
  EXPECT_EQ(info->issuer.text, "C=JP;O=Quor Test;CN=Quor Test Root");
  ASSERT_EQ(info->subject.components.size(), 3u);
  EXPECT_EQ(info->subject.components[2].first, "CN");
  EXPECT_EQ(info->signatureAlgorithm, "Unknown");  // SHA-256 is not among the names
  EXPECT_EQ(info->serialNumber, (std::vector<std::uint8_t>{0x01, 0xA3, 0xFF}));
  // 13 characters are a UTCTime, YYMMDDHHMMSSZ, which goes with flag 0. The generalized form has a
  // four-digit year, so 15 characters, and flag 1.
  EXPECT_EQ(info->notBefore.text.size(), 13u);
  EXPECT_EQ(info->notBefore.flag, 0);
  EXPECT_EQ(info->notBefore.text.back(), 'Z');
  EXPECT_EQ(info->notAfter.flag, 0);
}

TEST(CertificateInfo, GeneralizedTimesAndSerialContentBytes) {
  const TestPki& pki = TestPki::get();
  // The serial is given with a leading zero byte, which DER drops from a positive integer when the
  // next byte is below 0x80: 00 01 23 45 comes back as 01 23 45.
  CertSpec spec{{{"CN", "host"}}, false, -1, 365, {0x00, 0x01, 0x23, 0x45}, nullptr, true};
  auto certificate = tls_test::makeCertificate(spec, pki.serverKey.get(), pki.root.get(), pki.rootKey.get());
  auto info = AiSecureSocketBuildCertificateInfo(certificate.get());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->notBefore.text.size(), 15u);
  EXPECT_EQ(info->notBefore.flag, 1);
  EXPECT_EQ(info->serialNumber, (std::vector<std::uint8_t>{0x01, 0x23, 0x45}));
}

// A name with too many components gives null for the whole certificate, not a shortened list.
TEST(CertificateInfo, SeventeenComponentsGiveNoInformation) {
  EXPECT_EQ(AiSecureSocketBuildCertificateInfo(TestPki::get().seventeenParts.get()), nullptr);
}

TEST(CertificateInfo, EmbeddedNulInANameIsRefused) {
  const TestPki& pki = TestPki::get();
  // The explicit length keeps what follows the NUL: 9 characters of address, the NUL and 5 of
  // ".evil" make 15. Code that stops at the NUL would take the name for 127.0.0.1.
  CertSpec spec{{{"CN", std::string("127.0.0.1\0.evil", 15)}}};
  auto certificate = tls_test::makeCertificate(spec, pki.serverKey.get(), pki.root.get(), pki.rootKey.get());
  EXPECT_EQ(AiSecureSocketBuildCertificateInfo(certificate.get()), nullptr);
}

TEST(CertificateInfo, SignatureAlgorithmNames) {
  const TestPki& pki = TestPki::get();
  CertSpec spec{{{"CN", "host"}}, false, -1, 365, {0x01}, EVP_sha1()};
  auto sha1 = tls_test::makeCertificate(spec, pki.serverKey.get(), pki.root.get(), pki.rootKey.get());
  EXPECT_EQ(AiSecureSocketBuildCertificateInfo(sha1.get())->signatureAlgorithm, "SHA1withRSA");
  // The other names are looked up by NID directly, which needs no certificate with such a key or
  // digest.
  EXPECT_STREQ(TlsSignatureAlgorithmName(NID_md5WithRSAEncryption), "MD5withRSA");
  EXPECT_STREQ(TlsSignatureAlgorithmName(NID_dsaWithSHA1), "SHA1withDSA");
  EXPECT_STREQ(TlsSignatureAlgorithmName(NID_ecdsa_with_SHA1), "SHA1withECDSA");
}

TEST(CertificateInfo, CipherSuiteNames) {
  EXPECT_STREQ(TlsCipherSuiteName(0), "SSL_NULL_WITH_NULL_NULL");
  EXPECT_STREQ(TlsCipherSuiteName(4), "SSL_RSA_WITH_RC4_128_MD5");
  EXPECT_STREQ(TlsCipherSuiteName(10), "SSL_RSA_WITH_3DES_EDE_CBC_SHA");
  // 30 is the last number with a name here and 31 the first past it. 0x1301 is a TLS 1.3 suite.
  EXPECT_STREQ(TlsCipherSuiteName(30), "SSL_FORTEZZA_KEA_WITH_RC4_128_SHA");
  EXPECT_STREQ(TlsCipherSuiteName(31), "UNKNOWN_ALGORITHM");
  EXPECT_STREQ(TlsCipherSuiteName(0x1301), "UNKNOWN_ALGORITHM");
}

TEST(CertificateInfo, CommonNameCheck) {
  CertificateInfo info;
  // Only CN parts count, so the O value "host" matches nothing. The wildcard gets no special
  // meaning, so a.example.com fails, while the second CN matches in any letter case.
  info.subject.components = {{"O", "host"}, {"CN", "*.Example.com"}, {"CN", "Www.Example.COM"}};
  struct Row {
    const char* host;
    bool matches;
  } rows[] = {
      {"www.example.com", true}, {"WWW.EXAMPLE.COM", true}, {"a.example.com", false},
      {"host", false},           {"www.example.co", false}, {"www.example.com.", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CertificateCommonNameMatches(info, row.host, std::strlen(row.host)), row.matches) << row.host;
}

}  // namespace

namespace {

// subjectAltName entries decide when there are any; an address host reads only the
// address entries, a name only the DNS entries; the common name counts only without.
TEST(CertificateInfo, ServerNameCheckPrefersSubjectAltName) {
  CertificateInfo withAlt;
  withAlt.subject.components = {{"CN", "www.example.com"}};
  withAlt.altDnsNames = {"LocalHost", "127.0.0.2"};
  withAlt.altIpAddresses = {"127.0.0.1"};
  // Without alternative names the common name decides, even for an address.
  CertificateInfo plain;
  plain.subject.components = {{"CN", "127.0.0.1"}};
  struct Row {
    const CertificateInfo* info;
    const char* host;
    bool matches;
  } rows[] = {
      {&withAlt, "localhost", true},  {&withAlt, "127.0.0.1", true},       {&withAlt, "www.example.com", false},
      {&withAlt, "127.0.0.2", false}, {&withAlt, "localhost.", false},     {&withAlt, "127.0.0.01", false},
      {&plain, "127.0.0.1", true},    {&plain, "localhost", false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(CertificateNamesHost(*row.info, row.host, std::strlen(row.host)), row.matches) << row.host;
}

}  // namespace
