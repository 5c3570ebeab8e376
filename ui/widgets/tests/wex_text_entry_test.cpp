// The text input part and the text box: the text and maximum-size rules as a table, the
// input session through the input-method window (occupy, open, confirm or cancel, the
// text cut back to the maximum, the events Java sees), and the box's painting; the date
// field's value, modes, keys and the opening of its editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/ime/ime_window.h"
#include "ui/widgets/wex_date_field.h"
#include "ui/widgets/wex_text_box.h"
#include "ui/widgets/wex_text_input.h"

using namespace wextest;

namespace {

// Drives the text box and the date field from both ends: as the user, through keys and typed text,
// and as the Java side, through answers to the events they post. The fixture starts the toolkit on
// a fake host, plugs in this view as the input-method window and records each event in posted(). A
// typical path is select(), an occupy-screen request, grantScreen() calling the recorded callback,
// the view being shown, and then confirm or cancel. The event list is shared and static, so tests
// clear it just before the step whose events they check.
class FakeView : public ImeWindowView {
 public:
  void clientRect(std::int32_t* x, std::int32_t* y, std::int32_t* right, std::int32_t* bottom) override {
    *x = *y = 0;
    *right = 240;
    *bottom = 300;
  }
  // Keeps what the window was asked to show. The initial text is not copied to typed, so a test
  // sets typed itself before it confirms.
  void show(const ImeLayout&, const std::u16string& text, std::int32_t max, bool password, bool, bool) override {
    shown = true;
    initial = text;
    maxChars = max;
    this->password = password;
  }
  void move(const ImeLayout&) override { ++moves; }
  void hide() override { shown = false; }
  void showAgain() override { shown = true; }
  std::u16string text() override { return typed; }

  bool shown = false, password = false;
  std::u16string initial, typed;
  std::int32_t maxChars = 0, moves = 0;
};

// The callback is kept with the event's values so that a test can answer long after the listener
// has returned.
struct Posted {
  std::int32_t id, p1, p2;
  WexResponseCallback callback;
};
std::vector<Posted>& posted() {
  static std::vector<Posted> events;
  return events;
}

std::u16string textOf(WexHandle text) {
  if (text == kWexInvalidHandle) return u"<none>";
  const char16_t* units = wexString_lockChars(text);
  std::u16string s(units, static_cast<std::size_t>(wexString_length(text)));
  wexString_unlockChars(text);
  return s;
}

class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wexTextBox_install();
    wexDateField_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    // The list outlives a single test, so events left by the previous one are dropped here.
    posted().clear();
    wexSetEventListener([](WexResponseCallback callback, WexEventRecord* e) -> std::int32_t {
      posted().push_back({e->id, e->p1, e->p2, callback});
      return 1;
    });
    ImeWindowSetView(&view_);
    box_ = wexTextBox_create(7);
  }
  // The order matters: the windows are hidden while the view is still attached, the view is
  // detached before the fixture that owns it goes away, and the box is deleted while the toolkit
  // still runs. The handle check covers a SetUp() that stopped before creating the box.
  void TearDown() override {
    ImeWindowHideAll();
    ImeWindowSetView(nullptr);
    if (box_ != kWexInvalidHandle) wexTextBox_delete(box_);
    wexToolkit_stop();
  }
  void setText(const std::u16string& s) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(wexTextInput_setText(box_, s.data(), static_cast<std::int32_t>(s.size())), 0);
  }
  std::vector<std::int32_t> ids() {
    std::vector<std::int32_t> out;
    for (const Posted& p : posted()) out.push_back(p.id);
    return out;
  }
  // Answers the occupy-screen request as the Java side does.
  void grantScreen() {
    // The first request in the list is answered, so a test must clear older ones before asking
    // again and must not clear the list between request and answer.
    for (const Posted& p : posted())
      if (p.id == kWexEventOccupyScreen) {
        std::int32_t response[7] = {p.id, box_, 0, 0, 0, 0, 0};
        p.callback(response);
        // Returning at once matters: the callback may post new events, which can reallocate the
        // vector this loop walks.
        return;
      }
    FAIL() << "no occupy-screen request";
  }
  void select(WexHandle h) {
    WexKeyRecord key{h, kWexKeyClicked, kWexKeySelect, 0};
    wexComponent_processKey(&key);
  }

  FakeView view_;
  WexHandle box_ = kWexInvalidHandle;
};

