// Controls of the display stand-in for tests and programs without the application
// manager: the layout sizes and the recorded touch areas.
#pragma once

#include <cstdint>

struct NAppTouchArea {
  std::int32_t x, y, width, height;
};

// Normal and alternate layout sizes (240 × 320 and 320 × 240 by default) and the status
// strip height (0). Takes effect at the next NAppDisplayStart.
void NAppDisplayStandInSetLayouts(std::int32_t normalWidth, std::int32_t normalHeight, std::int32_t alternateWidth,
                                  std::int32_t alternateHeight);
NAppTouchArea NAppDisplayStandInTouchArea(std::int32_t area);
