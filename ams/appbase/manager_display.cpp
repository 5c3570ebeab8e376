/*
 * Holds the manager's screen state and draws its text and rows through the graphics engine.
 * NAppDisplayInit must run before drawing: it brings up the engine, the screen and one off-screen
 * surface per layout, and NAppDisplayTerm releases them. The current layout and the mode together
 * decide the drawing area, which also becomes the clip of the screen context. A rotation asked of
 * the VM goes through request, layout selection and rotate end, and only the last step switches
 * the layout. Drawing calls do not show their result until NAppDisplayEndDraw repaints, so several
 * can make up one frame.
 */
#include "ams/appbase/manager_display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vmhost/dm_notify.h"
#include "vmhost/host_notices.h"
#include "vmhost/nappvm.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/image/img_jpeg.h"
#include "graphics/image/img_png.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "interp/charset/string_conversion.h"

namespace {

struct Layout {
  std::int32_t width, height;
  GfxSurface* offscreen;
};

constexpr std::int32_t kNoFontHeight = 16;

Layout layouts[2] = {{240, 320, nullptr}, {320, 240, nullptr}};
// current is the layout in use; wanted is the one NAppDisplayRotateScreen asks the VM for.
// Toggling changes only current.
std::int32_t current = 0, wanted = 0;
std::int32_t applicationHeight = 320, fullHeight = 320;
// Mode 1 uses the whole layout height, mode 0 only the application height.
std::int32_t kind = 2, mode = 1;
std::int32_t areaWidth = 240, areaHeight = 320;
// rotationRequested marks a request the VM has taken and not yet answered with a layout;
// rotationRetry marks one that still has to be made, at the next unlock.
bool rotationRequested = false, rotationRetry = false, rotationLocked = false;
// The layout chosen by NAppDisplaySelectLayout for NAppDisplayRotateEnd to apply, or -1 for none.
std::int32_t pendingLayout = -1;

GfxContext* context() {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  return screen ? &screen->context : nullptr;
}

// Tries a surface 16 pixels larger in both directions first and settles for the exact layout size
// when that cannot be made. The result can still be null.
GfxSurface* makeOffscreen(std::uint32_t format, const Layout& layout) {
  GfxSurface* s = GfxSurfaceCreate(nullptr, format, layout.width + 16, layout.height + 16, nullptr, 0, nullptr);
  return s ? s : GfxSurfaceCreate(nullptr, format, layout.width, layout.height, nullptr, 0, nullptr);
}

void applyArea(std::int32_t width, std::int32_t height) {
  areaWidth = width;
  areaHeight = height;
  if (GfxContext* c = context()) {
    // Rectangle sizes are 16-bit unsigned, so a negative size is raised to 0 rather than wrapping
    // to a large one.
    GfxRect rect{0, 0, static_cast<std::uint16_t>(std::max(width, 0)), static_cast<std::uint16_t>(std::max(height, 0))};
    GfxContextSetUpperClip(c, &rect);
    GfxContextSetClip(c, &rect);
  }
}

GfxFont* systemFont() {
  const GfxFontEngineHooks& hooks = GfxGetFontEngineHooks();
  return hooks.systemFont ? hooks.systemFont(1) : nullptr;
}

std::u16string toUtf16(const char* text, std::int32_t length) {
  if (!text) return std::u16string();
  if (length < 0) length = static_cast<std::int32_t>(std::char_traits<char>::length(text));
  // One UTF-8 byte yields at most one UTF-16 unit, so the byte length is room enough; the extra
  // unit leaves space for a terminator.
  std::vector<std::uint16_t> units(static_cast<std::size_t>(length) + 1);
  int written = 0, bad = 0;
  quor::utf8ToUtf16(reinterpret_cast<const std::uint8_t*>(text), length, units.data(), length + 1, &written, &bad, 0);
  return std::u16string(units.begin(), units.begin() + written);
}

// Takes 48 from each colour channel, stopping at 0, and keeps alpha: 0xFF204060 becomes
// 0xFF001030.
std::uint32_t darker(std::uint32_t colour) {
  std::uint32_t out = colour & 0xFF000000u;
  for (int shift : {16, 8, 0}) {
    std::int32_t c = static_cast<std::int32_t>((colour >> shift) & 0xFF) - 48;
    out |= static_cast<std::uint32_t>(c < 0 ? 0 : c) << shift;
  }
  return out;
}

// Flips the colour channels but not alpha, so a row's text stays as opaque as the row and
// contrasts with it.
std::uint32_t inverse(std::uint32_t colour) { return (colour & 0xFF000000u) | (~colour & 0xFFFFFFu); }

void drawRow(std::int32_t rows, std::int32_t row, std::uint32_t colour, const char* text, std::int32_t alignment,
             bool pressed) {
  NAppRowGeometry g = NAppDisplayRowGeometry(rows, row);
  std::int32_t s = g.shadow;
  std::int32_t f = NAppDisplayFontHeight();
  // The dark shadow goes first and the face covers most of it. A pressed row swaps the two
  // offsets, so the face moves onto the shadow's place and the text follows by the same step.
  NAppDisplayFillRect(g.x + (pressed ? 0 : s), g.y + (pressed ? 0 : s), g.width, g.height, darker(colour));
  NAppDisplayFillRect(g.x + (pressed ? s : 0), g.y + (pressed ? s : 0), g.width, g.height, colour);
  if (!text) return;
  // The longest prefix (whole characters) whose width plus f / 2 fits into the row.
  std::int32_t length = static_cast<std::int32_t>(std::char_traits<char>::length(text));
  while (length > 0 && NAppDisplayTextWidth(text, length) + f / 2 > g.width) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back while the byte just
    // after the prefix is one of them keeps the cut from splitting a character.
    do --length;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80);
  }
  std::int32_t width = NAppDisplayTextWidth(text, length);
  // Centred text is centred on the whole area, which matches the row because the row is itself
  // centred.
  std::int32_t x = alignment == 1 ? (areaWidth - width) / 2 : alignment == 2 ? g.x + f / 4 + g.width - width : g.x + f / 4;
  std::int32_t y = g.y + g.height / 2 - f / 2;
  if (pressed) {
    x += s;
    y += s;
  }
  NAppDisplayDrawText(x, y, text, length, inverse(colour));
}

}  // namespace

