// The screen record and drawing helpers (see wex_screen.h).
#include "ui/engine/wex_screen.h"

#include "ui/engine/wex_platform_ops.h"
#include "ui/engine/wex_rect.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_text.h"
#include "ui/engine/wex_toolkit.h"
#include "vm/rom/vm_data_sections.h"

namespace {

// Keeps one shared screen record and draws clipped, textual and patterned content through the host
// wrappers. wexScreen_classInit must succeed before the record can be refreshed; until then, and
// after wexScreen_classFini, the getters give fallback values. The text helpers funnel into
// wexGfx_drawStringRange, which checks the range and holds the character lock just for the draw
// call. The pattern helpers expand byte codes into a pixel buffer and draw it in one call.
VM_BSS WexScreenInfo* gScreen;

std::uint32_t patternColor(std::uint8_t code, std::uint32_t current) {
  switch (code) {
    case 1: return 0xFF000000;
    case 2: return 0xFFFFFFFF;
    case 3: return 0xFFC0C0C0;
    case 4: return 0xFF808080;
    case 255: return current | 0xFF000000;
    // Zero differs from opaque black only in its alpha byte, so these pixels vanish only because
    // the pattern is drawn with alpha processing on.
    default: return 0;
  }
}

}  // namespace

std::int32_t wexScreen_classInit(std::int32_t, const char* const*) {
  auto* screen = static_cast<WexScreenInfo*>(wexMem_alloc(sizeof(WexScreenInfo)));
  if (!screen) return -1;
  WexDisplayInfo info{};
  wexDisplay_getInfo(&info);
  std::int32_t graphics = wexGfx_create(info.screen);
  // The record is not yet in gScreen, so freeing it here leaves the getters on their fallback
  // values.
  if (graphics == -1) {
    wexMem_free(screen);
    return -1;
  }
  *screen = {wexImage_getWidth(info.screen), wexImage_getHeight(info.screen), graphics, info.softKeyCount};
  gScreen = screen;
  return 0;
}

std::int32_t wexScreen_classFini() {
  // Makes a second call, or one after a failed start, harmless.
  if (!gScreen) return 0;
  if (gScreen->graphics != -1) wexGfx_destroy(gScreen->graphics);
  wexMem_free(gScreen);
  gScreen = nullptr;
  return 0;
}

std::int32_t wexScreen_refresh() {
  if (!gScreen) return -1;
  WexDisplayInfo info{};
  wexDisplay_getInfo(&info);
  // Without a screen surface the record keeps its last size and graphics, and this still counts as
  // success.
  if (info.screen == -1) return 0;
  gScreen->width = wexImage_getWidth(info.screen);
  gScreen->height = wexImage_getHeight(info.screen);
  // The layout may have changed since the toolkit started: a full-screen one has no bar.
  gScreen->softKeyCount = info.softKeyCount;
  // The new graphics are made before the old ones are destroyed, so a failure leaves the record
  // with its previous graphics. After a success, a graphics handle fetched earlier through
  // wexScreen_getGraphics is no longer valid and must be fetched again.
  std::int32_t graphics = wexGfx_create(info.screen);
  if (graphics == -1) return -1;
  if (gScreen->graphics != -1) wexGfx_destroy(gScreen->graphics);
  gScreen->graphics = graphics;
  return 0;
}

std::int32_t wexScreen_getGraphics() { return gScreen ? gScreen->graphics : -1; }
std::int32_t wexScreen_getWidth() { return gScreen ? gScreen->width : 0; }
std::int32_t wexScreen_getHeight() { return gScreen ? gScreen->height : 0; }
std::int32_t wexScreen_getSoftKeyCount() { return gScreen ? gScreen->softKeyCount : 0; }

void wexGfx_clipToRect(std::int32_t graphics, const WexRect* rect) {
  WexRect clip{};
  wexGfx_getClip(graphics, &clip);
  // Intersecting with the current clip means drawing can only be narrowed; a caller that needs the
  // wider clip back must save it beforehand.
  wexRect_intersect(&clip, rect);
  wexGfx_setClip(graphics, &clip);
}

void wexGfx_drawStringText(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y) {
  if (string == kWexInvalidHandle) return;
  wexGfx_drawStringRange(graphics, string, 0, wexString_length(string), x, y);
}

void wexGfx_drawStringRange(std::int32_t graphics, WexHandle string, std::int32_t start, std::int32_t count,
                            std::int32_t x, std::int32_t y) {
  if (string == kWexInvalidHandle) return;
  // The sum is taken in 64 bits so that a large start plus count cannot wrap round and pass the
  // length check. A zero count is checked too, so a bad start raises even when nothing would be
  // drawn.
  std::int64_t end = static_cast<std::int64_t>(start) + count;
  if (start < 0 || count < 0 || end > 0x7FFFFFFF || end > wexString_length(string))
    return wexRaiseError(kWexErrorBadArgument);
  if (count == 0) return;
  const char16_t* chars = wexString_lockChars(string);
  wexGfx_drawChars(graphics, chars + start, count, x, y);
  wexString_unlockChars(string);
}

void wexGfx_drawTextBlockAligned(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y,
                                 std::int32_t width, std::int32_t alignment) {
  if (string == kWexInvalidHandle || width < 1) return;
  std::int32_t font = wexGfx_getFont(graphics);
  std::int32_t pitch = wexFont_getHeight(font);
  std::int32_t lineY = y;
  for (std::int32_t start = 0;;) {
    std::int32_t length = wexText_breakLine(font, string, start, width, 1, 0);
    // A negative length is the only way out of the loop.
    if (length < 0) return;
    std::int32_t lineWidth = wexText_rangeWidth(font, string, start, length);
    std::int64_t lineX = x;  // a line wider than the block starts left of x
    // For x 10, width 100 and a line of 60, right alignment gives 50 and centring gives 30.
    if (alignment == 2) lineX = static_cast<std::int64_t>(x) + width - lineWidth;
    else if (alignment == 0) lineX = x + (static_cast<std::int64_t>(width) - lineWidth) / 2;
    wexGfx_drawStringRange(graphics, string, start, length, static_cast<std::int32_t>(lineX), lineY);
    start += length;
    lineY += pitch;
  }
}

void wexGfx_drawTextBlock(std::int32_t graphics, WexHandle string, std::int32_t x, std::int32_t y,
                          std::int32_t width) {
  wexGfx_drawTextBlockAligned(graphics, string, x, y, width, wexGetLanguageDirection() == 1 ? 2 : 1);
}

void wexGfx_drawPattern(std::int32_t graphics, std::uint32_t* buffer, const std::uint8_t* pattern,
                        std::int32_t width, std::int32_t height, std::int32_t x, std::int32_t y) {
  // The colour is read once for the whole pattern. The caller's buffer must hold width * height
  // pixels, and the pattern must supply one code for each, row after row.
  std::uint32_t current = wexGfx_getColor(graphics);
  for (std::int32_t i = 0; i < width * height; ++i) buffer[i] = patternColor(pattern[i], current);
  wexGfx_drawRgb(graphics, buffer, width * height, width, x, y, 1);
}

void wexGfx_drawPattern9x9(std::int32_t graphics, const std::uint8_t* pattern, std::int32_t x, std::int32_t y) {
  std::uint32_t buffer[81];
  wexGfx_drawPattern(graphics, buffer, pattern, 9, 9, x, y);
}

void wexGfx_drawPattern5x3(std::int32_t graphics, const std::uint8_t* pattern, std::int32_t x, std::int32_t y) {
  std::uint32_t buffer[15];
  wexGfx_drawPattern(graphics, buffer, pattern, 5, 3, x, y);
}
