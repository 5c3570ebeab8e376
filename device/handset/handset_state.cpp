// The handset's live state and the settings readers (see handset_state.h).
#include "device/handset/handset_state.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "device/handset/native_ui_requests.h"
#include "device/handset/device_properties.h"
#include "vmhost/keypad/keypad_state.h"
#include "device/pim/csvdata/csv_tables.h"
#include "interp/charset/string_conversion.h"
#include "settings/project_data.h"
#include "vmhost/platform_notify.h"

namespace quor {

namespace {

constexpr std::int32_t kSuspended = 2;  // the application manager's VM event of a suspension

std::atomic<DevPlatformEventPoster> nxclPoster{&DmNxclNotifyPlatformEvent};
std::atomic<DevPlatformEventPoster> cvclPoster{&DmCvclNotifyPlatformEvent};
std::int32_t noVmEvent() { return -1; }
std::atomic<DevLastVmEventQuery> lastVmEventQuery{&noVmEvent};

constexpr DeviceControlState kAllGranted = {100, 100, true, true, true, true, true};
DeviceControlState control = kAllGranted;

// The device state record of one program run.
struct DeviceState {
  std::atomic<std::int32_t> fold{0};
  std::atomic<std::int32_t> memoryCard{-1};
  std::int32_t cardQueue[3] = {};
  std::atomic<std::int32_t> cardQueueCount{0};
  std::atomic<std::int32_t> dataUpdate{0};
  std::atomic<std::int32_t> newArrival{0};
  std::atomic<std::int32_t> latitude{0}, longitude{0};
  std::atomic<bool> locationInitialised{false};
  std::atomic<std::int32_t> speaker{1};
  std::atomic<std::int32_t> motionKeyMode{-1};
};
DeviceState device;

CProjectData* project() { return GetCurrentProject(); }

bool suspended() { return DevLastVmEvent() == kSuspended; }

void queueCardChange(std::int32_t wasPresent, std::int32_t isPresent) {
  std::int32_t count = device.cardQueueCount;
  if (count == 0) {
    device.cardQueue[0] = wasPresent;
    device.cardQueue[1] = isPresent;
    device.cardQueueCount = 2;
  } else if (device.cardQueue[count - 1] == isPresent) {
    return;
  } else if (count < 3) {
    device.cardQueue[count] = isPresent;
    device.cardQueueCount = count + 1;
  } else {
    // remove-insert-remove leaves one removal
    device.cardQueueCount = 2;
  }
}

void flushCardQueue() {
  std::int32_t count = device.cardQueueCount;
  device.cardQueueCount = 0;
  if (count < 2) return;
  if (count == 3 && device.cardQueue[0] == 0) return;  // inserted and removed again
  for (std::int32_t i = 1; i < count; ++i) DevPostNxclPlatformEvent(370, device.cardQueue[i] ? 0 : 1, 0);
}

// Shift_JIS text of a setting (at most 127 bytes) into a 64-unit UTF-16 buffer, converted
// as far as the buffer holds; "0" when it cannot be converted. *count is the units written.
std::int32_t settingTextToUtf16(const std::string& text, std::uint16_t* out, std::int32_t* count) {
  constexpr int kUnits = 64;
  std::string sjis = text.substr(0, 127);
  std::uint16_t all[128];
  int written = 0;
  int converted = sjisToUtf16(reinterpret_cast<const std::uint8_t*>(sjis.data()), static_cast<int>(sjis.size()), all,
                              128, &written, nullptr, nullptr, 0);
  if (converted < 0) written = 0;
  if (written == 0 && !sjis.empty()) {
    all[0] = '0';
    written = 1;
  }
  written = std::min(written, kUnits);
  std::copy_n(all, written, out);
  *count = written;
  return 0;
}

}  // namespace

void DevSetPlatformEventPosters(DevPlatformEventPoster nxcl, DevPlatformEventPoster cvcl) {
  nxclPoster = nxcl ? nxcl : &DmNxclNotifyPlatformEvent;
  cvclPoster = cvcl ? cvcl : &DmCvclNotifyPlatformEvent;
}
std::int32_t DevPostNxclPlatformEvent(std::int32_t type, std::int32_t value, std::int32_t parameter) {
  return nxclPoster.load()(type, value, parameter);
}
std::int32_t DevPostCvclPlatformEvent(std::int32_t type, std::int32_t value, std::int32_t parameter) {
  return cvclPoster.load()(type, value, parameter);
}
void DevSetLastVmEventQuery(DevLastVmEventQuery query) { lastVmEventQuery = query ? query : &noVmEvent; }
std::int32_t DevLastVmEvent() { return lastVmEventQuery.load()(); }

DeviceControlDefaults DevDefaultsFromSettings() {
  DeviceControlDefaults defaults{};
  CProjectData* p = project();
  bool backlight = !p || p->m_java.m_device.m_backlight == 1;
  bool vibration = !p || p->m_java.m_device.m_vibration == 1;
  defaults.words[3] = 1;  // the backlight is on by default
  defaults.words[4] = backlight;
  defaults.words[5] = 1;
  defaults.words[6] = backlight && (!p || p->m_java.m_device.m_backlightBlinking != 0);
  defaults.words[7] = vibration;
  return defaults;
}

void DevStateInitForApp(const DeviceControlDefaults* defaults) {
  DeviceControlState state = kAllGranted;
  if (defaults) {
    state.backlightDefault = defaults->words[3] != 0;
    state.mayControlBacklight = defaults->words[4] != 0;
    state.mayRepeatKeys = defaults->words[5] != 0;
    state.mayFlashBacklight = defaults->words[6] != 0;
    state.mayVibrate = defaults->words[7] != 0;
  }
  state.batteryLevel = SettingsGetBatteryLevel();
  state.fieldIntensity = SettingsGetFieldIntensity();
  control = state;
  DevResetKeyRepeatForApp();
}

const DeviceControlState& DevControlState() { return control; }

void DevStateReset() {
  control = kAllGranted;
  device.fold = 0;
  device.memoryCard = -1;
  device.cardQueueCount = 0;
  device.dataUpdate = 0;
  device.newArrival = 0;
  device.latitude = device.longitude = 0;
  device.locationInitialised = false;
  device.speaker = 1;
  device.motionKeyMode = -1;
}

std::int32_t DevGetBatteryLevel() { return control.batteryLevel; }
std::int32_t DevGetFieldIntensity() { return control.fieldIntensity; }

std::int32_t DevSetBatteryLevel(std::int32_t level) {
  if (level < 0 || level > 100) return 0;
  control.batteryLevel = level;
  return 1;
}

std::int32_t DevSetFieldIntensity(std::int32_t level) {
  if (level < 0 || level > 100) return 0;
  control.fieldIntensity = level;
  return 1;
}

bool DevMayControlBacklight() { return control.mayControlBacklight; }
bool DevMayFlashBacklight() { return control.mayFlashBacklight; }
bool DevMayVibrate() { return control.mayVibrate; }
bool DevMayRepeatKeys() { return control.mayRepeatKeys; }

std::int32_t DevGetFoldState() { return device.fold; }
void DevSetFoldState(std::int32_t state) { device.fold = state; }

std::int32_t DevToggleFold() {
  std::int32_t before = device.fold;
  device.fold = before ? 0 : 1;
  return DevPostNxclPlatformEvent(330, before, 0);
}

std::int32_t DevGetSpeakerState() { return device.speaker; }
void DevSetSpeakerState(std::int32_t state) { device.speaker = state; }

std::int32_t DevSpeakerSwitchByUser() {
  std::int32_t answer = DevUiRequestSpeakerSwitch(device.speaker);
  if (answer < 0 || answer == device.speaker) return answer;
  device.speaker = answer;
  return DevPostNxclPlatformEvent(380, answer, 0);
}

std::int32_t DevMemoryCardGetDefaultState() {
  CProjectData* p = project();
  return p ? std::clamp(p->m_handset.m_storage.m_cardWriteAttribute, 0, 2) + 1 : 1;
}

std::int32_t DevMemoryCardGetState() {
  if (!DevPropSupportsExternalStorage()) return -1;
  std::int32_t state = device.memoryCard;
  if (state != 0) device.memoryCard = state = DevMemoryCardGetDefaultState();
  return state;
}

std::int32_t DevMemoryCardIsAbsent() { return DevMemoryCardGetState() < 1 ? 1 : 0; }

std::int32_t DevMemoryCardSetState(std::int32_t kind) {
  if (!DevPropSupportsExternalStorage()) return 0;
  std::int32_t current = DevMemoryCardGetState();
  bool removes = kind == 0 && current > 0;
  bool inserts = kind >= 1 && kind <= 3 && current <= 0;
  if (!removes && !inserts) return current;
  device.memoryCard = kind;
  if (suspended()) {
    queueCardChange(current > 0 ? 1 : 0, kind > 0 ? 1 : 0);
    return kind;
  }
  DevPostNxclPlatformEvent(370, removes ? 1 : 0, 0);
  return kind;
}

std::int32_t DevMemoryCardChangeByUser() {
  std::int32_t current = DevMemoryCardGetState();
  std::int32_t answer = DevUiRequestMemoryCard(current < 0 ? 0 : current);
  if (answer >= 0 && answer != current) return DevMemoryCardSetState(answer);
  return answer;
}

std::int32_t DevDataUpdateByUser() {
  if (!suspended()) return DevLastVmEvent();
  std::int32_t value = device.dataUpdate;
  std::int32_t answer = DevUiRequestDataUpdate(value, &value);
  device.dataUpdate = value;
  return answer;
}

void DevFlushQueuedStateEvents() {
  if (std::int32_t update = device.dataUpdate.exchange(0)) DevPostNxclPlatformEvent(360, update, 0);
  flushCardQueue();
}

std::int32_t DevGetNewArrivalState() { return device.newArrival; }
void DevSetNewArrivalCall(bool on) { on ? device.newArrival |= 1 : device.newArrival &= ~1; }
void DevSetNewArrivalMail(bool on) { on ? device.newArrival |= 2 : device.newArrival &= ~2; }

std::int32_t DevNewArrivalByUser() {
  std::int32_t flags = device.newArrival;
  std::int32_t answer = DevUiRequestNewArrival(flags, &flags);
  if (answer == -1) return 0;
  if (answer == -4) return -4;
  device.newArrival = flags;
  return answer;
}

std::int32_t DevGetLatitude() { return device.latitude; }
void DevSetLatitude(std::int32_t value) { device.latitude = value; }
std::int32_t DevGetLongitude() { return device.longitude; }
void DevSetLongitude(std::int32_t value) { device.longitude = value; }
std::int32_t DevLocationIsInitialised() { return device.locationInitialised ? 1 : 0; }

std::int32_t DevLocationInitFromSettings() {
  if (device.locationInitialised.exchange(true)) return -1;
  if (CProjectData* p = project()) {
    device.latitude = p->m_status.m_location.m_latitude;
    device.longitude = p->m_status.m_location.m_longitude;
  }
  return 0;
}

namespace {

constexpr std::int32_t kKeySensorEmulationMode = 5;
std::atomic<const DevMotionSensorEmulation*> motionEmulation{nullptr};

}  // namespace

void DevSetMotionSensorEmulation(const DevMotionSensorEmulation* emulation) { motionEmulation = emulation; }
const DevMotionSensorEmulation* DevMotionSensorEmulationInstalled() { return motionEmulation; }

std::int32_t DevMotionSensorSetKeyMode(std::int32_t mode) {
  if (!DevPropSupportsMotionSensor()) return -1;
  device.motionKeyMode = mode;
  if (const DevMotionSensorEmulation* emulation = motionEmulation) emulation->start(kKeySensorEmulationMode);
  return 0;
}

std::int32_t DevMotionSensorGetKeyMode() { return device.motionKeyMode; }

void RkNxclMotionSensorStop() {
  device.motionKeyMode = -1;
  if (const DevMotionSensorEmulation* emulation = motionEmulation) emulation->stop();
}

std::int32_t DevGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                               std::int32_t* outLength) {
  constexpr int kMaxUnits = 512;
  if (outLength) *outLength = 0;
  CProjectData* p = project();
  if (!p || !p->m_java.m_device.m_useWakeUpParameters || !key || keyLength < 0 || !out || !outLength) return -1;
  std::string sjisKey(static_cast<std::size_t>(keyLength) * 2 + 1, '\0');
  int written = 0;
  utf16ToSjis(key, keyLength, reinterpret_cast<std::uint8_t*>(sjisKey.data()), static_cast<int>(sjisKey.size()),
              &written, nullptr, 0);
  sjisKey.resize(static_cast<std::size_t>(written));
  std::string value = pim::LookUpWakeupParameter(p->GetPath(kPathWakeUpParameters), sjisKey);
  if (value.empty()) return -1;
  int units = 0;
  sjisToUtf16(reinterpret_cast<const std::uint8_t*>(value.data()), static_cast<int>(value.size()), out, kMaxUnits,
              &units, nullptr, nullptr, 0);
  *outLength = units;
  return units > 0 ? 0 : -1;
}