TEST_F(TextEntryTest, TextAndMaximumRules) {
  struct Case {
    const char* what;
    std::int32_t max;  // -1 none
    std::u16string initial;
    std::function<void(WexHandle)> op;
    std::int32_t error;
    std::u16string text;
  };
  // A refused call raises 3 and leaves the text whole: inserting 2 units after 9 with a maximum of
  // 10 adds neither, rather than cutting to fit. Lowering the maximum, by contrast, does cut the
  // text.
  const Case cases[] = {
      {"set above the maximum", 10, u"", [](WexHandle h) { wexTextInput_setText(h, u"12345678901", 11); }, 3, u""},
      {"insert past the maximum", 10, u"123456789", [](WexHandle h) { wexTextInput_insert(h, u"ab", 2, 0); }, 3,
       u"123456789"},
      {"insert in the middle, growing", -1, u"abcd", [](WexHandle h) { wexTextInput_insert(h, u"XYZ", 3, 2); }, 0,
       u"abXYZcd"},
      {"insert beyond the end", -1, u"abcd", [](WexHandle h) { wexTextInput_insert(h, u"X", 1, 5); }, 3, u"abcd"},
      {"negative count", -1, u"ab", [](WexHandle h) { wexTextInput_insert(h, u"X", -1, 0); }, 3, u"ab"},
      {"lowering the maximum keeps the start", 20, u"abcdefghij", [](WexHandle h) { wexTextInput_setMaxSize(h, 5); },
       0, u"abcde"},
      {"delete a range", -1, u"abcdef", [](WexHandle h) { wexTextInput_delete(h, 1, 3); }, 0, u"aef"},
      {"a maximum below -1", -1, u"ab", [](WexHandle h) { wexTextInput_setMaxSize(h, -2); }, 3, u"ab"},
      {"capital mode 3", -1, u"ab", [](WexHandle h) { wexTextInput_setCapitalMode(h, 3); }, 3, u"ab"},
      {"a flag of 2", -1, u"ab", [](WexHandle h) { wexTextInput_setPassword(h, 2); }, 3, u"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new box so that a maximum or text from the case before cannot affect it.
    if (box_ != kWexInvalidHandle) wexTextBox_delete(box_);
    box_ = wexTextBox_create(0);
    if (c.max >= 0) {
      // The setter returns the maximum now in force, which can be lower than the one asked for, as
      // the 6000 below shows.
      EXPECT_EQ(wexTextInput_setMaxSize(box_, c.max), c.max);
    }
    if (!c.initial.empty()) setText(c.initial);
    EXPECT_EQ(raisedBy([&] { c.op(box_); }), c.error);
    EXPECT_EQ(textOf(wexTextInput_getText(box_)), c.text);
  }
  EXPECT_EQ(wexTextInput_setMaxSize(box_, 6000), kImeMaxSize) << "the window's limit";
  EXPECT_EQ(wexTextInput_setMaxSize(box_, -1), -1);
  EXPECT_EQ(wexTextInput_getMaxSize(box_), -1) << "removing the maximum drops it";
  // 6001 units go in whole, which shows that no hidden limit remains once the maximum is -1.
  setText(std::u16string(6001, u'x'));
  EXPECT_EQ(wexString_length(wexTextInput_getText(box_)), 6001);
}

TEST_F(TextEntryTest, EveryTextChangeTellsTheClassAndClampsTheCaret) {
  // Static because the handler is a lambda without captures; it is cleared first since it keeps
  // its contents between runs.
  static std::vector<std::int32_t> seen;
  seen.clear();
  wexTextBox_setMessageHandler(kWexMsgTextChanged, [](WexMessage* m) {
    seen.push_back(m->id);
    // The message is passed on to the normal handler, so the box still does its own work while
    // being watched.
    return wexTextBox_handler(m);
  });
  setText(u"abcdef");
  wexTextInput_setCaretPosition(box_, 6);
  wexTextInput_delete(box_, 0, 0);
  // The two messages come from setText() and the empty delete; moving the caret sends none.
  EXPECT_EQ(seen.size(), 2u) << "a delete of nothing still reports the text";
  wexTextInput_delete(box_, 0, 4);
  // Deleting 4 of 6 units leaves "ef", so the caret at 6 is pulled back to the new end, 2.
  EXPECT_EQ(wexTextInput_getCaretPosition(box_), 2);
  wexTextBox_setMessageHandler(kWexMsgTextChanged, wexTextBox_handler);
  ASSERT_EQ(wexTextInput_setTitle(box_, u"", 0), 0);
  EXPECT_EQ(wexTextInput_part(box_).title, kWexInvalidHandle) << "an empty title is no title";
  EXPECT_EQ(raisedBy([] { wexTextBox_setMessageHandler(46, wexTextBox_handler); }), 3);
}

TEST_F(TextEntryTest, ConfirmedEntryComesBackCutToTheMaximum) {
  wexTextInput_setMaxSize(box_, 10);
  setText(u"a\nb");
  wexComponent_setState(box_, kWexFocused);
  // Drops the events of the set-up, so that the next check sees just those caused by the key.
  posted().clear();
  select(box_);
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{kWexEventOccupyScreen, kWexEventOccupyInput}));
  EXPECT_FALSE(view_.shown) << "the window waits for Java to grant the screen";
  grantScreen();
  ASSERT_TRUE(view_.shown);
  // The line feed reaches the window as a six-character escape, so 3 units become 8.
  EXPECT_EQ(view_.initial, u"a\\u000ab");
  // 2 * 10 = 20, so the control accepts more than the box will keep; the cut to 10 comes when the
  // text is taken back.
  EXPECT_EQ(view_.maxChars, 20) << "twice the maximum in the control";
  EXPECT_EQ(wexTextInput_isInputMethodOpen(box_), 1);
  view_.typed = u"0123456789abcdefghij";
  ImeWindowConfirm();
  // Cleared after the confirm, so the list checked below holds just what ending the active state
  // posts.
  posted().clear();
  select(box_);  // the Java side ends the active state when it hears of the entry's end
  EXPECT_FALSE(view_.shown);
  EXPECT_EQ(wexComponent_getState(box_), kWexFocused);
  EXPECT_EQ(textOf(wexTextInput_getText(box_)), u"0123456789");
  ASSERT_FALSE(posted().empty());
  // The text event comes before the releases and carries the handle of the text already stored.
  EXPECT_EQ(posted()[0].id, kWexEventClassFirst);
  EXPECT_EQ(posted()[0].p1, wexTextInput_getText(box_));
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{kWexEventClassFirst, kWexEventReleaseScreen, kWexEventRepaintScreen,
                                              kWexEventReleaseInput}));
  EXPECT_EQ(ImeWindowGetShownFlag(), 0);
}

