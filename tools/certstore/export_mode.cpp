/*
 * Copies one certificate out of the store into the file named by the mode option, in the encoding
 * the type modifier selects. The store is only read, and each early return has already settled the
 * exit code.
 */
#include "pki/certificate.h"
#include "tools/certstore/file_io.h"
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"
#include "tools/certstore/store_check.h"

#include <cerrno>

namespace quor::certstore {

int runExportMode(const Invocation& invocation) {
  Checked<CertStore> store = openStoreForReading(invocation);
  if (!store.value) return store.exitCode;

  int number = invocation.indexOrFirst();
  X509* certificate = store.value->certificate(number);
  if (!certificate) {
    reportMissingIndex(invocation, number);
    return kExitSuccess;
  }
  const std::string& certFile = *invocation.modeValue;
  // Encoding comes before the target is opened, so a failed encoding, reported as EINVAL, does not
  // truncate an existing file.
  auto encoded = encodeCertificate(certificate, invocation.modifiers.type);
  // Written in place, not renamed: the target may be a device or a pipe.
  int error = encoded ? writeFileInPlace(certFile, *encoded) : EINVAL;
  if (error != 0) {
    reportCannotWrite(invocation, certFile, error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace quor::certstore
