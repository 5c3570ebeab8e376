#include "pki/cert_store.h"

#include <openssl/objects.h>

#include <new>

namespace quor::certstore {

namespace {

// A null stack stands for "no certificates" so callers never need to test for it.
const STACK_OF(X509)* emptyStack() {
  static STACK_OF(X509)* const empty = sk_X509_new_null();
  return empty;
}

}  // namespace

CertStore CertStore::createEmpty() {
  Pkcs7Ptr pkcs7(PKCS7_new());
  // PKCS7_set_type gives SignedData version 1; the inner content is declared as data
  // and left out, which is the usual form of a certificates-only bundle.
  if (!pkcs7 || !PKCS7_set_type(pkcs7.get(), NID_pkcs7_signed) ||
      !PKCS7_content_new(pkcs7.get(), NID_pkcs7_data) || !PKCS7_set_detached(pkcs7.get(), 1)) {
    throw std::bad_alloc();
  }
  return CertStore(std::move(pkcs7));
}

std::optional<CertStore> CertStore::fromDer(std::span<const std::uint8_t> der) {
  const unsigned char* cursor = der.data();
  Pkcs7Ptr pkcs7(d2i_PKCS7(nullptr, &cursor, static_cast<long>(der.size())));
  if (!pkcs7 || !PKCS7_type_is_signed(pkcs7.get()) || pkcs7->d.sign == nullptr) {
    return std::nullopt;
  }
  return CertStore(std::move(pkcs7));
}

STACK_OF(X509)* CertStore::certificateStack() const { return pkcs7_->d.sign->cert; }

const STACK_OF(X509)* CertStore::certificates() const {
  const STACK_OF(X509)* stack = certificateStack();
  return stack ? stack : emptyStack();
}

int CertStore::certificateCount() const { return sk_X509_num(certificates()); }

X509* CertStore::certificate(int number) const {
  if (number < 1 || number > certificateCount()) return nullptr;
  return sk_X509_value(certificateStack(), number - 1);
}

bool CertStore::append(X509* certificate) {
  // PKCS7_add_certificate takes its own reference and creates the list when absent.
  return PKCS7_add_certificate(pkcs7_.get(), certificate) == 1;
}

bool CertStore::remove(int number) {
  if (certificate(number) == nullptr) return false;
  X509_free(sk_X509_delete(certificateStack(), number - 1));
  // An emptied list is dropped so that an empty store encodes exactly like a new one.
  if (sk_X509_num(certificateStack()) == 0) {
    sk_X509_free(pkcs7_->d.sign->cert);
    pkcs7_->d.sign->cert = nullptr;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> CertStore::toDer() const {
  int length = i2d_PKCS7(pkcs7_.get(), nullptr);
  if (length <= 0) return std::nullopt;
  std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
  unsigned char* cursor = der.data();
  if (i2d_PKCS7(pkcs7_.get(), &cursor) != length) return std::nullopt;
  return der;
}

}  // namespace quor::certstore
