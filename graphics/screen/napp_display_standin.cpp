// A stand-in for the application manager's display functions: two layouts with their
// virtual screens, the display mode and the touch areas, made and freed by the display
// start and stop exactly as the application manager will.
#include <cstdio>
#include <map>

#include "graphics/font/gfx_font.h"
#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "graphics/screen/napp_display_standin.h"
#include "vm/support/vm_fatal.h"

namespace {

struct Layout {
  std::int32_t width, height;
  GfxSurface* offscreen;
};

Layout gLayouts[2] = {{240, 320, nullptr}, {320, 240, nullptr}};
int gCurrentLayout = 0;
std::int32_t gMode = 0;
std::int32_t gKind = 0;
std::int32_t gPendingLayout = -1;
std::map<std::int32_t, NAppTouchArea> gTouchAreas;

bool gOwnsSystemFonts = false;

GfxSurface* makeOffscreen(std::uint32_t format, const Layout& layout) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, format, layout.width + 16, layout.height + 16, nullptr, 0, nullptr);
  return s ? s : GfxSurfaceCreate(nullptr, format, layout.width, layout.height, nullptr, 0, nullptr);
}

}  // namespace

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

void NAppDisplayStart() {
  // Before the raster start, whose last step resets the text cache through the font seam.
  GfxFontEngineInstall();
  // The platform start makes the system fonts before the display; without it (vmrun,
  // tests) the stand-in makes them, or no Font has a face and no text is drawn.
  const GfxFont* medium = GfxSystemFontGet(1);
  gOwnsSystemFonts = !medium || !medium->face;
  if (gOwnsSystemFonts) GfxSystemFontsCreate();
  GfxInitialize();
  // PNG first: GfxImageDecode asks the probes in slot order.
  GfxDecoderRegister(ImgPngDecoderEntry());
  GfxDecoderRegister(ImgJpegDecoderEntry());
  GfxScreenGraphics* screen = GfxScreenGraphicsCreate(0);
  if (screen) GfxScreenGraphicsSelect(screen);
  std::uint32_t format = screen ? GfxSurfaceGetFormat(&screen->surface) : GFX_FORMAT_RGB555;
  for (Layout& layout : gLayouts) layout.offscreen = makeOffscreen(format, layout);
  gCurrentLayout = 0;
  gMode = 0;
  gPendingLayout = -1;
  gTouchAreas.clear();
}

void NAppDisplayStop() {
  for (Layout& layout : gLayouts) {
    GfxSurfaceFree(layout.offscreen);
    layout.offscreen = nullptr;
  }
  RkDisplaySetVirtualScreen(nullptr);
  GfxScreenGraphicsDestroy(GfxScreenGraphicsGet());
  GfxTerminate();
  if (gOwnsSystemFonts) GfxSystemFontsFree();
  gOwnsSystemFonts = false;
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
  gPendingLayout = width == gLayouts[0].width && height == gLayouts[0].height ? 0 : 1;
  return 0;
}

void NAppDisplayRotateEnd() {
  if (gPendingLayout >= 0) gCurrentLayout = gPendingLayout;
  gPendingLayout = -1;
}

void NAppDisplayLockRotation() {}
void NAppDisplayUnlockRotation() {}

void NAppVmSetTouchArea(std::int32_t area, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0) gTouchAreas.erase(area);
  else gTouchAreas[area] = NAppTouchArea{x, y, width, height};
}

void DmAbortOnPlatformError(std::int32_t code) {
  std::snprintf(quor::vmMessageBuffer, quor::kVmMessageBufferSize, "Platform API error: %d", code);
  quor::vmLogAlert(quor::vmMessageBuffer);
  quor::exitVmWithCode(code >= 1 && code <= 0x7FFF ? code : 0);
}
