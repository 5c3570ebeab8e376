/*
 * Turns PEM or DER bytes into an owned X509 and back, and compares, numbers and prints
 * certificates through OpenSSL. decodeCertificate and encodeCertificate only pick a helper by file
 * type. haveSameContent stops at the first difference and leaves the key and extension
 * comparisons, which encode both sides to DER, for the end. No state is kept between calls, and
 * certificates passed in stay owned by the caller.
 */
#include "pki/certificate.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/pem.h>

#include <algorithm>
#include <climits>

namespace quor::certstore {

namespace {

X509Ptr decodePem(std::span<const std::uint8_t> contents) {
  // BIO_new_mem_buf takes an int length and reads a negative one as "NUL-terminated text", so
  // larger contents are refused before the cast.
  if (contents.size() > INT_MAX) return nullptr;
  BioPtr bio(BIO_new_mem_buf(contents.data(), static_cast<int>(contents.size())));
  if (!bio) return nullptr;
  return X509Ptr(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

X509Ptr decodeDer(std::span<const std::uint8_t> contents) {
  // d2i_X509 advances the pointer it is given. Bytes left after the first encoding are not looked
  // at.
  const unsigned char* cursor = contents.data();
  return X509Ptr(d2i_X509(nullptr, &cursor, static_cast<long>(contents.size())));
}

std::optional<std::vector<std::uint8_t>> encodeDer(X509* certificate) {
  // With a null output the call only measures. The second call writes through cursor and moves it,
  // so der.data() needs this separate copy.
  int length = i2d_X509(certificate, nullptr);
  if (length <= 0) return std::nullopt;
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* cursor = der.data();
  if (i2d_X509(certificate, &cursor) != length) return std::nullopt;
  return der;
}

std::optional<std::vector<std::uint8_t>> encodePem(X509* certificate) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) return std::nullopt;
  char* data = nullptr;
  // The data pointer refers to the BIO's own buffer, so the bytes are copied before bio frees it
  // on return.
  long length = BIO_get_mem_data(bio.get(), &data);
  return std::vector<std::uint8_t>(data, data + length);
}

// DER of one extension, so that critical flag, identifier and value all take part.
std::optional<std::vector<std::uint8_t>> encodeExtension(X509_EXTENSION* extension) {
  unsigned char* der = nullptr;
  // Given a null pointer, OpenSSL allocates the output itself, hence the OPENSSL_free after
  // copying.
  int length = i2d_X509_EXTENSION(extension, &der);
  if (length < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  return bytes;
}

bool haveSameExtensions(X509* a, X509* b) {
  int count = X509_get_ext_count(a);
  if (count != X509_get_ext_count(b)) return false;
  // Extensions are paired by position, so the same set in another order counts as different.
  for (int i = 0; i < count; ++i) {
    auto first = encodeExtension(X509_get_ext(a, i));
    auto second = encodeExtension(X509_get_ext(b, i));
    if (!first || !second || *first != *second) return false;
  }
  return true;
}

bool haveSamePublicKey(X509* a, X509* b) {
  unsigned char* first = nullptr;
  unsigned char* second = nullptr;
  int firstLength = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(a), &first);
  int secondLength = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(b), &second);
  // A failed encoding gives a negative length, and the length tests come first so that std::equal
  // never runs on it. OPENSSL_free accepts the null pointer left behind.
  bool same = firstLength >= 0 && firstLength == secondLength &&
              std::equal(first, first + firstLength, second);
  OPENSSL_free(first);
  OPENSSL_free(second);
  return same;
}

bool haveSameValidity(X509* a, X509* b) {
  // ASN1_TIME_compare returns 0 only for equal instants; its error result is also nonzero, so an
  // unreadable time never matches.
  return ASN1_TIME_compare(X509_get0_notBefore(a), X509_get0_notBefore(b)) == 0 &&
         ASN1_TIME_compare(X509_get0_notAfter(a), X509_get0_notAfter(b)) == 0;
}

}  // namespace

X509Ptr decodeCertificate(std::span<const std::uint8_t> contents, CertFileType type) {
  return type == CertFileType::Der ? decodeDer(contents) : decodePem(contents);
}

std::optional<std::vector<std::uint8_t>> encodeCertificate(X509* certificate, CertFileType type) {
  return type == CertFileType::Der ? encodeDer(certificate) : encodePem(certificate);
}

bool haveSameContent(X509* a, X509* b) {
  return X509_get_version(a) == X509_get_version(b) &&
         ASN1_INTEGER_cmp(X509_get0_serialNumber(a), X509_get0_serialNumber(b)) == 0 &&
         X509_NAME_cmp(X509_get_issuer_name(a), X509_get_issuer_name(b)) == 0 &&
         X509_NAME_cmp(X509_get_subject_name(a), X509_get_subject_name(b)) == 0 &&
         haveSameValidity(a, b) && haveSamePublicKey(a, b) && haveSameExtensions(a, b);
}

std::int32_t serialNumber32(X509* certificate) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
  std::uint32_t low = 0;
  // The content octets are the magnitude, most significant first; the sign is the type.
  int length = ASN1_STRING_length(serial);
  const unsigned char* bytes = ASN1_STRING_get0_data(serial);
  // Only the last four octets count: 01 02 03 04 05 starts at index 1 and gives 0x02030405, while
  // 12 34 gives 0x1234.
  for (int i = length > 4 ? length - 4 : 0; i < length; ++i) low = (low << 8) | bytes[i];
  // Unsigned negation forms the two's complement without overflow: magnitude 1 becomes 0xFFFFFFFF,
  // returned as -1.
  if (ASN1_STRING_type(serial) == V_ASN1_NEG_INTEGER) low = 0u - low;
  return static_cast<std::int32_t>(low);
}

void printName(std::FILE* out, X509_NAME* name) {
  X509_NAME_print_ex_fp(out, name, 0, XN_FLAG_ONELINE);
}

void printCertificate(std::FILE* out, X509* certificate) { X509_print_fp(out, certificate); }

}  // namespace quor::certstore
