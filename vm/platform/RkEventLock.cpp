#include "vm/platform/Psai.h"
#include "vm/platform/RkPorting.h"

std::int32_t VmEventLock = PSAI_ERR_INVALID;

// A refused mutex is reported: without it the event queues would have no guard.
std::int32_t RkEventLockCreate() {
  VmEventLock = PsaiMutexCreate();
  return VmEventLock < 0 ? -1 : 0;
}

std::int32_t RkEventLockDelete() {
  PsaiMutexDelete(VmEventLock);
  VmEventLock = PSAI_ERR_INVALID;
  return 0;
}

std::int32_t RkEventLock() { return PsaiMutexGet(VmEventLock); }

std::int32_t RkEventUnlock() { return PsaiMutexRelease(VmEventLock); }
