/*
 * Reads the store file and sorts out the cases that end a run before a mode does its work. A
 * failed check prints its own message and returns a Checked without a value, whose exit code is
 * for the mode to pass on. Reading modes get the parsed store, while import gets raw bytes, so
 * that no bytes can stand for a new store.
 */
#include "tools/certstore/store_check.h"

#include "tools/certstore/file_io.h"
#include "tools/certstore/messages.h"

#include <cerrno>
#include <cstdio>

namespace quor::certstore {

namespace {

// Fewer bytes than this cannot be a store; the check tells them apart from garbage.
constexpr std::size_t kSmallestStoreBytes = 4;

template <typename T>
Checked<T> endRun(int exitCode) {
  return Checked<T>{std::nullopt, exitCode};
}

// True means the message was printed and the run must end, so callers dereference storeFile() only
// after a false result.
bool reportMissingName(const Invocation& invocation) {
  if (invocation.storeFile()) return false;
  std::fprintf(stderr, "%s: missing pkcs7 filename\n", invocation.programName.c_str());
  return true;
}

}  // namespace

Checked<CertStore> parseStore(const Invocation& invocation, const std::vector<std::uint8_t>& bytes) {
  std::optional<CertStore> store = CertStore::fromDer(bytes);
  if (!store) {
    reportInvalidStore(invocation);
    return endRun<CertStore>(kExitFailure);
  }
  return Checked<CertStore>{std::move(store), kExitSuccess};
}

Checked<CertStore> openStoreForReading(const Invocation& invocation) {
  if (reportMissingName(invocation)) return endRun<CertStore>(kExitFailure);
  const std::string& name = *invocation.storeFile();
  FileContents contents = readWholeFile(name);
  if (contents.error != 0) {
    reportCannotOpen(invocation, name, contents.error);
    return endRun<CertStore>(kExitFailure);
  }
  // An empty file holds nothing to work on, so the run ends early yet counts as success.
  if (contents.bytes.empty()) {
    std::printf("Ths store file '%s' is empty.\n", name.c_str());
    return endRun<CertStore>(kExitSuccess);
  }
  if (contents.bytes.size() < kSmallestStoreBytes) {
    reportBrokenStore(invocation);
    return endRun<CertStore>(kExitFailure);
  }
  return parseStore(invocation, contents.bytes);
}

Checked<std::vector<std::uint8_t>> readStoreForImport(const Invocation& invocation) {
  using Bytes = std::vector<std::uint8_t>;
  if (reportMissingName(invocation)) return endRun<Bytes>(kExitFailure);
  const std::string& name = *invocation.storeFile();
  FileContents contents = readWholeFile(name);
  if (contents.error == ENOENT) return Checked<Bytes>{Bytes{}, kExitSuccess};
  if (contents.error != 0) {
    reportCannotOpen(invocation, name, contents.error);
    return endRun<Bytes>(kExitFailure);
  }
  // A 0-byte file passes and is returned as no bytes, like a missing one; 1 to 3 bytes are refused
  // as broken.
  if (!contents.bytes.empty() && contents.bytes.size() < kSmallestStoreBytes) {
    reportBrokenStore(invocation);
    return endRun<Bytes>(kExitFailure);
  }
  return Checked<Bytes>{std::move(contents.bytes), kExitSuccess};
}

}  // namespace quor::certstore