std::int32_t DevGetMyTelNumber(std::uint16_t* out, std::int32_t* count) {
  CProjectData* p = project();
  return settingTextToUtf16(p ? p->m_handset.m_myPhoneNumber.m_number : std::string(), out, count);
}

std::int32_t DevGetImei(std::uint16_t* out, std::int32_t* count) {
  CProjectData* p = project();
  return settingTextToUtf16(p ? p->m_handset.m_imei.m_imei : std::string(), out, count);
}

std::int32_t DevGetTransmissionRate() {
  static constexpr std::int32_t kRates[] = {0, 1, 2, 3, 4, -1, -99};
  CProjectData* p = project();
  std::int32_t setting = p ? p->m_handset.m_speed.m_speed : 0;
  return setting >= 0 && setting <= 6 ? kRates[setting] : -99;
}

std::int32_t SettingsGetBatteryLevel() {
  CProjectData* p = project();
  return p ? p->m_status.m_handset.m_battery : 100;
}

std::int32_t SettingsGetFieldIntensity() {
  CProjectData* p = project();
  return p ? p->m_status.m_handset.m_signal : 100;
}

namespace {
const MainDisplay* currentMainDisplay() {
  CProjectData* p = project();
  if (!p) return nullptr;
  return p->m_handset.m_displayStatus.m_rotation ? &p->m_handset.m_landscapeDisplay : &p->m_handset.m_mainDisplay;
}
}  // namespace

