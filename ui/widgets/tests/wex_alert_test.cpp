// The alert: type checks, the column layout of ticker, title, image, message and
// gauge, scrolling by keys in 12-pixel steps, the image kinds replacing each other,
// the title's removal, the screen size it keeps, the children's events stopping at
// it, and the painted background, image and message against pictures built from its
// drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/porting/rk_graphics.h"
#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_pixel_host.h"
#include "ui/widgets/wex_alert.h"
#include "ui/widgets/wex_gauge.h"
#include "ui/widgets/wex_title_ticker.h"

using namespace wextest;

namespace {

// One log for all tests of the process, so each SetUp clears it before the listener is set.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// Writes an event as "handle:id", which is enough to tell a child's event from the alert's own;
// the parameters p1 and p2 are left out.
std::int32_t recordEvents(WexResponseCallback, WexEventRecord* e) {
  events().push_back(std::to_string(e->handle) + ":" + std::to_string(e->id));
  return 1;
}

// The alert tests also create tickers, titles and gauges, so those classes are installed too. Both
// fixtures call this before wexToolkit_start.
void installClasses() {
  wexAlert_install();
  wexTitleTicker_install();
  wexGauge_install();
}

// Lines of one character each: n lines of the test font's 12 pixels.
std::u16string lines(int n) {
  // The last line gets no line feed, so n lines take 2n - 1 units: 59 for 30 lines and 79 for 40,
  // the lengths the tests pass.
  std::u16string text;
  for (int i = 0; i < n; ++i) text += i + 1 < n ? u"a\n" : u"a";
  return text;
}

// Starts the toolkit on the recording test host and gives each test a fresh alert with user data
// 4.
class WexAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installClasses();
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    events().clear();
    wexSetEventListener(recordEvents);
    alert_ = wexAlert_create(4);
    ASSERT_NE(alert_, kWexInvalidHandle);
    // The alert does not take this size: the first test reads 240 by 300 right after it.
    wexComponent_setSize(alert_, 10, 10);
  }
  void TearDown() override {
    // Destroys whatever alert_ holds, so a test that destroys the alert itself must store a new
    // one.
    wexAlert_destroy(alert_);
    wexToolkit_stop();
  }
  void key(std::int32_t kind, std::int32_t code) {
    WexKeyRecord k{alert_, kind, code, 0};
    wexComponent_processKey(&k);
  }
  // Asks the alert by message for its scroll offset, in pixels from the top of the column.
  std::int32_t viewY() { return wexComponent_send(alert_, kWexAlertMsgViewY); }
  WexHandle alert_ = kWexInvalidHandle;
};

TEST_F(WexAlertTest, KeepsTheScreenSizeWhateverItIsGiven) {
  EXPECT_EQ(wexComponent_getType(alert_), kWexAlertType);
  EXPECT_EQ(wexComponent_getUserData(alert_), 4);
  EXPECT_EQ(wexComponent_getWidth(alert_), 240);
  EXPECT_EQ(wexComponent_getHeight(alert_), 300);
  // A later size is ignored as well, and the preferred and minimum sizes follow the screen too.
  wexComponent_setSize(alert_, 100, 50);
  EXPECT_EQ(wexComponent_getWidth(alert_), 240);
  EXPECT_EQ(wexComponent_getHeight(alert_), 300);
  EXPECT_EQ(wexComponent_getPreferredWidth(alert_), 240);
  EXPECT_EQ(wexComponent_getMinimumHeight(alert_), 300);
  EXPECT_EQ(wexComponent_getFocusPolicy(alert_), kWexFocusSmooth);
}

TEST_F(WexAlertTest, TypeMustBeOneOfTheSix) {
  struct Case {
    std::int32_t type, code;
  } cases[] = {{5, 0}, {1, 0}, {0, 0}, {6, kWexErrorBadArgument}, {-1, kWexErrorBadArgument}};
  // raisedBy answers the error code raised by the call, 0 when there is none. The valid types are
  // 0 to 5, so both ends and their outer neighbours are tried.
  for (const Case& c : cases) EXPECT_EQ(raisedBy([&] { wexAlert_setType(alert_, c.type); }), c.code) << c.type;
  // The last type accepted in the table was 0; the refused 6 and -1 must have left it alone.
  EXPECT_EQ(wexAlert_getType(alert_), 0);
  EXPECT_EQ(wexAlert_setType(alert_, 3), 0);
  EXPECT_EQ(wexAlert_getType(alert_), 3);
}

