// What the two halves of the display stand-in share: its two layouts, whose virtual
// screens the start makes and the stop frees.
#pragma once

#include <cstdint>

struct GfxSurface;

struct StandInLayout {
  std::int32_t width, height;
  GfxSurface* offscreen;
};

// The normal and the alternate layout.
StandInLayout* NAppDisplayStandInLayouts();
// Back to the normal layout, normal mode, no touch areas: the display start's state.
void NAppDisplayStandInReset();
