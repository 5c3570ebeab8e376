#include "graphics/lcdui/lcdui_device.h"

#include "vm/platform/RkPorting.h"
#include "vmhost/dm_notify.h"

std::int32_t RkDisplayStartBacklightFlash(std::int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  nxc_printf("Backlight flash %d ms\n", milliseconds);
  return 1;
}

std::int32_t RkDisplayStopBacklightFlash() { return 1; }

std::int32_t RkDisplayStartVibration(std::int32_t milliseconds) {
  if (milliseconds < 0) return 0;
  nxc_printf("Vibration %d ms\n", milliseconds);
  return 1;
}

std::int32_t RkDisplayStopVibration() { return 1; }

bool LcduiRotationRequested() { return quor::DmScreenRotationWord() == 1; }