TEST_F(TextEntryTest, SelectWaitsWhileARepaintRequestIsQueued) {
  // Static so that the query, a lambda without captures, can read it and the test can change the
  // answer between two keys.
  static std::int32_t pending;
  pending = 1;
  wexTextBox_setRepaintPendingQuery([] { return pending; });
  wexComponent_setState(box_, kWexFocused);
  posted().clear();
  select(box_);
  EXPECT_EQ(wexComponent_getState(box_), kWexFocused);
  EXPECT_TRUE(posted().empty());
  pending = 0;
  select(box_);
  EXPECT_EQ(wexComponent_getState(box_), kWexActive);
  // Takes the query away again, so that it does not hold back keys in later tests.
  wexTextBox_setRepaintPendingQuery(nullptr);
}

TEST_F(TextEntryTest, CancelLateAnswerAndSmoothPolicyLeaveTheText) {
  setText(u"keep");
  wexComponent_setState(box_, kWexFocused);
  select(box_);
  grantScreen();
  view_.typed = u"typed";
  ImeWindowCancel();
  posted().clear();
  // Leaving the active state is what closes the session. After a cancel no text event is posted,
  // just the two releases and the repaint.
  wexComponent_setState(box_, kWexFocused);
  EXPECT_EQ(textOf(wexTextInput_getText(box_)), u"keep");
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{kWexEventReleaseScreen, kWexEventRepaintScreen, kWexEventReleaseInput}));

  // Leaving the active state before Java answered: the late answer opens nothing.
  posted().clear();
  wexComponent_setState(box_, kWexActive);
  wexComponent_setState(box_, kWexFocused);
  // The request is still in the list though the box is no longer active, so this plays an answer
  // that arrives too late.
  grantScreen();
  EXPECT_FALSE(view_.shown);
  EXPECT_EQ(wexTextInput_isInputMethodOpen(box_), 0);

  // A change from Java while the window is open ends the entry first.
  posted().clear();
  wexComponent_setState(box_, kWexActive);
  grantScreen();
  ASSERT_TRUE(view_.shown);
  // Any change would do to show the rule: the setter closes the window and puts the box back to
  // focused.
  wexTextInput_setPassword(box_, 1);
  EXPECT_FALSE(view_.shown);
  EXPECT_EQ(wexComponent_getState(box_), kWexFocused);

  // Smooth components never open the window through the state rule.
  posted().clear();
  wexComponent_setFocusPolicy(box_, kWexFocusSmooth);
  wexComponent_setState(box_, kWexActive);
  for (std::int32_t id : ids()) EXPECT_NE(id, kWexEventOccupyScreen);
}

