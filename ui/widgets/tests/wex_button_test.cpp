// The push button: select and pointer presses with the events they post, the keys a
// held button keeps, content setters and their messages, sizes, the style checks, and
// the painted frame, face, shadow, focus frame and text against pictures built from
// the button's drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/porting/rk_graphics.h"
#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_container.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_pixel_host.h"
#include "ui/widgets/wex_button.h"

using namespace wextest;

namespace {

// One log for all tests of the process; the tests clear it just before the step whose events they
// compare.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// Repaints are logged by name alone, other events as "id(p1,p2)", so a press and a release can be
// told apart by their parameters.
std::int32_t recordEvents(WexResponseCallback, WexEventRecord* e) {
  events().push_back(e->id == kWexEventRepaint ? "repaint"
                                               : std::to_string(e->id) + "(" + std::to_string(e->p1) + "," +
                                                     std::to_string(e->p2) + ")");
  return 1;
}

// The id part of a push event as the listener logs it; tests add the parameters to it.
const std::string kPushed = std::to_string(kWexEventClassFirst);

// Starts the toolkit on the recording test host, with a new button for each test that is neither
// shown nor focused.
class WexButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wexButton_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    events().clear();
    wexSetEventListener(recordEvents);
    button_ = wexButton_create(7);
    ASSERT_NE(button_, kWexInvalidHandle);
    // Drops the messages that came with the creation, so a test sees those of its own calls.
    messages().clear();
  }
  void TearDown() override {
    wexButton_delete(button_);
    wexToolkit_stop();
  }
  // Answers what the button answers: 1 when it consumed the key, 0 when it did not.
  std::int32_t key(std::int32_t kind, std::int32_t code) {
    WexKeyRecord k{button_, kind, code, 0};
    return wexComponent_processKey(&k);
  }
  // The point stays at 5, 5 for all calls; the tests vary the kind and the qualifier.
  std::int32_t pointer(std::int32_t kind, std::int32_t qualifier) {
    WexPointerRecord p{button_, kind, qualifier, 5, 5};
    return wexComponent_processPointer(&p);
  }
  WexHandle button_ = kWexInvalidHandle;
};

TEST_F(WexButtonTest, NewButtonIsSmoothEnabledWithItsInsets) {
  EXPECT_EQ(wexComponent_getType(button_), kWexButtonType);
  EXPECT_EQ(wexComponent_getUserData(button_), 7);
  EXPECT_EQ(wexComponent_getFocusPolicy(button_), kWexFocusSmooth);
  EXPECT_EQ(wexComponent_getState(button_), kWexEnabled);
  // The insets add up to 2 + 3 = 5 in both directions. That is the 5 added to the content size
  // throughout these tests.
  EXPECT_EQ(wexComponent_getInsetTop(button_), 2);
  EXPECT_EQ(wexComponent_getInsetLeft(button_), 2);
  EXPECT_EQ(wexComponent_getInsetRight(button_), 3);
  EXPECT_EQ(wexComponent_getInsetBottom(button_), 3);
  EXPECT_EQ(wexButton_getContentKind(button_), kWexButtonText);
  EXPECT_EQ(wexButton_getText(button_), kWexInvalidHandle);
  // The test host's font: 6 pixels a character, 12 high.
  EXPECT_EQ(wexComponent_getMinimumWidth(button_), 6 + 5);
  EXPECT_EQ(wexComponent_getMinimumHeight(button_), 12 + 5);
}

