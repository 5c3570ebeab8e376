// The store file check that list, import, export and remove start with.
#pragma once

#include "pki/cert_store.h"
#include "tools/certstore/invocation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quor::certstore {

// Either the result of the check, or the exit code of the message it printed.
template <typename T>
struct Checked {
  std::optional<T> value;
  int exitCode = kExitSuccess;
};

// For list, export and remove: the parsed store. A missing name, an unreadable,
// empty, short or non-PKCS#7 file end the run.
Checked<CertStore> openStoreForReading(const Invocation& invocation);

// For import: the store file's bytes, empty for a new store (a missing or 0-byte
// file). Only a file that does not exist counts as new: one that exists but cannot
// be read is refused, so that importing never replaces a store it could not see.
Checked<std::vector<std::uint8_t>> readStoreForImport(const Invocation& invocation);

// Parses store bytes of an existing store, printing "invalid pkcs7 file" on failure.
Checked<CertStore> parseStore(const Invocation& invocation, const std::vector<std::uint8_t>& bytes);

}  // namespace quor::certstore
