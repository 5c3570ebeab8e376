/*
 * Hands callers the installed host services, or standIn while the pointer is null; the installed
 * object is never deleted here.
 */
#include "ams/appbase/ams_host_services.h"

#include <atomic>

namespace {

NAppAmsHostServices standIn;
std::atomic<NAppAmsHostServices*> installed{nullptr};

}  // namespace

void NAppSetAmsHostServices(NAppAmsHostServices* services) { installed = services; }

NAppAmsHostServices& NAppAmsHost() {
  NAppAmsHostServices* services = installed;
  return services ? *services : standIn;
}
