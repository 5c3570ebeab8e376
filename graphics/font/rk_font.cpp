/*
 * Puts an integer-handle interface with Java style flags in front of the font engine. Calls that
 * take a handle first turn it into a live record through RkFontFromHandle, and a dead or foreign
 * handle yields 0, or nothing to do, instead of an access. Fonts going out pass through
 * RkFontToHandle, with -1 standing for failure. Ascent and descent complete a pending record
 * before reading it. Line fitting is built on the width functions here, so it agrees with what
 * they measure.
 */
#include "graphics/font/rk_font.h"

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/gfx_font_internal.h"
#include "vm/platform/host_handles.h"

GfxFont* RkFontFromHandle(RkFontHandle handle) {
  GfxFont* font = quor::hostHandleAs<GfxFont>(kGfxFontHandleKind, handle);
  // The handle table alone is not enough: the record it names may have been released since, so the
  // engine is asked as well.
  return font && GfxFontIsLive(font) ? font : nullptr;
}

RkFontHandle RkFontToHandle(const GfxFont* font) {
  if (!font || font == GfxInvalidFont()) return -1;
  std::int32_t handle = quor::hostHandleFor(kGfxFontHandleKind, font);
  return handle ? handle : -1;
}

// Flags 0 give the plain style, but flags holding only unrelated bits, such as 8, give 0. If both
// face bits are set, proportional wins: 1 | 32 | 64 becomes bold and proportional.
std::uint32_t RkFontStyleWord(std::int32_t javaFlags) {
  if (javaFlags == 0) return kGfxFontPlain;
  std::uint32_t word = 0;
  if (javaFlags & kJavaFontBold) word |= kGfxFontBold;
  if (javaFlags & kJavaFontItalic) word |= kGfxFontItalic;
  if (javaFlags & kJavaFontUnderlined) word |= kGfxFontUnderlined;
  if (javaFlags & kJavaFaceProportional) word |= kGfxFontProportional;
  else if (javaFlags & kJavaFaceMonospace) word |= kGfxFontMonospace;
  return word;
}

RkFontHandle RkFontGetDefault(std::int32_t specifier) {
  // The three accepted specifiers all lead to system font 1, whose height is reported as medium
  // below.
  if (specifier != 0 && specifier != 4096 && specifier != 4097) return -1;
  const GfxFont* font = GfxSystemFontGet(1);
  return font ? RkFontToHandle(font) : -1;
}

void RkFontGetSystemHeights(RkFontHeights* heights) {
  heights->small = GfxSystemFontHeight(0) & 0xFFFF;
  heights->medium = GfxSystemFontHeight(1) & 0xFFFF;
  heights->large = GfxSystemFontHeight(2) & 0xFFFF;
}

RkFontHandle RkFontCreate(std::int32_t pixelSize, std::int32_t javaFlags) {
  GfxFont* font = GfxFontCreate(static_cast<std::uint32_t>(pixelSize), RkFontStyleWord(javaFlags));
  return font ? RkFontToHandle(font) : -1;
}

bool RkFontIsLive(RkFontHandle handle) { return RkFontFromHandle(handle) != nullptr; }

void RkFontRelease(RkFontHandle handle) {
  if (GfxFont* font = RkFontFromHandle(handle)) GfxFontRelease(font);
}

// A dead handle returns 0, which callers cannot tell from an unstyled font. Size flags are not
// reported.
std::int32_t RkFontGetStyle(RkFontHandle handle) {
  const GfxFont* font = RkFontFromHandle(handle);
  if (!font) return 0;
  std::uint16_t style = font->style;
  std::int32_t flags = 0;
  if (style & kGfxFontItalic) flags |= kJavaFontItalic;
  if (style & kGfxFontUnderlined) flags |= kJavaFontUnderlined;
  if (style & kGfxFontBold) flags |= kJavaFontBold;
  if (style & kGfxFontProportional) flags |= kJavaFaceProportional;
  if (style & kGfxFontMonospace) flags |= kJavaFaceMonospace;
  return flags;
}

std::int32_t RkFontGetLeading(RkFontHandle handle) {
  const GfxFont* font = RkFontFromHandle(handle);
  return font ? static_cast<std::uint16_t>(font->leading) : 0;
}
std::int32_t RkFontGetAscent(RkFontHandle handle) {
  const GfxFont* font = RkFontFromHandle(handle);
  if (font) GfxFontMakePending(font);
  return font ? static_cast<std::uint16_t>(font->ascent) : 0;
}
std::int32_t RkFontGetDescent(RkFontHandle handle) {
  const GfxFont* font = RkFontFromHandle(handle);
  if (font) GfxFontMakePending(font);
  return font ? static_cast<std::uint16_t>(font->descent) : 0;
}
std::int32_t RkFontGetHeight(RkFontHandle handle) {
  const GfxFont* font = RkFontFromHandle(handle);
  return font ? font->size : 0;
}

std::int32_t RkFontCharWidth(RkFontHandle handle, char16_t unit) { return RkFontCharsWidth(handle, &unit, 1); }

std::int32_t RkFontCharsWidth(RkFontHandle handle, const char16_t* text, std::int32_t count) {
  const GfxFont* font = RkFontFromHandle(handle);
  if (count < 1 || !font) return 0;
  std::int32_t width = 0, height = 0;
  GfxFontStringExtent(font, text, count, &width, &height);
  return width;
}

// Returns how many leading units fit. With 5-pixel characters, "ab cd" in 17 pixels overflows at
// index 3 (sum 20); the last break is index 2, so 3 units are taken, space included. A sum equal
// to the width still fits.
std::int32_t RkFontFitChars(RkFontHandle handle, const char16_t* text, std::int32_t count, std::int32_t width) {
  if (count < 1) return 0;
  std::int32_t lastBreak = -1;
  // Wider than the 32-bit inputs, so adding up a long run cannot overflow.
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (RkFontIsBreakChar(text[i])) lastBreak = i;
    sum += RkFontCharWidth(handle, text[i]);
    if (sum > width) {
      // Without a break before the overflow the answer is 0, and the caller has to decide how to
      // split the word.
      if (lastBreak < 0) return 0;
      // When the break character is itself the one that overflows, it is left out, giving i rather
      // than i + 1.
      return lastBreak == i ? i : lastBreak + 1;
    }
  }
  return count;
}

// Covers the space, the control characters below it and DEL. The ideographic space U+3000 is not a
// break, so Japanese text without ASCII spaces offers none.
std::int32_t RkFontIsBreakChar(char16_t unit) { return unit <= 0x20 || unit == 0x7F ? 1 : 0; }