// Sets sizes only; the drawing area and the off-screen surfaces keep theirs until a later call
// applies the layout or NAppDisplayInit makes the surfaces.
void NAppDisplaySetLayouts(std::int32_t normalWidth, std::int32_t normalHeight, std::int32_t rotatedWidth,
                           std::int32_t rotatedHeight, std::int32_t rotated) {
  layouts[0].width = normalWidth;
  layouts[0].height = normalHeight;
  layouts[1].width = rotatedWidth;
  layouts[1].height = rotatedHeight;
  current = wanted = rotated ? 1 : 0;
}

void NAppDisplaySetWantedLayout(std::int32_t rotated) { wanted = rotated ? 1 : 0; }

void NAppDisplaySetApplicationHeights(std::int32_t application, std::int32_t full) {
  applicationHeight = application;
  fullHeight = full;
}

void NAppDisplayInit() {
  GfxInitialize();
  // PNG first: GfxImageDecode asks the probes in slot order.
  GfxDecoderRegister(ImgPngDecoderEntry());
  GfxDecoderRegister(ImgJpegDecoderEntry());
  RkDisplayInit();
  GfxScreenGraphics* screen = GfxScreenGraphicsCreate(0);
  if (screen) GfxScreenGraphicsSelect(screen);
  // The off-screen surfaces take the screen's own pixel format; RGB555 stands in when no screen
  // could be created.
  std::uint32_t format = screen ? GfxSurfaceGetFormat(&screen->surface) : GFX_FORMAT_RGB555;
  for (Layout& layout : layouts) layout.offscreen = makeOffscreen(format, layout);
  rotationRequested = rotationRetry = rotationLocked = false;
  pendingLayout = -1;
  kind = 2;
  mode = 1;
  applyArea(layouts[current].width, layouts[current].height);
}

void NAppDisplayTerm() {
  for (Layout& layout : layouts) {
    GfxSurfaceFree(layout.offscreen);
    layout.offscreen = nullptr;
  }
  RkDisplaySetVirtualScreen(nullptr);
  GfxScreenGraphicsDestroy(GfxScreenGraphicsGet());
  GfxTerminate();
}

