// The porting functions behind the device-control, sub-display and call-information
// classes of the two handset class libraries, over the handset state, the keypad and
// the backlight and vibration of this layer.
#pragma once

#include <cstdint>

namespace quor {

// 1 battery, 2 field intensity, 3 key mask, 4 vibration time, 5 backlight, 7 fold,
// 9 speaker, 10 further keys; -2 for any other kind.
std::int32_t RkNxclDeviceGetState(std::int32_t kind);
// The second library's form: 1 and 2 from the status settings, 7 the fold; -1 otherwise.
std::int32_t RkDeviceGetState(std::int32_t kind);
std::int32_t RkNxclDeviceSetKeyRepeat(std::int32_t index, bool on);
std::int32_t RkNxclDeviceGetKeyRepeat(std::int32_t index);
std::int32_t RkNxclDeviceGetNewArrivalState();
std::int32_t RkNxclDeviceGetLatitude();
std::int32_t RkNxclDeviceGetLongitude();
std::int32_t RkNxclDeviceGetTransmissionRate();
// 1 when the handset shows the turned screen layout, else 0.
std::int32_t RkNxclDeviceGetStyle();
std::int32_t RkNxclDeviceGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                                        std::int32_t* outLength);
std::int32_t RkDeviceGetWakeupParam(const std::uint16_t* key, std::int32_t keyLength, std::uint16_t* out,
                                    std::int32_t* outLength);
std::int32_t RkNxclDeviceGetMyTelNumber(std::uint16_t* out, std::int32_t* count);
std::int32_t RkNxclDeviceGetImei(std::uint16_t* out, std::int32_t* count);

// Asks the developer for a new device-control position (LCID) and delivers it after the
// delay the dialog gives, with platform event 350 (0, or -1 for a position off the
// globe). 0 started; the dialog's negative answer, or -4.
std::int32_t RkNxclDeviceRequestLocationUpdate();
// Waits until a started position update has delivered its event (tests, VM end).
void DevLocationUpdateWait();

// The device-control module of a VM run: its callbacks keep the key-repeat switches over
// a suspension and switch display blinking off at the end. Registered once per run.
struct DeviceControlModule {
  void (*onSuspended)();
  void (*onResumed)();
  void (*onStopped)();
};
const DeviceControlModule& DevDeviceControlModule();
// Whether this VM run's device-control module is registered (by the class's first use);
// the natives mark it when the registration succeeded.
bool omDeviceControl_isInUse();
void DevDeviceControlSetInUse(bool inUse);

// The platform event mask: the key-repeat switches an application chooses (platform key
// indexes 0-11 and 16-22, one bit a key, in that order), which a suspension and a
// handset function's launch keep for it.
std::int32_t getPlatformEventMask();
void setPlatformEventMask(std::int32_t mask);

// Whether the PC's Ctrl key is held now: the device-control key mask's second arrow
// layout needs it. The GUI installs the query; without one Ctrl counts as up.
void DevSetCtrlKeyQuery(bool (*query)());

struct SubDisplayInfo {
  std::int32_t width, height, isColor, numColors, fullWidth, fullHeight;
};
std::int32_t RkNxclSubDisplayGetDeviceInfo(std::int32_t index, SubDisplayInfo* info);
std::int32_t RkNxclSubDisplaySetViewport(std::int32_t index, std::int32_t x, std::int32_t y, std::int32_t a,
                                         std::int32_t b, std::int32_t c, std::int32_t d);
std::int32_t RkNxclSubDisplayReleaseViewport(std::int32_t index);
std::int32_t RkNxclSubDisplaySetWallPaperImage(std::int32_t index, std::int32_t imageType, std::int32_t image);

// The status settings' call information: last time, last charge, total time, total charge.
std::int32_t DevCallInfoLastTime();
std::int32_t DevCallInfoLastCharge();
std::int32_t DevCallInfoAmountTime();
std::int32_t DevCallInfoAmountCharge();

}  // namespace quor