TEST_F(WexButtonTest, SelectPressAndReleasePostPushedEventsAndRepaint) {
  // The button is shown because this test expects repaints in the log; the tests that leave it
  // hidden list push events alone.
  wexComponent_show(button_, 9);
  wexComponent_setState(button_, kWexFocused);
  EXPECT_EQ(wexComponent_getState(button_), kWexActive) << "smooth: active as soon as focused";
  events().clear();
  struct Step {
    // answer is the key function's result, pressedAfter the state the button must have after the
    // step.
    std::int32_t kind, code, answer, pressedAfter;
  } steps[] = {
      {0, 20, 0, 1},  // press
      {2, 19, 1, 1},  // a direction key while held is consumed
      {3, 16, 1, 1},
      {0, 20, 0, 1},  // a second press while pressed posts nothing
      {1, 20, 0, 0},  // release
      {2, 19, 0, 0},  // not held: not consumed
      {1, 20, 0, 0},  // a release without a press posts nothing
      {3, 20, 0, 0},  // a click is neither
      {5, 20, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(key(s.kind, s.code), s.answer) << s.kind << "," << s.code;
    EXPECT_EQ(wexButton_isPressed(button_), s.pressedAfter) << s.kind << "," << s.code;
  }
  // Nine steps leave two pairs, one for the first press and one for the first release. In each
  // pair the repaint comes before the push event; a press carries (1,0) and a release (0,1).
  std::vector<std::string> expected = {"repaint", kPushed + "(1,0)", "repaint", kPushed + "(0,1)"};
  EXPECT_EQ(events(), expected);
}

TEST_F(WexButtonTest, ReleaseWithoutPressPostsWhenStartedWithBrioStyle) {
  // The option is handed over at toolkit start, so the fixture's button and toolkit have to go
  // before the new start. The button made here is deleted by TearDown.
  wexButton_delete(button_);
  wexToolkit_stop();
  const char* options[] = {"other", "style_brio"};
  ASSERT_EQ(wexToolkit_start(2, options, freshHost()), 0);
  wexSetEventListener(recordEvents);
  events().clear();
  button_ = wexButton_create(0);
  wexComponent_setState(button_, kWexFocused);
  key(1, 20);
  // The parameters are (0,0), as the button was not pressed before either. In the default style
  // the same key posts nothing.
  std::vector<std::string> expected = {kPushed + "(0,0)"};
  EXPECT_EQ(events(), expected);
}

TEST_F(WexButtonTest, PointerPressesTrackOneGesture) {
  // Kind 0 begins a gesture and kind 1 ends it. In between, kind 5 posts a press and kind 6 a
  // release, even when repeated. After two of kind 6 the button is up, so the closing kind 1 posts
  // nothing, and the kind 5 after it finds no gesture. The last two steps are a plain press and
  // release.
  struct Step {
    std::int32_t kind, qualifier;
    const char* posted;  // nullptr: nothing
  } steps[] = {
      {0, 1, nullptr},  // a qualifier: nothing
      {0, 0, "(1,0)"},  {5, 0, "(1,0)"},  // kind 5 while tracking posts even when already pressed
      {6, 0, "(0,1)"},  {6, 0, "(0,1)"},  {1, 0, nullptr},  // released while not pressed: nothing
      {5, 0, nullptr},  // tracking ended with the release
      {0, 0, "(1,0)"},  {1, 0, "(0,1)"},
  };
  wexComponent_setState(button_, kWexFocused);
  for (const Step& s : steps) {
    events().clear();
    // Pointer input is answered with 0 whether or not it posted an event.
    EXPECT_EQ(pointer(s.kind, s.qualifier), 0);
    std::vector<std::string> expected;
    if (s.posted) expected.push_back(kPushed + s.posted);
    EXPECT_EQ(events(), expected) << s.kind << "," << s.qualifier;
  }
  wexComponent_setState(button_, kWexEnabled);
  events().clear();
  pointer(0, 0);
  EXPECT_TRUE(events().empty()) << "a button that is not focused ignores the pointer";
  wexComponent_setState(button_, kWexFocused);
  // This press begins a gesture that is left open, so the kind 5 below would post if losing the
  // focus did not end it.
  pointer(0, 0);
  wexComponent_setState(button_, kWexEnabled);
  events().clear();
  pointer(5, 0);
  EXPECT_TRUE(events().empty()) << "losing focus ends the tracking";
}

TEST_F(WexButtonTest, ContentSettersSendTheirMessagesInOrder) {
  ASSERT_EQ(wexButton_setText(button_, u"OK", 2), 0);
  // Kept so that the test can ask for the string again after the image has replaced it.
  WexHandle text = wexButton_getText(button_);
  ASSERT_NE(text, kWexInvalidHandle);
  EXPECT_EQ(wexString_length(text), 2);
  // Two characters of 6 pixels and the insets: 12 + 5 = 17, by chance the same as the height.
  EXPECT_EQ(wexComponent_getPreferredWidth(button_), 12 + 5);
  EXPECT_EQ(wexComponent_getPreferredHeight(button_), 12 + 5);
  // Slot 31 receives the text message, 32 the image and 33 the offscreen image.
  wexButton_setSlot(31, recordingHandler);
  wexButton_setSlot(32, recordingHandler);
  wexButton_setSlot(33, recordingHandler);
  messages().clear();
  wexButton_setImage(button_, 44);
  // The image message carries the new handle and then the old one, while the text message shows a
  // single value, -1 for no text.
  std::vector<std::string> expected = {message(button_, 31, -1), message(button_, 32, 44, -1)};
  EXPECT_EQ(messages(), expected) << "the text goes first";
  EXPECT_EQ(wexButton_getImage(button_), 44);
  EXPECT_EQ(wexButton_getText(button_), kWexInvalidHandle);
  EXPECT_NE(raisedBy([&] { wexString_length(text); }), 0) << "the old text string is deleted";
  messages().clear();
  wexButton_setImage(button_, 45);
  wexButton_setOffscreen(button_, 46);
  // Replacing 44 by 45 is one message, as the kind of content stays the same. Going to the
  // offscreen image first clears the image with -1, 45 and then sets 46.
  expected = {message(button_, 32, 45, 44), message(button_, 32, -1, 45), message(button_, 33, 46, -1)};
  EXPECT_EQ(messages(), expected);
  EXPECT_EQ(wexButton_getImage(button_), kWexInvalidHandle);
  EXPECT_EQ(wexButton_getOffscreen(button_), 46);
  EXPECT_EQ(wexButton_getContentKind(button_), kWexButtonOffscreen);
  messages().clear();
  wexButton_setText(button_, nullptr, 0);
  // Null text of length 0 still clears the other content and sends the text message.
  expected = {message(button_, 33, -1, 46), message(button_, 31, -1)};
  EXPECT_EQ(messages(), expected);
  wexButton_setSlot(31, wexComponent_defaultHandler);
  wexButton_setSlot(33, wexComponent_defaultHandler);
}

// Nine characters of 6 pixels are 54 wide. A width of 40 leaves 40 - 5 = 35 for text, too little
// for all nine, so each word gets a line: 2 * 12 + 5 = 29. A width of 80 leaves 75, which holds
// them in one line: 12 + 5 = 17.
TEST_F(WexButtonTest, PreferredHeightForANarrowWidthWrapsTheText) {
  wexButton_setText(button_, u"aaaa bbbb", 9);
  EXPECT_EQ(wexComponent_getPreferredWidth(button_), 54 + 5);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(button_, 40), 24 + 5) << "two lines at 35 pixels";
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(button_, 80), 17);
  wexComponent_setTruncateMode(button_, 1);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(button_, 40), 17) << "truncated: one line";
}

