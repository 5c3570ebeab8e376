// The least of the device emulation that the lcdui natives need until that subsystem
// exists: backlight flashing and vibration (traced); and the rotation word of the VM host. The key tables are the keypad state's (device/keypad).
#pragma once

#include <cstdint>

std::int32_t RkDisplayStartBacklightFlash(std::int32_t milliseconds);
std::int32_t RkDisplayStopBacklightFlash();
std::int32_t RkDisplayStartVibration(std::int32_t milliseconds);
std::int32_t RkDisplayStopVibration();

// True while a screen rotation is requested and its size not yet taken.
bool LcduiRotationRequested();
