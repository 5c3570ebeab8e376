// The handset device layer installed behind the VM's and the VM host's seams.
#include "device/handset/handset_services.h"

#include <cstring>

#include "device/datafolder/data_folder_entry.h"
#include "device/handset/device_control.h"
#include "device/handset/device_feedback.h"
#include "device/handset/device_properties.h"
#include "device/handset/handset_state.h"
#include "device/handset/karaoke.h"
#include "device/handset/native_ui_requests.h"
#include "device/handset/telephony.h"
#include "device/handset/voice_recognition.h"
#include "device/ir/ir_remote_control.h"
#include "device/obex/obex_session.h"
#include "vm/native/vm_device_services.h"
#include "vm/platform/Psai.h"
#include "vm/platform/vm_word.h"
#include "vmhost/handset_properties.h"
#include "vmhost/platform_notify.h"
#include "vmhost/vm_modules.h"

namespace quor {

namespace {

class HandsetDeviceServices : public VmDeviceServices {
 public:
  std::int32_t telephonyCallingInfo(std::uint16_t* name, std::int32_t* nameLength, std::uint16_t* number,
                                    std::int32_t* numberLength) override {
    return RkCvclTelephonyGetCallingInfo(name, nameLength, number, numberLength);
  }
  std::int32_t telephonyReceivedInfo(std::int32_t which, std::uint16_t* name, std::int32_t* nameLength,
                                     std::uint16_t* address, std::int32_t* addressLength,
                                     std::int32_t* detail) override {
    return RkCvclTelephonyGetReceivedInfo(which, name, nameLength, address, addressLength, detail);
  }
  std::int32_t telephonyAlarmInfo(std::int32_t which, std::uint16_t* comment, std::int32_t* length) override {
    return RkCvclTelephonyGetScheduledAlarmInfo(which, comment, length);
  }
  std::int32_t micSwitch(std::int32_t off) override { return RkNxclMicSwitch(off == 0); }
  std::int32_t micGet(std::int32_t value) override {
    switch (value) {
      case kMicMaxVolume: return RkNxclMicGetMaxVolume();
      case kMicVolume: return RkNxclMicGetVolume();
      case kMicMaxEcho: return RkNxclMicGetMaxEchoLevel();
      case kMicEcho: return RkNxclMicGetEchoLevel();
      case kMicScanInterval: return RkNxclMicGetScanInterval();
      default: return -1;
    }
  }
  std::int32_t micSet(std::int32_t value, std::int32_t level) override {
    if (value == kMicVolume) return RkNxclMicSetVolume(level);
    if (value == kMicEcho) return RkNxclMicSetEchoLevel(level);
    return -1;
  }
  std::int32_t micStartPitchScan(std::int8_t* pitch, std::int32_t pitchWords, std::int8_t* voice,
                                 std::int32_t voiceWords) override {
    return RkNxclMicStartPitchScan(reinterpret_cast<std::int32_t*>(pitch), pitchWords,
                                   reinterpret_cast<std::int32_t*>(voice), voiceWords);
  }
  std::int32_t micStopPitchScan() override { return RkNxclMicStopPitchScan(); }
  std::int32_t micGetTime(std::int32_t slot, std::int32_t* first, std::int32_t* second) override {
    return RkNxclMicGetTime(slot, first, second);
  }
  std::int32_t keySensorStart(std::int32_t mode) override { return DevMotionSensorSetKeyMode(mode); }
  void keySensorStop() override { RkNxclMotionSensorStop(); }
  // The recorded-sample sensor around a blocking call; without the emulation nothing runs.
  void motionSensorStop() override {
    if (const DevMotionSensorEmulation* emulation = DevMotionSensorEmulationInstalled()) emulation->stop();
  }
  std::int32_t motionSensorStartDetection(std::int32_t parameter) override {
    const DevMotionSensorEmulation* emulation = DevMotionSensorEmulationInstalled();
    return emulation ? emulation->startDetection(parameter) : -1;
  }
  std::int32_t vibrationRemaining() override { return DevVibrationGetRemaining(); }
  void vibrationStop() override { RkDisplayStopVibration(); }
  std::int32_t registerVmCallbackOps(const omVmCallbackOps* ops) override {
    return omVmCallback_registerFunction(ops);
  }
  bool platformInterruptFlag() override { return getPlatformInterruptFlag() != 0; }
  void setPlatformInterruptFlag(bool set) override {
    if (set) quor::setPlatformInterruptFlag(1);
    else clearPlatformInterruptFlag();
  }
  void backlightStopFlashing() override { RkDisplayStopBacklightFlash(); }
  std::int32_t irRemoConStart(const std::int32_t* frames, std::int32_t count, std::int32_t handle) override {
    return RkNxclIrRemoConStart(reinterpret_cast<const IrRemoteFrame*>(frames), count, handle);
  }
  void irRemoConStop() override { RkNxclIrRemoConStop(); }
  // A blocking call ends the send under way: its caller gets -1.
  void irRemoteAbortTransmission() override { DmNxclCancelIrRemoCon(); }
  void voiceRecognitionAbort() override { DevVoiceRecogCancelPending(); }
  std::int32_t cvclIrRemoConStop() override { return RkCvclIrRemoConStop(); }
  void subDisplaySetWallPaperImage(std::int32_t index, std::int32_t type, std::int32_t image) override {
    RkNxclSubDisplaySetWallPaperImage(index, type, image);
  }
};

// The save-permission dialog shows the path from a record of VM words: the text goes to
// low memory for the call.
std::int32_t AskSavePermission(const char* sjisPath, std::int32_t size) {
  std::size_t bytes = std::strlen(sjisPath) + 1;
  auto* text = static_cast<char*>(PsaiMemoryAlloc(bytes));
  if (!text) return -1;
  std::memcpy(text, sjisPath, bytes);
  SavePermissionRequest request{toVmWord(text), size};
  std::int32_t answer = DevUiRequestSavePermission(&request);
  PsaiMemoryFree(text);
  return answer;
}

const DataFolderDeviceServices kDataFolderDevice = {
    [] { return DevPropSupportsExternalStorage(); },
    [] { return DevMemoryCardGetState(); },
    [](std::int32_t kind) { return DevStorageGetSizeSetting(kind); },
    AskSavePermission,
};

}  // namespace

void DevInstallHandsetServices() {
  DataFolderSetDeviceServices(&kDataFolderDevice);
  static HandsetDeviceServices devices;
  setVmDeviceServices(&devices);
  SetHandsetPropertyServices(&DevPropertyServices());
  DevObexInstall();
}

void DevOnVmEvent(std::int32_t event, std::int32_t) {
  DevStateOnVmStateChange(event);
  if (event == 3) DevFlushQueuedStateEvents();
}

void DevOnApplicationStart() {
  DeviceControlDefaults defaults = DevDefaultsFromSettings();
  DevStateInitForApp(&defaults);
  DevBacklightSetDefault(DevControlState().backlightDefault);
}

}  // namespace quor
