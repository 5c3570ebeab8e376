// The font engine with the standard settings of the pixel tests: the raster started, the
// system fonts of "ＭＳ ゴシック" at 20, 16, 12 and 14 pixels (small, medium, large, project).
#pragma once

#include "graphics/font/gfx_font.h"
#include "graphics/tests/gfx_test_support.h"

namespace gfxtest {

inline void installStandardFonts() {
  ensureRasterInit();
  GfxFontEngineInstall();
  GfxSystemFontsFree();
  GfxFontSetting settings[4] = {{"ＭＳ ゴシック", 20, 0, 128}, {"ＭＳ ゴシック", 16, 0, 128},
                                {"ＭＳ ゴシック", 12, 0, 128}, {"ＭＳ ゴシック", 14, 0, 128}};
  GfxFontSetSettings(settings);
}

}  // namespace gfxtest
