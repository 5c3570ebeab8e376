#include "vm/native/vm_device_services.h"

#include "vm/native/event_queues.h"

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

namespace quor {

std::int32_t VmDeviceServices::eventQueuePost(std::int32_t queue, const std::int32_t* event, std::int32_t count) {
  return omEventQueue_post(queue, event, count);
}

std::int32_t VmDeviceServices::eventQueuePostUnlessSuspending(std::int32_t queue, const std::int32_t* event,
                                                              std::int32_t count) {
  return omEventQueue_postUnlessSuspending(queue, event, count);
}

}  // namespace quor
