#include "graphics/font/gfx_font.h"

#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "graphics/context/gfx_context.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/font/gfx_font_face.h"
#include "graphics/font/gfx_font_internal.h"
#include "graphics/screen/gfx_screen_graphics.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "vm/platform/Psai.h"

namespace {

// The settings' defaults: "ＭＳ ゴシック" at 20, 20, 12 and 14 pixels.
GfxFontSetting gSettings[4] = {
    {"ＭＳ ゴシック", 20, 0, 128}, {"ＭＳ ゴシック", 20, 0, 128},
    {"ＭＳ ゴシック", 12, 0, 128}, {"ＭＳ ゴシック", 14, 0, 128}};

// Size classes in cache order.
enum SizeClass { kSmall = 0, kMedium = 1, kLarge = 2 };
constexpr int kSettingOfClass[3] = {kGfxFontSettingSmall, kGfxFontSettingMedium, kGfxFontSettingLarge};

// Static records (low memory in this non-PIE program), present when their face is set.
GfxFont gClassFonts[3];
GfxFont gProjectFont;
GfxFont* gSystemFonts[4];

// The records GfxFontCreate allocated and GfxFontRelease has not freed yet: font handles
// reach natives as plain ints, which are checked against these before use.
std::mutex& ownedLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_set<const GfxFont*>& ownedFonts() {
  static auto* owned = new std::unordered_set<const GfxFont*>;
  return *owned;
}
std::uint16_t gSystemHeights[4];

std::uint32_t configuredSize(int entry) { return static_cast<std::uint32_t>(gSettings[entry].size); }

SizeClass classOf(std::uint32_t size) {
  if (size < configuredSize(kGfxFontSettingMedium)) return kSmall;
  if (size < configuredSize(kGfxFontSettingLarge)) return kMedium;
  return kLarge;
}

GfxFontFile resolvedFile(const std::string& face, bool fixedPitch) {
  static std::map<std::pair<std::string, bool>, GfxFontFile> resolved;
  auto key = std::make_pair(face, fixedPitch);
  auto found = resolved.find(key);
  if (found != resolved.end()) return found->second;
  return resolved.emplace(key, GfxFontResolveFile(face, fixedPitch)).first->second;
}

// Makes a record's face and metrics from a configured entry; a face that cannot be found
// leaves the record with metrics from the size alone, so text measures but is not drawn.
void makeFont(GfxFont* font, const GfxFontSetting& setting, bool fixedPitch, std::uint16_t style) {
  std::int32_t size = setting.size < 0 ? 0 : (setting.size > 0xFFFF ? 0xFFFF : setting.size);
  GfxFontFile file = resolvedFile(setting.face, fixedPitch);
  GfxFontFace* face = GfxFontFaceOpen(file.path, file.index, size, (style & kGfxFontBold) != 0,
                                      (style & kGfxFontItalic) != 0);
  std::int32_t ascent = face ? GfxFontFaceAscent(face) : size - size / 8;
  font->style = style;
  font->leading = 0;
  font->ascent = static_cast<std::int16_t>(ascent);
  font->descent = static_cast<std::int16_t>(size - ascent);
  font->halfSize = static_cast<std::uint16_t>(size / 2);
  font->size = static_cast<std::uint16_t>(size);
  font->face = face;
}

void clearFont(GfxFont* font) {
  GfxFontFaceClose(font->face);
  font->face = nullptr;
}

std::int32_t runWidth(const GfxFont* font, const char16_t* text, std::int32_t count) {
  if (!font->face) return 0;
  std::int32_t width = 0;
  for (std::int32_t i = 0; i < count; ++i) width += GfxFontFaceGlyph(font->face, text[i]).advance;
  return width;
}

}  // namespace

void GfxFontSetSettings(const GfxFontSetting settings[4]) {
  for (int i = 0; i < 4; ++i) gSettings[i] = settings[i];
}

const GfxFontSetting& GfxFontGetSetting(int entry) { return gSettings[entry & 3]; }

GfxFont* GfxFontCreate(std::uint32_t size, std::uint32_t style) {
  SizeClass sizeClass = classOf(size);
  GfxFont* cached = &gClassFonts[sizeClass];
  if (style == 0 && cached->face) return cached;
  GfxFont* font = cached;
  if (style != 0) {
    font = static_cast<GfxFont*>(PsaiMemoryAlloc(sizeof(GfxFont)));
    if (!font) return nullptr;
    std::memset(font, 0, sizeof(GfxFont));
    std::lock_guard<std::mutex> hold(ownedLock());
    ownedFonts().insert(font);
  }
  const GfxFontSetting& setting = gSettings[kSettingOfClass[sizeClass]];
  bool variablePitch = (setting.pitch & 2) != 0;
  auto word = static_cast<std::uint16_t>(
      style == 0 ? kGfxFontPlain : (style | (variablePitch ? kGfxFontProportional : kGfxFontMonospace)));
  makeFont(font, setting, !variablePitch, word);
  return font;
}

