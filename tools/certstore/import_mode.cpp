/*
 * Adds one certificate file to a store, starting a new store when the existing contents are empty.
 * Both files are read before either is parsed, and the store is written only after the certificate
 * has decoded and proved not to be there already. Any earlier failure thus leaves the store file
 * untouched by this code.
 */
#include "pki/certificate.h"
#include "tools/certstore/file_io.h"
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"
#include "tools/certstore/store_check.h"

#include <cstdio>

namespace quor::certstore {

namespace {

// Certificate numbers start at 1, so the loop includes the count itself; an empty store gives no
// passes and holds nothing.
bool storeHolds(const CertStore& store, X509* certificate) {
  for (int number = 1; number <= store.certificateCount(); ++number) {
    if (haveSameContent(store.certificate(number), certificate)) return true;
  }
  return false;
}

}  // namespace

int runImportMode(const Invocation& invocation) {
  Checked<std::vector<std::uint8_t>> storeBytes = readStoreForImport(invocation);
  if (!storeBytes.value) return storeBytes.exitCode;

  const std::string& certFile = *invocation.modeValue;
  FileContents certContents = readWholeFile(certFile);
  if (certContents.error != 0) {
    reportCannotOpen(invocation, certFile, certContents.error);
    return kExitFailure;
  }

  std::optional<CertStore> store;
  // Zero bytes would not parse as a store, so they are taken as a request for a fresh one.
  if (storeBytes.value->empty()) {
    store = CertStore::createEmpty();
  } else {
    Checked<CertStore> parsed = parseStore(invocation, *storeBytes.value);
    if (!parsed.value) return parsed.exitCode;
    store = std::move(parsed.value);
  }

  X509Ptr certificate = decodeCertificate(certContents.bytes, invocation.modifiers.type);
  if (!certificate) {
    std::fprintf(stderr, "%s: '%s': invalid cert file\n", invocation.programName.c_str(),
                 certFile.c_str());
    return kExitFailure;
  }
  if (storeHolds(*store, certificate.get())) {
    std::fprintf(stderr, "%s: '%s': same cert in '%s'\n", invocation.programName.c_str(),
                 certFile.c_str(), invocation.storeFile()->c_str());
    return kExitFailure;
  }
  if (!store->append(certificate.get())) throw std::bad_alloc();
  return writeStore(invocation, *store);
}

}  // namespace quor::certstore
