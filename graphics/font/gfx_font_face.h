// The host side of a font: its FreeType face at one pixel size with the synthesised
// styles, and a cache of rendered mono glyphs with their metrics. Only the font engine
// reaches it; no address of it is ever stored in a VM word.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct GfxGlyph {
  std::int32_t advance;
  std::int32_t left;   // from the pen to the first bitmap column
  std::int32_t top;    // from the baseline up to the first bitmap row
  std::int32_t width;
  std::int32_t rows;
  std::vector<std::uint8_t> coverage;  // width × rows, 1 where the glyph sets a pixel
};

struct GfxFontFace;

// The face for a font file at a cell height, bold and italic synthesised; none when the
// file cannot be opened.
GfxFontFace* GfxFontFaceOpen(const std::string& path, std::int32_t index, std::int32_t cellHeight, bool bold,
                             bool italic);
void GfxFontFaceClose(GfxFontFace* face);
// The pixel ascent of a cell of the face's height.
std::int32_t GfxFontFaceAscent(const GfxFontFace* face);
// The underline's offset below the baseline and its thickness, in pixels.
void GfxFontFaceUnderline(const GfxFontFace* face, std::int32_t* offset, std::int32_t* thickness);
const GfxGlyph& GfxFontFaceGlyph(GfxFontFace* face, char16_t unit);
