// Messages that more than one mode prints, and the attribution notice that ends the
// usage and help texts.
#pragma once

#include "tools/certstore/invocation.h"

#include <string>

namespace quor::certstore {

extern const char kAttributionNotice[];

void reportCannotOpen(const Invocation& invocation, const std::string& file, int error);
void reportCannotWrite(const Invocation& invocation, const std::string& file, int error);
void reportInvalidStore(const Invocation& invocation);
void reportBrokenStore(const Invocation& invocation);
// The index is missing from the store; the run still ends with success.
void reportMissingIndex(const Invocation& invocation, int number);

}  // namespace quor::certstore
