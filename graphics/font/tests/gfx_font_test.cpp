// The font engine against a hand-made BDF font (exact pixels and metrics) and against
// the Japanese Gothic the setup installs (metrics by the cell-height rule, every script
// drawn inside its measured box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/context/gfx_primitives.h"
#include "graphics/font/gfx_font.h"
#include "graphics/surface/gfx_pixel_format.h"
#include "graphics/tests/gfx_test_support.h"

namespace {

// This name has no row in the alias table; it resolves through the file mapping that SetUp
// registers.
const std::string kTestFace = "Quor Test Font";
// An alias-table name, so these tests go through the table and fontconfig rather than a mapped
// file.
const std::string kGothic = "ＭＳ ゴシック";

// Frees the existing fonts before changing the sizes, because unstyled records are cached and
// would otherwise carry the previous test's sizes. The settings array runs large, medium, small,
// project, unlike the parameter order.
void useSettings(const std::string& face, int small, int medium, int large, int project) {
  GfxSystemFontsFree();
  GfxFontSetting settings[4] = {{face, large, 0, 128}, {face, medium, 0, 128}, {face, small, 0, 128},
                                {face, project, 0, 128}};
  GfxFontSetSettings(settings);
}

class FontTest : public ::testing::Test {
 protected:
  // The mapping is registered before any font is made, so the test face is found without
  // fontconfig. Freeing the text cache gives each test the starting cache size, whatever ran
  // before it.
  void SetUp() override {
    GfxFontMapFaceToFile(kTestFace, QUOR_TEST_FONT);
    GfxFontEngineInstall();
    GfxTextCacheFree();
    useSettings(kTestFace, 8, 8, 8, 8);
  }
  void TearDown() override { GfxSystemFontsFree(); }
};

// Starts from -1 so that a call which leaves its outputs untouched cannot pass for a width of 0.
int width(const GfxFont* font, const std::u16string& text) {
  std::int32_t w = -1, h = -1;
  GfxFontStringExtent(font, text.data(), static_cast<std::int32_t>(text.size()), &w, &h);
  return w;
}

// A request takes the largest configured size that does not exceed it, and anything below the
// smallest takes the smallest. With 12, 16 and 20, a request for 19 gives 16, 40 gives 20 and 5
// gives 12.
TEST_F(FontTest, SizeClassesFollowTheConfiguredSizes) {
  useSettings(kGothic, 12, 16, 20, 14);
  struct Case {
    std::uint32_t request;
    int size;
  } cases[] = {{5, 12}, {12, 12}, {15, 12}, {16, 16}, {19, 16}, {20, 20}, {40, 20}};
  for (const Case& c : cases) {
    GfxFont* font = GfxFontCreate(c.request, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->size, c.size) << c.request;
    EXPECT_EQ(font->style, kGfxFontPlain);
    EXPECT_EQ(font->halfSize, c.size / 2);
    EXPECT_EQ(font->ascent + font->descent, c.size) << "the cell height is the configured size";
    EXPECT_EQ(GfxFontCreate(c.request, 0), font) << "style 0 is the cached record";
  }
  // Styled fonts are made anew for each request, unlike the shared unstyled records, so both have
  // to be released separately.
  GfxFont* bold1 = GfxFontCreate(16, kGfxFontBold);
  GfxFont* bold2 = GfxFontCreate(16, kGfxFontBold);
  ASSERT_NE(bold1, nullptr);
  EXPECT_NE(bold1, bold2);
  EXPECT_EQ(bold1->style, kGfxFontBold | kGfxFontMonospace) << "a fixed-pitch face adds the monospace bit";
  GfxFontRelease(bold1);
  GfxFontRelease(bold2);
  // Callers may pass on whatever they hold, so releasing the invalid font or null has to be
  // harmless.
  GfxFontRelease(GfxInvalidFont());
  GfxFontRelease(nullptr);
}

// GfxFontForSize does not create records, so its answer to the same request changes as classes
// come into being. The order of creation here is therefore part of the test: large first, then
// medium, then small.
TEST_F(FontTest, ForSizeTakesOnlyPresentRecords) {
  useSettings(kTestFace, 12, 16, 20, 14);
  EXPECT_EQ(GfxFontForSize(5), nullptr);
  // A request of 30 lands in the 20-pixel class, leaving the other two absent for the next check.
  GfxFont* large = GfxFontCreate(30, 0);
  EXPECT_EQ(GfxFontForSize(5), large) << "small and medium absent";
  GfxFont* medium = GfxFontCreate(16, 0);
  EXPECT_EQ(GfxFontForSize(5), medium);
  EXPECT_EQ(GfxFontForSize(19), medium);
  EXPECT_EQ(GfxFontForSize(25), large);
  GfxFont* small = GfxFontCreate(1, 0);
  EXPECT_EQ(GfxFontForSize(11), small);
}

// Font handles come from Java as ints: only records that exist count as live.
TEST_F(FontTest, LiveRecordsAreTheCachedOnesAndTheUnreleasedOwnedOnes) {
  GfxFont* cached = GfxFontCreate(8, 0);
  GfxFont* owned = GfxFontCreate(8, kGfxFontBold);
  ASSERT_NE(owned, nullptr);
  EXPECT_TRUE(GfxFontIsLive(cached));
  EXPECT_TRUE(GfxFontIsLive(owned));
  // An address in the middle of a record must be refused, so liveness cannot be a mere range check
  // over the record storage.
  EXPECT_FALSE(GfxFontIsLive(reinterpret_cast<const GfxFont*>(reinterpret_cast<const char*>(cached) + 4)))
      << "inside a record";
  EXPECT_FALSE(GfxFontIsLive(nullptr));
  GfxFontRelease(owned);
  EXPECT_FALSE(GfxFontIsLive(owned)) << "released";
}

// Checks exact numbers, which the hand-made font allows: the cell of 8 splits into ascent 6 and
// descent 2, and a normal advance is 5.
TEST_F(FontTest, BitmapFontMetricsAndExtents) {
  GfxFont* font = GfxFontCreate(8, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->ascent, 6);
  EXPECT_EQ(font->descent, 2);
  struct Case {
    std::u16string text;
    int width;
  } cases[] = {{u"A", 5}, {u"AB A", 20}, {u"\u3042", 5}, {u"\uFF5E", 6}, {u"\u301C", 5}};
  // Four units of 5 make 20 for "AB A", the space included. U+FF5E measures 6 while U+301C
  // measures 5, which shows that measuring uses the unit as given and leaves remapping to drawing.
  for (const Case& c : cases) EXPECT_EQ(width(font, c.text), c.width);
  // The value 7 is neither a real width nor a height here, so an unwanted write would show.
  std::int32_t w = 7, h = 7;
  EXPECT_EQ(GfxFontTextExtent(nullptr, u"A", 1, &w, &h), 0);
  EXPECT_EQ(w, 7) << "outputs untouched";
  // An empty run on a valid font writes zeros, in contrast to the null font above, which leaves
  // the outputs alone.
  GfxFontStringExtent(font, u"A", 0, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  GfxFontStringExtent(font, u"AB", 2, &w, &h);
  EXPECT_EQ(h, 8);
  std::int32_t trailing = 99;
  GfxFontCharTrailing(font, u'A', &trailing);
  EXPECT_EQ(trailing, 1) << "advance 5 - (left 0 + width 4)";
}

// The destination after drawing text: every glyph bit in the ink, everything else as it was.
std::string expectedMask(const std::vector<std::string>& rows, int width, int height, int x, int y) {
  // Builds the expected picture with the glyph rows shifted to (x, y). Rows may be shorter than
  // the canvas or empty; whatever they do not cover counts as background, so the tables need no
  // padding.
  std::string out;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      int r = row - y, c = column - x;
      bool ink = r >= 0 && r < static_cast<int>(rows.size()) && c >= 0 && c < static_cast<int>(rows[r].size()) &&
                 rows[r][c] == '#';
      out += ink ? '#' : '.';
    }
    out += '\n';
  }
  return out;
}

