// The store layer as the TLS client uses it: parsing a store from memory and
// walking its certificates in store order; and the certificate helpers of the tool.
#include "pki/cert_store.h"
#include "pki/certificate.h"
#include "tools/certstore/tests/certstore_test_support.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

using namespace certstore_test;
using namespace quor::certstore;

namespace {

X509Ptr loadPem(const TestCertificate& certificate) {
  return decodeCertificate(readBytes(certificate.pem), CertFileType::Pem);
}

// A missing common name leaves the zeroed buffer as it was and gives an empty string; a longer one
// is cut to 63 characters.
std::string commonNameOf(X509* certificate) {
  char name[64] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name, sizeof name);
  return name;
}

// A CRL signed by alpha's key, to stand for store entries that are not certificates.
X509_CRL* makeCrl() {
  BioPtr keyFile(BIO_new_file(alpha().key.c_str(), "r"));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr);
  X509Ptr issuer = loadPem(alpha());
  X509_CRL* crl = X509_CRL_new();
  // Version numbers are stored one lower than they are named, so 1 makes a v2 CRL.
  X509_CRL_set_version(crl, 1);
  X509_CRL_set_issuer_name(crl, X509_get_subject_name(issuer.get()));
  ASN1_TIME* now = ASN1_TIME_set(nullptr, 1700000000);
  X509_CRL_set1_lastUpdate(crl, now);
  ASN1_TIME_free(now);
  // Signing comes last because the signature covers the fields set above; a later change would
  // make it invalid.
  X509_CRL_sign(crl, key, EVP_sha256());
  EVP_PKEY_free(key);
  return crl;
}

}  // namespace

// Gamma, alpha, beta is not alphabetical order, so sorting the entries would show up here. The raw
// stack counts from 0 while certificate() counts from 1: alpha is entry 1 of the stack but
// certificate 2, and both 0 and 4 are out of range for three certificates.
TEST(CertStore, ParsesAStoreFromMemoryInStoreOrder) {
  ScratchDir dir;
  auto bytes = readBytes(opensslStore(dir, "s.p7b", {&gamma(), &alpha(), &beta()}));
  std::optional<CertStore> store = CertStore::fromDer(bytes);
  ASSERT_TRUE(store);
  ASSERT_EQ(store->certificateCount(), 3);
  const STACK_OF(X509)* certificates = store->certificates();
  ASSERT_EQ(sk_X509_num(certificates), 3);
  EXPECT_EQ(commonNameOf(sk_X509_value(certificates, 0)), "gamma");
  EXPECT_EQ(commonNameOf(store->certificate(2)), "alpha");
  EXPECT_EQ(commonNameOf(store->certificate(3)), "beta");
  EXPECT_EQ(store->certificate(0), nullptr);
  EXPECT_EQ(store->certificate(4), nullptr);
}

TEST(CertStore, RefusesWhatIsNotASignedDataBundle) {
  ScratchDir dir;
  auto good = readBytes(opensslStore(dir, "s.p7b", {&alpha()}));
  // The cases are no input, a lone byte, a tiny sequence with no bundle in it, a bare certificate,
  // and a good store that lacks its last byte. The size printed on failure tells which one was
  // accepted.
  std::vector<std::vector<std::uint8_t>> bad = {
      {}, {0x30}, {0x30, 0x03, 0x02, 0x01, 0x01}, readBytes(alpha().der),
      std::vector<std::uint8_t>(good.begin(), good.end() - 1)};
  for (const auto& bytes : bad) EXPECT_FALSE(CertStore::fromDer(bytes)) << bytes.size();
}

// Comparing bytes with a store that openssl makes from no certificates checks the encoding itself,
// not just that it can be read back.
TEST(CertStore, EmptyStoreHasNoCertificatesAndEncodesLikeOpenssl) {
  ScratchDir dir;
  CertStore store = CertStore::createEmpty();
  EXPECT_EQ(store.certificateCount(), 0);
  EXPECT_EQ(sk_X509_num(store.certificates()), 0);
  EXPECT_EQ(store.toDer(), readBytes(opensslStore(dir, "none.p7b", {})));
}