void NAppDisplayStart() { NAppDisplayInit(); }
void NAppDisplayStop() { NAppDisplayTerm(); }

void NAppDisplayToggleLayout() {
  current ^= 1;
  // Mode 0 keeps the application height in both layouts; only the width follows the switch.
  applyArea(layouts[current].width, mode == 0 ? applicationHeight : layouts[current].height);
}

std::int32_t NAppDisplayCurrentLayout() { return current; }

GfxSurface* NAppDisplayGetOffscreen() { return layouts[current].offscreen; }

void NAppDisplayGetScreenSize(std::int32_t* width, std::int32_t* height) {
  *width = layouts[current].width;
  *height = layouts[current].height;
}

std::int32_t NAppDisplayGetLayoutWidth() { return layouts[current].width; }
// Leaves room for at least 30 rows of pixels below the application area: heights 320 and 300 give
// 330.
std::int32_t NAppDisplayGetLayoutHeight() { return std::max(layouts[current].height, applicationHeight + 30); }
std::int32_t NAppDisplayGetWidth() { return areaWidth; }
std::int32_t NAppDisplayGetHeight() { return areaHeight; }
std::int32_t NAppDisplayGetHeightForMode(std::int32_t forMode) {
  return forMode == 1 ? layouts[current].height : applicationHeight;
}
std::int32_t NAppDisplayGetMode() { return mode; }
std::int32_t NAppDisplayGetDisplayableKind() { return kind; }

void NAppDisplaySetMode(std::int32_t newKind, std::int32_t newMode) {
  if (newMode != mode && (newMode == 0 || newMode == 1)) {
    // The band below the application area goes black when the manager and the VM swap the screen.
    std::int32_t top = newMode == 1 ? (fullHeight < applicationHeight + 30 ? fullHeight : -1) : applicationHeight;
    // With layout height 320 and application height 290, entering mode 0 blackens y 290 to 319.
    // Entering mode 1 with full height 320 clears nothing, since 320 is not below 290 + 30 and top
    // becomes -1.
    std::int32_t bottom = std::max(layouts[current].height, applicationHeight + 30);
    if (top >= 0 && bottom > top) {
      // The area is widened first because the present clip could cut off the band; the call at the
      // end sets the final area.
      applyArea(layouts[current].width, bottom);
      NAppDisplayFillRect(0, top, layouts[current].width, bottom - top, 0xFF000000u);
    }
  }
  kind = newKind;
  mode = newMode;
  applyArea(layouts[current].width, NAppDisplayGetHeightForMode(mode));
}

std::int32_t NAppDisplaySelectLayout(std::int32_t width, std::int32_t height) {
  rotationRequested = false;
  // Any size other than the normal layout's selects the rotated one. The switch itself waits for
  // NAppDisplayRotateEnd.
  pendingLayout = width == layouts[0].width && height == layouts[0].height ? 0 : 1;
  return 0;
}

void NAppDisplayRotateEnd() {
  if (pendingLayout >= 0 && pendingLayout != current) NAppDisplayToggleLayout();
  pendingLayout = -1;
}

void NAppDisplayRotateScreen() {
  if (rotationLocked) {
    rotationRetry = true;
    return;
  }
  std::int32_t answer = quor::DmRequestScreenSize(layouts[wanted].width, layouts[wanted].height);
  // On -3 the request is kept for the next unlock instead of being counted as made.
  if (answer == -3) rotationRetry = true;
  else rotationRequested = true;
}

// While an OpenGL ES surface is set up the screen must keep its size: a request made
// meanwhile waits, and one already made is asked again once the set-up is done.
void NAppDisplayLockRotation() {
  if (rotationRequested) {
    rotationRequested = false;
    rotationRetry = true;
  }
  rotationLocked = true;
}

void NAppDisplayUnlockRotation() {
  rotationLocked = false;
  if (!rotationRetry) return;
  // Cleared before the new request, because that request may set it again when the VM answers -3.
  rotationRetry = false;
  NAppDisplayRotateScreen();
}

bool NAppDisplayRotationWaits() { return rotationRetry; }

void NAppVmSetTouchArea(std::int32_t area, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  quor::NAppVmSetTouchArea(area, x, y, width, height);
}

