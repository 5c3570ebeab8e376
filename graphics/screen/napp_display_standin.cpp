// A stand-in for the application manager's display start and stop: the screen graphics
// and the virtual screens of the two layouts, made and freed exactly as the application
// manager will. The layouts, mode and touch areas are napp_display_standin_state.cpp.
#include "graphics/font/gfx_font.h"
#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "graphics/screen/napp_display_standin_state.h"

namespace {

bool gOwnsSystemFonts = false;

GfxSurface* makeOffscreen(std::uint32_t format, const StandInLayout& layout) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, format, layout.width + 16, layout.height + 16, nullptr, 0, nullptr);
  return s ? s : GfxSurfaceCreate(nullptr, format, layout.width, layout.height, nullptr, 0, nullptr);
}

}  // namespace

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
  StandInLayout* layouts = NAppDisplayStandInLayouts();
  for (int i = 0; i < 2; ++i) layouts[i].offscreen = makeOffscreen(format, layouts[i]);
  NAppDisplayStandInReset();
}

void NAppDisplayStop() {
  StandInLayout* layouts = NAppDisplayStandInLayouts();
  for (int i = 0; i < 2; ++i) {
    GfxSurfaceFree(layouts[i].offscreen);
    layouts[i].offscreen = nullptr;
  }
  RkDisplaySetVirtualScreen(nullptr);
  GfxScreenGraphicsDestroy(GfxScreenGraphicsGet());
  GfxTerminate();
  if (gOwnsSystemFonts) GfxSystemFontsFree();
  gOwnsSystemFonts = false;
}