TEST_F(WexButtonTest, FlagStyleAndSlotChecks) {
  // The pressed flag must be 0 or 1 in both setters; other values raise an error.
  EXPECT_EQ(raisedBy([&] { wexButton_setPressed(button_, 2); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexButton_storePressed(button_, -1); }), kWexErrorBadArgument);
  wexButton_storePressed(button_, 1);
  EXPECT_EQ(wexButton_isPressed(button_), 1);
  struct Case {
    // A property joins a number with row bits, and the kinds allowed depend on the number. All the
    // rows named must accept it: number 8 passes with 0x10000 but fails with 0x10800, which adds a
    // second row.
    std::int32_t property, kind, code;
  } cases[] = {
      {0x800 | 1, 2, 0},       {0x10800 | 1, 3, 0},     {0x200 | 1, 1, kWexErrorBadArgument},
      {1, 1, kWexErrorBadArgument},  // no row
      {0x800 | 2, 4, 0},       {0x800 | 2, 3, kWexErrorBadArgument},  // frame colour kinds 1, 2 or 4
      {0x800 | 3, 4, kWexErrorBadArgument}, {0x10000 | 4, 3, 0},
      {0xA00 | 5, 1, 0},       {0x10000 | 5, 1, kWexErrorBadArgument},  // edges of rows 0 and 1
      {0x10000 | 8, 2, 0},     {0x10800 | 8, 2, kWexErrorBadArgument},  // row 2 alone
      {0x10000 | 9, 1, 0},     {0x10000 | 10, 0, kWexErrorBadArgument},
      {0x800 | 11, 1, kWexErrorBadArgument}, {0x1800 | 3, 1, kWexErrorBadArgument},  // a stray row bit
      {0x1000800 | 3, 1, 0},  // bits above 23 are not looked at
  };
  // setStyle takes no button handle, so a style is not set for this test's button alone.
  for (const Case& c : cases)
    EXPECT_EQ(raisedBy([&] { wexButton_setStyle(c.property, c.kind, 0xFF000000); }), c.code) << std::hex << c.property;
  // Slot 35 is refused, and a null handler is refused even for slot 0.
  EXPECT_EQ(raisedBy([] { wexButton_setSlot(35, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexButton_setSlot(0, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexButton_setKeyHandler(nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexButton_setPointerHandler(nullptr); }), kWexErrorBadArgument);
}

// Painting onto a real surface.
class WexButtonPixelTest : public ::testing::Test {
 protected:
  // The surface is larger than the button, so painting outside the button's bounds shows up as a
  // difference.
  WexButtonPixelTest() : host_(80, 50) {}
  void SetUp() override {
    wexButton_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, host_.ops()), 0);
    wexSetEventListener(recordEvents);
    button_ = wexButton_create(0);
    wexComponent_setLocation(button_, kX, kY);
    wexComponent_setSize(button_, kW, kH);
  }
  void TearDown() override {
    wexButton_delete(button_);
    wexToolkit_stop();
  }
  // Clears before painting; the tests draw their expected picture after this call.
  void paint() {
    host_.clear();
    wexComponent_paint(button_, host_.graphics());
  }
  // The frame, shadow and face of a row: not pressed or pressed.
  void expectBody(bool focused, bool pressed) {
    // Light and dark change sides when the button is both focused and pressed; the grey shadow
    // below follows the pressed state alone.
    std::uint32_t light = 0xC0C0C0, dark = 0x000000, grey = 0x808080;
    std::uint32_t topLeft = focused && pressed ? dark : light, bottomRight = focused && pressed ? light : dark;
    // The top line stops one pixel short because the right line, starting at kY, owns that corner.
    // The bottom line runs the full width and owns both lower corners.
    host_.expectHLine(kX, kX + kW - 2, kY, topLeft);
    host_.expectVLine(kX, kY + 1, kY + kH - 2, topLeft);
    host_.expectHLine(kX, kX + kW - 1, kY + kH - 1, bottomRight);
    host_.expectVLine(kX + kW - 1, kY, kY + kH - 1, bottomRight);
    if (pressed) {
      // A pressed button has its shadow inside the top and left edges; one that is not pressed has
      // it inside the bottom and right edges.
      host_.expectHLine(kX + 1, kX + kW - 2, kY + 1, grey);
      host_.expectVLine(kX + 1, kY + 1, kY + kH - 2, grey);
    } else {
      host_.expectHLine(kX + 1, kX + kW - 2, kY + kH - 2, grey);
      host_.expectVLine(kX + kW - 2, kY + 1, kY + kH - 2, grey);
    }
  }
  // The button covers columns 10 to 49 and rows 8 to 27, with free space on all sides.
  static constexpr int kX = 10, kY = 8, kW = 40, kH = 20;
  PixelHost host_;
  WexHandle button_ = kWexInvalidHandle;
};

TEST_F(WexButtonPixelTest, UnfocusedButtonHasLightTopLeftDarkBottomRightAndNoFocusFrame) {
  wexComponent_setBackground(button_, 0xFF00FF00);
  paint();
  // The face is 37 by 17, from column 11 to 47 and row 9 to 25. That leaves column 48 and row 26
  // for the shadow.
  host_.expectFill(kX + 1, kY + 1, kW - 3, kH - 3, 0x00FF00);
  expectBody(false, false);
  EXPECT_EQ(host_.differences(), "");
}

TEST_F(WexButtonPixelTest, FocusedAndPressedRowsSwapTheEdgesAndMoveTheFace) {
  wexComponent_setBackground(button_, 0xFF00FF00);
  // A solid focus frame in the row's own colour, so that the picture is exact.
  wexButton_setStyle(0x10800 | 1, 2, 0);
  wexButton_setStyle(0x10800 | 2, 1, 0xFFFF0000);
  wexComponent_setState(button_, kWexFocused);
  for (bool pressed : {false, true}) {
    wexButton_storePressed(button_, pressed ? 1 : 0);
    paint();
    // t is where the face starts: pressed, it moves from 1 to 2 to make room for the shadow at the
    // top and left. d is the one pixel by which the content follows.
    int t = pressed ? 2 : 1, d = pressed ? 1 : 0;
    host_.expectFill(kX + t, kY + t, kW - 3, kH - 3, 0x00FF00);
    expectBody(true, pressed);
    // The content rectangle (insets 2, 2, 3, 3) moved by the press, outlined.
    int cx = kX + 2 + d, cy = kY + 2 + d, cw = kW - 5, ch = kH - 5;
    // Line ends are inclusive, hence the - 1: a content 35 wide starting at column 12 ends at
    // column 46.
    host_.expectHLine(cx, cx + cw - 1, cy, 0xFF0000);
    host_.expectHLine(cx, cx + cw - 1, cy + ch - 1, 0xFF0000);
    host_.expectVLine(cx, cy, cy + ch - 1, 0xFF0000);
    host_.expectVLine(cx + cw - 1, cy, cy + ch - 1, 0xFF0000);
    EXPECT_EQ(host_.differences(), "") << "pressed " << pressed;
  }
}

TEST_F(WexButtonPixelTest, DefaultFocusFrameIsDottedInTheTextColour) {
  wexComponent_setState(button_, kWexFocused);
  paint();
  expectBody(true, false);
  int cx = kX + 2, cy = kY + 2, cw = kW - 5, ch = kH - 5;
  // The content is 35 by 15, so the frame has 2 * 50 - 4 = 96 pixels, each corner counted once.
  int perimeter = 2 * (cw + ch) - 4;
  // Top and bottom rows are counted in full and the sides without their ends, so no corner is
  // counted twice: 35 + 35 + 13 + 13 = 96.
  int black = host_.count(cx, cy, cw, 1, 0) + host_.count(cx, cy + ch - 1, cw, 1, 0) +
              host_.count(cx, cy + 1, 1, ch - 2, 0) + host_.count(cx + cw - 1, cy + 1, 1, ch - 2, 0);
  // Four of five pixels black would be about 76 of 96. Four are allowed for where the pattern
  // meets the corners, which gives a floor of 72. Staying below 96 shows that there are gaps.
  EXPECT_GE(black, perimeter * 4 / 5 - 4) << "four pixels on, one off";
  EXPECT_LT(black, perimeter);
  EXPECT_EQ(host_.count(cx + 1, cy + 1, cw - 2, ch - 2, 0), 0) << "nothing inside the frame";
  // Outside the focus frame the picture is exact.
  EXPECT_EQ(host_.differences(0, 0, 80, cy), "");
  // Compares the rows from 25 down to the surface's end; the call before it covers rows 0 to 9.
  // The rows with the focus frame are left to the counts above.
  EXPECT_EQ(host_.differences(0, cy + ch, 80, 50 - cy - ch), "");
}

TEST_F(WexButtonPixelTest, TextIsCentredInTheContentAndGreyWhenDisabled) {
  wexButton_setText(button_, u"Hi", 2);
  std::int32_t font = host_.font();
  // The sizes come from the host's real font, since the 6 by 12 font of the tests above does not
  // apply here.
  std::int32_t tw = host_.ops()->getCharsWidth(font, u"Hi", 2), th = host_.ops()->getFontHeight(font);
  // A text of no width would make the position check below meaningless.
  ASSERT_GT(tw, 0);
  int cw = kW - 5, ch = kH - 5;
  struct Case {
    std::int32_t state;
    std::uint32_t text;
  } cases[] = {{kWexEnabled, 0x000000}, {kWexDisabled, 0xDFDFDF}};
  for (const Case& c : cases) {
    wexComponent_setState(button_, c.state);
    paint();
    expectBody(false, false);
    // The text is centred in the content of 35 by 15, whose corner lies 2 pixels inside the
    // button.
    host_.expectText(u"Hi", kX + 2 + (cw - tw) / 2, kY + 2 + (ch - th) / 2, c.text);
    EXPECT_EQ(host_.differences(), "") << "state " << c.state;
    // Two pictures that both lack the text would also match, so this makes sure that some text
    // pixels are there.
    EXPECT_GT(host_.count(kX + 2, kY + 2, cw, ch, c.text), 3);
  }
}

TEST_F(WexButtonPixelTest, ImageContentIsCentredAndMovesWithThePress) {
  gfxtest::Surface image(GFX_FORMAT_RGB555, 10, 6);
  image.fillRaw(rgb555(0xFF0000));
  wexButton_setImage(button_, RkImageToHandle(image.get()));
  // Size comes from the surface: 10 + 5 = 15 wide and 6 + 5 = 11 high.
  EXPECT_EQ(wexComponent_getPreferredWidth(button_), 10 + 5);
  EXPECT_EQ(wexComponent_getPreferredHeight(button_), 6 + 5);
  wexButton_setStyle(0x10800 | 1, 3, 0);  // no focus frame
  wexComponent_setState(button_, kWexFocused);
  for (bool pressed : {false, true}) {
    wexButton_storePressed(button_, pressed ? 1 : 0);
    paint();
    int t = pressed ? 2 : 1, d = pressed ? 1 : 0;
    host_.expectFill(kX + t, kY + t, kW - 3, kH - 3, 0xFFFFFF);
    expectBody(true, pressed);
    // Halves are rounded down: x is 10 + 2 + 25 / 2 = 24 and y is 8 + 2 + 9 / 2 = 14. Pressed,
    // both grow by one.
    host_.expectFill(kX + 2 + d + (kW - 5 - 10) / 2, kY + 2 + d + (kH - 5 - 6) / 2, 10, 6, 0xFF0000);
    EXPECT_EQ(host_.differences(), "") << "pressed " << pressed;
  }
}

TEST_F(WexButtonPixelTest, FocusedButtonInAContainerThatIsNotActiveUsesRowZero) {
  WexHandle parent = createContainer();
  wexContainer_addChild(parent, 0, button_);
  // The container is focused but not active, so the button's own focused state must not show in
  // its edges.
  wexComponent_setState(parent, kWexFocused);
  wexComponent_setState(button_, kWexFocused);
  paint();
  expectBody(false, false);
  EXPECT_EQ(host_.differences(), "") << "no focus frame, unfocused edges";
  // Nothing but the container's state changes here, and that alone brings the focus frame on.
  wexComponent_setState(parent, kWexActive);
  paint();
  // The dotted top row has up to 35 pixels, most of them black, so more than 10 proves the frame
  // without fixing the dot pattern.
  EXPECT_GT(host_.count(kX + 2, kY + 2, kW - 5, 1, 0), 10) << "the active container's focused button: a frame";
  // Takes the button out of the container before TearDown deletes it.
  wexContainer_removeChild(parent, 0);
}

}  // namespace