TEST_F(WexAlertTest, LongMessageScrollsInTwelvePixelStepsUpToItsEnd) {
  // 30 lines of 12 pixels make 360, against a viewport of 300, so the offset can grow to 60 at
  // most.
  ASSERT_EQ(wexAlert_setMessage(alert_, lines(30).data(), 59), 0);
  EXPECT_EQ(wexComponent_send(alert_, kWexAlertMsgClientHeight), 360);
  EXPECT_EQ(wexComponent_send(alert_, kWexAlertMsgViewportHeight), 300);
  EXPECT_EQ(wexComponent_send(alert_, kWexAlertMsgClientWidth), 240);
  key(3, 19);
  EXPECT_EQ(viewY(), 0) << "keys scroll only while the alert is active";
  // With the smooth focus policy, setting the focused state makes the alert active at once, which
  // the keys need.
  wexComponent_setState(alert_, kWexFocused);
  ASSERT_EQ(wexComponent_getState(alert_), kWexActive);
  // Kinds 2 and 3 scroll, kinds 0 and 1 do not. Code 19 moves down and 17 up by 12, while 18 does
  // nothing. The offset climbs 12, 24, 36, 48, 60 and stays at 60 on the next key, then goes back
  // to 48 and 36.
  struct Step {
    std::int32_t kind, code, viewY;
  } steps[] = {{3, 19, 12}, {2, 19, 24}, {0, 19, 24}, {1, 19, 24}, {3, 19, 36}, {3, 19, 48},
               {3, 19, 60}, {3, 19, 60}, {3, 17, 48}, {2, 17, 36}, {3, 18, 36}};
  for (const Step& s : steps) {
    key(s.kind, s.code);
    EXPECT_EQ(viewY(), s.viewY) << s.kind << "," << s.code;
  }
  // Without ticker, title and image the text starts at 0, so an offset of 36 puts it at -36.
  EXPECT_EQ(wexAlert_part(alert_).textY, -36) << "the text moved with the view";
  // One line of 12 pixels fits in 300, so the old offset of 36 must be dropped with the old
  // message.
  wexAlert_setMessage(alert_, u"short", 5);
  EXPECT_EQ(viewY(), 0) << "a message that fits: no scrolling";
  key(3, 19);
  EXPECT_EQ(viewY(), 0);
  // Null text is an error with a length above zero, but with length 0 it takes the message away
  // and the column becomes 0 high.
  EXPECT_EQ(raisedBy([&] { wexAlert_setMessage(alert_, nullptr, 3); }), kWexErrorBadArgument);
  wexAlert_setMessage(alert_, nullptr, 0);
  EXPECT_EQ(wexAlert_getMessage(alert_), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_send(alert_, kWexAlertMsgClientHeight), 0);
}

