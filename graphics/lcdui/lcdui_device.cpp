#include "graphics/lcdui/lcdui_device.h"

#include <atomic>

#include "vm/platform/RkPorting.h"

namespace {

std::atomic<std::int32_t> vibration{0};
std::atomic<std::int32_t> backlightFlash{0};

}  // namespace

void RkCanvasInitGameActionTable(std::int32_t table[17]) {
  static constexpr std::int32_t kTable[17] = {0, 0, 0, 0, 0, 0, 0, 9, 0, 10, 11, 12, 2, 1, 5, 6, 8};
  for (int i = 0; i < 17; ++i) table[i] = kTable[i];
}

void RkUiGetCommandKeyTable(std::int32_t table[9]) {
  for (int i = 0; i < 6; ++i) table[i] = 21;
  table[6] = 22;
}

std::int32_t RkDisplayStartBacklightFlash(std::int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  backlightFlash = milliseconds;
  nxc_printf("Backlight flash %d ms\n", milliseconds);
  return 1;
}

std::int32_t RkDisplayStopBacklightFlash() {
  backlightFlash = 0;
  return 1;
}

std::int32_t RkDisplayStartVibration(std::int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  vibration = milliseconds;
  nxc_printf("Vibration %d ms\n", milliseconds);
  return 1;
}

std::int32_t RkDisplayStopVibration() {
  vibration = 0;
  return 1;
}

std::int32_t LcduiVibrationMilliseconds() { return vibration; }
std::int32_t LcduiBacklightFlashMilliseconds() { return backlightFlash; }

bool LcduiRotationRequested() { return false; }