std::int32_t SettingsGetScreenWidth() { return currentMainDisplay() ? currentMainDisplay()->m_width : 0; }
std::int32_t SettingsGetScreenHeight() { return currentMainDisplay() ? currentMainDisplay()->m_height : 0; }
std::int32_t SettingsGetScreenFullHeight() { return currentMainDisplay() ? currentMainDisplay()->m_fullScreenHeight : 0; }

std::int32_t SettingsGetRecordStoreSizeKb() {
  CProjectData* p = project();
  return p ? p->m_handset.m_javaVm.m_recordStoreLimitKb : 0;
}

}  // namespace quor

namespace quor {

std::int32_t RkNxclBarcodeIsContinuousReadSupported(std::int32_t type) {
  CProjectData* p = project();
  return type == 3 && p && p->m_handset.m_ext.m_barcodeReadMode == 1 ? 1 : 0;
}

std::int32_t RkNxclCameraGetSupportedImageFormat() {
  CProjectData* p = project();
  return p ? p->m_handset.m_ext.m_cameraEncoding : 0;
}

std::int32_t RkNxclCameraGetSizeCount(std::int32_t kind) {
  CProjectData* p = project();
  if (!p) return 0;
  if (kind == 1) return std::clamp(p->m_handset.m_ext.m_cameraCount, 0, ExtSetting::kMaxSets);
  if (kind == 2) return std::clamp(p->m_handset.m_ext.m_videoCount, 0, ExtSetting::kMaxSets);
  return 0;
}

std::int32_t RkNxclCameraGetSize(std::int32_t kind, std::int32_t n, std::int32_t* out, std::int32_t use) {
  CProjectData* p = project();
  if (!p || !out || n < 0 || n >= RkNxclCameraGetSizeCount(kind)) return -1;
  ExtSetting& ext = p->m_handset.m_ext;
  if (kind == 1) {
    const CameraSet* set = ext.GetCameraSet(n);
    out[0] = set ? set->m_width : 0;
    out[1] = set ? set->m_height : 0;
    return 0;
  }
  const VideoSet* set = ext.GetVideoSet(n);
  out[0] = set ? set->m_width : 0;
  out[1] = set ? set->m_height : 0;
  bool serves = set && ((use == 1 && set->m_unrestrictedMode) || (use == 2 && set->m_mailMode));
  return serves ? 0 : -1;
}

std::int32_t DevVideoFormatSetting() {
  CProjectData* p = project();
  return p ? p->m_handset.m_ext.m_videoFormat : 4;
}

}  // namespace quor
