#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

std::int32_t VmWakeupEvent = PSAI_ERR_INVALID;

// A refused event is reported, so that the platform does not start with a VM that
// could never be woken.
std::int32_t RkWakeupEventCreate() {
  VmWakeupEvent = PsaiEventCreate();
  return VmWakeupEvent < 0 ? -1 : 0;
}

std::int32_t RkWakeupEventDelete() {
  PsaiEventDelete(VmWakeupEvent);
  VmWakeupEvent = PSAI_ERR_INVALID;
  return 0;
}

std::int32_t RkWakeupEventWait(std::int32_t milliseconds) {
  if (PsaiEventWait(VmWakeupEvent, milliseconds < 0 ? PSAI_WAIT_FOREVER : milliseconds) != PSAI_OK) return -1;
  PsaiEventReset(VmWakeupEvent);
  return 0;
}

std::int32_t RkWakeupEventSet() { return PsaiEventSet(VmWakeupEvent); }

std::int32_t RkWakeupEventReset() { return PsaiEventReset(VmWakeupEvent); }