void DmAbortOnPlatformError(std::int32_t code) { quor::DmAbortOnPlatformError(code); }

void NAppDisplayBeginDraw() {
  // Without a screen there is no context, and drawing quietly does nothing.
  if (GfxContext* c = context()) GfxContextSelect(c);
}

void NAppDisplayEndDraw() {
  if (GfxScreenGraphics* screen = GfxScreenGraphicsGet()) GfxScreenRepaint(screen);
}

void NAppDisplayFillRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint32_t colour) {
  GfxContext* c = context();
  if (!c) return;
  GfxContextSelect(c);
  GfxContextSetColor(c, colour);
  GfxFillRect(x, y, width, height);
}

void NAppDisplayClear(std::uint32_t colour) {
  NAppDisplayFillRect(0, 0, areaWidth, areaHeight, colour);
  NAppDisplayEndDraw();
}

void NAppDisplayDrawText(std::int32_t x, std::int32_t y, const char* text, std::int32_t length, std::uint32_t colour) {
  GfxContext* c = context();
  if (!c || !text) return;
  GfxContextSelect(c);
  GfxContextSetFont(c, systemFont());
  GfxContextSetColor(c, colour);
  std::u16string wide = toUtf16(text, length);
  GfxDrawText(x, y, wide.data(), static_cast<std::int32_t>(wide.size()));
}

std::int32_t NAppDisplayTextWidth(const char* text, std::int32_t length) {
  GfxFont* font = systemFont();
  // Without a font the width is 0, so drawRow then shortens no text.
  if (!font || !text) return 0;
  std::u16string wide = toUtf16(text, length);
  std::int32_t width = 0, height = 0;
  GfxFontStringExtent(font, wide.data(), static_cast<std::int32_t>(wide.size()), &width, &height);
  return width;
}

std::int32_t NAppDisplayFontHeight() {
  const GfxFontEngineHooks& hooks = GfxGetFontEngineHooks();
  GfxFont* font = systemFont();
  return font && hooks.fontHeight ? hooks.fontHeight(font) : kNoFontHeight;
}

// Each row gets 80 percent of its share of the height, and the rest is split into equal gaps
// above, between and below. For 8 rows on 240 x 320: height 32, gap (320 - 256) / 9 = 7, so row 1
// starts at 7 + 39 = 46; width 192 at x 24, shadow 2. Zero or fewer rows give an all-zero
// geometry.
NAppRowGeometry NAppDisplayRowGeometry(std::int32_t rows, std::int32_t row) {
  NAppRowGeometry g{};
  if (rows <= 0) return g;
  g.height = static_cast<std::int32_t>((areaHeight / rows) * 0.8);
  std::int32_t gap = (areaHeight - rows * g.height) / (rows + 1);
  g.y = gap + row * (g.height + gap);
  g.width = static_cast<std::int32_t>(areaWidth * 0.8);
  g.x = (areaWidth - g.width) / 2;
  g.shadow = g.height > 20 ? 2 : 1;
  return g;
}

void NAppDisplayDrawRow(std::int32_t rows, std::int32_t row, std::uint32_t colour, const char* text,
                        std::int32_t alignment) {
  drawRow(rows, row, colour, text, alignment, false);
}

void NAppDisplayDrawPressedRow(std::int32_t rows, std::int32_t row, std::uint32_t colour, const char* text,
                               std::int32_t alignment) {
  drawRow(rows, row, colour, text, alignment, true);
}

// Uses the same geometry as the drawing, so hits match what is seen. Right and bottom edges are
// exclusive, and a point in a gap or margin gives -1; the shadow does not count.
std::int32_t NAppDisplayHitRow(std::int32_t rows, std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; i < rows; ++i) {
    NAppRowGeometry g = NAppDisplayRowGeometry(rows, i);
    if (x >= g.x && x < g.x + g.width && y >= g.y && y < g.y + g.height) return i;
  }
  return -1;
}

void NAppDisplayShowPause() {
  NAppDisplayFillRect(0, 0, areaWidth, areaHeight, 0xFFFFFFFFu);
  NAppDisplayDrawText(0, 0, "Pause", -1, 0x009900);
  NAppDisplayEndDraw();
}
