/*
 * Prints the certificates of a store to stdout, either a short summary of each one or, when an
 * index number was given, the full text of that one certificate. The store is opened and checked
 * first, and a failed check ends the run with the exit code it supplies. Indexes start at 1 in
 * both forms.
 */
#include "pki/certificate.h"
#include "tools/certstore/messages.h"
#include "tools/certstore/modes.h"
#include "tools/certstore/store_check.h"

#include <cstdio>

namespace quor::certstore {

namespace {

void printSummary(int number, X509* certificate) {
  std::printf("\n[Index %d]\n", number);
  std::printf("issuer: ");
  printName(stdout, X509_get_issuer_name(certificate));
  std::printf("\nsubject: ");
  printName(stdout, X509_get_subject_name(certificate));
  std::printf("\nserial: %d\n", serialNumber32(certificate));
}

}  // namespace

int runListMode(const Invocation& invocation) {
  Checked<CertStore> store = openStoreForReading(invocation);
  if (!store.value) return store.exitCode;

  if (!invocation.modifiers.numberGiven) {
    for (int number = 1; number <= store.value->certificateCount(); ++number) {
      printSummary(number, store.value->certificate(number));
    }
    return kExitSuccess;
  }
  int number = invocation.modifiers.number;
  X509* certificate = store.value->certificate(number);
  // A null certificate marks an index outside the store, such as 4 of 3.
  if (!certificate) {
    reportMissingIndex(invocation, number);
    return kExitSuccess;
  }
  std::printf("\n[Index %d]\n", number);
  std::fflush(stdout);
  printCertificate(stdout, certificate);
  return kExitSuccess;
}

}  // namespace quor::certstore
