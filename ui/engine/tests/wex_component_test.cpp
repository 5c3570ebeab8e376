// Component records and messages: the setter rule, range checks, showing and painting,
// the state rule of both focus policies, key routing and the component list.
#include <gtest/gtest.h>

#include <functional>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"

using namespace wextest;

namespace {

// The tests drive one component through the toolkit's functions and compare the whole trace it
// leaves with an exact list. Two logs are kept apart: events holds "handle:id" for what reaches
// the event listener, while messages(), from the test host, holds what the component itself is
// sent. SetUp starts the toolkit on a fresh host, installs the listener, creates c and then
// empties the message log, so a list holds just what the test caused. Calls that must fail go
// through raisedBy, which yields the error code.
std::vector<std::string> events;
// The 1 returned here is what wexComponent_notify hands back when no hook stops the event, as the
// hook test checks with handle -1.
std::int32_t recordingListener(WexResponseCallback, WexEventRecord* e) {
  events.push_back(std::to_string(e->handle) + ":" + std::to_string(e->id));
  return 1;
}

class WexComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    // This has to follow the start: a toolkit that is stopped and started again has no listener,
    // as DefaultListenerRefusesEvents shows.
    wexSetEventListener(recordingListener);
    events.clear();
    c = createComponent(42, 3);
    messages().clear();
  }
  WexHandle c = -1;
};

// Visible and shown are separate: the flag is 1 on a new component, yet isShown stays 0 because
// nothing has called wexComponent_show. The user data 42 and type 3 are the arguments SetUp gave,
// and 77 is the host's default font.
TEST_F(WexComponentTest, InitialValues) {
  EXPECT_EQ(wexComponent_getUserData(c), 42);
  EXPECT_EQ(wexComponent_getType(c), 3);
  EXPECT_EQ(wexComponent_getState(c), kWexEnabled);
  EXPECT_EQ(wexComponent_getVisible(c), 1);
  EXPECT_EQ(wexComponent_getFont(c), 77);
  EXPECT_EQ(wexComponent_getForeground(c), 0xFF000000u);
  EXPECT_EQ(wexComponent_getBackground(c), 0xFFFFFFFFu);
  EXPECT_EQ(wexComponent_getParent(c), -1);
  EXPECT_EQ(wexComponent_isShown(c), 0);
  EXPECT_EQ(wexComponent_getOverflowAlignmentX(c), 0);
  // The direction is changed before the second component is made because the overflow side is
  // chosen at creation. Components that already exist take it over in wexRelayoutAll.
  wexSetLanguageDirection(1);
  WexHandle rtl = createComponent();
  EXPECT_EQ(wexComponent_getOverflowAlignmentX(rtl), 1) << "right to left overflows to the right";
}