// Uses a background equal to the complement of the ink, the hardest case for the keyed copy:
// background pixels in the destination have the very colour that is skipped in the source.
TEST_F(FontTest, DrawsGlyphBitsInTheColourAndKeepsTheBackground) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::string> rows;  // from the glyph's top at row 0 of the cell
  } cases[] = {
      {"latin", u"A", {".##.", "#..#", "#..#", "####", "#..#", "#..#"}},
      {"kana", u"\u3042", {".#..", "####", ".#.#", "####", "##.#", "#.##"}},
      {"wave dash drawn for U+FF5E", u"\uFF5E", {"", "", ".#.#", "#.#."}},
      {"two letters", u"AB", {".##..###", "#..#.#..#", "#..#.###", "####.#..#", "#..#.#..#", "#..#.###"}},
  };
  GfxFont* font = GfxFontCreate(8, 0);
  for (const Case& c : cases) {
    gfxtest::Canvas canvas(GFX_FORMAT_RGB555, 16, 10);
    // The complement of the ink: the key colour itself must survive as background.
    const std::uint32_t background = GfxPackRgb555(0xEDCBA9);
    canvas.surface().fillRaw(background);
    GfxContextSetFont(canvas.context(), font);
    GfxContextSetColor(canvas.context(), 0x123456);
    // The offset (2, 1) has to match the one given to expectedMask below.
    GfxDrawText(2, 1, c.text.data(), static_cast<std::int32_t>(c.text.size()));
    EXPECT_EQ(canvas.surface().mask(background), expectedMask(c.rows, 16, 10, 2, 1)) << c.name;
    // The mask only separates background from everything else, so this pass also proves that the
    // changed pixels hold exactly the ink and no blend.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint32_t v = canvas.surface().raw(x, y);
        ASSERT_TRUE(v == background || v == GfxPackRgb555(0x123456)) << c.name << " " << x << "," << y;
      }
  }
}

