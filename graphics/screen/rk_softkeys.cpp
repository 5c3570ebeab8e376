/*
 * Draws the soft-key bar at the bottom of the layout, or one small triangle when the display mode
 * is not 0. The setters store labels and mark bits and flag the bar as stale; drawing happens in
 * RkSoftkeyPaint. After painting, the bar's pixels are read back from the surface and kept, and
 * the next paint compares them with the surface to decide whether it can return early. The state
 * is shared by the whole file and is used here without a lock.
 */
#include "graphics/screen/rk_softkeys.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/screen/napp_display.h"
#include "interp/charset/work_buffer.h"

namespace {

constexpr std::int32_t kBarHeight = 30;
constexpr std::int32_t kPlatformErrorMemory = 2;
constexpr std::int32_t kPlatformErrorArgument = 3;

// Owns its text, a counted copy from allocWorkBuffer without a terminator. A length of 0 means the
// key has no label.
struct Label {
  char16_t* text;
  std::int32_t length;
};
Label gLabels[3] = {};
std::int32_t gLabelMask = 0;
// Scroll and focus bits are stored apart but ORed when painted, so a mark stays visible while
// either of them has its bit set.
std::int32_t gScrollState = 0;
std::int32_t gFocusState = 0;

// The bar as last drawn: a canvas repaints it many times a second, and redrawing it
// every time only costs hand-overs of the frame. It is drawn again when its labels,
// marks or layout change, or when something else has drawn over it.
struct DrawnBar {
  // True at the start, so the first paint draws whatever the surface holds.
  bool stale = true;
  std::int32_t mode = -1, top = 0, width = 0;
  std::vector<std::uint32_t> pixels;
};
DrawnBar gDrawn;

void markStale() { gDrawn.stale = true; }

// The bar's rectangle of the frame, row by row, cut to the surface.
std::vector<std::uint32_t> readBar(const GfxSurface* s, std::int32_t top, std::int32_t width) {
  std::vector<std::uint32_t> pixels;
  // Without accessors the list is empty both when saved and when compared, so the stale flag, mode
  // and layout alone decide about a repaint.
  const GfxPixelAccessors* access = GfxGetPixelAccessors(GfxSurfaceGetFormat(s));
  if (!access) return pixels;
  std::int32_t bottom = std::min<std::int32_t>(top + kBarHeight, s->height);
  std::int32_t right = std::min<std::int32_t>(width, s->width);
  for (std::int32_t y = std::max(top, 0); y < bottom; ++y)
    for (std::int32_t x = 0; x < right; ++x) pixels.push_back(access->getPixel(s, x, y));
  return pixels;
}

bool barIsShown(const GfxSurface* s, std::int32_t mode, std::int32_t top, std::int32_t width) {
  // The cheap tests come first: the pixels are read only when the flag, mode and layout already
  // agree.
  return !gDrawn.stale && gDrawn.mode == mode && gDrawn.top == top && gDrawn.width == width &&
         readBar(s, top, width) == gDrawn.pixels;
}

// Call it after the painting is finished, because it saves what the surface holds at that moment.
// It also clears the stale flag.
void rememberBar(const GfxSurface* s, std::int32_t mode, std::int32_t top, std::int32_t width) {
  gDrawn = DrawnBar{false, mode, top, width, readBar(s, top, width)};
}

// Keys do not run left to right: key 3 sits in the middle and key 2 on the right. With a third of
// 80, keys 1, 2 and 3 start at 7, 167 and 87.
std::int32_t labelBoxX(std::int32_t key, std::int32_t third) {
  return key == 1 ? 7 : key == 2 ? 2 * third + 7 : third + 7;
}

// The drawing calls take no context argument, so the context is selected again after its clip
// changes.
void clipTo(GfxContext* c, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  GfxRect r{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
            static_cast<std::uint16_t>(height)};
  GfxContextSetClip(c, &r);
  GfxContextSelect(c);
}

void triangleOutline(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t cx, std::int32_t cy) {
  GfxDrawLine(ax, ay, bx, by);
  GfxDrawLine(bx, by, cx, cy);
  GfxDrawLine(cx, cy, ax, ay);
}

void paintNormalBar(GfxContext* c, std::int32_t top, std::int32_t width, std::int32_t third) {
  GfxContextSetColor(c, 0x7F7F7F);
  GfxFillRect(0, top, width, kBarHeight);
  const GfxFontEngineHooks& fonts = GfxGetFontEngineHooks();
  for (std::int32_t key = 1; key <= 3; ++key) {
    const Label& label = gLabels[key - 1];
    // An unlabelled key shows plain bar colour. Its touch area is not cleared here;
    // RkSoftLabelsReset does that.
    if (label.length <= 0) continue;
    std::int32_t x = labelBoxX(key, third);
    clipTo(c, x, top, third - 13, 31);
    GfxContextSetColor(c, 0xFFFFFF);
    GfxFillRoundRect(x, top, third - 13, 31, 2, 2);
    GfxContextSetColor(c, 0x000000);
    GfxDrawRoundRect(x, top, third - 13, 31, 2, 2);
    // Without a height hook or a font the height counts as 0 and the text starts at the middle
    // row. A height of 20 gives (30 - 20) / 2 = 5 rows of space above it.
    std::int32_t fontHeight = fonts.fontHeight && c->font ? fonts.fontHeight(c->font) : 0;
    GfxDrawText(x + 2, top + (kBarHeight - fontHeight) / 2, label.text, label.length);
    NAppVmSetTouchArea(key - 1, x, top, third - 14, kBarHeight);
  }
  std::int32_t marks = gScrollState | gFocusState;
  // The mark boxes straddle the borders between thirds: with a third of 80 they cover x 73 to 86
  // and 153 to 166.
  const std::int32_t boxes[2] = {third - 7, 2 * third - 7};
  for (int i = 0; i < 2; ++i) {
    clipTo(c, boxes[i], top, 14, kBarHeight);
    GfxContextSetColor(c, 0xD0D0D0);
    GfxFillRect(boxes[i], top, 14, kBarHeight);
    NAppVmSetTouchArea(16 + i, boxes[i], top, 14, kBarHeight);
    GfxContextSetColor(c, 0x000000);
    // The base runs from third - 7 to third + 7, one pixel wider than the box, so the clip cuts
    // its right end.
    if (i == 0 && (marks & 1)) triangleOutline(third, top, third - 7, top + 14, third + 7, top + 14);
    if (i == 1 && (marks & 2)) triangleOutline(2 * third - 7, top, 2 * third + 7, top, 2 * third, top + 14);
  }
}

void paintFullScreenMark(GfxContext* c, std::int32_t top, std::int32_t third) {
  // The mark needs exactly one label. A mask of 5 (keys 1 and 3) or 0 gives key 0 and draws
  // nothing.
  std::int32_t key = gLabelMask == 1 ? 1 : gLabelMask == 2 ? 2 : gLabelMask == 4 ? 3 : 0;
  if (key == 0) return;
  std::int32_t x = labelBoxX(key, third) + (third - 14) / 2;
  GfxContextSetColor(c, 0x0000FF);
  const GfxPoint16 triangle[3] = {{static_cast<std::int16_t>(x), static_cast<std::int16_t>(top + 3)},
                                  {static_cast<std::int16_t>(x + 14), static_cast<std::int16_t>(top + 3)},
                                  {static_cast<std::int16_t>(x + 7), static_cast<std::int16_t>(top + 17)}};
  GfxFillTriangle(1, triangle);
}

}  // namespace

