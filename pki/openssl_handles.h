// Owning handles for the OpenSSL objects the certificate store layer passes around,
// so that every early return frees what it took.
#pragma once

#include <openssl/bio.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace quor::certstore {

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
struct Pkcs7Free {
  void operator()(PKCS7* pkcs7) const { PKCS7_free(pkcs7); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

using X509Ptr = std::unique_ptr<X509, X509Free>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, Pkcs7Free>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

}  // namespace quor::certstore