// On a destination of any other format than the screen's (images copied in their own
// format, surfaces of other formats): the glyph bits in the ink packed for that format,
// every other pixel as it was, the complement of the ink included.
TEST_F(FontTest, TextOnOtherFormatsKeepsTheDestinationAroundTheGlyphs) {
  // The A fills columns 0 to 3, column 4 is the gap left by its advance of 5, and the B starts at
  // column 5.
  const std::vector<std::string> rows = {".##..###", "#..#.#..#", "#..#.###", "####.#..#", "#..#.#..#", "#..#.###"};
  const std::uint32_t ink = 0x123456;
  struct Case {
    std::uint32_t format;
    std::uint32_t background;  // 0xAARRGGBB
  } cases[] = {
      {GFX_FORMAT_RGB565, 0xFF000000 | (ink ^ 0xFFFFFF)}, {GFX_FORMAT_BGR555, 0xFF000000 | (ink ^ 0xFFFFFF)},
      {GFX_FORMAT_ARGB8888, 0xFF000000 | (ink ^ 0xFFFFFF)}, {GFX_FORMAT_ARGB8888, 0xFF204080},
      {GFX_FORMAT_RGB888, 0xFF000000 | (ink ^ 0xFFFFFF)}, {GFX_FORMAT_ARGB4444, 0xFFFFFFFF},
  };
  GfxFont* font = GfxFontCreate(8, 0);
  for (const Case& c : cases) {
    gfxtest::Canvas canvas(c.format, 16, 10);
    // Background and ink go through the same conversion as the drawing code, so raw pixels can be
    // compared even where the format drops bits.
    const std::uint32_t background = GfxArgbToPixel(c.format, c.background);
    const std::uint32_t inked = GfxArgbToPixel(c.format, 0xFF000000 | ink);
    canvas.surface().fillRaw(background);
    GfxContextSetFont(canvas.context(), font);
    GfxContextSetColor(canvas.context(), ink);
    GfxDrawText(2, 1, u"AB", 2);
    std::string where = "format " + std::to_string(c.format);
    EXPECT_EQ(canvas.surface().mask(background), expectedMask(rows, 16, 10, 2, 1)) << where;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint32_t v = canvas.surface().raw(x, y);
        ASSERT_TRUE(v == background || v == inked) << where << " " << x << "," << y;
      }
  }
  // The screen's format still takes the keyed copy after runs on other formats.
  gfxtest::Canvas screen(GFX_FORMAT_RGB555, 16, 10);
  screen.surface().fillRaw(GfxPackRgb555(ink ^ 0xFFFFFF));
  GfxContextSetFont(screen.context(), font);
  GfxContextSetColor(screen.context(), ink);
  GfxDrawText(2, 1, u"AB", 2);
  EXPECT_EQ(screen.surface().mask(GfxPackRgb555(ink ^ 0xFFFFFF)), expectedMask(rows, 16, 10, 2, 1));
}

