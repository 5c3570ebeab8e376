#include "vm/platform/RkPlatformServices.h"

#include "vm/platform/RkPorting.h"

#include <atomic>

namespace {

std::atomic<RkPlatformServices*> installedServices{nullptr};
std::atomic<std::int32_t (*)()> bluetoothShutdown{nullptr};
std::atomic<const RkObexSessionOps*> obexSession{nullptr};
std::atomic<const char* const* (*)()> hiddenClassListSource{nullptr};
std::atomic<const char* (*)(const char*)> hiddenClassRemedySource{nullptr};

}  // namespace

void SetRkPlatformServices(RkPlatformServices* services) { installedServices = services; }

void RkSetBluetoothShutdown(std::int32_t (*shutdown)()) { bluetoothShutdown = shutdown; }

std::int32_t RkPlatformStandInServices::BtSimShutdown() {
  std::int32_t (*shutdown)() = bluetoothShutdown;
  return shutdown ? shutdown() : 0;
}

void RkSetObexSessionOps(const RkObexSessionOps* ops) { obexSession = ops; }

void RkPlatformStandInServices::ObexTerminate() {
  if (const RkObexSessionOps* ops = obexSession) ops->terminate();
}

std::int32_t RkPlatformStandInServices::ObexAccept(std::int32_t session, std::int32_t handle, ObexCompletion done) {
  const RkObexSessionOps* ops = obexSession;
  return ops ? ops->accept(session, handle, done) : -1;
}

std::int32_t RkPlatformStandInServices::ObexSendResponse(std::int32_t session, std::int32_t code,
                                                         std::int32_t handle, ObexCompletion done) {
  const RkObexSessionOps* ops = obexSession;
  return ops ? ops->sendResponse(session, code, handle, done) : -1;
}

void RkSetHiddenClassListSource(const char* const* (*build)()) { hiddenClassListSource = build; }

void RkSetHiddenClassRemedySource(const char* (*remedy)(const char* className)) { hiddenClassRemedySource = remedy; }

const char* RkHiddenClassRemedy(const char* className) {
  const char* (*remedy)(const char*) = hiddenClassRemedySource;
  return remedy && className ? remedy(className) : nullptr;
}

const char* const* RkPlatformStandInServices::HiddenClassList() {
  const char* const* (*build)() = hiddenClassListSource;
  return build ? build() : nullptr;
}

RkPlatformServices& GetRkPlatformServices() {
  RkPlatformServices* services = installedServices;
  return services ? *services : RkDefaultPlatformServices();
}

RkPlatformStandInServices& RkDefaultPlatformServices() {
  static RkPlatformStandInServices services;
  return services;
}