// The parts are set in the order gauge, title, ticker, yet the children must come out as ticker,
// title, gauge: their place follows from their role and not from the order of the calls.
TEST_F(WexAlertTest, ColumnOfTickerTitleImageMessageAndGauge) {
  WexHandle ticker = wexTicker_create(0), gauge = wexGauge_create(0);
  wexAlert_setGauge(alert_, gauge);
  ASSERT_EQ(wexAlert_setTitle(alert_, u"T", 1), 0);
  wexAlert_setTicker(alert_, ticker);
  ASSERT_EQ(wexContainer_getChildCount(alert_), 3);
  EXPECT_EQ(wexContainer_getChild(alert_, 0), ticker);
  EXPECT_EQ(wexContainer_getChild(alert_, 1), wexAlert_getTitle(alert_));
  EXPECT_EQ(wexContainer_getChild(alert_, 2), gauge);
  // Ticker and title heights are read back and not written as numbers, so the positions below hold
  // for whatever heights the widgets choose.
  std::int32_t tickerHeight = wexComponent_getHeight(ticker);
  WexHandle title = wexAlert_getTitle(alert_);
  EXPECT_EQ(wexComponent_getY(title), tickerHeight);
  EXPECT_EQ(wexComponent_getWidth(title), 240);
  std::int32_t top = tickerHeight + wexComponent_getHeight(title);
  // Ticker and title take their room from the viewport; image, message and gauge share what is
  // left.
  EXPECT_EQ(wexComponent_send(alert_, kWexAlertMsgViewportHeight), 300 - top);
  wexAlert_setImage(alert_, 5);  // the test host's image: 240 by 300
  wexAlert_setMessage(alert_, u"ab", 2);
  WexAlertPart p = wexAlert_part(alert_);
  EXPECT_EQ(p.imageX, 0);
  EXPECT_EQ(p.imageY, top);
  // The image is 300 high, so the text starts 300 below top; its single line of 12 puts the gauge
  // at top + 312.
  EXPECT_EQ(p.textY, top + 300);
  EXPECT_EQ(p.textHeight, 12);
  EXPECT_EQ(wexComponent_getY(gauge), top + 312);
  EXPECT_EQ(wexComponent_getWidth(gauge), 74) << "its preferred width";
  EXPECT_EQ(wexComponent_getX(gauge), 0);
  // The client height leaves out ticker and title: 300 for the image, 12 for the text, then the
  // gauge.
  EXPECT_EQ(p.clientHeight, 312 + wexComponent_getHeight(gauge));
  wexComponent_setDirection(alert_, 2);
  EXPECT_EQ(wexComponent_getX(gauge), 240 - 74) << "right to left: the gauge on the right";
  // Removing the title keeps the ticker first.
  wexAlert_setTitle(alert_, nullptr, 0);
  EXPECT_EQ(wexAlert_getTitle(alert_), kWexInvalidHandle);
  // Two children are left, ticker and gauge.
  ASSERT_EQ(wexContainer_getChildCount(alert_), 2);
  EXPECT_EQ(wexContainer_getChild(alert_, 0), ticker);
  // A widget of the wrong class is refused as a bad argument, and so is a null title with a length
  // above zero.
  EXPECT_EQ(raisedBy([&] { wexAlert_setTicker(alert_, gauge); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexAlert_setGauge(alert_, ticker); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexAlert_setTitle(alert_, nullptr, 2); }), kWexErrorBadArgument);
  // The invalid handle detaches the ticker without deleting it. Parent and event hook must both be
  // cleared, since the ticker lives on until the delete at the end.
  wexAlert_setTicker(alert_, kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getParent(ticker), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getEventHook(ticker), nullptr);
  wexAlert_destroy(alert_);
  EXPECT_EQ(wexComponent_getParent(gauge), kWexInvalidHandle) << "the gauge outlives the alert";
  // TearDown destroys alert_, so a new alert has to take the place of the one destroyed above.
  alert_ = wexAlert_create(0);
  wexTicker_delete(ticker);
  wexGauge_destroy(gauge);
}

TEST_F(WexAlertTest, ImageKindsReplaceEachOther) {
  // The slots are set without an alert handle. With the recording handler in both, the order of
  // the image and offscreen messages can be checked.
  wexAlert_setSlot(kWexAlertMsgImage, recordingHandler);
  wexAlert_setSlot(kWexAlertMsgOffscreen, recordingHandler);
  wexAlert_setImage(alert_, 5);
  wexAlert_setOffScreen(alert_, 5);
  EXPECT_EQ(wexAlert_getImage(alert_), kWexInvalidHandle);
  EXPECT_EQ(wexAlert_getOffScreen(alert_), 5);
  wexAlert_setImage(alert_, 5);
  EXPECT_EQ(wexAlert_getOffScreen(alert_), kWexInvalidHandle);
  EXPECT_EQ(wexAlert_getImage(alert_), 5);
  wexAlert_setImage(alert_, 5);  // unchanged: nothing
  // Message 38 carries the image and 39 the offscreen image, each with the new handle before the
  // old one. Setting the offscreen image first sends 38 with -1, 5 to clear the image, then 39
  // with 5, -1. Going back does the same the other way round.
  std::vector<std::string> expected = {message(alert_, 38, 5, -1), message(alert_, 38, -1, 5),
                                       message(alert_, 39, 5, -1), message(alert_, 39, -1, 5),
                                       message(alert_, 38, 5, -1)};
  EXPECT_EQ(messages(), expected);
}

TEST_F(WexAlertTest, ChildEventsStopAtTheAlert) {
  WexHandle gauge = wexGauge_create(0);
  wexAlert_setGauge(alert_, gauge);
  wexComponent_show(alert_, 9);
  wexComponent_show(gauge, 9);
  // Drops what showing the two widgets may have posted, so that the next checks see the gauge's
  // notice alone.
  events().clear();
  wexComponent_notify(gauge, kWexEventClassFirst, 1, 0);
  EXPECT_TRUE(events().empty()) << "a child's own events do not reach Java";
  wexComponent_requestRepaint(gauge);
  // The handle in the entry is the alert's, although the request was made on the gauge.
  std::vector<std::string> expected = {std::to_string(alert_) + ":" + std::to_string(kWexEventRepaint)};
  EXPECT_EQ(events(), expected) << "a child's repaint becomes the alert's";
  // The gauge is detached first, since the alert is still alive when the gauge is destroyed.
  wexAlert_setGauge(alert_, kWexInvalidHandle);
  wexGauge_destroy(gauge);
}