std::int32_t RkSoftLabelSet(const char16_t* text, std::int32_t length, std::int32_t key) {
  if (!text || length < 1 || key < 1 || key > 3) DmAbortOnPlatformError(kPlatformErrorArgument);
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  // With no screen or no valid font the old label and the mask stay as they are, and the caller
  // gets 0.
  if (!screen || screen->context.font == GfxInvalidFont()) return 0;
  Label& label = gLabels[key - 1];
  quor::freeWorkBuffer(label.text);
  // Emptied before the allocation, so the table never holds the freed pointer if running out of
  // memory ends the call.
  label = Label{};
  auto* copy = static_cast<char16_t*>(quor::allocWorkBuffer(static_cast<std::int32_t>(std::int64_t{length} * 2)));
  if (!copy) DmAbortOnPlatformError(kPlatformErrorMemory);
  std::memcpy(copy, text, static_cast<std::size_t>(length) * 2);
  label = Label{copy, length};
  gLabelMask |= 1 << (key - 1);
  markStale();
  return 1;
}

void RkSoftLabelsReset() {
  // Clears the two mark areas and the three label areas. The next normal paint sets the mark areas
  // again even when there are no labels.
  for (std::int32_t area : {16, 17, 0, 1, 2}) NAppVmSetTouchArea(area, 0, 0, 0, 0);
  for (Label& label : gLabels) {
    quor::freeWorkBuffer(label.text);
    label = Label{};
  }
  gLabelMask = 0;
  markStale();
}

void RkSoftkeySetScrollState(std::int32_t bits) {
  // Compared before the new value is stored; setting the same bits again causes no redraw.
  if (bits != gScrollState) markStale();
  gScrollState = bits;
}
void RkSoftkeySetFocusState(std::int32_t bits) {
  if (bits != gFocusState) markStale();
  gFocusState = bits;
}
std::int32_t RkSoftkeyCount() { return 2; }
std::int32_t RkSoftLabelMask() { return gLabelMask; }

void RkSoftkeyPaint() {
  GfxScreenGraphics* screen = GfxScreenGraphicsGet();
  if (!screen) return;
  GfxContext* c = &screen->context;
  std::int32_t top = NAppDisplayGetLayoutHeight() - kBarHeight;
  std::int32_t width = NAppDisplayGetLayoutWidth();
  std::int32_t third = width / 3;
  std::int32_t mode = NAppDisplayGetMode();
  if (barIsShown(&screen->surface, mode, top, width)) return;

  GfxContextSelect(c);
  GfxFont* savedFont = c->font;
  // The system font is used for the bar when the hook exists; otherwise the context's current font
  // stays.
  if (auto systemFont = GfxGetFontEngineHooks().systemFont) c->font = systemFont(3);
  // Font, upper clip and colour belong to whoever else draws with the screen context, so they are
  // saved before the reset and put back at the end.
  GfxRect savedUpper = GfxContextGetUpperClip(c);
  bool upperWasEmpty = (c->flags & kGfxContextUpperClipEmpty) != 0;
  std::uint32_t savedColour = c->colour;
  GfxContextReset(c);
  GfxContextSelect(c);

  if (mode == 0) paintNormalBar(c, top, width, third);
  else paintFullScreenMark(c, top, third);
  // Must follow the painting, or the next call would compare the surface with pixels from before
  // it.
  rememberBar(&screen->surface, mode, top, width);

  GfxScreenRepaint(screen);
  if (!upperWasEmpty) GfxContextSetUpperClip(c, &savedUpper);
  // The painters leave the clip on the last box they drew; a null clip opens the whole frame
  // again.
  GfxContextSetClip(c, nullptr);
  GfxContextSetColor(c, savedColour);
  c->font = savedFont;
}
