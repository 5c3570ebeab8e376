// The least of the device emulation that the lcdui natives need until that subsystem
// exists: the game-action and command-key tables, backlight flashing and vibration
// (kept as state the emulator can show), and the rotation word of the VM host.
#pragma once

#include <cstdint>

void RkCanvasInitGameActionTable(std::int32_t table[17]);
void RkUiGetCommandKeyTable(std::int32_t table[9]);
std::int32_t RkDisplayStartBacklightFlash(std::int32_t milliseconds);
std::int32_t RkDisplayStopBacklightFlash();
std::int32_t RkDisplayStartVibration(std::int32_t milliseconds);
std::int32_t RkDisplayStopVibration();

// What the last calls asked for: the vibration and backlight-flash times (0 stopped).
std::int32_t LcduiVibrationMilliseconds();
std::int32_t LcduiBacklightFlashMilliseconds();

// True while a screen rotation is requested and its size not yet taken.
bool LcduiRotationRequested();
