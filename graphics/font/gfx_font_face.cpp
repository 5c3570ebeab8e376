#include "graphics/font/gfx_font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

struct GfxFontFace {
  FT_Face face = nullptr;
  std::int32_t cellHeight = 0;
  bool bold = false;
  bool italic = false;
  std::unordered_map<char16_t, GfxGlyph> glyphs;
};

namespace {

// One library for the module: fonts are made, measured and drawn by one thread at a time.
FT_Library library() {
  static FT_Library instance = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return instance;
}

// The slant of synthesised italics (about 12 degrees, as a 16.16 shear).
constexpr FT_Fixed kItalicShear = 0x3800;

void synthesise(FT_GlyphSlot slot, bool bold, bool italic) {
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  if (italic) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  // About one pixel wider, as the handset's synthetic bold.
  if (bold) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
}

GfxGlyph renderGlyph(GfxFontFace* f, char16_t unit) {
  GfxGlyph glyph{};
  FT_Face face = f->face;
  // Outlines of scalable faces, so that bold and italic can be synthesised on them.
  FT_Int32 load = FT_LOAD_TARGET_MONO | (FT_IS_SCALABLE(face) ? FT_LOAD_NO_BITMAP : 0);
  if (FT_Load_Char(face, unit, load) != 0) return glyph;
  FT_GlyphSlot slot = face->glyph;
  glyph.advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6) + (f->bold ? 1 : 0);
  // Control characters (the line feed that ends a toolkit line above all) keep the advance
  // they are measured with but leave no ink: the face has no glyph for them and would
  // otherwise show its missing-glyph box at every line end.
  if (unit < 0x20) return glyph;
  synthesise(slot, f->bold, f->italic);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<std::int32_t>(bitmap.width);
  glyph.rows = static_cast<std::int32_t>(bitmap.rows);
  glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.rows, 0);
  for (std::int32_t row = 0; row < glyph.rows; ++row) {
    const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (std::int32_t column = 0; column < glyph.width; ++column) {
      bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[column >> 3] >> (7 - (column & 7))) & 1
                                                          : bits[column] >= 128;
      glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column] = set ? 1 : 0;
    }
  }
  return glyph;
}

}  // namespace

GfxFontFace* GfxFontFaceOpen(const std::string& path, std::int32_t index, std::int32_t cellHeight, bool bold,
                             bool italic) {
  FT_Library lib = library();
  if (!lib || path.empty() || cellHeight < 1) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), index, &face) != 0) return nullptr;
  // The cell (ascender to descender) is the requested height, as a positive LOGFONT height.
  FT_Size_RequestRec request{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(cellHeight) << 6, 0, 0};
  if (FT_IS_SCALABLE(face) ? FT_Request_Size(face, &request) != 0
                           : FT_Select_Size(face, 0) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  auto* made = new GfxFontFace;
  made->face = face;
  made->cellHeight = cellHeight;
  made->bold = bold;
  made->italic = italic;
  return made;
}

void GfxFontFaceClose(GfxFontFace* face) {
  if (!face) return;
  FT_Done_Face(face->face);
  delete face;
}

std::int32_t GfxFontFaceAscent(const GfxFontFace* f) {
  FT_Face face = f->face;
  double ascender = face->ascender;
  double span = static_cast<double>(face->ascender) - face->descender;
  if (!FT_IS_SCALABLE(face) || span <= 0) {
    ascender = static_cast<double>(face->size->metrics.ascender);
    span = static_cast<double>(face->size->metrics.ascender) - face->size->metrics.descender;
  }
  if (span <= 0) return f->cellHeight - f->cellHeight / 8;
  auto ascent = static_cast<std::int32_t>(std::lround(f->cellHeight * ascender / span));
  return ascent < 0 ? 0 : (ascent > f->cellHeight ? f->cellHeight : ascent);
}

void GfxFontFaceUnderline(const GfxFontFace* f, std::int32_t* offset, std::int32_t* thickness) {
  FT_Face face = f->face;
  *offset = 1;
  *thickness = 1;
  if (!FT_IS_SCALABLE(face)) return;
  FT_Fixed scale = face->size->metrics.y_scale;
  std::int32_t below = static_cast<std::int32_t>((-FT_MulFix(face->underline_position, scale) + 32) >> 6);
  std::int32_t thick = static_cast<std::int32_t>((FT_MulFix(face->underline_thickness, scale) + 32) >> 6);
  *offset = below < 1 ? 1 : below;
  *thickness = thick < 1 ? 1 : thick;
}

const GfxGlyph& GfxFontFaceGlyph(GfxFontFace* face, char16_t unit) {
  auto found = face->glyphs.find(unit);
  if (found != face->glyphs.end()) return found->second;
  return face->glyphs.emplace(unit, renderGlyph(face, unit)).first->second;
}