// Each row sets the value the component already has, which must leave the log empty, then a new
// one, which must log one message with the new value before the old. For alignment x, setting 0 is
// silent and setting 2 logs message 7 with 2 and 0.
TEST_F(WexComponentTest, SettersStoreThenSendTheChangeOnlyWhenTheValueChanged) {
  // The initial column must match a new component's value, or the silent step would log a message.
  // Colours are compared as signed words, so -16777216 is 0xFF000000 and -1 is 0xFFFFFFFF.
  struct Case {
    const char* what;
    std::function<void(std::int32_t)> set;
    std::function<std::int32_t()> get;
    std::int32_t initial, value, id;
  } cases[] = {
      {"foreground", [&](std::int32_t v) { wexComponent_setForeground(c, v); },
       [&] { return static_cast<std::int32_t>(wexComponent_getForeground(c)); }, -16777216, 0x00FF00, 2},
      {"background", [&](std::int32_t v) { wexComponent_setBackground(c, v); },
       [&] { return static_cast<std::int32_t>(wexComponent_getBackground(c)); }, -1, 0x123456, 3},
      {"visible", [&](std::int32_t v) { wexComponent_setVisible(c, v); }, [&] { return wexComponent_getVisible(c); }, 1, 0, 4},
      {"font", [&](std::int32_t v) { wexComponent_setFont(c, v); }, [&] { return wexComponent_getFont(c); }, 77, 78, 6},
      {"alignment x", [&](std::int32_t v) { wexComponent_setAlignmentX(c, v); }, [&] { return wexComponent_getAlignmentX(c); }, 0, 2, 7},
      {"alignment y", [&](std::int32_t v) { wexComponent_setAlignmentY(c, v); }, [&] { return wexComponent_getAlignmentY(c); }, 0, 1, 8},
      {"overflow x", [&](std::int32_t v) { wexComponent_setOverflowAlignmentX(c, v); }, [&] { return wexComponent_getOverflowAlignmentX(c); }, 0, 2, 9},
      {"overflow y", [&](std::int32_t v) { wexComponent_setOverflowAlignmentY(c, v); }, [&] { return wexComponent_getOverflowAlignmentY(c); }, 0, 1, 10},
      {"focus policy", [&](std::int32_t v) { wexComponent_setFocusPolicy(c, v); }, [&] { return wexComponent_getFocusPolicy(c); }, 0, 1, 16},
      {"truncate", [&](std::int32_t v) { wexComponent_setTruncateMode(c, v); }, [&] { return wexComponent_getTruncateMode(c); }, 0, 1, 24},
      {"direction", [&](std::int32_t v) { wexComponent_setDirection(c, v); }, [&] { return wexComponent_getDirection(c); }, 0, 2, 27},
  };
  for (const Case& k : cases) {
    messages().clear();
    k.set(k.initial);
    EXPECT_TRUE(messages().empty()) << k.what << ": an equal value sends nothing";
    k.set(k.value);
    EXPECT_EQ(k.get(), k.value) << k.what;
    EXPECT_EQ(messages(), std::vector<std::string>{message(c, k.id, k.value, k.initial)}) << k.what;
  }
  EXPECT_TRUE(events.empty()) << "a hidden component requests no repaint";
}

// Location and size log the new pair followed by the old one, and the repeated location adds
// nothing. For preferred and minimum size the old pair is itself asked for by message: 20 and 21
// come before 11, 22 and 23 before 12. The second setMinimumSize therefore still logs 22 and 23,
// but no second 12.
TEST_F(WexComponentTest, PairSettersSendBothOldValues) {
  wexComponent_setLocation(c, 3, 4);
  wexComponent_setLocation(c, 3, 4);
  wexComponent_setSize(c, 30, 40);
  wexComponent_setPreferredSize(c, 50, 60);
  wexComponent_setMinimumSize(c, 5, 6);
  wexComponent_setMinimumSize(c, 5, 6);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            message(c, 0, 3, 4, 0, 0), message(c, 1, 30, 40, 0, 0), message(c, 20), message(c, 21),
                            message(c, 11, 50, 60, 0, 0), message(c, 22), message(c, 23), message(c, 12, 5, 6, 0, 0),
                            message(c, 22), message(c, 23)}));
  // The getters come after the comparison because asking for a preferred size sends messages too
  // and would lengthen the log. The width 7 does not affect the answer: a set preferred height of
  // 60 is returned as it is.
  EXPECT_EQ(wexComponent_getPreferredWidth(c), 50);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(c, 7), 60) << "answered through message 21";
}

// A refused call must leave no trace, so the checks have to run before the value is stored or a
// message sent. The width, the alignment and the empty log after the loop prove it.
TEST_F(WexComponentTest, RangeChecksRaiseTheirCodesAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t code;
  } cases[] = {
      {"size (-1, 5)", [&] { wexComponent_setSize(c, -1, 5); }, 3},
      {"preferred size", [&] { wexComponent_setPreferredSize(c, 1, -1); }, 3},
      {"minimum size", [&] { wexComponent_setMinimumSize(c, -2, 0); }, 3},
      {"alignment x 3", [&] { wexComponent_setAlignmentX(c, 3); }, 4},
      {"alignment y -1", [&] { wexComponent_setAlignmentY(c, -1); }, 4},
      {"font -1", [&] { wexComponent_setFont(c, -1); }, 4},
      {"visible 2", [&] { wexComponent_setVisible(c, 2); }, 3},
      {"focus policy 2", [&] { wexComponent_setFocusPolicy(c, 2); }, 3},
      {"truncate 2", [&] { wexComponent_setTruncateMode(c, 2); }, 3},
      {"direction 3", [&] { wexComponent_setDirection(c, 3); }, 3},
      {"inset 0x8000", [&] { wexComponent_setInsetTop(c, 0x8000); }, 3},
      {"insets -1", [&] { wexComponent_setInsets(c, 0, -1, 0, 0); }, 3},
      {"occupies 2", [&] { wexComponent_setOccupiesScreen(c, 2); }, 3},
      {"width for height -1", [&] { wexComponent_getPreferredWidthForHeight(c, -1); }, 3},
      {"deleted handle", [&] { wexComponent_getX(12345); }, 7},
  };
  for (const Case& k : cases) EXPECT_EQ(raisedBy(k.call), k.code) << k.what;
  EXPECT_EQ(wexComponent_getWidth(c), 0);
  EXPECT_EQ(wexComponent_getAlignmentX(c), 0);
  EXPECT_TRUE(messages().empty());
  WexHandle p = createComponent();
  wexComponent_setParent(c, p);
  // Unlike the other setters, this one does not pass over an equal value: naming the same parent
  // again is an error until -1 has detached the component.
  EXPECT_EQ(raisedBy([&] { wexComponent_setParent(c, p); }), 5) << "a parent set twice";
  wexComponent_setParent(c, -1);
}