TEST_F(WexAlertTest, HandlerChecks) {
  // Slot number 48 is refused, and a null handler is refused even for slot 0. An alert function
  // given a ticker reports a bad handle, not a bad argument.
  EXPECT_EQ(raisedBy([] { wexAlert_setSlot(48, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexAlert_setSlot(0, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexAlert_setKeyHandler(nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexAlert_setPointerHandler(nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexAlert_setType(wexTicker_create(0), 1); }), kWexErrorBadHandle);
}

// Paints onto a real surface of 240 by 300 and compares it with an expected picture that each test
// draws step by step.
class WexAlertPixelTest : public ::testing::Test {
 protected:
  WexAlertPixelTest() : host_(240, 300) {}
  void SetUp() override {
    installClasses();
    ASSERT_EQ(wexToolkit_start(0, nullptr, host_.ops()), 0);
    wexSetEventListener(recordEvents);
    alert_ = wexAlert_create(0);
    wexComponent_setSize(alert_, 240, 300);
  }
  void TearDown() override {
    wexAlert_destroy(alert_);
    wexToolkit_stop();
  }
  PixelHost host_;
  WexHandle alert_ = kWexInvalidHandle;
};

TEST_F(WexAlertPixelTest, BackgroundImageCentredAndMessageBelowIt) {
  gfxtest::Surface image(GFX_FORMAT_RGB555, 10, 6);
  image.fillRaw(rgb555(0xFF0000));
  wexComponent_setBackground(alert_, 0x0000FF00);  // no alpha: still filled
  wexAlert_setImage(alert_, RkImageToHandle(image.get()));
  wexAlert_setMessage(alert_, u"Hi", 2);
  host_.clear();
  wexComponent_paint(alert_, host_.graphics());
  // The expected picture is drawn in painting order: background first, then what lies on top of
  // it.
  host_.expectFill(0, 0, 240, 300, 0x00FF00);
  // The image is centred across: (240 - 10) / 2 = 115. The message starts at the left edge, right
  // below the image's 6 rows.
  host_.expectFill(115, 0, 10, 6, 0xFF0000);
  host_.expectText(u"Hi", 0, 6, 0x000000);
  EXPECT_EQ(host_.differences(), "");
  // Scrolled down: the column moves up, clipped to the alert.
  wexAlert_setMessage(alert_, lines(40).data(), 79);
  // Everything moves up by 12. The image would cover rows -12 to -7, so the expected picture has
  // none of it.
  wexAlert_scrollBy(alert_, 12);
  host_.clear();
  wexComponent_paint(alert_, host_.graphics());
  host_.expectFill(0, 0, 240, 300, 0x00FF00);
  std::int32_t fh = host_.ops()->getFontHeight(host_.font());
  // Each line is drawn with the line feed that ends it.
  for (int i = 0; i < 40; ++i) host_.expectText(i < 39 ? u"a\n" : u"a", 0, 6 - 12 + i * fh, 0x000000);
  EXPECT_EQ(host_.differences(), "");
}

TEST_F(WexAlertPixelTest, GaugeIsPaintedAsAChildBelowTheMessage) {
  WexHandle gauge = wexGauge_create(0);
  wexAlert_setMessage(alert_, u"Hi", 2);
  wexAlert_setGauge(alert_, gauge);
  wexComponent_setBackground(alert_, 0xFF00FF00);
  host_.clear();
  wexComponent_paint(alert_, host_.graphics());
  std::int32_t fh = host_.ops()->getFontHeight(host_.font());
  // With no ticker, title or image the gauge sits right under the one text line. The coordinates
  // below build on this, hence the assertion.
  ASSERT_EQ(wexComponent_getY(gauge), fh);
  const int gw = 74, gh = wexComponent_getHeight(gauge);
  host_.expectFill(0, 0, 240, 300, 0x00FF00);
  host_.expectText(u"Hi", 0, 0, 0x000000);
  // The gauge's own rules while enabled: no outer frame, a black inner frame, a white inside.
  host_.expectFill(1, fh + 1, gw - 2, gh - 2, 0x000000);
  // The white area lies one pixel inside the black one, which leaves a black frame one pixel wide;
  // the ring outside it keeps the alert's green.
  host_.expectFill(2, fh + 2, gw - 4, gh - 4, 0xFFFFFF);
  EXPECT_EQ(host_.differences(), "");
  wexAlert_setGauge(alert_, kWexInvalidHandle);
  wexGauge_destroy(gauge);
}

}  // namespace