// The last two pairs must pass through unchanged. U+301C is itself a result of the table, so
// remapping a text twice gives the same text.
TEST_F(FontTest, RemapTable) {
  struct Case {
    char16_t from, to;
  } cases[] = {{0x2225, 0x2016}, {0xFF0D, 0x2212}, {0xFF5E, 0x301C}, {0xFFE0, 0x00A2},
               {0xFFE1, 0x00A3}, {0xFFE2, 0x00AC}, {u'A', u'A'},     {0x301C, 0x301C}};
  for (const Case& c : cases) EXPECT_EQ(GfxTextRemap(c.from), c.to);
}

// The large size is set to 130 to exceed the starting height of 128 by a little, which forces
// growth in one direction only.
TEST_F(FontTest, TextCacheGrowsOnlyAndResets) {
  useSettings(kGothic, 12, 20, 130, 14);
  EXPECT_EQ(GfxTextCacheWidth(), 1024);
  EXPECT_EQ(GfxTextCacheHeight(), 128);
  gfxtest::Canvas canvas(GFX_FORMAT_RGB555, 200, 140);
  // A request of 200 falls into the large class, so the cell is 130 pixels high, not 200.
  GfxContextSetFont(canvas.context(), GfxFontCreate(200, 0));
  GfxDrawText(0, 0, u"A", 1);
  EXPECT_EQ(GfxTextCacheHeight(), 130);
  EXPECT_EQ(GfxTextCacheWidth(), 1024);
  // Shutting the engine down must bring back the starting dimensions as well, not merely drop the
  // pixels.
  GfxGetFontEngineHooks().terminate();
  EXPECT_EQ(GfxTextCacheHeight(), 128);
  EXPECT_EQ(GfxTextCacheWidth(), 1024);
}

// Every script in every size class and style on the installed Gothic: the cell is the
// configured size, full-width characters are twice the half-width ones (a fixed-pitch
// face), and each run's pixels lie inside its measured box.
TEST_F(FontTest, JapaneseGothicInEverySizeAndStyle) {
  useSettings(kGothic, 12, 16, 20, 14);
  // Covers Latin, kana, kanji, and a pair made of a private-use code point and a character that
  // drawing remaps.
  const std::u16string runs[] = {u"Soft", u"\u3042\u30AB", u"\u6F22\u5B57", u"\uE001\uFF5E"};
  const std::uint32_t styles[] = {0, kGfxFontBold, kGfxFontItalic, kGfxFontUnderlined};
  for (std::uint32_t size : {12u, 16u, 20u}) {
    for (std::uint32_t style : styles) {
      GfxFont* font = GfxFontCreate(size, style);
      ASSERT_NE(font, nullptr);
      ASSERT_NE(font->face, nullptr) << "IPAGothic must be installed by the setup";
      EXPECT_EQ(font->ascent + font->descent, static_cast<int>(size));
      // The two-to-one ratio is checked on the unstyled font only: renderGlyph adds one pixel to a
      // bold advance, so widths of 8 and 16 would become 9 and 17.
      if (style == 0) {
        EXPECT_EQ(width(font, u"\u6F22"), 2 * width(font, u"A")) << size;
        EXPECT_EQ(width(font, u"\u3042"), width(font, u"\u6F22")) << size;
      }
      for (const std::u16string& run : runs) {
        gfxtest::Canvas canvas(GFX_FORMAT_RGB555, 120, 40);
        canvas.surface().fillRaw(0);
        GfxContextSetFont(canvas.context(), font);
        GfxContextSetColor(canvas.context(), 0xFFFFFF);
        GfxDrawText(10, 5, run.data(), static_cast<std::int32_t>(run.size()));
        int w = width(font, run) + 4;  // italic may overhang by its trailing spacing
        // Ink is counted as well as strays, because a run that drew nothing at all would have no
        // pixel outside its box and pass.
        int inked = 0, outside = 0;
        for (int y = 0; y < 40; ++y)
          for (int x = 0; x < 120; ++x)
            if (canvas.surface().raw(x, y) != 0) {
              ++inked;
              if (x < 10 || x >= 10 + w || y < 5 || y >= 5 + static_cast<int>(size)) ++outside;
            }
        EXPECT_GT(inked, 0) << size << " " << style;
        EXPECT_EQ(outside, 0) << size << " " << style;
      }
      // Styled records belong to the caller and are released here; the unstyled one is shared and
      // is left for TearDown.
      if (style != 0) GfxFontRelease(font);
    }
  }
}

