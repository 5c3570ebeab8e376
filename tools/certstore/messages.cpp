/*
 * Writes the error lines shared by the operation modes to stderr, each starting with the program
 * name that the invocation carries. The functions only report; the exit code stays the caller's
 * choice. Those that take an error number turn it into text with strerror, so it must be an errno
 * value.
 */
#include "tools/certstore/messages.h"

#include <cstdio>
#include <cstring>

namespace quor::certstore {

const char kAttributionNotice[] =
    "\n"
    "Certificate handling by the certstore certificate layer over OpenSSL 3\n"
    "(Copyright The OpenSSL Project Authors, Apache License 2.0, https://www.openssl.org/).\n"
    "\n";

void reportCannotOpen(const Invocation& invocation, const std::string& file, int error) {
  std::fprintf(stderr, "%s: cannot open '%s': %s\n", invocation.programName.c_str(), file.c_str(),
               std::strerror(error));
}

void reportCannotWrite(const Invocation& invocation, const std::string& file, int error) {
  std::fprintf(stderr, "%s: cannot write '%s': %s\n", invocation.programName.c_str(), file.c_str(),
               std::strerror(error));
}

// The store name is dereferenced here, so call this only once storeFile() is known to hold one.
void reportInvalidStore(const Invocation& invocation) {
  std::fprintf(stderr, "%s: '%s': invalid pkcs7 file\n", invocation.programName.c_str(),
               invocation.storeFile()->c_str());
}

void reportBrokenStore(const Invocation& invocation) {
  std::fprintf(stderr, "%s: The file '%s' is broken.\n", invocation.programName.c_str(),
               invocation.storeFile()->c_str());
}

void reportMissingIndex(const Invocation& invocation, int number) {
  std::fprintf(stderr, "%s: index number '%d' dosen't exist in '%s'\n",
               invocation.programName.c_str(), number, invocation.storeFile()->c_str());
}

}  // namespace quor::certstore
