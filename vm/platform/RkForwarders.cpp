#include <atomic>

#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"

namespace {

std::atomic<std::int32_t> irRemoteControlHandle{-1};
std::atomic<void (*)()> bluetoothAbort{nullptr};

}  // namespace

std::int32_t RkBluetoothShutdown() { return GetRkPlatformServices().BtSimShutdown(); }

void RkSetBluetoothAbort(void (*abort)()) { bluetoothAbort = abort; }

void RkBluetoothAbortCalls() {
  void (*abort)() = bluetoothAbort;
  if (abort) abort();
}

void RkDeviceCloseAll() {
  RkPlatformServices& services = GetRkPlatformServices();
  services.DevAddrBookCloseAtVmEnd();
  services.DevRecvMailCloseAtVmEnd();
  services.DevSendMailCloseAtVmEnd();
  services.ObexTerminate();
  irRemoteControlHandle = -1;
}

std::int32_t RkNxclObexAccept(std::int32_t session, std::int32_t handle,
                              void (*completion)(std::int32_t, std::int32_t, std::int32_t, std::int32_t)) {
  return GetRkPlatformServices().ObexAccept(session, handle, completion);
}

std::int32_t RkNxclObexSendResponse(std::int32_t session, std::int32_t code, std::int32_t handle,
                                    void (*completion)(std::int32_t, std::int32_t, std::int32_t, std::int32_t)) {
  return GetRkPlatformServices().ObexSendResponse(session, code, handle, completion);
}

std::int32_t RkIrRemoteControlHandle() { return irRemoteControlHandle; }

void RkSetIrRemoteControlHandle(std::int32_t handle) { irRemoteControlHandle = handle; }

const char* const* RkHiddenClassListGet() { return GetRkPlatformServices().HiddenClassList(); }
