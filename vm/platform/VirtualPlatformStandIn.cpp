/*
 * Serves as a minimal platform main: its key handler and VirtualPlatformStandInStop share one
 * flag, raised before the wake-up event is set so that the woken loop sees it.
 */
#include "vm/platform/VirtualPlatformStandIn.h"

#include <atomic>

#include "vm/platform/RkPorting.h"
#include "vm/platform/VirtualPlatformThread.h"

namespace {

constexpr std::int32_t kPowerKey = 19;

std::atomic<bool> stopRequested{false};

std::int32_t onKey(std::int32_t keyCode, std::int32_t flags) {
  if (keyCode == kPowerKey && !(flags & kPlatformKeyPressed)) VirtualPlatformStandInStop();
  return 0;
}

}  // namespace

std::int32_t VirtualPlatformStandInMain(std::int32_t, char**) {
  if (RkPlatformInitialize() < 0) return -1;
  PsaiKeySetHandler(&onKey);
  while (!stopRequested) RkWakeupEventWait(-1);
  // Cleared at the end, not on entry, so a stop requested before the loop still ends it.
  stopRequested = false;
  PsaiKeySetHandler(nullptr);
  return RkPlatformFinalize();
}

void VirtualPlatformStandInStop() {
  stopRequested = true;
  RkWakeupEventSet();
}
