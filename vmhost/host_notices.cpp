// Host notices (see host_notices.h).
#include "vmhost/host_notices.h"

#include <atomic>
#include <cstring>

#include "vmhost/vm_modules.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

// Answers host calls while no services are installed, so callers never have to test for null.
NAppHostServicesInterface standIn;
std::atomic<NAppHostServicesInterface*> installed{nullptr};
std::atomic<std::int32_t> applicationKind{0};
VM_BSS char startFailure[kStartFailureTextSize];

}  // namespace

void SetNAppHostServices(NAppHostServicesInterface* services) { installed = services; }

// The pointer is loaded once into a local, so the object tested is the object returned even if the
// installed one changes meanwhile. The caller gets a borrowed reference.
NAppHostServicesInterface& NAppHostServices() {
  NAppHostServicesInterface* services = installed;
  return services ? *services : standIn;
}

// The kind is stored before the call, so a handler that asks NAppGetApplicationKind already sees
// the new value.
void NAppSetApplicationKind(std::int32_t kind) {
  applicationKind = kind;
  NAppHostServices().onAppStateChanged(kind);
}

std::int32_t NAppGetApplicationKind() { return applicationKind; }

void NAppNotifyVmState(std::int32_t state) { NAppHostServices().setVmState(state); }

void DmAbortOnPlatformError(std::int32_t code) {
  // A code outside 1 to 0x7FFF is logged and reported as 0. Code 5 leaves the VM with -2147483642,
  // and code 0 with -2147483647.
  if (code < 1 || code > 0x7FFF) code = 0;
  omLog_error("ALERT: Platform API error: %d\n", code);
  exitVmWithCode(code - 0x7FFFFFFF);
}

void NAppSetStartFailure(const char* text, std::size_t length) {
  // The text comes from the application (its exception's message): cut, never trusted to end.
  std::size_t kept = length < kStartFailureTextSize - 1 ? length : kStartFailureTextSize - 1;
  // text[kept] is the first byte dropped; while it is a UTF-8 continuation byte the cut moves
  // back. With a two-byte character at 510 and 511 of a longer text, kept goes from 511 to 510 and
  // the whole character is left out.
  if (text && kept < length)
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;  // whole characters
  if (text) std::memcpy(startFailure, text, kept);
  // A null text stores the empty string, which reads as no failure.
  startFailure[text ? kept : 0] = '\0';
}

const char* NAppStartFailure() { return startFailure; }

void NAppForgetStartFailure() { startFailure[0] = '\0'; }

}  // namespace quor
