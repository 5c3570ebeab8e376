#include "vm/platform/RkPlatformServices.h"
#include "vm/platform/RkPorting.h"
#include "vm/platform/RkPropertyTable.h"

namespace {

struct PropertyDefault {
  const char* name;
  const char* value;
};

constexpr PropertyDefault kMediaProperties[] = {
    {"microedition.media.version", "1.2"},
    {"supports.mixing", "true"},
    {"supports.audio.capture", "false"},
    {"supports.video.capture", "true"},
    {"supports.recording", "false"},
    {"video.encodings", "encoding=video/x-rgb"},
    {"video.snapshot.encodings", "encoding=png encoding=jpeg"},
};

constexpr PropertyDefault kBluetoothProperties[] = {
    {"bluetooth.master.switch", "false"},
    {"bluetooth.sd.attr.retrievable.max", "64"},
    {"bluetooth.connected.devices.max", "64"},
    {"bluetooth.l2cap.receiveMTU.max", "65535"},
    {"bluetooth.sd.trans.max", "12"},
    {"bluetooth.connected.inquiry.scan", "true"},
    {"bluetooth.connected.page.scan", "true"},
    {"bluetooth.connected.inquiry", "true"},
    {"bluetooth.connected.page", "true"},
};

template <std::size_t N>
std::int32_t putProperties(const PropertyDefault (&table)[N]) {
  std::int32_t result = 0;
  for (const PropertyDefault& property : table) {
    result = quor::RkPropertyPut(property.name, property.value);
    if (result < 0) return result;
  }
  return result;
}

}  // namespace

std::int32_t RkMediaPropertiesRegister() { return putProperties(kMediaProperties); }

std::int32_t RkBluetoothPropertiesRegister() { return putProperties(kBluetoothProperties); }

std::int32_t RkPlatformPropertiesInitialize() {
  if (quor::RkPropertyTableInitialize() < 0) return -1;
  if (RkMediaPropertiesRegister() < 0) return -1;
  if (RkBluetoothPropertiesRegister() < 0) return -1;
  return 0;
}

std::int32_t RkPlatformInitialize() {
  RkPlatformServices& services = GetRkPlatformServices();
  if (RkTraceInitialize() < 0) return -1;
  if (RkWakeupEventCreate() < 0) return -1;
  if (RkEventLockCreate() < 0) return -1;
  if (RkPlatformPropertiesInitialize() < 0) return -1;
  if (services.DisplayInit() < 0) return -1;
  if (services.ImeWindowCreateOnGuiThread() < 0) return -1;
  return 0;
}

std::int32_t RkPlatformFinalize() {
  RkPlatformServices& services = GetRkPlatformServices();
  if (services.ImeWindowTerminate() < 0) return -1;
  if (RkWakeupEventDelete() < 0) return -1;
  if (RkEventLockDelete() < 0) return -1;
  quor::RkPropertyTableFinalize();
  return 0;
}
