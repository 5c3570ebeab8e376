// What the graphics core asks of the font engine, which installs these at its start:
// the font a new context starts with, the system fonts, text drawing and measuring,
// and its part of the raster start and the module stop. Each entry may be none: until
// a font engine is installed contexts have no font and text draws nothing.
#pragma once

#include <cstdint>

struct GfxContext;
struct GfxFont;

struct GfxFontEngineHooks {
  // The cached standard font whose size band holds the settings' medium size.
  GfxFont* (*standardFontForMediumSize)();
  // 0 small, 1 medium, 2 large, 3 the project font.
  GfxFont* (*systemFont)(std::int32_t kind);
  // GfxTextDrawRemapped: text at (x, y), its top-left, through the context.
  void (*drawText)(GfxContext* context, std::int32_t x, std::int32_t y, const char16_t* text, std::int32_t length);
  std::int32_t (*fontHeight)(const GfxFont* font);
  // Width and height of a text run.
  void (*stringExtent)(const GfxFont* font, const char16_t* text, std::int32_t length, std::int32_t* width,
                       std::int32_t* height);
  // GfxRasterInit's last step: the text renderer's bitmap cache back to its start.
  void (*resetTextCache)();
  // GfxTerminate: the cached standard fonts and the device-font state.
  void (*terminate)();
};

// none removes them.
void GfxSetFontEngineHooks(const GfxFontEngineHooks* hooks);
const GfxFontEngineHooks& GfxGetFontEngineHooks();

// The invalid font handle.
inline GfxFont* GfxInvalidFont() { return reinterpret_cast<GfxFont*>(~std::uintptr_t{0}); }

// Forwarders over the hooks.
void GfxDrawText(std::int32_t x, std::int32_t y, const char16_t* text, std::int32_t length);
void GfxFontStringExtent(const GfxFont* font, const char16_t* text, std::int32_t length, std::int32_t* width,
                         std::int32_t* height);
