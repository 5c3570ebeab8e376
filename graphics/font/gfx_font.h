// The font engine: fonts in three size classes and the project font, all made from the
// configured faces and pixel sizes, the four system fonts, text measurement and text
// drawn through a cached bitmap in the screen's pixel format that the blitter composites
// onto the destination, skipping the background by its transparent colour. Glyphs come
// from FreeType; faces are found through a table of the usual handset faces, then
// fontconfig. A font handle is a host handle of the kind kGfxFontHandleKind that names a
// GfxFont (rk_font.h makes and reads them).
//
// The cell (ascender to descender) is the configured size, the ascent by the face's ratio;
// widths are sums of hinted integer advances, each glyph rendered mono once and cached per
// font; bold, italic and underline are synthesised. The face table maps "ＭＳ ゴシック" and
// "MS Gothic" to IPAGothic, the proportional and UI Gothic faces to IPAPGothic, "ＭＳ 明朝" to
// IPAMincho and "ＭＳ Ｐ明朝" to IPAPMincho; fontconfig is asked for Japanese, and a match
// without Japanese falls back along IPAGothic, VL Gothic, TakaoGothic, Noto Sans CJK JP with
// a log line. A destination in another format than the cache's gets the run from a second,
// ARGB8888 cache with a transparent background.
#pragma once

#include <cstdint>
#include <string>

#include "vm/platform/host_handles.h"

struct GfxContext;
struct GfxFontFace;

constexpr std::uint16_t kGfxFontPlain = 0x0001;
constexpr std::uint16_t kGfxFontItalic = 0x0002;
constexpr std::uint16_t kGfxFontUnderlined = 0x0004;
constexpr std::uint16_t kGfxFontBold = 0x0010;
constexpr std::uint16_t kGfxFontProportional = 0x1000;
constexpr std::uint16_t kGfxFontMonospace = 0x2000;

struct GfxFont {
  std::uint16_t style;
  std::int16_t leading;
  std::int16_t ascent;
  std::int16_t descent;
  std::uint16_t halfSize;
  std::uint16_t size;  // also the text height that measurement reports
  GfxFontFace* face;   // host-side glyph source; none when the font is not made
};

// One configured font of the handset settings; the face name in UTF-8.
struct GfxFontSetting {
  std::string face;
  std::int32_t size;
  std::uint8_t pitch;    // bit 1: variable pitch
  std::uint8_t charSet;
};

// The four configured fonts in settings order: large, medium, small, project font.
constexpr int kGfxFontSettingLarge = 0;
constexpr int kGfxFontSettingMedium = 1;
constexpr int kGfxFontSettingSmall = 2;
constexpr int kGfxFontSettingProject = 3;
void GfxFontSetSettings(const GfxFontSetting settings[4]);
const GfxFontSetting& GfxFontGetSetting(int entry);
// A face name served by the given font file before the table and fontconfig are asked.
void GfxFontMapFaceToFile(const std::string& face, const std::string& path);
// The font file a face name resolves to (empty when none is installed).
std::string GfxFontResolveFace(const std::string& face, bool fixedPitch);

GfxFont* GfxFontCreate(std::uint32_t size, std::uint32_t style);
GfxFont* GfxSystemFontCreate(std::int32_t index);
std::int32_t GfxFontSizeSetting(std::int32_t index);
GfxFont* GfxFontForSize(std::uint32_t size);
// Frees a font of its own (not a cached one) and takes its font handle back.
void GfxFontRelease(GfxFont* font);
// The kind of the host handles that name fonts to Java ("font").
extern const quor::HostHandleKind kGfxFontHandleKind;
// The size-class and project records that style-0 requests share.
bool GfxFontIsCached(const GfxFont* font);
void GfxSystemFontsFree();
// A cached record, or one that GfxFontCreate allocated and that is not released yet.
bool GfxFontIsLive(const GfxFont* font);

std::int32_t GfxFontTextExtent(const GfxFont* font, const char16_t* text, std::int32_t count, std::int32_t* width,
                               std::int32_t* height);
void GfxFontCharTrailing(const GfxFont* font, char16_t character, std::int32_t* trailing);

void GfxTextDrawRemapped(GfxContext* context, std::int32_t x, std::int32_t y, const char16_t* text,
                         std::int32_t count);
void GfxTextRender(GfxContext* context, std::int32_t x, std::int32_t y, const char16_t* text, std::int32_t count);
// The code unit a run's character is drawn as.
char16_t GfxTextRemap(char16_t unit);

// The text bitmap cache: its size, and its return to the start state (1024 × 128).
void GfxTextCacheFree();
void GfxTextCacheReset();
std::int32_t GfxTextCacheWidth();
std::int32_t GfxTextCacheHeight();

// The four system fonts' heights come from the settings at once; each font is made (its
// face found and opened) at its first GfxSystemFontGet.
void GfxSystemFontsCreate();
GfxFont* GfxSystemFontGet(std::int32_t index);
std::int32_t GfxSystemFontHeight(std::int32_t index);

// Fills the graphics core's font seam with this engine.
void GfxFontEngineInstall();
