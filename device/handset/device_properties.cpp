// System property values of the device layer (see device_properties.h).
#include "device/handset/device_properties.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "settings/project_data.h"

namespace quor {

namespace {

constexpr int kPropertyCount = static_cast<int>(HandsetProperty::Locale) + 1;
// One buffer per property: a value stays valid until the same property runs again.
char buffers[kPropertyCount][128];

const char* keep(HandsetProperty property, const std::string& value) {
  char* buffer = buffers[static_cast<int>(property)];
  std::snprintf(buffer, sizeof buffers[0], "%s", value.c_str());
  return buffer;
}

const char* truth(bool on) { return on ? "true" : "false"; }

bool optionOn(const CProjectData* p, OptionPack::Flag flag) { return p && p->m_handset.m_optionPack.IsOn(flag); }

std::atomic<int> externalStorage{-1};  // -1 not read yet

class DeviceProperties : public HandsetPropertyServices {
 public:
  const char* get(HandsetProperty property) override { return DevPropGet(property); }
};

}  // namespace

const char* DevPropGetSupportsBarcode() {
  CProjectData* p = GetCurrentProject();
  if (!optionOn(p, OptionPack::kBarcode)) return "0";
  static const char* const kValues[] = {"0", "1", "2", "3"};
  int bits = (p->m_handset.m_ext.m_janCode ? 1 : 0) | (p->m_handset.m_ext.m_qrCode ? 2 : 0);
  return kValues[bits];
}

bool DevPropSupportsMotionSensor() { return optionOn(GetCurrentProject(), OptionPack::kMotionControlSensor); }

bool DevPropSupportsSubDisplay() {
  CProjectData* p = GetCurrentProject();
  return p && p->m_handset.m_subDisplay.m_supported != 0;
}

bool DevPropSupportsExternalStorage() {
  int known = externalStorage;
  if (known < 0) {
    CProjectData* p = GetCurrentProject();
    known = p && p->m_handset.m_storage.m_externalSupported ? 1 : 0;
    externalStorage = known;
  }
  return known == 1;
}

void DevPropForgetExternalStorage() { externalStorage = -1; }

const char* DevPropGet(HandsetProperty property) {
  CProjectData* p = GetCurrentProject();
  using P = HandsetProperty;
  switch (property) {
    case P::MannerModeNxcl: return truth(p && p->m_status.m_handset.m_mannerMode);
    case P::MannerModeCvcl: return p && p->m_status.m_handset.m_mannerMode ? "1" : "0";
    case P::OfflineMode: return truth(!(p && p->m_java.m_network.m_connected));
    case P::JavaVolume: return keep(property, std::to_string(p ? p->m_java.m_device.m_volume : 0));
    case P::JavaVibrationNxcl: return p && p->m_java.m_device.m_vibration == 1 ? "1" : "2";
    case P::JavaVibrationCvcl: return p && p->m_java.m_device.m_vibration == 1 ? "1" : "0";
    case P::WakeupMode: return keep(property, std::to_string(p ? p->m_java.m_device.m_launchKind : 0));
    case P::PushHistory: return keep(property, p ? p->m_status.m_quorSystemProperty.m_pushHistory : "");
    case P::ResumeMode: return keep(property, p ? p->m_status.m_quorSystemProperty.m_resumeMode : "");
    case P::NetworkConfiguration:
      return keep(property, p ? p->m_status.m_quorSystemProperty.m_networkConfiguration : "");
    case P::SupportsTransmissionRate: return "true";
    case P::SupportsSubDisplay: return truth(DevPropSupportsSubDisplay());
    case P::SubDisplayDualDraw: return truth(p && p->m_handset.m_subDisplay.m_dualDraw);
    case P::SupportsExternalStorage: return truth(p && p->m_handset.m_storage.m_externalSupported);
    case P::SupportsBarcode: return DevPropGetSupportsBarcode();
    case P::SupportsIrda: return truth(optionOn(p, OptionPack::kIrda));
    case P::IrSimple: return keep(property, std::string(1, static_cast<char>('0' + ((p ? p->m_java.m_irda.m_irSimpleModes : 0) & 3))));
    case P::MaxObexSize: return "524288";
    case P::SupportsRemoteControl: return truth(optionOn(p, OptionPack::kRemoteControl));
    case P::SupportsVoiceRecognition: return truth(optionOn(p, OptionPack::kVoiceRecognition));
    case P::ColorDepth: return "555";
    case P::SupportsMotionSensor: return truth(DevPropSupportsMotionSensor());
    case P::SupportsTv: return truth(optionOn(p, OptionPack::kTv));
    case P::TvReserve: return keep(property, std::to_string(p ? p->m_handset.m_ext.m_tvReservationSupport : 0));
    case P::SupportsKaraoke: return truth(optionOn(p, OptionPack::kKaraoke));
    case P::BtVisibilitySetting: return p ? truth(p->m_handset.m_ext.m_publishBluetooth) : nullptr;
    case P::BtJavaSetting: return p ? truth(p->m_handset.m_ext.m_javaBluetooth) : nullptr;
    case P::BtSwitchSetting: return "true";
    case P::Platform: return p ? keep(property, p->m_handset.m_systemProperty.m_platform) : nullptr;
    case P::Locale: return p ? keep(property, p->m_handset.m_systemProperty.m_locale) : nullptr;
  }
  return nullptr;
}

HandsetPropertyServices& DevPropertyServices() {
  static DeviceProperties services;
  return services;
}

}  // namespace quor
