// The host operations table (see wex_host_ops.h). Font entries go straight to the font
// engine's hooks; the confirmation box keeps its highlight state, its drawing belongs
// to the graphics engine's confirmation box.
#include "ui/natives/wex_host_ops.h"

#include <cstring>

#include "vmhost/vm_modules.h"
#include "graphics/confirm/rk_confirm_box.h"
#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/rk_font.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_display.h"
#include "graphics/screen/rk_softkeys.h"
#include "vm/memory/heap_buffer.h"
#include "vm/memory/native_handles.h"
#include "vm/rom/vm_data_sections.h"
#include "vm/support/vm_fatal.h"

namespace {

// Fills one constant table of function pointers through which the toolkit reaches fonts, surfaces,
// drawing, soft keys, the display and VM memory. Where the signatures agree an entry is the engine
// function itself; the others are small adapters that turn int handles into pointers, cast
// rectangles or supply an answer when a handle has no object. These two checks guard the places
// where a Wex struct is cast or copied as its Rk counterpart. Equal sizes do not prove equal field
// order, so a field moved in one struct must be moved in the other too.
static_assert(sizeof(WexRect) == sizeof(RkRect));
static_assert(sizeof(WexDisplayInfo) == sizeof(RkDisplayInfo));

// 0 no answer highlighted yet ("YES"), 1 the second ("NO").

const RkRect* rk(const WexRect* rect) { return reinterpret_cast<const RkRect*>(rect); }

GfxFont* fontOf(std::int32_t font) { return RkFontFromHandle(font); }

std::int32_t fontHandle(GfxFont* font) { return RkFontToHandle(font); }

std::int32_t defaultFont(std::int32_t request) {
  // The three accepted requests all lead to the same systemFont(1) call; any other request gives
  // -1, as does an engine without that hook.
  if (request != 0 && request != 4096 && request != 4097) return -1;
  const GfxFontEngineHooks& hooks = GfxGetFontEngineHooks();
  return hooks.systemFont ? fontHandle(hooks.systemFont(1)) : -1;
}

std::int32_t fontHeight(std::int32_t font) {
  const GfxFontEngineHooks& hooks = GfxGetFontEngineHooks();
  GfxFont* f = fontOf(font);
  // A handle without a font and an engine without the hook both measure 0, so callers can add up
  // heights without a check of their own.
  return f && hooks.fontHeight ? hooks.fontHeight(f) : 0;
}

std::int32_t charsWidth(std::int32_t font, const char16_t* chars, std::int32_t count) {
  GfxFont* f = fontOf(font);
  // Nothing is measured without a font or with a count below 1; the width is then 0.
  if (!f || count < 1) return 0;
  std::int32_t width = 0, height = 0;
  GfxFontStringExtent(f, chars, count, &width, &height);
  return width;
}

bool isBreakChar(char16_t unit) { return unit <= 0x20 || unit == 0x7F; }

// Single-character widths summed; on overflow break after the last break character.
std::int32_t fitChars(std::int32_t font, const char16_t* chars, std::int32_t count, std::int32_t width) {
  // 64 bits wide, so that adding up to count 32-bit widths cannot overflow before the comparison.
  std::int64_t sum = 0;
  std::int32_t lastBreak = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    // Recorded before the width test, so that a break character which itself overflows is seen as
    // lastBreak == i.
    if (isBreakChar(chars[i])) lastBreak = i;
    sum += charsWidth(font, chars + i, 1);
    // The answer is how many characters stay on the line. With every character 10 wide and a width
    // of 45, "ab cdef" overflows at i = 4 with lastBreak 2 and gives 3, the space included. With a
    // width of 25 the space itself overflows at i = 2, which gives 2 and leaves it out. "abcdef"
    // has no break, so any overflow gives 0 and the caller must cope with a word that does not
    // fit.
    if (sum > width) return lastBreak < 0 ? 0 : lastBreak == i ? i : lastBreak + 1;
  }
  // Reached when everything fits; a negative count becomes 0.
  return count < 1 ? 0 : count;
}

std::int32_t surfaceWidth(std::int32_t surface) {
  GfxSurface* s = RkImageFromHandle(surface);
  return s ? GfxSurfaceGetWidth(s) : 0;
}

std::int32_t surfaceHeight(std::int32_t surface) {
  GfxSurface* s = RkImageFromHandle(surface);
  return s ? s->height : 0;
}

void displayInfo(WexDisplayInfo* info) {
  RkDisplayInfo rk{};
  RkDisplayGetInfo(&rk);
  // The whole struct is copied first and the screen field corrected after; the other way round,
  // the copy would put the 0 back.
  std::memcpy(info, &rk, sizeof rk);
  // The display reports no screen surface as 0; the toolkit's invalid handle is -1.
  if (rk.screen == 0) info->screen = -1;
}

