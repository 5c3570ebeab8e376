// Feeds arbitrary bytes to the store and certificate decoders, and checks that any
// store that parses survives the tool's edits and encodes to a store that parses again.
#include "pki/cert_store.h"
#include "pki/certificate.h"

#include <cstdio>
#include <cstdlib>

using namespace quor::certstore;

namespace {

void exerciseCertificate(X509* certificate, std::FILE* sink) {
  serialNumber32(certificate);
  printName(sink, X509_get_issuer_name(certificate));
  printName(sink, X509_get_subject_name(certificate));
  haveSameContent(certificate, certificate);
  encodeCertificate(certificate, CertFileType::Pem);
  encodeCertificate(certificate, CertFileType::Der);
}

void exerciseStore(std::span<const std::uint8_t> bytes, std::FILE* sink) {
  std::optional<CertStore> store = CertStore::fromDer(bytes);
  if (!store) return;
  for (int number = 1; number <= store->certificateCount(); ++number) {
    exerciseCertificate(store->certificate(number), sink);
  }
  int count = store->certificateCount();
  store->remove(1);
  std::optional<std::vector<std::uint8_t>> der = store->toDer();
  if (!der) return;  // OpenSSL may refuse to encode what it accepted; the tool reports that
  std::optional<CertStore> again = CertStore::fromDer(*der);
  if (!again || again->certificateCount() != (count > 0 ? count - 1 : 0)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  std::span<const std::uint8_t> bytes(data, size);
  exerciseStore(bytes, sink);
  for (CertFileType type : {CertFileType::Pem, CertFileType::Der}) {
    if (X509Ptr certificate = decodeCertificate(bytes, type)) exerciseCertificate(certificate.get(), sink);
  }
  return 0;
}
