/*
 * Keeps a borrowed pointer to the virtual screen and copies that surface onto the screen graphics
 * when drawing ends. RkDisplayGetInfo fills the pointer when it is empty and follows the current
 * layout's off-screen surface on later calls. It is also what marks the virtual screen as in use,
 * so RkScreenEndDraw only repaints until that has happened. Mode, layout and rotation requests go
 * on to the NAppDisplay functions, which hold that state.
 */
#include "graphics/screen/gfx_display.h"

#include "graphics/context/gfx_primitives.h"
#include "graphics/screen/napp_display.h"
#include "vm/platform/host_handles.h"

namespace {

GfxSurface* gVirtualScreen = nullptr;
bool gVirtualScreenInUse = false;

}  // namespace

void RkDisplayInit() {
  gVirtualScreen = nullptr;
  gVirtualScreenInUse = false;
}

void RkDisplaySetVirtualScreen(GfxSurface* surface) { gVirtualScreen = surface; }
GfxSurface* RkDisplayGetVirtualScreen() { return gVirtualScreen; }
bool RkDisplayVirtualScreenInUse() { return gVirtualScreenInUse; }

std::int32_t RkDisplayColorCount(std::int32_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return 256;
    case 12: return 4096;
    case 15: return 32768;
    case 16: return 65536;
    case 32: return 16777216;
    default: return 0;
  }
}

void RkDisplayGetInfo(RkDisplayInfo* info) {
  if (!gVirtualScreen) {
    GfxSurface* offscreen = NAppDisplayGetOffscreen();
    // Without an off-screen surface the screen's own surface stands in as the virtual screen. The
    // flag then stays false, so RkScreenEndDraw does not copy that surface onto itself.
    gVirtualScreenInUse = offscreen != nullptr;
    GfxScreenGraphics* screen = GfxScreenGraphicsGet();
    gVirtualScreen = offscreen ? offscreen : (screen ? &screen->surface : nullptr);
  }
  // A rotation may have switched layouts since the last call.
  if (GfxSurface* offscreen = NAppDisplayGetOffscreen()) gVirtualScreen = offscreen;
  auto screen = static_cast<std::uint32_t>(quor::hostHandleFor(kGfxSurfaceHandleKind, gVirtualScreen));
  *info = RkDisplayInfo{screen, 1, RkDisplayColorCount(16), 255, 1, 1, 1, NAppDisplayGetMode() == 1 ? 0 : 2};
}

std::uint32_t RkDisplayGetDisplayColor(std::uint32_t rgb) {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  std::uint32_t format = screen ? GfxSurfaceGetFormat(&screen->surface) : GFX_FORMAT_RGB555;
  const GfxPixelAccessors* a = GfxGetPixelAccessors(format);
  const GfxSurface* surface = screen ? &screen->surface : nullptr;
  // Packing and unpacking gives the colour as the screen format can hold it, so inputs that pack
  // to the same pixel return the same colour.
  return a->unpack(surface, a->pack(surface, rgb));
}

GfxScreenGraphics* RkScreenBeginDraw() {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  if (screen) GfxContextSelect(&screen->context);
  return screen;
}

std::int32_t RkScreenEndDraw(std::int32_t flag) {
  if (flag == 0) return 0;
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  if (!screen) return 0;
  if (gVirtualScreenInUse && gVirtualScreen) {
    // GfxDrawImage takes no context argument, so the screen's context is selected again in case
    // other drawing has selected another since RkScreenBeginDraw.
    GfxContextSelect(&screen->context);
    GfxDrawImage(0, 0, 0, 0, gVirtualScreen->width, gVirtualScreen->height, gVirtualScreen, 0);
  }
  return GfxScreenRepaint(screen);
}

std::int32_t RkDisplaySetLayout(std::int32_t mode) {
  NAppDisplaySetMode(NAppDisplayGetDisplayableKind(), mode);
  return 1;
}

void RkDisplayDisplayableChanged(std::int32_t kind) { NAppDisplaySetMode(kind, NAppDisplayGetMode()); }

std::int32_t RkDisplayRotateBegin(std::int32_t width, std::int32_t height) {
  NAppDisplaySelectLayout(width, height);
  return 0;
}

void RkDisplayRotateEnd() { NAppDisplayRotateEnd(); }