WexPlatformOps makeTable() {
  WexPlatformOps ops{};
  ops.raiseError = wexRaiseErrorHost;
  ops.memAlloc = [](std::int32_t size) { return quor::allocHeapBuffer(size); };
  ops.memFree = [](void* block) -> std::int32_t { return quor::freeHeapBuffer(block); };
  // The toolkit's handles are the VM's native handles under another integer type, so this entry
  // and the three below only cast between them.
  ops.handleAlloc = [](std::int32_t size) { return static_cast<WexHandle>(quor::allocHandleMemoryOrFail(size)); };
  ops.handleFree = [](WexHandle h) -> std::int32_t { return quor::freeHandle(static_cast<quor::NativeHandle>(h)); };
  ops.handleLock = [](WexHandle h) { return quor::lockHandle(static_cast<quor::NativeHandle>(h)); };
  ops.handleUnlock = [](WexHandle h) -> std::int32_t { return quor::unlockHandle(static_cast<quor::NativeHandle>(h)); };
  ops.getDefaultFont = defaultFont;
  ops.getFontHeight = fontHeight;
  ops.getCharsWidth = charsWidth;
  ops.fitChars = fitChars;
  // -1 stands for no surface and comes back as -1 without a call to the engine.
  ops.createGraphics = [](std::int32_t surface) { return surface == -1 ? -1 : RkGraphicsCreate(surface); };
  ops.destroyGraphics = RkGraphicsDestroy;
  ops.getGraphicsFont = [](std::int32_t g) {
    GfxContext* c = RkGraphicsFromHandle(g);
    return c ? fontHandle(c->font) : -1;
  };
  ops.setGraphicsFont = [](std::int32_t g, std::int32_t font) {
    if (GfxContext* c = RkGraphicsFromHandle(g)) GfxContextSetFont(c, fontOf(font));
  };
  ops.getColor = [](std::int32_t g) {
    GfxContext* c = RkGraphicsFromHandle(g);
    return c ? GfxContextGetColor(c) : 0u;
  };
  // Keeps the low 24 bits: 0xFF112233 is set as 0x112233.
  ops.setColor = [](std::int32_t g, std::uint32_t rgb) { RkGraphicsSetColor(g, rgb & 0xFFFFFF); };
  ops.getStrokeStyle = [](std::int32_t g) {
    GfxContext* c = RkGraphicsFromHandle(g);
    return c ? GfxContextGetStrokeStyle(c) : 0;
  };
  ops.setStrokeStyle = RkGraphicsSetStrokeStyle;
  // The clip is written straight into the caller's WexRect through the cast, which depends on both
  // rectangles having the same layout.
  ops.getClip = [](std::int32_t g, WexRect* clip) { RkGraphicsGetClip(g, reinterpret_cast<RkRect*>(clip)); };
  ops.setClip = [](std::int32_t g, const WexRect* clip) { RkGraphicsSetClip(g, rk(clip)); };
  ops.getSurfaceWidth = surfaceWidth;
  ops.getSurfaceHeight = surfaceHeight;
  ops.getImageWidth = RkImageGetWidth;
  ops.getImageHeight = RkImageGetHeight;
  ops.setSoftLabel = RkSoftLabelSet;
  ops.resetSoftLabels = RkSoftLabelsReset;
  ops.setSoftKeyScrollState = RkSoftkeySetScrollState;
  // Answers 0 without looking at its arguments.
  ops.setScrollBar = [](std::int32_t*, std::int32_t, std::int32_t) { return 0; };
  ops.setSoftKeyFocusState = RkSoftkeySetFocusState;
  ops.paintSoftKeys = RkSoftkeyPaint;
  ops.getDisplayInfo = displayInfo;
  ops.beginScreenDraw = [] { RkScreenBeginDraw(); };
  ops.endScreenDraw = [](std::int32_t flag) { RkScreenEndDraw(flag); };
  ops.drawLine = RkGraphicsDrawLine;
  ops.drawRect = [](std::int32_t g, const WexRect* r) { RkGraphicsDrawRect(g, rk(r)); };
  ops.fillRect = [](std::int32_t g, const WexRect* r) { RkGraphicsFillRect(g, rk(r)); };
  ops.drawChars = RkGraphicsDrawString;
  ops.drawImageAlpha = RkGraphicsDrawImageBlend;
  ops.drawImage = RkGraphicsDrawImage;
  ops.drawRgb = RkGraphicsDrawRgb;
  ops.drawConfirmBox = RkDrawConfirmBox;
  return ops;
}

const WexPlatformOps kHostTable = makeTable();

}  // namespace

// The table is a constant that lives for the whole run, so the pointer can be kept, and each call
// gives the same one.
const WexPlatformOps* wexHostPlatformOps() { return &kHostTable; }

void wexRaiseErrorHost(std::int32_t code) {
  quor::omLog_error("GUIToolKit throws exception %d\n", code);
  // Comes after the log line, since it must not return: the function is declared noreturn.
  quor::vmFatalError("GUIToolKit error");
}
