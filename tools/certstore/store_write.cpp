/*
 * Encodes the store and hands the bytes over to replace the store file, reporting a failed
 * encoding as EINVAL in the same way as a failed write.
 */
#include "tools/certstore/file_io.h"
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"

#include <cerrno>

namespace quor::certstore {

int writeStore(const Invocation& invocation, const CertStore& store) {
  const std::string& name = *invocation.storeFile();
  auto der = store.toDer();
  int error = der ? replaceFileContents(name, *der) : EINVAL;
  if (error != 0) {
    reportCannotWrite(invocation, name, error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace quor::certstore
