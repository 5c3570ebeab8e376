// Natives of com/nuvix/system/DeviceControl over the device-control porting functions:
// the device state by kind, the vibrator and backlight switches, key repeat by key and the
// position.
#include <cstdint>

#include "device/handset/device_control.h"
#include "device/handset/device_feedback.h"
#include "vm/execution/exceptions.h"
#include "vm/native/native_invoke.h"
#include "vmhost/properties_keymap.h"

namespace {

constexpr std::int32_t kFirstKind = 1, kLastKind = 10;
constexpr std::int32_t kVibration = 4, kBacklight = 5;
// The position in hundredths of a second of arc: 90 and 180 degrees.
constexpr std::int32_t kLatitudeLimit = 32400000, kLongitudeLimit = 64800000;

std::int32_t DeviceState(std::int32_t kind) {
  if (kind < kFirstKind || kind > kLastKind) return 0;
  switch (kind) {
    case kVibration: {
      std::int32_t time = quor::RkNxclDeviceGetState(kVibration);  // -1 until stopped, else ms left
      return time > 0 || time == -1 ? 1 : 0;
    }
    case 6:
    case 8: return 0;
    default: return quor::RkNxclDeviceGetState(kind);
  }
}

bool SetDeviceActive(std::int32_t kind, bool on) {
  if (kind == kVibration) return (on ? quor::RkDisplayStartVibration(-1) : quor::RkDisplayStopVibration()) != 0;
  if (kind == kBacklight) {
    quor::RkNxclDeviceSetBacklight(on);
    return true;
  }
  return false;
}

// A negative key is a Canvas key code: the key map gives its platform key index. An unknown
// one stays negative, which no index has.
std::int32_t KeyIndexOf(std::int32_t key) {
  if (key >= 0) return key;
  std::int32_t slot = quor::omKeyMap_findKey(key);
  return slot >= 0 ? slot : key;
}

// A kept position outside the globe is the device's fault, not a place to report.
void PushPosition(std::int32_t value, std::int32_t limit) {
  if (value < -limit || value > limit) quor::throwByClassName("java/lang/IllegalStateException");
  quor::pushIntResult(value);
}

bool BooleanParameter(std::uint32_t index) { return quor::nativeIntParameter(index) != 0; }

}  // namespace

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetDeviceState() {
  quor::pushIntResult(DeviceState(quor::nativeIntParameter(0)));
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeSetDeviceActive() {
  quor::pushIntResult(SetDeviceActive(quor::nativeIntParameter(0), BooleanParameter(1)) ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeSetKeyRepeatState() {
  std::int32_t index = KeyIndexOf(quor::nativeIntParameter(0));
  quor::pushIntResult(quor::RkNxclDeviceSetKeyRepeat(index, BooleanParameter(1)) == 1 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetKeyRepeatState() {
  quor::pushIntResult(quor::RkNxclDeviceGetKeyRepeat(KeyIndexOf(quor::nativeIntParameter(0))) == 1 ? 1 : 0);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetLatitude() {
  PushPosition(quor::RkNxclDeviceGetLatitude(), kLatitudeLimit);
}

extern "C" void Java_com_nuvix_system_DeviceControl_nativeGetLongitude() {
  PushPosition(quor::RkNxclDeviceGetLongitude(), kLongitudeLimit);
}
