// What the lcdui natives take of the VM host: the rotation word. The key tables are the
// keypad state's (vmhost/keypad); backlight flashing, vibration and the alert sounds are
// the handset device layer's (device/handset/device_feedback.h), which lies above graphics.
#pragma once

#include <cstdint>

// True while a screen rotation is requested and its size not yet taken.
bool LcduiRotationRequested();