TEST_F(TextEntryTest, PaintsTheSunkenFrameAndStarsForAPassword) {
  setText(u"abc\nde");
  EXPECT_EQ(wexComponent_getPreferredWidth(box_), 240) << "at least the screen width";
  // Two lines of 12 pixels, plus 4 above and 3 below the content.
  EXPECT_EQ(wexComponent_getPreferredHeight(box_), 24 + 7);
  wexTextInput_setPassword(box_, 1);
  wexComponent_setLocation(box_, 10, 20);
  wexComponent_setSize(box_, 40, 40);
  host().drawn.clear();
  wexComponent_paint(box_, 9);
  // Content (14, 24, 33, 33): one 6-pixel star a unit, the line feed starting a new line.
  std::vector<std::string> stars;
  for (const std::string& d : host().drawn)
    if (d.rfind("chars", 0) == 0) stars.push_back(d);
  // The stars advance by 6 from x 14, and the second line starts 12 lower, at 36. The line feed
  // itself gets no star.
  EXPECT_EQ(stars, (std::vector<std::string>{"chars * 14,24", "chars * 20,24", "chars * 26,24", "chars * 14,36",
                                             "chars * 20,36"}));
  // The background reaches one pixel past the content on each side: 33 + 2 = 35.
  EXPECT_NE(std::find(host().drawn.begin(), host().drawn.end(), "fillRect 13,23,35,35"), host().drawn.end());
  wexComponent_setState(box_, kWexDisabled);
  wexComponent_paint(box_, 9);
  EXPECT_EQ(host().color, kWexTextBoxDisabledText);
}

class DateFieldTest : public TextEntryTest {
 protected:
  void SetUp() override {
    TextEntryTest::SetUp();
    field_ = wexDateField_create(3);
  }
  void TearDown() override {
    // The field goes before the base TearDown() stops the toolkit.
    wexDateField_delete(field_);
    TextEntryTest::TearDown();
  }
  // Paints afresh and returns each drawn text as "TEXT x,y": substr(6) drops the "chars " prefix.
  // The list is cleared first so that earlier paints are not counted.
  std::vector<std::string> lines() {
    host().drawn.clear();
    wexComponent_paint(field_, 9);
    std::vector<std::string> out;
    for (const std::string& d : host().drawn)
      if (d.rfind("chars", 0) == 0) out.push_back(d.substr(6));
    return out;
  }
  WexHandle field_ = kWexInvalidHandle;
};