// The 9 given to show and paint travels along as the argument of the messages they cause. Two
// calls of hide leave a single message 15. The one event comes from the foreground setter, so
// showing, painting and hiding request no repaint themselves.
TEST_F(WexComponentTest, ShowPaintAndHide) {
  wexComponent_paint(c, 9);
  wexComponent_show(c, 9);
  wexComponent_show(c, 9);
  wexComponent_paint(c, 9);
  wexComponent_setForeground(c, 0x10);
  wexComponent_hide(c);
  wexComponent_hide(c);
  EXPECT_EQ(messages(), (std::vector<std::string>{message(c, 19, 9), message(c, 14, 9), message(c, 13, 9),
                                                  message(c, 14, 9), message(c, 2, 0x10, -16777216), message(c, 15)}));
  EXPECT_EQ(events, std::vector<std::string>{std::to_string(c) + ":65536"}) << "a shown component asks for a repaint";
}

// Setting the focused state goes on to active by itself: the log shows 1 to 2, then 2 to 3, new
// state first. Both steps are sent, so a class that watches state messages sees the focused state
// in passing.
TEST_F(WexComponentTest, SmoothFocusBecomesActiveWithTwoStateMessages) {
  wexComponent_setFocusPolicy(c, kWexFocusSmooth);
  messages().clear();
  wexComponent_setState(c, kWexFocused);
  EXPECT_EQ(wexComponent_getState(c), kWexActive);
  EXPECT_EQ(messages(), (std::vector<std::string>{message(c, 5, 2, 1), message(c, 5, 3, 2)}));
  EXPECT_TRUE(events.empty()) << "smooth components do not occupy the input";
}

// With the default policy 0 the component stays focused until select is clicked. The first click
// makes it active and posts 65542, the second returns it to focused and posts 65543, so the two
// events must stay paired.
TEST_F(WexComponentTest, OccupySelectClickActivatesAndReleases) {
  wexComponent_setState(c, kWexFocused);
  WexKeyRecord click{c, kWexKeyClicked, kWexKeySelect, 0};
  EXPECT_EQ(wexComponent_processKey(&click), 0);
  EXPECT_EQ(wexComponent_getState(c), kWexActive);
  EXPECT_EQ(wexComponent_processKey(&click), 0);
  EXPECT_EQ(wexComponent_getState(c), kWexFocused);
  std::string h = std::to_string(c);
  EXPECT_EQ(events, (std::vector<std::string>{h + ":65542", h + ":65543"}));
}

// The log entry gives the kind of key event and then the key: 0 for pressed, 20 for select. It is
// the sole entry, so no state message was sent either.
TEST_F(WexComponentTest, KeysReachTheClassKeyHandlerBelowTheActiveState) {
  WexKeyRecord press{c, 0, kWexKeySelect, 0};
  EXPECT_EQ(wexComponent_processKey(&press), 0);
  EXPECT_EQ(wexComponent_getState(c), kWexEnabled) << "the default handler ignores a pressed select key";
  EXPECT_EQ(messages(), std::vector<std::string>{"key " + std::to_string(c) + " 0,20"});
  WexPointerRecord pointer{c, 0, 0, 1, 1};
  EXPECT_EQ(wexComponent_processPointer(&pointer), 0);
}

