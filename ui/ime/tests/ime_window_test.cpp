// The input-method window's entry rules against a recording window: the request's
// layout, limits and text, the escapes for what the control cannot carry, confirm and
// cancel, and its life with the VM (suspend, resume, stop).
#include <gtest/gtest.h>

#include <vector>

#include "ui/ime/ime_window.h"

namespace {

class RecordingView : public ImeWindowView {
 public:
  void clientRect(std::int32_t* x, std::int32_t* y, std::int32_t* right, std::int32_t* bottom) override {
    *x = 10, *y = 20, *right = 250, *bottom = 320;
  }
  void show(const ImeLayout& l, const std::u16string& t, std::int32_t max, bool pw, bool phone, bool breaks) override {
    layout = l, shownText = t, maxChars = max, password = pw, phoneList = phone, lineBreaks = breaks;
    visible = true;
    ++shows;
  }
  void move(const ImeLayout& l) override { layout = l; }
  void hide() override { visible = false; }
  void showAgain() override { visible = true; }
  std::u16string text() override { return typed; }

  ImeLayout layout{};
  std::u16string shownText, typed;
  std::int32_t maxChars = 0;
  bool password = false, phoneList = false, lineBreaks = false, visible = false;
  int shows = 0;
};

class ImeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ImeWindowSetView(&view_); }
  void TearDown() override {
    ImeWindowHideAll();
    ImeWindowSetView(nullptr);
  }
  RecordingView view_;
};

TEST(ImeEscapes, UnitsTheControlCannotCarryBecomeEscapesAndComeBack) {
  struct Case {
    std::u16string text;
    std::size_t limit;
    std::u16string escaped;
  } cases[] = {
      {u"a\nb", 100, u"a\\u000ab"},
      {u"C:\\x", 100, u"C:\\\\x"},
      {u"\u20ac5 \u00a5 \u00bf", 100, u"\\u20ac5 \\u00a5 \\u00bf"},
      {u"\u00a2 \u3042", 100, u"\u00a2 \u3042"},  // other characters stay
      {u"a\nbcdefg", 10, u"a\\u000abcd"},         // room taken from the end
      {u"abc\n", 6, u"abc\n"},                    // the escape itself cannot fit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImeEscapeText(c.text, c.limit), c.escaped) << c.limit;
    if (c.limit == 100) {
      EXPECT_EQ(ImeUnescapeText(c.escaped), c.text);
    }
  }
}

TEST(ImeEscapes, ReadBackRules) {
  EXPECT_EQ(ImeUnescapeText(u"\\u000A\\u20AC"), u"\n\u20ac");  // either case
  EXPECT_EQ(ImeUnescapeText(u"\\uzz12"), u"uzz12");            // no digits: the backslash goes
  EXPECT_EQ(ImeUnescapeText(u"\\u12"), u"u12");
  EXPECT_EQ(ImeUnescapeText(u"a\\q"), u"a\\q");                // before anything else it stays
  EXPECT_EQ(ImeUnescapeText(u"end\\"), u"end");                // at the very end it goes
  EXPECT_EQ(ImeUnescapeText(u"\\\\u000a"), u"\\u000a");        // an escaped backslash first
}

