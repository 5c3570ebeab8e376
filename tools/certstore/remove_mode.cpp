/*
 * Deletes the certificate at the index that indexOrFirst() gives from the parsed store in memory,
 * and rewrites the file only when that index existed.
 */
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"
#include "tools/certstore/store_check.h"

namespace quor::certstore {

int runRemoveMode(const Invocation& invocation) {
  Checked<CertStore> store = openStoreForReading(invocation);
  if (!store.value) return store.exitCode;

  int number = invocation.indexOrFirst();
  if (!store.value->remove(number)) {
    reportMissingIndex(invocation, number);
    return kExitSuccess;
  }
  return writeStore(invocation, *store.value);
}

}  // namespace quor::certstore
