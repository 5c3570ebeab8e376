// Host notices (see host_notices.h).
#include "vmhost/host_notices.h"

#include <atomic>

#include "vmhost/vm_modules.h"
#include "vm/support/vm_fatal.h"

namespace quor {

namespace {

NAppHostServicesInterface standIn;
std::atomic<NAppHostServicesInterface*> installed{nullptr};
std::atomic<std::int32_t> applicationKind{0};

}  // namespace

void SetNAppHostServices(NAppHostServicesInterface* services) { installed = services; }

NAppHostServicesInterface& NAppHostServices() {
  NAppHostServicesInterface* services = installed;
  return services ? *services : standIn;
}

void NAppSetApplicationKind(std::int32_t kind) {
  applicationKind = kind;
  NAppHostServices().onAppStateChanged(kind);
}

std::int32_t NAppGetApplicationKind() { return applicationKind; }

void NAppNotifyVmState(std::int32_t state) { NAppHostServices().setVmState(state); }

void DmAbortOnPlatformError(std::int32_t code) {
  if (code < 1 || code > 0x7FFF) code = 0;
  omLog_error("ALERT: Platform API error: %d\n", code);
  exitVmWithCode(code - 0x7FFFFFFF);
}

}  // namespace quor
