// The porting layer's answers to the VM's property and option lookups
// (RkPropertyGetString, RkOptionGetString: UCS-2 in and out), the handset property
// getters they consult, the platform information record, and the pre-check result
// file that the installer writes and the VM start reads.
//
// Each lookup answers into one shared 256-byte buffer (at most 127 characters). A key
// beginning with "microedition.encoding" answers by application kind (1 "SJIS", 2
// "UTF_8"); the handset keys (exact match) go to the device layer's getters
// (SetHandsetPropertyServices; the stand-in knows none), then the added-property table
// (the first pair whose name is a prefix), then the VM's built-in table.
#pragma once

#include <cstdint>

namespace quor {

// The handset-specific properties, each answered by a getter of the device layer from
// the current project's settings. The stand-in knows none (the added-property table
// and then the VM's built-in table answer).
enum class HandsetProperty : std::int32_t {
  MannerModeNxcl, MannerModeCvcl, OfflineMode, JavaVolume, JavaVibrationNxcl, JavaVibrationCvcl, WakeupMode,
  PushHistory, ResumeMode, NetworkConfiguration, SupportsTransmissionRate, SupportsSubDisplay, SubDisplayDualDraw,
  SupportsExternalStorage, SupportsBarcode, SupportsIrda, IrSimple, MaxObexSize, SupportsRemoteControl,
  SupportsVoiceRecognition, ColorDepth, SupportsMotionSensor, SupportsTv, TvReserve, SupportsKaraoke,
  BtVisibilitySetting, BtJavaSetting, BtSwitchSetting, Platform, Locale,
};

class HandsetPropertyServices {
 public:
  virtual ~HandsetPropertyServices() = default;
  // A NUL-terminated single-byte text valid until the same getter runs again; null: none.
  virtual const char* get(HandsetProperty property) { return nullptr; }
};
void SetHandsetPropertyServices(HandsetPropertyServices* services);  // null: the stand-in

// The key's table name, or null when the key is not one of the handset properties
// (exact, case-sensitive match).
bool handsetPropertyOf(const char* key, HandsetProperty* property);

// VM thread. The answer lies in a shared buffer (at most 127 characters) until the next
// call; null (length 0) when no one knows the key.
const std::uint16_t* RkPropertyGetString(const std::uint16_t* key, std::int32_t keyLength, std::int32_t* valueLength);
const std::uint16_t* RkOptionGetString(const std::uint16_t* key, std::int32_t keyLength, std::int32_t* valueLength);
// Makes these the VM core's property and option sources (each launch).
void omProperties_install();

// A UTF-16 text of the platform information with its length in units.
struct omPlatformText {
  const std::uint16_t* chars;
  std::int32_t length;
};

// The platform information record; nothing fills it, so each text reads "UNKNOWN" and
// the two numbers are 0.
struct omPlatformInfo {
  const char* vendorName;
  const char* vendorVersion;
  std::int32_t profileType;
  const char* profileVersions[9];
  std::int32_t startupType;
  omPlatformText vmVersion;
  omPlatformText vmInformation;
  omPlatformText vmDetail;
};
const omPlatformInfo* omPlatformInfo_get();

// The pre-check result file: true when written (the file is removed when not).
bool PrecheckUtilSave(const char* fileName, std::int32_t nameLength, std::int32_t result);
// 1 loaded, 0 not (the loaded result is then -2).
std::int32_t PrecheckUtilLoad(const char* fileName, std::int32_t nameLength);
// The loaded result: 0 lets the VM rewrite bytecode, -1 refuses the application, -2 none.
std::int32_t RkPrecheckValidateApplication(std::int32_t applicationId);

}  // namespace quor
