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
// Set by GfxSystemFontsCreate: the system fonts are made when first asked for, so that a
// run that shows no text opens no font file and loads neither fontconfig nor FreeType.
bool gSystemFontsWanted = false;
// Size-class records handed out (as a context's default font) before any text needed
// them: their metrics come from the size alone until the first text measured or drawn
// with them makes them.
bool gClassPending[3];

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
std::int32_t madeSize(const GfxFontSetting& setting) {
  return setting.size < 0 ? 0 : (setting.size > 0xFFFF ? 0xFFFF : setting.size);
}

// The configured entry a system font is made from.
const GfxFontSetting& systemFontSetting(std::int32_t index) {
  if (index == 3) return gSettings[kGfxFontSettingProject];
  return gSettings[kSettingOfClass[classOf(static_cast<std::uint32_t>(GfxFontSizeSetting(index)))]];
}

void makeFont(GfxFont* font, const GfxFontSetting& setting, bool fixedPitch, std::uint16_t style) {
  std::int32_t size = madeSize(setting);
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

// Metrics from the size alone, as a font whose face cannot be found has.
void prepareFont(GfxFont* font, const GfxFontSetting& setting) {
  std::int32_t size = madeSize(setting);
  font->style = kGfxFontPlain;
  font->leading = 0;
  font->ascent = static_cast<std::int16_t>(size - size / 8);
  font->descent = static_cast<std::int16_t>(size / 8);
  font->halfSize = static_cast<std::uint16_t>(size / 2);
  font->size = static_cast<std::uint16_t>(size);
  font->face = nullptr;
}

void makeClassFont(int sizeClass) {
  gClassPending[sizeClass] = false;
  const GfxFontSetting& setting = gSettings[kSettingOfClass[sizeClass]];
  makeFont(&gClassFonts[sizeClass], setting, (setting.pitch & 2) == 0, kGfxFontPlain);
}

void clearFont(GfxFont* font) {
  GfxFontFaceClose(font->face);
  font->face = nullptr;
}

std::int32_t runWidth(const GfxFont* font, const char16_t* text, std::int32_t count) {
  GfxFontMakePending(font);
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
  if (style == 0) gClassPending[sizeClass] = false;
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
  // The classes the system fonts make are present, made or still pending.
  if (gSystemFontsWanted)
    for (std::int32_t i = 0; i < 3; ++i) {
      int c = classOf(static_cast<std::uint32_t>(GfxFontSizeSetting(i)));
      if (gClassFonts[c].face || gClassPending[c]) continue;
      prepareFont(&gClassFonts[c], gSettings[kSettingOfClass[c]]);
      gClassPending[c] = true;
    }
  auto present = [](SizeClass c) { return gClassFonts[c].face || gClassPending[c] ? &gClassFonts[c] : nullptr; };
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

const quor::HostHandleKind kGfxFontHandleKind{"font"};

void GfxFontRelease(GfxFont* font) {
  // The cached records are the program's own and outlive every Java Font.
  if (!font || font == GfxInvalidFont() || GfxFontIsCached(font)) return;
  quor::hostHandleRelease(kGfxFontHandleKind, font);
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
  for (bool& pending : gClassPending) pending = false;
}

void GfxFontMakePending(const GfxFont* font) {
  for (int c = 0; c < 3; ++c)
    if (font == &gClassFonts[c] && gClassPending[c]) makeClassFont(c);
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
  GfxFontMakePending(font);
  if (!font->face) {
    *trailing = 0;
    return;
  }
  const GfxGlyph& glyph = GfxFontFaceGlyph(font->face, character);
  *trailing = glyph.width == 0 ? 0 : glyph.advance - (glyph.left + glyph.width);
}

void GfxSystemFontsCreate() {
  gSystemFontsWanted = true;
  for (std::int32_t i = 0; i < 4; ++i) {
    gSystemFonts[i] = nullptr;
    gSystemHeights[i] = static_cast<std::uint16_t>(madeSize(systemFontSetting(i)));
  }
}

GfxFont* GfxSystemFontGet(std::int32_t index) {
  GfxFont*& font = gSystemFonts[index & 3];
  if (!font && gSystemFontsWanted) font = GfxSystemFontCreate(index & 3);
  return font;
}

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
