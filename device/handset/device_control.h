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