// Passing -1 asks for an end of the list, the first component from next and the last from prev; -1
// is also the answer past either end. Relayout visits c before d and puts the overflow change from
// 0 to 1 between messages 25 and 26.
TEST_F(WexComponentTest, ComponentListInCreationOrderAndRelayout) {
  WexHandle d = createComponent();
  EXPECT_EQ(wexComponent_next(-1), c);
  EXPECT_EQ(wexComponent_next(c), d);
  EXPECT_EQ(wexComponent_next(d), -1);
  EXPECT_EQ(wexComponent_prev(-1), d);
  EXPECT_EQ(wexComponent_prev(c), -1);
  messages().clear();
  wexSetLanguageDirection(1);
  wexRelayoutAll();
  EXPECT_EQ(messages(), (std::vector<std::string>{message(c, 25), message(c, 9, 1, 0), message(c, 26), message(d, 25),
                                                  message(d, 9, 1, 0), message(d, 26)}));
  {
    // The inner block ends the lock before the handle is used again. Unlinking leaves the block
    // allocated, which is why the later send raises 4 for the tag and not 7 for an unknown handle.
    WexLock lock(c, 0, kWexTagComponent);
    wexComponent_unlink(lock.as<WexComponentRecord>());
  }
  EXPECT_EQ(wexComponent_next(-1), d);
  EXPECT_EQ(wexComponent_prev(d), -1);
  EXPECT_EQ(raisedBy([&] { wexComponent_send(c, 14); }), 4) << "an unlinked component fails its tag check";
}

// The insets are given as top, left, right, bottom. So x is 10 + 4 = 14, y is 20 + 2 = 22 and the
// height is 30 - 2 - 3 = 25, while the width 6 - 4 - 4 = -2 becomes 0.
TEST_F(WexComponentTest, ContentRectClampsToZero) {
  wexComponent_setLocation(c, 10, 20);
  wexComponent_setSize(c, 6, 30);
  wexComponent_setInsets(c, 2, 4, 4, 3);
  WexLock lock(c, 0, kWexTagComponent);
  WexRect r{};
  wexComponent_contentRect(lock.as<WexComponentRecord>(), &r);
  EXPECT_EQ(r.x, 14);
  EXPECT_EQ(r.y, 22);
  EXPECT_EQ(r.width, 0) << "narrower than its insets";
  EXPECT_EQ(r.height, 25);
}

// The hook runs before the listener, and its 1 both ends the event and becomes the result of
// notify. Handle -1 names no component, so there is no hook to ask and the listener records the
// event.
TEST_F(WexComponentTest, EventHookStopsTheEventAndHandleMinusOnePassesNoHook) {
  wexComponent_setEventHook(c, [](WexResponseCallback, WexEventRecord*) -> std::int32_t { return 1; });
  EXPECT_EQ(wexComponent_notify(c, kWexEventOccupyInput), 1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(wexComponent_notify(-1, kWexEventRepaintScreen), 1);
  EXPECT_EQ(events, std::vector<std::string>{"-1:65538"});
  EXPECT_EQ(raisedBy([&] { wexComponent_postEventFull(nullptr, 0, c, 1, 0, 0, 0, 0); }), 5);
  EXPECT_EQ(raisedBy([] { wexSetEventListener(nullptr); }), 3);
  EXPECT_TRUE(wexEvent_isPostedCallback(wexFunctionWord(wexEvent_emptyResponse)));
  EXPECT_FALSE(wexEvent_isPostedCallback(0x401234));
}

// The fixture has already installed a listener, so the toolkit is restarted to lose it. Had it
// survived, notify would return 1 instead of raising 5.
TEST_F(WexComponentTest, DefaultListenerRefusesEvents) {
  ASSERT_EQ(wexToolkit_stop(), 0);
  ASSERT_EQ(wexToolkit_start(0, nullptr, wexGetPlatformOps()), 0);
  EXPECT_EQ(raisedBy([] { wexComponent_notify(-1, kWexEventRepaintScreen); }), 5);
}

}  // namespace
