#include "vm/native/vm_device_services.h"

#include <atomic>

namespace quor {

namespace {

std::atomic<VmDeviceServices*> installed{nullptr};

}  // namespace

void setVmDeviceServices(VmDeviceServices* services) { installed = services; }

VmDeviceServices& vmDeviceServices() {
  static VmDeviceServices standIn;
  VmDeviceServices* services = installed;
  return services ? *services : standIn;
}

}  // namespace quor
