// Between the font engine's files.
#pragma once

#include <cstdint>
#include <string>

struct GfxFontFile {
  std::string path;
  std::int32_t index = 0;
};

// The file a face name resolves to, logging a fallback; an empty path when none exists.
GfxFontFile GfxFontResolveFile(const std::string& face, bool fixedPitch);

// Makes a size-class record that was handed out before its first text (see
// GfxFontForSize): its face is found and opened, its metrics become the face's.
struct GfxFont;
void GfxFontMakePending(const GfxFont* font);
