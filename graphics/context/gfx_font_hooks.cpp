/*
 * Keeps one module-wide copy of the font engine's hooks and forwards text drawing and measuring
 * through it, doing nothing when the hook or the text is absent.
 */
#include "graphics/context/gfx_font_hooks.h"

#include "graphics/context/gfx_primitives_internal.h"

namespace {

GfxFontEngineHooks gHooks{};

}  // namespace

// The table is copied, so the caller's struct needn't outlive the call.
void GfxSetFontEngineHooks(const GfxFontEngineHooks* hooks) { gHooks = hooks ? *hooks : GfxFontEngineHooks{}; }

const GfxFontEngineHooks& GfxGetFontEngineHooks() { return gHooks; }

void GfxDrawText(std::int32_t x, std::int32_t y, const char16_t* text, std::int32_t length) {
  if (gfxCanDraw() && text && length > 0 && gHooks.drawText) gHooks.drawText(gGfxState.current, x, y, text, length);
}

void GfxFontStringExtent(const GfxFont* font, const char16_t* text, std::int32_t length, std::int32_t* width,
                         std::int32_t* height) {
  *width = 0;
  *height = 0;
  if (text && length > 0 && gHooks.stringExtent) gHooks.stringExtent(font, text, length, width, height);
}
