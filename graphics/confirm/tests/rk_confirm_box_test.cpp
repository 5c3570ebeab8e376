// The confirmation box: the command answers and the highlight they keep, where the
// title, rule, buttons, highlight and message land in a box, and the line rule.
#include "graphics/confirm/rk_confirm_box.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/context/gfx_font_hooks.h"
#include "graphics/font/gfx_font.h"
#include "graphics/font/rk_font.h"
#include "graphics/tests/gfx_test_support.h"
#include "vm/platform/vm_word.h"

namespace {

constexpr std::uint32_t kBlack = 0, kGrey = 0x5EF7, kBlue = 0x001F;

class ConfirmBox : public ::testing::Test {
 protected:
  ConfirmBox() : surface_(GFX_FORMAT_RGB555, 120, 100) {
    gfxtest::ensureRasterInit();
    GfxFontEngineInstall();
    GfxSystemFontsFree();
    GfxFontSetting settings[4] = {{"ＭＳ ゴシック", 20, 0, 128}, {"ＭＳ ゴシック", 16, 0, 128},
                                  {"ＭＳ ゴシック", 12, 0, 128}, {"ＭＳ ゴシック", 14, 0, 128}};
    GfxFontSetSettings(settings);
    g_ = RkGraphicsCreate(RkImageToHandle(surface_.get()));
    font_ = RkConfirmBoxFont();
    EXPECT_NE(font_, nullptr);
  }
  ~ConfirmBox() override {
    RkGraphicsDestroy(g_);
    GfxSystemFontsFree();
  }
  std::int32_t draw(std::int32_t command, const std::u16string& title = u"OK?", const std::u16string& message = u"Go") {
    return RkDrawConfirmBox(g_, 0, command, title.data(), std::int32_t(title.size()), message.data(),
                            std::int32_t(message.size()));
  }
  int count(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += surface_.raw(x, y) == colour;
    return n;
  }
  int width(const std::u16string& text) {
    return RkFontCharsWidth(RkFontToHandle(font_), text.data(), std::int32_t(text.size()));
  }
  gfxtest::Surface surface_;
  RkGraphicsHandle g_;
  int fh() const { return font_->size; }
  GfxFont* font_;
};

TEST_F(ConfirmBox, CommandsAnswerAndKeepTheHighlight) {
  struct Step {
    std::int32_t command, answer;
  } steps[] = {{-1, 0}, {20, 16}, {16, 0}, {20, 32}, {20, 32}, {18, 0}, {20, 16}, {99, 0}, {16, 0}, {-1, 0}, {20, 16}};
  for (const Step& s : steps) EXPECT_EQ(draw(s.command), s.answer) << s.command;
}

TEST_F(ConfirmBox, TitleRuleButtonsHighlightAndMessageLandWhereTheBoxSays) {
  ASSERT_EQ(font_->size, 12);  // the standard font whose band holds 8 pixels: the small one
  const int fh = 12, aw = 6, strip = 100 - 3 * fh - 2, top = strip + fh;
  draw(-1);
  EXPECT_EQ(count(0, fh, 120, fh + 1, kBlack), 120);                   // the rule under the title
  EXPECT_GT(count(0, 0, 120, fh, kBlack), 5);                          // the title
  EXPECT_EQ(count(0, 0, 45, fh, kBlack), 0) << "a short title is centred";
  EXPECT_EQ(count(75, 0, 120, fh, kBlack), 0);
  EXPECT_EQ(surface_.raw(aw + 2, top + 7), kGrey);                    // "NO" at x = aw
  EXPECT_EQ(surface_.raw(aw, top + 7), kBlack);
  int yes = 120 - aw - (3 * aw + 2);
  EXPECT_EQ(surface_.raw(yes + 2, top + 7), kGrey);                   // "YES" at the right
  EXPECT_EQ(surface_.raw(yes, top + 7), kBlack);
  EXPECT_GT(count(yes - 2, top - 2, yes + 23, top + 17, kBlue), 10);  // "YES" highlighted
  EXPECT_EQ(count(0, top - 2, aw + 23, top + 17, kBlue), 0);
  EXPECT_EQ(GfxContextGetStrokeStyle(RkGraphicsFromHandle(g_)), kGfxStrokeDotted);
  EXPECT_GT(count(0, fh + 2, 60, 2 * fh + 2, kBlack), 3);             // the message's first line
  EXPECT_EQ(count(0, 2 * fh + 2, 120, strip, kBlack), 0);

  draw(16, u"OK?", u"ab\ncd");
  EXPECT_GT(count(0, top - 2, aw + 23, top + 17, kBlue), 10);  // now "NO"
  EXPECT_EQ(count(yes - 2, top - 2, yes + 23, top + 17, kBlue), 0);
  EXPECT_GT(count(0, 2 * fh + 2, 60, 3 * fh + 2, kBlack), 3) << "a line feed starts a second line";
  RkRect clip;
  RkGraphicsGetClip(g_, &clip);
  EXPECT_EQ(clip.width, 120);
  EXPECT_EQ(clip.height, 100);
}

TEST_F(ConfirmBox, ATitleTooWideEndsInDots) {
  std::u16string title = u"abcdefghijklmnopqrstuvwxyzabcdef";
  ASSERT_GT(width(title), 120);
  draw(-1, title);
  // The fitting characters less three, then "...": the ink ends where they do.
  std::int32_t fits = RkConfirmBoxLineLength(font_, title.data(), 0, std::int32_t(title.size()), 120);
  int end = width(title.substr(0, fits - 3)) + width(u"...");
  EXPECT_GT(count(end - 4, 0, end, fh(), kBlack), 0);
  EXPECT_EQ(count(end + 1, 0, 120, fh(), kBlack), 0);
}

TEST_F(ConfirmBox, LinesEndAtLineFeedsOrWhatFits) {
  auto line = [&](const std::u16string& text, int start, int w) {
    return RkConfirmBoxLineLength(font_, text.data(), start, std::int32_t(text.size()), w);
  };
  EXPECT_EQ(line(u"ab\ncd", 0, 200), 3);
  EXPECT_EQ(line(u"ab\ncd", 3, 200), 2);
  EXPECT_EQ(line(u"abcd", 0, 200), 4);
  EXPECT_EQ(line(u"ab cd", 0, width(u"ab c")), 3);      // after the space
  EXPECT_EQ(line(u"abcdef", 0, width(u"abc")), 3);      // no break: one by one
  EXPECT_EQ(line(u"abcdef", 0, 1), 1);                  // at least one
  EXPECT_EQ(line(u"ab\ncd", 0, width(u"ab")), 3);       // the line feed right after goes along
  EXPECT_EQ(line(u"ab", 2, 200), 0);
}

}  // namespace
