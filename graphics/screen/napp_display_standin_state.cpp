// The state half of the display stand-in: the two layouts with their virtual screens, the
// display mode and the touch areas, answered as the application manager will. The screen
// calls these, so they live below it; the start and stop that make the screen graphics and
// the virtual screens are napp_display_standin.cpp.
#include "graphics/screen/napp_display_standin_state.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "graphics/screen/napp_display.h"
#include "graphics/screen/napp_display_standin.h"
#include "vm/support/vm_fatal.h"

namespace {

StandInLayout gLayouts[2] = {{240, 320, nullptr}, {320, 240, nullptr}};
int gCurrentLayout = 0;
std::int32_t gMode = 0;
std::int32_t gKind = 0;
// The layout chosen by NAppDisplaySelectLayout but not yet shown; -1 means none is waiting.
std::int32_t gPendingLayout = -1;
std::map<std::int32_t, NAppTouchArea> gTouchAreas;

}  // namespace

StandInLayout* NAppDisplayStandInLayouts() { return gLayouts; }

// The displayable kind, the layout sizes and the virtual screens survive a reset.
void NAppDisplayStandInReset() {
  gCurrentLayout = 0;
  gMode = 0;
  gPendingLayout = -1;
  gTouchAreas.clear();
}

void NAppDisplayStandInSetLayouts(std::int32_t normalWidth, std::int32_t normalHeight, std::int32_t alternateWidth,
                                  std::int32_t alternateHeight) {
  gLayouts[0].width = normalWidth;
  gLayouts[0].height = normalHeight;
  gLayouts[1].width = alternateWidth;
  gLayouts[1].height = alternateHeight;
}

NAppTouchArea NAppDisplayStandInTouchArea(std::int32_t area) {
  auto it = gTouchAreas.find(area);
  return it == gTouchAreas.end() ? NAppTouchArea{0, 0, 0, 0} : it->second;
}

GfxSurface* NAppDisplayGetOffscreen() { return gLayouts[gCurrentLayout].offscreen; }

void NAppDisplayGetScreenSize(std::int32_t* width, std::int32_t* height) {
  *width = gLayouts[gCurrentLayout].width;
  *height = gLayouts[gCurrentLayout].height;
}

std::int32_t NAppDisplayGetLayoutWidth() { return gLayouts[gCurrentLayout].width; }
std::int32_t NAppDisplayGetLayoutHeight() { return std::max(gLayouts[gCurrentLayout].height, 30); }
std::int32_t NAppDisplayGetWidth() { return gLayouts[gCurrentLayout].width; }
std::int32_t NAppDisplayGetHeight() { return NAppDisplayGetHeightForMode(gMode); }
// Only mode 1 gets the full height; any other value gives up 30 rows to the soft keys. A layout
// 320 high yields 320 or 290.
std::int32_t NAppDisplayGetHeightForMode(std::int32_t mode) {
  return gLayouts[gCurrentLayout].height - (mode == 1 ? 0 : 30);
}
std::int32_t NAppDisplayGetMode() { return gMode; }
std::int32_t NAppDisplayGetDisplayableKind() { return gKind; }

void NAppDisplaySetMode(std::int32_t displayableKind, std::int32_t mode) {
  gKind = displayableKind;
  gMode = mode;
}

std::int32_t NAppDisplaySelectLayout(std::int32_t width, std::int32_t height) {
  // Only the normal size is compared, so any other size selects the alternate layout, even one
  // that matches neither. With the defaults, 240 × 320 gives 0, and both 320 × 240 and 100 × 100
  // give 1.
  gPendingLayout = width == gLayouts[0].width && height == gLayouts[0].height ? 0 : 1;
  return 0;
}

void NAppDisplayRotateEnd() {
  // The switch happens here and not at the selection, so the getters answer for the old layout
  // until the rotation ends. Clearing the pending value makes a second call change nothing.
  if (gPendingLayout >= 0) gCurrentLayout = gPendingLayout;
  gPendingLayout = -1;
}

void NAppDisplayLockRotation() {}
void NAppDisplayUnlockRotation() {}

void NAppVmSetTouchArea(std::int32_t area, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  // An empty area removes the entry, after which NAppDisplayStandInTouchArea answers all zeros,
  // just as for an area never set.
  if (width <= 0 || height <= 0) gTouchAreas.erase(area);
  else gTouchAreas[area] = NAppTouchArea{x, y, width, height};
}

void DmAbortOnPlatformError(std::int32_t code) {
  std::snprintf(quor::vmMessageBuffer, quor::kVmMessageBufferSize, "Platform API error: %d", code);
  quor::vmLogAlert(quor::vmMessageBuffer);
  // Only codes from 1 to 0x7FFF become the exit code; -5 and 40000 both exit with 0, though the
  // logged message keeps the original number.
  quor::exitVmWithCode(code >= 1 && code <= 0x7FFF ? code : 0);
}
