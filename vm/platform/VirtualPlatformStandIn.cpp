#include "vm/platform/VirtualPlatformStandIn.h"

#include <atomic>

#include "vm/platform/RkPorting.h"

namespace {

std::atomic<bool> stopRequested{false};

}  // namespace

std::int32_t VirtualPlatformStandInMain(std::int32_t, char**) {
  if (RkPlatformInitialize() < 0) return -1;
  while (!stopRequested) RkWakeupEventWait(-1);
  stopRequested = false;
  return RkPlatformFinalize();
}

void VirtualPlatformStandInStop() {
  stopRequested = true;
  RkWakeupEventSet();
}
