// The SVG stub: the dummy description with its simulated errors, the placeholder box
// drawn on an RGB555 surface (checked against the box the rules give, and written as
// svg_placeholder.png into the directory of SVG_SCREENSHOT_DIR when it is set), and the
// user transform through pan, rotate and zoom.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "device/svg/svg_dummy_image.h"
#include "graphics/context/gfx_font_hooks.h"
#include "graphics/porting/rk_graphics.h"
#include "graphics/tests/gfx_font_test_support.h"

namespace {

// Passes the string's own size, so NUL bytes inside it are handed over and its terminator is not
// counted.
std::int32_t create(const std::string& text, std::int32_t* error) {
  return RkCvclSvgImageCreate(reinterpret_cast<const std::uint8_t*>(text.data()),
                              static_cast<std::int32_t>(text.size()), error);
}

// File-level state, because the question hook is a plain function pointer and a lambda with
// captures would not convert to it.
std::int32_t gAnswer = 0;
std::string gAsked;
std::int32_t scriptedDeveloper(const char* caption, const char* text) {
  // Caption and text are joined so that one comparison checks both.
  gAsked = std::string(caption) + "|" + text;
  return gAnswer;
}

TEST(SvgDummyImage, DescriptionGivesTheViewportAndTheSimulatedErrors) {
  struct Case {
    const char* text;
    std::int32_t error, width, height;  // error 0: created
  } cases[] = {
      {"[Dummy SVG]\nwidth=40\nheight=20", 0, 40, 20},
      {"[Dummy SVG]", 0, 100, 100},
      {"comment\n[Dummy SVG] v1\nheight=7\nother=3\n", 0, 100, 7},
      {"width=40", -2, 0, 0},
      {"", -2, 0, 0},
      {"[Dummy SVG]\nerror=1", -2, 0, 0},
      {"[Dummy SVG]\nerror=2", -1, 0, 0},
      {"[Dummy SVG]\nerror=3", -4, 0, 0},
  };
  for (const Case& c : cases) {
    // No path of the creation stores 99, so an error left unwritten shows up.
    std::int32_t error = 99;
    std::int32_t image = create(c.text, &error);
    if (c.error != 0) {
      EXPECT_EQ(image, -1) << c.text;
      EXPECT_EQ(error, c.error) << c.text;
      continue;
    }
    // Handles start at 1. This is fatal because the size checks below need an image.
    ASSERT_GT(image, 0) << c.text;
    EXPECT_EQ(RkCvclSvgImageGetViewportWidth(image), c.width) << c.text;
    EXPECT_EQ(RkCvclSvgImageGetViewportHeight(image), c.height) << c.text;
    RkCvclSvgImageDelete(image);
  }
  std::int32_t error = 0;
  // The marker and its line feed take 12 bytes, so 500 spaces make exactly 512, the first size
  // refused, and 499 make 511. The line of spaces matches no key and is ignored.
  EXPECT_EQ(create("[Dummy SVG]\n" + std::string(500, ' '), &error), -1) << "512 bytes or more";
  EXPECT_EQ(error, -1);
  EXPECT_GT(create("[Dummy SVG]\n" + std::string(499, ' '), &error), 0) << "511 bytes";
}

// The description is every byte the application passed: a NUL byte belongs to its line
// and ends neither the line nor the description.
TEST(SvgDummyImage, ANulByteEndsNeitherALineNorTheDescription) {
  using namespace std::string_view_literals;
  struct Case {
    // A string_view with sv literals keeps the length of the whole literal; a const char* would
    // stop at the first NUL and test a shorter text.
    std::string_view text;
    std::int32_t error, width, height;  // error 0: created
  } cases[] = {
      {"[Dummy SVG]\n\0\nwidth=40\nheight=20"sv, 0, 40, 20},
      {"[Dummy SVG]\0 v2\nheight=7"sv, 0, 100, 7},
      {"\0\n[Dummy SVG]\nwidth=9"sv, 0, 9, 100},
      {"[Dummy SVG]\nwidth=4\0009\nheight=3\0"sv, 0, 4, 3},  // the number ends at the NUL, not "49"
      {"[Dummy SVG]\n\0error=3\nerror=2"sv, -1, 0, 0},
      {"\0[Dummy SVG]\nwidth=40"sv, -2, 0, 0},
      {"\0"sv, -2, 0, 0},
  };
  for (const Case& c : cases) {
    std::int32_t error = 99;
    std::int32_t image = create(std::string(c.text), &error);
    std::string shown(c.text);
    // Makes the text readable in a failure message: a NUL shows as @ and a line feed as |.
    for (char& ch : shown) ch = ch == '\0' ? '@' : ch == '\n' ? '|' : ch;
    if (c.error != 0) {
      EXPECT_EQ(image, -1) << shown;
      EXPECT_EQ(error, c.error) << shown;
      continue;
    }
    ASSERT_GT(image, 0) << shown;
    // Success has to overwrite the 99 with 0, not just leave the error alone.
    EXPECT_EQ(error, 0) << shown;
    EXPECT_EQ(RkCvclSvgImageGetViewportWidth(image), c.width) << shown;
    EXPECT_EQ(RkCvclSvgImageGetViewportHeight(image), c.height) << shown;
    RkCvclSvgImageDelete(image);
  }
}

TEST(SvgDummyImage, ErrorSevenAsksTheDeveloper) {
  SvgSetDeveloperQuestion(&scriptedDeveloper);
  const struct {
    // Here image 1 stands for any positive handle, since the real number depends on which slots
    // are free.
    std::int32_t answer, image, error;
  } cases[] = {{kSvgAnswerYes, 1, 0}, {kSvgAnswerNo, -1, -2}, {kSvgAnswerCancel, -1, -4}};
  for (const auto& c : cases) {
    gAnswer = c.answer;
    std::int32_t error = 99;
    std::int32_t image = create("[Dummy SVG]\nerror=7", &error);
    EXPECT_EQ(image > 0 ? 1 : -1, c.image) << c.answer;
    EXPECT_EQ(error, c.error) << c.answer;
    EXPECT_EQ(gAsked, "PFSVGImageCreate|Yes: Success\nNo: Format error\nCancel: Interrupt");
    if (image > 0) RkCvclSvgImageDelete(image);
  }
  // The hook is global, so it must be taken out, or later tests would still reach the scripted
  // developer.
  SvgSetDeveloperQuestion(nullptr);
  std::int32_t error = 0;
  EXPECT_EQ(create("[Dummy SVG]\nerror=7", &error), -1) << "no one to ask: not a yes";
  EXPECT_EQ(error, -2);
}

TEST(SvgDummyImage, KeptErrorsAnswerTheLaterCalls) {
  std::int32_t error = 0;
  std::int32_t three = create("[Dummy SVG]\nerror=4", &error);
  // Error 4 lets the creation succeed and shows up in the size call alone.
  EXPECT_EQ(RkCvclSvgImageSetViewportSize(three, 5, 6), -3);
  std::int32_t five = create("[Dummy SVG]\nerror=5", &error), six = create("[Dummy SVG]\nerror=6", &error);
  gfxtest::Canvas canvas(GFX_FORMAT_RGB555, 8, 8);
  EXPECT_EQ(RkCvclSvgImageDraw(five, canvas.context(), 0, 0), -1);
  EXPECT_EQ(RkCvclSvgImageDraw(six, canvas.context(), 0, 0), -3);
  // Error 5 concerns drawing, so the same image still takes a new size.
  EXPECT_EQ(RkCvclSvgImageSetViewportSize(five, 5, 6), 0);
  EXPECT_EQ(RkCvclSvgImageGetViewportWidth(five), 5);
  for (std::int32_t image : {three, five, six}) RkCvclSvgImageDelete(image);
  // Ints that name no image are refused, not followed.
  for (std::int32_t bad : {0, -1, 12345, five}) {
    // The four values cover the ways to miss: 0 and -1 lie below the first handle, 12345 beyond
    // the table's end, and five names a slot that was just emptied.
    EXPECT_EQ(RkCvclSvgImageDraw(bad, canvas.context(), 0, 0), -1);
    EXPECT_EQ(RkCvclSvgImageGetViewportWidth(bad), 0);
    EXPECT_EQ(RkCvclSvgImageSetViewportSize(bad, 1, 1), -1);
    // These two return nothing; the check is that they come back without following the handle.
    RkCvclSvgImagePan(bad, 1, 1);
    RkCvclSvgImageDelete(bad);
  }
}

TEST(SvgDummyImage, TransformFollowsPanRotateAndZoom) {
  std::int32_t error = 0;
  std::int32_t image = create("[Dummy SVG]", &error);
  auto map = [image](float fx, float fy) {
    // Start values that no expected result contains, so an output left unwritten is noticed.
    std::int32_t x = -99, y = -99;
    RkCvclSvgImageToViewportSpace(image, fx, fy, &x, &y);
    return std::to_string(x) + "," + std::to_string(y);
  };
  EXPECT_EQ(map(3.9f, -2.9f), "3,-2") << "identity, truncated toward zero";
  // Coordinates no int holds become what Java's (int) cast gives.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // (The identity's zeros times an infinity or NaN give NaN in the other coordinate.)
  EXPECT_EQ(map(nan, 5), "0,0");
  EXPECT_EQ(map(inf, -inf), "0,0");
  // Both values lie outside the int range and stop at its two ends.
  EXPECT_EQ(map(3e9f, -3e9f), "2147483647,-2147483648");
  // 2147483520 is 2^31 − 128, the largest float below 2^31. It has to pass through the cast
  // unchanged and not be clamped.
  EXPECT_EQ(map(-2147483520.0f, 2147483520.0f), "-2147483520,2147483520");
  RkCvclSvgImageRotate(image, 90, 0, 0);
  // The cosine of 90 degrees comes out as a tiny non-zero number, which truncation turns into the
  // expected 0.
  EXPECT_EQ(map(1, 0), "0,1");
  RkCvclSvgImageResetUserTransform(image);
  RkCvclSvgImagePan(image, 10, 20);
  EXPECT_EQ(map(1, 2), "11,22");
  RkCvclSvgImageZoom(image, 2);  // S × T: the pan is scaled too
  EXPECT_EQ(map(1, 2), "22,44");
  RkCvclSvgImageResetUserTransform(image);
  RkCvclSvgImageRotate(image, 180, 5, 5);  // about (5, 5): (6, 5) goes to (4, 5)
  // The exact result is (4, 4.5). The half keeps y well away from a whole number, where a small
  // float error could change the truncated value.
  EXPECT_EQ(map(6, 5.5f), "4,4");
  const SvgDummyImage* kept = SvgDummyImageOf(image);
  ASSERT_NE(kept, nullptr);
  EXPECT_NEAR(kept->transform[0], -1, 1e-6);
  // Half a turn about 5 maps x to 10 − x, hence −1 in the first element and 10 in the translation.
  EXPECT_NEAR(kept->transform[2], 10, 1e-5);
  EXPECT_NEAR(kept->transform[8], 1, 1e-6);
  float fx = 0, fy = 0;
  RkCvclSvgImageToUserSpace(image, 7, -3, &fx, &fy);
  EXPECT_EQ(fx, 7.0f) << "whatever transform is set";
  EXPECT_EQ(fy, -3.0f);
  RkCvclSvgImageDelete(image);
}

void writePng(const gfxtest::Surface& surface, int width, int height, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A fatal assertion returns from this helper alone, which is why it has to be void; the calling
  // test goes on.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = surface.raw(x, y);
      // Spreads 5 bits over 8 so that the ends match: 0 stays 0, 16 becomes 131 and 31 becomes
      // 255. Red lies in bits 10 to 14, green in 5 to 9 and blue in 0 to 4.
      row[x * 3] = static_cast<png_byte>(((p >> 10) & 31) * 255 / 31);
      row[x * 3 + 1] = static_cast<png_byte>(((p >> 5) & 31) * 255 / 31);
      row[x * 3 + 2] = static_cast<png_byte>((p & 31) * 255 / 31);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

TEST(SvgDummyImage, PlaceholderIsAGreenBoxWithABlackOutlineAndItsText) {
  // The colours as the surface stores them: full green is 31 << 5, or 0x03E0, and white has all 15
  // bits set.
  constexpr std::uint32_t kWhite = 0x7FFF, kGreen = 0x03E0, kBlack = 0;
  gfxtest::installStandardFonts();
  gfxtest::Surface surface(GFX_FORMAT_RGB555, 120, 80);
  // A white ground differs from both box colours, so a pixel drawn outside the box is caught.
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) GfxSurfaceSetPixel(surface.get(), x, y, 0xFFFFFFFF);
  RkGraphicsHandle g = RkGraphicsCreate(RkImageToHandle(surface.get()));
  // A colour the placeholder does not use, so the check after drawing shows whether it was put
  // back.
  RkGraphicsSetColor(g, 0x123456);
  std::int32_t error = 0;
  std::int32_t image = create("[Dummy SVG]\nwidth=80\nheight=40", &error);
  GfxContext* context = RkGraphicsFromHandle(g);
  // The draw call takes the text height from the context's font; without one it would count as 0
  // and the position checks below would not apply.
  GfxContextSetFont(context, GfxGetFontEngineHooks().systemFont(1));
  ASSERT_EQ(RkCvclSvgImageDraw(image, context, 20, 10), 0);
  // The mask limits the comparison to the 24 colour bits.
  EXPECT_EQ(GfxContextGetColor(context) & 0xFFFFFF, 0x123456u) << "the caller's colour is back";
  if (const char* dir = std::getenv("SVG_SCREENSHOT_DIR")) writePng(surface, 120, 80, std::string(dir) + "/svg_placeholder.png");

  // The box the rules give: (20, 10) to (99, 49), its edge black, outside untouched.
  int textPixels = 0, textLeft = 999, textRight = -1, textTop = 999, textBottom = -1;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      std::uint32_t p = surface.raw(x, y);
      // Both ends are included: 80 pixels from 20 end at 99, and 40 from 10 end at 49.
      bool inBox = x >= 20 && x <= 99 && y >= 10 && y <= 49;
      bool edge = inBox && (x == 20 || x == 99 || y == 10 || y == 49);
      if (!inBox) {
        ASSERT_EQ(p, kWhite) << x << "," << y;
      }
      else if (edge) {
        ASSERT_EQ(p, kBlack) << x << "," << y;
      }
      else if (p != kGreen) {
        ASSERT_EQ(p, kBlack) << "text in the outline's colour at " << x << "," << y;
        ++textPixels;
        // The extents start beyond the surface on the wrong side, so the first text pixel sets
        // both ends.
        textLeft = std::min(textLeft, x), textRight = std::max(textRight, x);
        textTop = std::min(textTop, y), textBottom = std::max(textBottom, y);
      }
    }
  }
  // "<SVG>" starts near x + w/2 − 5 × (h/2) / 4 and y + h/2 − h/2 for a font of height h.
  std::int32_t h = GfxGetFontEngineHooks().fontHeight(context->font);
  // A height of 0 would shrink the ranges below to a single point.
  ASSERT_GT(h, 0);
  EXPECT_GT(textPixels, 20);
  // For a height of 12 the nominal character width is 6 and the shift (5 × 6) / 4 = 7, so the text
  // may begin at 53. The next line allows up to one character width more, to 59, for blank columns
  // in the first glyph.
  EXPECT_GE(textLeft, 20 + 40 - (5 * (h / 2)) / 4);
  EXPECT_LE(textLeft, 20 + 40 - (5 * (h / 2)) / 4 + h / 2);
  EXPECT_GE(textTop, 10 + 20 - h / 2);
  // With the same height of 12 the text cell runs from 24 to 36.
  EXPECT_LE(textBottom, 10 + 20 - h / 2 + h);
  EXPECT_GT(textRight - textLeft, 2 * (h / 2)) << "five characters wide";
  RkCvclSvgImageDelete(image);
  RkGraphicsDestroy(g);
  // Comes last, because the context destroyed just above was given one of these fonts.
  GfxSystemFontsFree();
}

}  // namespace