GfxFont* GfxSystemFontCreate(std::int32_t index) {
  if (index != 3) return GfxFontCreate(static_cast<std::uint32_t>(GfxFontSizeSetting(index)), 0);
  if (!gProjectFont.face) makeFont(&gProjectFont, gSettings[kGfxFontSettingProject], true, kGfxFontPlain);
  return &gProjectFont;
}

std::int32_t GfxFontSizeSetting(std::int32_t index) {
  switch (index) {
    case 0: return gSettings[kGfxFontSettingSmall].size;
    case 2: return gSettings[kGfxFontSettingLarge].size;
    case 3: return gSettings[kGfxFontSettingProject].size;
    default: return gSettings[kGfxFontSettingMedium].size;
  }
}

GfxFont* GfxFontForSize(std::uint32_t size) {
  auto present = [](SizeClass c) { return gClassFonts[c].face ? &gClassFonts[c] : nullptr; };
  auto firstOf = [&](std::initializer_list<SizeClass> order) -> GfxFont* {
    for (SizeClass c : order)
      if (GfxFont* font = present(c)) return font;
    return nullptr;
  };
  if (size < configuredSize(kGfxFontSettingMedium)) return firstOf({kSmall, kMedium, kLarge});
  if (size < configuredSize(kGfxFontSettingLarge)) return firstOf({kMedium, kLarge});
  return present(kLarge);
}

bool GfxFontIsCached(const GfxFont* font) {
  return font == &gProjectFont || (font >= &gClassFonts[0] && font < &gClassFonts[3]);
}

void GfxFontRelease(GfxFont* font) {
  // The cached records are the program's own and outlive every Java Font.
  if (!font || font == GfxInvalidFont() || GfxFontIsCached(font)) return;
  {
    std::lock_guard<std::mutex> hold(ownedLock());
    ownedFonts().erase(font);
  }
  clearFont(font);
  PsaiMemoryFree(font);
}

bool GfxFontIsLive(const GfxFont* font) {
  if (font == &gProjectFont || font == &gClassFonts[0] || font == &gClassFonts[1] || font == &gClassFonts[2])
    return true;
  std::lock_guard<std::mutex> hold(ownedLock());
  return ownedFonts().count(font) != 0;
}

void GfxSystemFontsFree() {
  for (GfxFont& font : gClassFonts) clearFont(&font);
}

std::int32_t GfxFontTextExtent(const GfxFont* font, const char16_t* text, std::int32_t count, std::int32_t* width,
                               std::int32_t* height) {
  if (!font || !text || !width || !height) return 0;
  *width = count > 0 ? runWidth(font, text, count) : 0;
  *height = font->size;
  return 1;
}

void GfxFontCharTrailing(const GfxFont* font, char16_t character, std::int32_t* trailing) {
  if (!font || !trailing) return;
  if (!font->face) {
    *trailing = 0;
    return;
  }
  const GfxGlyph& glyph = GfxFontFaceGlyph(font->face, character);
  *trailing = glyph.width == 0 ? 0 : glyph.advance - (glyph.left + glyph.width);
}

void GfxSystemFontsCreate() {
  for (std::int32_t i = 0; i < 4; ++i) {
    gSystemFonts[i] = GfxSystemFontCreate(i);
    gSystemHeights[i] = gSystemFonts[i] ? gSystemFonts[i]->size : 0;
  }
}

GfxFont* GfxSystemFontGet(std::int32_t index) { return gSystemFonts[index & 3]; }

std::int32_t GfxSystemFontHeight(std::int32_t index) { return gSystemHeights[index & 3]; }

namespace {

GfxFont* hookMediumFont() { return GfxFontForSize(configuredSize(kGfxFontSettingMedium)); }

GfxFont* hookSystemFont(std::int32_t kind) {
  GfxFont* font = GfxSystemFontGet(kind);
  return font && font->face ? font : GfxSystemFontCreate(kind & 3);
}

std::int32_t hookFontHeight(const GfxFont* font) { return font ? font->size : 0; }

void hookExtent(const GfxFont* font, const char16_t* text, std::int32_t count, std::int32_t* width,
                std::int32_t* height) {
  GfxFontTextExtent(font, text, count, width, height);
}

void hookTerminate() {
  GfxSystemFontsFree();
  GfxTextCacheFree();
}

}  // namespace

void GfxFontEngineInstall() {
  static const GfxFontEngineHooks hooks{hookMediumFont, hookSystemFont, GfxTextDrawRemapped, hookFontHeight,
                                        hookExtent,     GfxTextCacheReset, hookTerminate};
  GfxSetFontEngineHooks(&hooks);
}
