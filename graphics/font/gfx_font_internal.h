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
