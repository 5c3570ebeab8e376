// The five operation modes. Each prints its own messages and gives the exit code.
#pragma once

#include "pki/cert_store.h"
#include "tools/certstore/invocation.h"

namespace quor::certstore {

int runListMode(const Invocation& invocation);
int runImportMode(const Invocation& invocation);
int runExportMode(const Invocation& invocation);
int runRemoveMode(const Invocation& invocation);
int runHelpMode(const Invocation& invocation);

// Writes the store back through a new file renamed over the old one.
int writeStore(const Invocation& invocation, const CertStore& store);

}  // namespace quor::certstore
