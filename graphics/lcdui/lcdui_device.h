// What the lcdui natives take of the device emulation: backlight flashing, vibration and
// the alert sounds (the handset device layer's), and the rotation word of the VM host.
// The key tables are the keypad state's (device/keypad).
#pragma once

#include <cstdint>

#include "device/handset/device_feedback.h"

using quor::RkDisplayStartBacklightFlash;
using quor::RkDisplayStartVibration;
using quor::RkDisplayStopBacklightFlash;
using quor::RkAlertPlaySound;
using quor::RkDisplayStopVibration;

// True while a screen rotation is requested and its size not yet taken.
bool LcduiRotationRequested();