TEST_F(DateFieldTest, ValueModesAndLines) {
  wexComponent_setSize(field_, 200, 40);
  wexDateField_setInputMode(field_, kWexDateModeDateTime);
  EXPECT_EQ(lines(), (std::vector<std::string>{"<date> 2,2", "<time> 2,14"}));
  // With no value set, reading a part of it raises 5 instead of returning a default.
  EXPECT_EQ(raisedBy([&] { wexDateField_getYear(field_); }), 5);
  wexDateField_setTime(field_, 2006, 0, 1, 13, 5);
  // Months count from 0, so 0 is January, and hour 13 is shown as 01 PM while getHour() still
  // gives 13.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Sun, 01 Jan 2006 2,2", "01:05:00 PM 2,14"}));
  EXPECT_EQ(wexDateField_getHour(field_), 13);
  // Month 9 is October: the 10th is one of the days, 5 to 14 October 1582, that the change to the
  // Gregorian calendar skipped.
  EXPECT_EQ(raisedBy([&] { wexDateField_setValue(field_, 1582, 9, 10, 0, 0); }), 3);
  EXPECT_EQ(raisedBy([&] { wexDateField_setInputMode(field_, 4); }), 3);
  EXPECT_EQ(wexDateField_getFocusedLine(field_), kDateFieldDateLine);
  wexDateField_setInputMode(field_, kWexDateModeTime);
  EXPECT_EQ(wexDateField_getFocusedLine(field_), kDateFieldTimeLine) << "time mode focuses the time line";
  wexDateField_setInputMode(field_, kWexDateModeDateTime);
  EXPECT_EQ(wexDateField_getFocusedLine(field_), kDateFieldTimeLine) << "date and time mode keeps it";
  wexDateField_invalidate(field_);
  EXPECT_EQ(wexDateField_isSet(field_), 0);
  EXPECT_EQ(wexComponent_getPreferredHeight(field_), 24 + 4);
}

TEST_F(DateFieldTest, KeysMoveBetweenLinesAndSelectAsksForTheScreen) {
  wexDateField_setInputMode(field_, kWexDateModeDateTime);
  wexComponent_setState(field_, kWexFocused);
  EXPECT_EQ(wexComponent_getState(field_), kWexActive) << "a smooth field is active at once";
  WexKeyRecord down{field_, 3, 19, 0};
  EXPECT_EQ(wexComponent_processKey(&down), 1);
  EXPECT_EQ(wexDateField_getFocusedLine(field_), kDateFieldTimeLine);
  posted().clear();
  select(field_);
  // The field asks for input before the screen, the reverse of the text box's order.
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{kWexEventOccupyInput, kWexEventOccupyScreen}));
  // The editor counts as open from the request on, before the screen is granted, which is why a
  // second select raises 5.
  EXPECT_EQ(wexDateField_isEditorOpen(field_), 1);
  EXPECT_EQ(raisedBy([&] { select(field_); }), 5) << "opening an open editor";
  // Without a screen surface the editor cannot draw: the editing ends at once.
  posted().clear();
  Posted occupy{};
  occupy.callback = nullptr;
  // Closes the editor by hand so that the next select can open it again and post a new request.
  wexDateField_setEditorOpen(field_, 0);
  select(field_);
  for (const Posted& p : posted())
    if (p.id == kWexEventOccupyScreen) occupy = p;
  ASSERT_NE(occupy.callback, nullptr);
  // The request was copied out above, so the list can be emptied before the answer and then holds
  // just what the answer causes.
  posted().clear();
  std::int32_t response[7] = {kWexEventOccupyScreen, field_, 0, 0, 0, 0, 0};
  occupy.callback(response);
  EXPECT_EQ(ids(), (std::vector<std::int32_t>{kWexEventReleaseScreen, kWexEventReleaseInput, kWexEventRepaintScreen}));
  EXPECT_EQ(wexDateField_isEditorOpen(field_), 0);
}

}  // namespace
