// The handset's live state that applications observe and the developer changes from the
// emulator window: battery and field intensity, memory card, fold, speaker, new-arrival
// marks, queued data updates, the device-control position; the developer's changes become
// platform events for the running application, held back while it is suspended. Also the
// readers of the open project's settings. Every value is one 32-bit word read without a
// lock by the VM, GUI and worker threads.
#pragma once

#include <cstdint>

namespace quor {

// Where the state's events go and what it asks of the application manager; tests replace
// them. The defaults are the VM host's platform-event posters and "no VM event yet" (-1).
using DevPlatformEventPoster = std::int32_t (*)(std::int32_t type, std::int32_t value, std::int32_t parameter);
void DevSetPlatformEventPosters(DevPlatformEventPoster nxcl, DevPlatformEventPoster cvcl);
std::int32_t DevPostNxclPlatformEvent(std::int32_t type, std::int32_t value, std::int32_t parameter);
std::int32_t DevPostCvclPlatformEvent(std::int32_t type, std::int32_t value, std::int32_t parameter);
using DevLastVmEventQuery = std::int32_t (*)();
void DevSetLastVmEventQuery(DevLastVmEventQuery query);
// The application manager's last VM event code (2: the application is suspended).
std::int32_t DevLastVmEvent();

// The running application's device-control values, from the Java settings at its start.
struct DeviceControlDefaults {
  std::int32_t words[8];  // words 3-7: backlight default, and the backlight, key-repeat,
                          // backlight-flash and vibration permissions
};
struct DeviceControlState {
  std::int32_t batteryLevel, fieldIntensity;
  bool backlightDefault;
  bool mayControlBacklight, mayRepeatKeys, mayFlashBacklight, mayVibrate;
};
// At every application start; null gives 100, 100, backlight on and every permission.
void DevStateInitForApp(const DeviceControlDefaults* defaults);
// The defaults the Java settings give (backlight and vibration switches).
DeviceControlDefaults DevDefaultsFromSettings();
const DeviceControlState& DevControlState();
// Every value back to the program's start (tests; a new power-on).
void DevStateReset();

std::int32_t DevGetBatteryLevel();
std::int32_t DevGetFieldIntensity();
// 0..100 accepted (1); anything else refused (0) and the old value kept.
std::int32_t DevSetBatteryLevel(std::int32_t level);
std::int32_t DevSetFieldIntensity(std::int32_t level);
bool DevMayControlBacklight();
bool DevMayFlashBacklight();
bool DevMayVibrate();
bool DevMayRepeatKeys();

std::int32_t DevGetFoldState();
void DevSetFoldState(std::int32_t state);
// Flips the fold and posts 330 with the state before; the post's result.
std::int32_t DevToggleFold();
std::int32_t DevGetSpeakerState();
void DevSetSpeakerState(std::int32_t state);
// Asks the GUI (SPSW); a changed answer is stored and posted as 380.
std::int32_t DevSpeakerSwitchByUser();

// -1 without external storage; else 0 no card, 1 present, 2 and 3 present but unusable.
std::int32_t DevMemoryCardGetState();
std::int32_t DevMemoryCardGetDefaultState();
std::int32_t DevMemoryCardIsAbsent();
// kind 0 removes, 1-3 inserts in that state; the current state for no change; 0 without
// external storage. Changes while suspended are queued, otherwise posted as 370.
std::int32_t DevMemoryCardSetState(std::int32_t kind);
std::int32_t DevMemoryCardChangeByUser();
std::int32_t DevDataUpdateByUser();
// At resume: the queued data update (360) and memory-card changes (370).
void DevFlushQueuedStateEvents();

std::int32_t DevGetNewArrivalState();
void DevSetNewArrivalCall(bool on);
void DevSetNewArrivalMail(bool on);
std::int32_t DevNewArrivalByUser();

std::int32_t DevGetLatitude();
void DevSetLatitude(std::int32_t value);
std::int32_t DevGetLongitude();
void DevSetLongitude(std::int32_t value);
std::int32_t DevLocationIsInitialised();
std::int32_t DevLocationInitFromSettings();  // 0 once, then -1

// The motion sensor's key mode (only with "nxcl.supports.msensor" true): 0 stored and the
// emulation started in its key mode, -1 refused; -1 when none is set. The stop forgets the
// mode and stops the emulation.
std::int32_t DevMotionSensorSetKeyMode(std::int32_t mode);
std::int32_t DevMotionSensorGetKeyMode();
void RkNxclMotionSensorStop();
// The motion-sensor emulation of the location layer, which installs it (null: none).
// startDetection reloads the recorded samples and starts on them: 0 or 1 on success.
struct DevMotionSensorEmulation {
  std::int32_t (*start)(std::int32_t mode);
  void (*stop)();
  std::int32_t (*startDetection)(std::int32_t parameter);
};
void DevSetMotionSensorEmulation(const DevMotionSensorEmulation* emulation);
const DevMotionSensorEmulation* DevMotionSensorEmulationInstalled();

// Wake-up parameter of the key (UTF-16) into out (UTF-16, at most 512 units); 0 or -1.
std::int32_t DevGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                               std::int32_t* outLength);
// The own number or IMEI as UTF-16 into a 64-unit buffer; *count the units written.
std::int32_t DevGetMyTelNumber(std::uint16_t* out, std::int32_t* count);
std::int32_t DevGetImei(std::uint16_t* out, std::int32_t* count);
std::int32_t DevGetTransmissionRate();

// The camera and barcode capabilities of the handset settings.
std::int32_t RkNxclBarcodeIsContinuousReadSupported(std::int32_t type);
std::int32_t RkNxclCameraGetSupportedImageFormat();
std::int32_t RkNxclCameraGetSizeCount(std::int32_t kind);  // 1 pictures, 2 videos
// Width and height of size n of the kind; for videos 0 when the size serves the use (1 or
// 2), else -1; -1 for n not below the count.
std::int32_t RkNxclCameraGetSize(std::int32_t kind, std::int32_t n, std::int32_t* out, std::int32_t use);
std::int32_t DevVideoFormatSetting();

// Settings readers (0 or defaults without an open project).
std::int32_t SettingsGetBatteryLevel();
std::int32_t SettingsGetFieldIntensity();
std::int32_t SettingsGetScreenWidth();
std::int32_t SettingsGetScreenHeight();
std::int32_t SettingsGetScreenFullHeight();
std::int32_t SettingsGetRecordStoreSizeKb();

}  // namespace quor
