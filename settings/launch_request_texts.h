// Hands the MIDlet-Name and MIDlet-Vendor of a timer launch request to the application
// manager, whose launch records hold UTF-8.
#pragma once

#include <cstdint>

#include "status_setting.h"

// The application manager's text fields: 256 bytes, at most 255 used, and the length.
struct LaunchRequestText {
  char* bytes;  // 256 bytes
  uint32_t* length;
};

// Converts each non-empty text of the set from Shift_JIS to UTF-8 into the fields and
// stores its length; -1 when a conversion yields nothing, else 1.
int GetLaunchRequestTexts(const TimerDetailSet& set, LaunchRequestText name, LaunchRequestText vendor);
// 1 when both texts are non-empty, else -1.
int IsTimerSetComplete(const TimerDetailSet& set);
