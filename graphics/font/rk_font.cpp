#include "graphics/font/rk_font.h"

#include "vmhost/properties_keymap.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "vm/platform/vm_word.h"

namespace {

GfxFont* fontOf(RkFontHandle handle) { return quor::fromVmWord<GfxFont>(static_cast<std::uint32_t>(handle)); }

RkFontHandle handleOf(const GfxFont* font) { return static_cast<RkFontHandle>(quor::toVmWord(font)); }

const quor::KeyMapEntry kExtraKeys[2] = {{-30, "APPLICATION_1", 13}, {-31, "APPLICATION_2", 13}};

}  // namespace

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
  if (specifier != 0 && specifier != 4096 && specifier != 4097) return -1;
  return handleOf(GfxSystemFontGet(1));
}

void RkFontGetSystemHeights(RkFontHeights* heights) {
  heights->small = GfxSystemFontHeight(0) & 0xFFFF;
  heights->medium = GfxSystemFontHeight(1) & 0xFFFF;
  heights->large = GfxSystemFontHeight(2) & 0xFFFF;
}

RkFontHandle RkFontCreate(std::int32_t pixelSize, std::int32_t javaFlags) {
  GfxFont* font = GfxFontCreate(static_cast<std::uint32_t>(pixelSize), RkFontStyleWord(javaFlags));
  return font ? handleOf(font) : -1;
}

bool RkFontIsLive(RkFontHandle handle) {
  return handle != 0 && handle != -1 && GfxFontIsLive(fontOf(handle));
}

void RkFontRelease(RkFontHandle handle) {
  if (handle == 0 || handle == -1) return;
  GfxFontRelease(fontOf(handle));
}

std::int32_t RkFontGetStyle(RkFontHandle handle) {
  std::uint16_t style = fontOf(handle)->style;
  std::int32_t flags = 0;
  if (style & kGfxFontItalic) flags |= kJavaFontItalic;
  if (style & kGfxFontUnderlined) flags |= kJavaFontUnderlined;
  if (style & kGfxFontBold) flags |= kJavaFontBold;
  if (style & kGfxFontProportional) flags |= kJavaFaceProportional;
  if (style & kGfxFontMonospace) flags |= kJavaFaceMonospace;
  return flags;
}

std::int32_t RkFontGetLeading(RkFontHandle handle) { return static_cast<std::uint16_t>(fontOf(handle)->leading); }
std::int32_t RkFontGetAscent(RkFontHandle handle) { return static_cast<std::uint16_t>(fontOf(handle)->ascent); }
std::int32_t RkFontGetDescent(RkFontHandle handle) { return static_cast<std::uint16_t>(fontOf(handle)->descent); }
std::int32_t RkFontGetHeight(RkFontHandle handle) { return fontOf(handle)->size; }

std::int32_t RkFontCharWidth(RkFontHandle handle, char16_t unit) { return RkFontCharsWidth(handle, &unit, 1); }

std::int32_t RkFontCharsWidth(RkFontHandle handle, const char16_t* text, std::int32_t count) {
  if (count < 1) return 0;
  std::int32_t width = 0, height = 0;
  GfxFontStringExtent(fontOf(handle), text, count, &width, &height);
  return width;
}

std::int32_t RkFontFitChars(RkFontHandle handle, const char16_t* text, std::int32_t count, std::int32_t width) {
  if (count < 1) return 0;
  std::int32_t lastBreak = -1;
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (RkFontIsBreakChar(text[i])) lastBreak = i;
    sum += RkFontCharWidth(handle, text[i]);
    if (sum > width) {
      if (lastBreak < 0) return 0;
      return lastBreak == i ? i : lastBreak + 1;
    }
  }
  return count;
}

std::int32_t RkFontIsBreakChar(char16_t unit) { return unit <= 0x20 || unit == 0x7F ? 1 : 0; }

std::int32_t RkKeyNamesInstall() {
  quor::omKeyMap_install(nullptr, kExtraKeys, 2);
  return 1;
}