// Removal must touch only the certificate list: a CRL beside it has to survive parsing, the edit
// and encoding.
TEST(CertStore, RemovingACertificateKeepsOtherEntries) {
  CertStore store = CertStore::createEmpty();
  X509Ptr first = loadPem(alpha());
  X509Ptr second = loadPem(beta());
  ASSERT_TRUE(store.append(first.get()));
  ASSERT_TRUE(store.append(second.get()));
  X509_CRL* crl = makeCrl();
  ASSERT_EQ(store.toDer().has_value(), true);
  std::vector<std::uint8_t> withCrl;
  {
    // Put the CRL in through a round trip of our own encoding, as a foreign store would hold it.
    auto der = store.toDer();
    // d2i_PKCS7 moves the pointer it is given, so it gets a separate cursor into the vector's
    // bytes.
    const unsigned char* cursor = der->data();
    Pkcs7Ptr pkcs7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der->size())));
    ASSERT_EQ(PKCS7_add_crl(pkcs7.get(), crl), 1);
    // A null output pointer makes i2d_PKCS7 allocate the buffer, which must then go back through
    // OPENSSL_free.
    unsigned char* out = nullptr;
    int length = i2d_PKCS7(pkcs7.get(), &out);
    withCrl.assign(out, out + length);
    OPENSSL_free(out);
  }
  // PKCS7_add_crl took a reference of its own, so this releases only the test's.
  X509_CRL_free(crl);

  std::optional<CertStore> reread = CertStore::fromDer(withCrl);
  ASSERT_TRUE(reread);
  EXPECT_TRUE(reread->remove(1));
  EXPECT_FALSE(reread->remove(2));
  ASSERT_EQ(reread->certificateCount(), 1);
  EXPECT_EQ(commonNameOf(reread->certificate(1)), "beta");
  auto der = reread->toDer();
  const unsigned char* cursor = der->data();
  Pkcs7Ptr pkcs7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der->size())));
  EXPECT_EQ(sk_X509_CRL_num(pkcs7->d.sign->crl), 1);
}

TEST(Certificate, SameContentIgnoresTheFileFormButNotTheFields) {
  X509Ptr pem = loadPem(alpha());
  X509Ptr der = decodeCertificate(readBytes(alpha().der), CertFileType::Der);
  X509Ptr other = loadPem(beta());
  ASSERT_TRUE(pem && der && other);
  EXPECT_TRUE(haveSameContent(pem.get(), der.get()));
  EXPECT_FALSE(haveSameContent(pem.get(), other.get()));

  // Same fields but one more extension: a different certificate.
  X509Ptr extended(X509_dup(pem.get()));
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, nullptr, NID_netscape_comment, "test");
  // The certificate gets a copy of the extension, placed last because of the -1, so the test still
  // frees its own.
  ASSERT_EQ(X509_add_ext(extended.get(), extension, -1), 1);
  X509_EXTENSION_free(extension);
  EXPECT_FALSE(haveSameContent(pem.get(), extended.get()));

  // Same fields, another serial number.
  X509Ptr renumbered(X509_dup(pem.get()));
  // X509_get_serialNumber returns the certificate's own integer, so setting it edits the duplicate
  // in place.
  ASN1_INTEGER_set(X509_get_serialNumber(renumbered.get()), 99);
  EXPECT_FALSE(haveSameContent(pem.get(), renumbered.get()));
}

// Only the low half of a long serial survives: 0x0123456789ABCDEF keeps 0x89ABCDEF, which is
// 2309737967 - 4294967296 = -1985229329, while minus 0x0100000002 keeps 2 with its sign and gives
// -2.
TEST(Certificate, SerialNumberIsTheLow32BitsAsASignedInteger) {
  struct Case { const char* hex; bool negative; std::int32_t expected; };
  for (const Case& c : {Case{"00", false, 0}, Case{"05", false, 5}, Case{"7FFFFFFF", false, 2147483647},
                        Case{"80000000", false, INT32_MIN}, Case{"0123456789ABCDEF", false, -1985229329},
                        Case{"05", true, -5}, Case{"0100000002", true, -2}}) {
    X509Ptr certificate = loadPem(alpha());
    BIGNUM* number = nullptr;
    BN_hex2bn(&number, c.hex);
    BN_set_negative(number, c.negative);
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(number, nullptr);
    X509_set_serialNumber(certificate.get(), serial);
    EXPECT_EQ(serialNumber32(certificate.get()), c.expected) << c.hex;
    ASN1_INTEGER_free(serial);
    BN_free(number);
  }
}

// Both forms must match the files openssl wrote byte for byte; empty input must give no
// certificate in either form.
TEST(Certificate, EncodesBackToTheFileForms) {
  X509Ptr certificate = loadPem(alpha());
  EXPECT_EQ(encodeCertificate(certificate.get(), CertFileType::Der), readBytes(alpha().der));
  EXPECT_EQ(encodeCertificate(certificate.get(), CertFileType::Pem), readBytes(alpha().pem));
  EXPECT_FALSE(decodeCertificate({}, CertFileType::Pem));
  EXPECT_FALSE(decodeCertificate({}, CertFileType::Der));
}

TEST(Certificate, PrintedNamesEscapeControlAndNonAsciiBytes) {
  X509Ptr certificate = loadPem(alpha());
  X509_NAME* name = X509_NAME_new();
  // Holds an escape byte and the three UTF-8 bytes of one character. Each is expected as a
  // backslash and two hex digits, so that a name cannot send control sequences to the terminal.
  const char* hostile = "evil\x1b[2J\xe6\x97\xa5";
  X509_NAME_add_entry_by_NID(name, NID_commonName, MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(hostile), -1, -1, 0);
  std::FILE* out = std::tmpfile();
  printName(out, name);
  X509_NAME_free(name);
  std::rewind(out);
  std::string printed;
  for (int c; (c = std::fgetc(out)) != EOF;) printed += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(printed, "CN = evil\\1B[2J\\E6\\97\\A5");
}