TEST_F(ImeWindowTest, AShowLaysOutLimitsAndFillsTheControl) {
  ImeShowRequest request;
  std::u16string text = u"line\nnext";
  request.text = text.data();
  request.textLength = static_cast<std::int32_t>(text.size());
  request.maxSize = 10;
  request.password = 1;
  request.showMode = kImeShowHalfScreen;
  ImeWindowShow(request);
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(view_.shownText, u"line\\u000anext");
  EXPECT_EQ(view_.maxChars, 20);  // twice the maximum
  EXPECT_TRUE(view_.password);
  EXPECT_FALSE(view_.lineBreaks);
  EXPECT_FALSE(view_.phoneList);
  // The lower half of the client rectangle (10, 20)-(250, 320).
  EXPECT_EQ(view_.layout.x, 10);
  EXPECT_EQ(view_.layout.y, 170);
  EXPECT_EQ(view_.layout.width, 240);
  EXPECT_EQ(view_.layout.height, 150);
  EXPECT_EQ(ImeWindowGetShownFlag(), 1);

  // Left unchanged and confirmed: the line feed comes back.
  view_.typed = view_.shownText;
  ImeWindowConfirm();
  const char16_t* back = nullptr;
  std::int32_t length = 0;
  ASSERT_EQ(ImeWindowGetTextAndHide(&back, &length), 1);
  EXPECT_EQ(std::u16string(back, length), text);
  EXPECT_FALSE(view_.visible);
  EXPECT_EQ(ImeWindowGetShownFlag(), 1);  // until the entry is ended
  ImeWindowEndEntry();
  EXPECT_EQ(ImeWindowGetShownFlag(), 0);
}

TEST_F(ImeWindowTest, NoMaximumAllowsTwiceTheWindowsLimitAndPhoneNumbersGetTheList) {
  ImeShowRequest request;
  request.constraint = kImePhoneNumber;
  request.lineBreaks = 1;
  ImeWindowShow(request);
  EXPECT_EQ(view_.maxChars, 2 * kImeMaxSize);
  EXPECT_TRUE(view_.phoneList);
  EXPECT_TRUE(view_.lineBreaks);
  EXPECT_EQ(view_.layout.height, 300);  // normal mode: the whole rectangle
  EXPECT_EQ(view_.shownText, u"");
}

TEST_F(ImeWindowTest, CancelReturnsNoText) {
  ImeWindowShow(ImeShowRequest{});
  view_.typed = u"typed";
  ImeWindowCancel();
  const char16_t* back = nullptr;
  std::int32_t length = -1;
  EXPECT_EQ(ImeWindowGetTextAndHide(&back, &length), 0);
  EXPECT_EQ(length, -1);
  ImeWindowEndEntry();
}

TEST_F(ImeWindowTest, ASuspensionHidesTheWindowAResumptionShowsItAndAStopClosesTheEntry) {
  EXPECT_EQ(ImeWindowSuspend(), 1);  // nothing shown: nothing happens
  ImeWindowShow(ImeShowRequest{});
  ImeWindowSuspend();
  EXPECT_FALSE(view_.visible);
  ImeWindowSuspend();  // once only
  ImeWindowShowPending();
  EXPECT_TRUE(view_.visible);
  EXPECT_EQ(view_.shows, 1);  // shown again as it was, not a new entry
  ImeWindowHideAll();
  EXPECT_FALSE(view_.visible);
  EXPECT_EQ(ImeWindowGetShownFlag(), 0);  // keys reach the application again
  ImeWindowShowPending();
  EXPECT_FALSE(view_.visible);
}

TEST_F(ImeWindowTest, ALongInitialTextIsCutToTheSharedBuffer) {
  std::u16string text(kImeMaxSize + 100, u'x');
  ImeShowRequest request;
  request.text = text.data();
  request.textLength = static_cast<std::int32_t>(text.size());
  ImeWindowShow(request);
  EXPECT_EQ(view_.shownText.size(), static_cast<std::size_t>(kImeMaxSize));
}

TEST(ImeTextInputHooks, TheWindowsLimitAndAHostCheckThatTakesEveryText) {
  EXPECT_EQ(RkWexTextInputMaxSize(1, 10), 10);
  EXPECT_EQ(RkWexTextInputMaxSize(1, kImeMaxSize - 1), kImeMaxSize - 1);
  EXPECT_EQ(RkWexTextInputMaxSize(1, kImeMaxSize), kImeMaxSize);
  EXPECT_EQ(RkWexTextInputMaxSize(1, 100000), kImeMaxSize);
  EXPECT_EQ(RkWexTextInputVerify(u"1-2", 3, kImeNumeric), 1);
  EXPECT_EQ(RkWexTextInputVerify(nullptr, 0, kImeAny), 1);
}

}  // namespace