// A text line ends with its line feed (the toolkit draws lines so); the face has no glyph for
// it, and a control character must not show the face's missing-glyph box.
TEST_F(FontTest, ControlCharactersAreMeasuredButLeaveNoInk) {
  useSettings(kGothic, 12, 16, 20, 14);
  GfxFont* font = GfxFontCreate(16, 0);
  ASSERT_NE(font, nullptr);
  // Draws on black in white and returns the picture as text, so two runs can be compared without
  // knowing the glyph shapes.
  auto inkOf = [&](const std::u16string& text) {
    gfxtest::Canvas canvas(GFX_FORMAT_RGB555, 120, 40);
    canvas.surface().fillRaw(0);
    GfxContextSetFont(canvas.context(), font);
    GfxContextSetColor(canvas.context(), 0xFFFFFF);
    GfxDrawText(10, 5, text.data(), static_cast<std::int32_t>(text.size()));
    return canvas.surface().mask(0);
  };
  // Establishes first that a missing glyph does leave ink on this face; otherwise the equalities
  // below would hold even if control characters were drawn like any other.
  EXPECT_NE(inkOf(u"\uFFFF"), inkOf(u"")) << "the face shows a box for a character it lacks";
  // NUL is built from a count and a character because a string made from a literal would end at it
  // and be empty.
  for (const std::u16string& control : {std::u16string(u"\n"), std::u16string(u"\r"), std::u16string(u"\t"),
                                        std::u16string(1, u'\0'), std::u16string(u"\x1F")}) {
    EXPECT_EQ(inkOf(control), inkOf(u"")) << static_cast<int>(control[0]);
    // Placed after visible text, the control character must neither add ink nor disturb the
    // letters before it.
    EXPECT_EQ(inkOf(u"Ab" + control), inkOf(u"Ab")) << static_cast<int>(control[0]);
    // Still measured as a character, so line widths stay as the breaker counts them.
    EXPECT_EQ(width(font, u"Ab" + control), width(font, u"Ab") + width(font, control));
    EXPECT_GT(width(font, control), 0) << static_cast<int>(control[0]);
  }
}

// The name is in neither the file map nor the alias table, so it goes through fontconfig's match
// and, if need be, the fallback chain. The test therefore depends on some usable font being
// installed.
TEST_F(FontTest, MissingFaceFallsBackToAnInstalledFace) {
  useSettings("No Such Handset Face", 12, 16, 20, 14);
  GfxFont* font = GfxFontCreate(16, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->face, nullptr);
  // A positive width for a kana character shows that the substitute can really be measured, beyond
  // having a face.
  EXPECT_GT(width(font, u"\u3042"), 0);
}

TEST_F(FontTest, SystemFontsAndHooks) {
  useSettings(kTestFace, 8, 8, 8, 8);
  // Creates the system fonts for the settings just made; useSettings has freed the earlier ones.
  GfxSystemFontsCreate();
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(GfxSystemFontGet(i), nullptr);
    EXPECT_EQ(GfxSystemFontHeight(i), 8);
  }
  EXPECT_EQ(GfxSystemFontGet(0), GfxSystemFontGet(2)) << "equal sizes share the large class";
  const GfxFontEngineHooks& hooks = GfxGetFontEngineHooks();
  // The hooks must hand out the very same records as the direct calls, so pointers are compared
  // rather than sizes.
  EXPECT_EQ(hooks.standardFontForMediumSize(), GfxSystemFontGet(1));
  EXPECT_EQ(hooks.systemFont(3), GfxSystemFontGet(3));
  EXPECT_EQ(hooks.fontHeight(GfxSystemFontGet(3)), 8);
}

}  // namespace
