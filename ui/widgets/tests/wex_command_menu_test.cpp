// The command menu: choosing by select, digits, soft keys and the pointer with and
// without soft keys (the close item), the listener it takes while shown and gives
// back, its soft-key labels, the style checks, and the painted title and underline
// against a picture built from its drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_pixel_host.h"
#include "ui/widgets/wex_command_menu.h"
#include "ui/widgets/wex_list_item.h"

using namespace wextest;

namespace {

// The log is a function-local static, so the plain function used as listener can reach it without
// a context pointer. It outlives each test; start() and open() empty it.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// Flattens an event into "id(p1,p2,p3)" so that whole sequences compare as strings. Repaints are
// logged like any other event, which lets a test show that none got through.
std::int32_t recordEvents(WexResponseCallback, WexEventRecord* e) {
  events().push_back(std::to_string(e->id) + "(" + std::to_string(e->p1) + "," + std::to_string(e->p2) + "," +
                     std::to_string(e->p3) + ")");
  return 1;
}

// kChosen is the bare event id, to which tests append the arguments, while kClosed is already a
// complete log entry.
const std::string kChosen = std::to_string(kWexEventClassFirst), kClosed = std::to_string(kWexEventClassSecond) + "(0,0,0)";

std::vector<std::string>& labels() {
  static std::vector<std::string> log;
  return log;
}

// The recording host with the given number of soft keys, logging the labels set.
const WexPlatformOps* menuHost(std::int32_t softKeys) {
  // The table is static because its address is returned and used after this function ends. The key
  // count is static so that the lambda below can read it without a capture, which a plain function
  // pointer could not hold.
  static WexPlatformOps ops;
  static std::int32_t keys;
  // Each call starts from a fresh copy of the host, so overrides and recordings of an earlier test
  // do not carry over.
  ops = *freshHost();
  keys = softKeys;
  ops.getDisplayInfo = [](WexDisplayInfo* info) { *info = {host().screen, 1, 65536, 256, 1, 0, 0, keys}; };
  ops.setSoftLabel = [](const char16_t* chars, std::int32_t count, std::int32_t key) {
    // Records text and key position together, so "Back" on soft key 1 becomes "Back@1". Narrowing
    // each UTF-16 unit to a char is enough for ASCII labels only.
    labels().push_back(std::string(chars, chars + count) + "@" + std::to_string(key));
    return 0;
  };
  ops.resetSoftLabels = [] { labels().push_back("reset"); };
  return &ops;
}

// Both callers run this before wexToolkit_start; keep that order when adding a class here.
void installClasses() {
  wexListItem_install();
  wexList_install();
  wexListBox_install();
  wexCommandMenu_install();
}

class WexCommandMenuTest : public ::testing::Test {
 protected:
  // An ASSERT failing in this helper leaves only the helper, not the test that called it.
  void start(std::int32_t softKeys) {
    installClasses();
    ASSERT_EQ(wexToolkit_start(0, nullptr, menuHost(softKeys)), 0);
    // Emptied after the toolkit has started, so whatever starting it records stays out of the
    // test's expectations.
    events().clear();
    labels().clear();
    // Set before any menu is shown, because a shown menu replaces the listener and later puts this
    // one back.
    wexSetEventListener(recordEvents);
    menu_ = wexCommandMenu_create(1);
    ASSERT_NE(menu_, kWexInvalidHandle);
  }
  // The menu goes before the toolkit stops. A test that destroys the menu itself must set menu_ to
  // the invalid handle, or it would be destroyed twice.
  void TearDown() override {
    if (menu_ != kWexInvalidHandle) wexCommandMenu_destroy(menu_);
    wexToolkit_stop();
  }
  // Inserts at indexes 0 to n-1 with the two-character texts "Ca", "Cb" and so on. Call it before
  // open(): without soft keys a shown menu has its close item at index 0, and these indexes would
  // be off by one.
  void addCommands(int n) {
    for (int i = 0; i < n; ++i) {
      std::u16string text = u"C" + std::u16string(1, static_cast<char16_t>(u'a' + i));
      ASSERT_EQ(wexList_insertItem(menu_, i), 0);
      ASSERT_EQ(wexList_setItemText(menu_, i, text.data(), 2), 0);
    }
  }
  // Asks for the focused state but expects the active one: giving a shown menu the focus activates
  // it. Only the events are cleared, since tests still read the labels set while showing.
  void open() {
    wexComponent_show(menu_, 9);
    wexComponent_setState(menu_, kWexFocused);
    ASSERT_EQ(wexComponent_getState(menu_), kWexActive);
    events().clear();
  }
  void key(std::int32_t code, std::int32_t kind = kWexKeyClicked) {
    WexKeyRecord k{menu_, kind, code, 0};
    wexComponent_processKey(&k);
  }
  // Events of a key, the close item put back after each choice.
  std::vector<std::string> after(std::int32_t code) {
    events().clear();
    key(code);
    // The events are copied before hiding and showing again, so the result holds only what the key
    // itself posted.
    std::vector<std::string> got = events();
    wexComponent_hide(menu_);
    wexComponent_show(menu_, 9);
    events().clear();
    return got;
  }
  WexHandle menu_ = kWexInvalidHandle;
};

TEST_F(WexCommandMenuTest, NewMenuFillsTheScreenWithItsInsets) {
  start(2);
  EXPECT_EQ(wexComponent_getType(menu_), kWexCommandMenuType);
  EXPECT_EQ(wexComponent_getWidth(menu_), 240);
  EXPECT_EQ(wexComponent_getHeight(menu_), 300);
  // The title line takes 12 pixels and the underline lies directly below it, so items starting at
  // 14 clear both.
  EXPECT_EQ(wexComponent_getInsetTop(menu_), 12 + 2);
  EXPECT_EQ(wexComponent_getInsetLeft(menu_), 12);
  EXPECT_EQ(wexComponent_getInsetRight(menu_), 12);
  EXPECT_EQ(wexComponent_getInsetBottom(menu_), 0);
  EXPECT_EQ(wexComponent_getFocusPolicy(menu_), kWexFocusSmooth);
}

TEST_F(WexCommandMenuTest, WithSoftKeysChoicesPostCommandIndexes) {
  start(2);
  addCommands(3);
  open();
  // Guards the begin() + 2 below, which would run past the end of a shorter log.
  ASSERT_GE(labels().size(), 2u);
  std::vector<std::string> expected = {"reset", "Back@1"};
  EXPECT_EQ(std::vector<std::string>(labels().begin(), labels().begin() + 2), expected) << "back on soft key 1";
  for (const std::string& label : labels()) EXPECT_EQ(label.find("Select"), std::string::npos) << "no select label";
  EXPECT_EQ(wexListBox_getFocus(menu_), 0);
  // The cases run in order on one open menu, so a row can depend on an earlier one. The posted
  // arguments are the command index, 1, and the flag from before the choice: digit 2 posts (1,1,0)
  // first and (1,1,1) when repeated. Digit 4 would be index 3, which three commands do not have.
  struct Case {
    std::int32_t code;
    std::vector<std::string> posted;
  } cases[] = {
      {20, {kChosen + "(0,1,0)"}},
      {2, {kChosen + "(1,1,0)"}},
      {2, {kChosen + "(1,1,1)"}},  // chosen again: the earlier flag is 1
      {0, {}},                     // digit 0 is the tenth command
      {4, {}},
      {21, {kClosed}},  // the back soft key
      {22, {}},
  };
  for (const Case& c : cases) {
    events().clear();
    key(c.code);
    EXPECT_EQ(events(), c.posted) << "key " << c.code;
  }
  events().clear();
  key(2, 0);
  EXPECT_TRUE(events().empty()) << "a press is not a click";
  // One step down lands on 1, so the focus was still on the first command after the digit choices.
  key(19);
  EXPECT_EQ(wexListBox_getFocus(menu_), 1) << "down moves the focus";
}

// The close item shifts the list by one but not the posted indexes. Digit 4 picks list position 3,
// which is command 2, hence the expected (2,1,0).
TEST_F(WexCommandMenuTest, WithoutSoftKeysTheCloseItemComesFirst) {
  start(0);
  addCommands(3);
  open();
  ASSERT_EQ(wexList_getItemCount(menu_), 4);
  WexHandle close = wexList_getItemText(menu_, 0);
  ASSERT_NE(close, kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getForeground(wexList_getItem(menu_, 0)), 0xFF0000FFu);
  EXPECT_EQ(wexListBox_getFocus(menu_), 0);
  EXPECT_TRUE(labels().empty());
  std::vector<std::string> closed = {kClosed}, first = {kChosen + "(0,1,0)"}, third = {kChosen + "(2,1,0)"};
  EXPECT_EQ(after(1), closed) << "digit 1 is the close item";
  EXPECT_EQ(after(2), first) << "digit 2 the first command";
  EXPECT_EQ(after(4), third);
  EXPECT_EQ(after(20), closed) << "select on the focused close item";
  EXPECT_EQ(after(21), std::vector<std::string>{}) << "no soft keys: nothing to close with";
  // Uses key() rather than after(), because after() shows the menu again and would bring the close
  // item back before the count is read.
  key(1);
  EXPECT_EQ(wexList_getItemCount(menu_), 3) << "a choice takes the close item away";
  // The close item is already gone here, so hiding must not remove position 0 a second time, or it
  // would take the first command.
  wexComponent_hide(menu_);
  EXPECT_EQ(wexList_getItemCount(menu_), 3);
}

TEST_F(WexCommandMenuTest, DigitsChooseOnlyWhileThereAreAtMostTenCommands) {
  start(2);
  addCommands(10);
  open();
  key(0);
  std::vector<std::string> tenth = {kChosen + "(9,1,0)"};
  EXPECT_EQ(events(), tenth);
  // The eleventh item arrives while the menu is open, so the limit has to follow the current count
  // and not the count at opening.
  wexList_insertItem(menu_, 10);
  events().clear();
  for (std::int32_t digit = 0; digit <= 9; ++digit) key(digit);
  EXPECT_TRUE(events().empty()) << "eleven commands: digits choose nothing";
}

TEST_F(WexCommandMenuTest, ShownMenuHoldsTheListenerAndPaintsItsOwnRepaints) {
  start(2);
  addCommands(2);
  open();
  // The menu swaps in a listener of its own while shown. The checks below tell it apart by what
  // still reaches recordEvents.
  EXPECT_NE(wexGetEventListener(), recordEvents);
  wexComponent_requestRepaint(menu_);
  wexComponent_requestRepaint(wexList_getItem(menu_, 1));
  EXPECT_TRUE(events().empty()) << "repaints of the menu and its items stay with it";
  // 0x12345 is 74565 in decimal, the form in which the log prints ids.
  wexComponent_notify(menu_, 0x12345);
  std::vector<std::string> passed = {"74565(0,0,0)"};
  EXPECT_EQ(events(), passed) << "other events go on";
  WexHandle second = wexCommandMenu_create(1);
  EXPECT_EQ(raisedBy([&] { wexComponent_show(second, 9); }), kWexErrorBadState) << "one menu at a time";
  wexComponent_hide(menu_);
  EXPECT_EQ(wexGetEventListener(), recordEvents) << "hiding gives the listener back";
  // Shown again first, so that the destroy below acts on a menu that holds the listener.
  wexComponent_show(menu_, 9);
  wexCommandMenu_destroy(menu_);
  menu_ = kWexInvalidHandle;
  EXPECT_EQ(wexGetEventListener(), recordEvents) << "deleting a shown menu gives it back too";
}

TEST_F(WexCommandMenuTest, PointerReleaseOnTheFocusedItemChooses) {
  start(2);
  addCommands(3);
  open();
  // Item 0 has the focus after open(), so a tap one pixel inside its corner chooses it. The same
  // tap on item 2 must post nothing.
  WexHandle item = wexList_getItem(menu_, 0);
  std::int32_t x = wexComponent_getX(item) + 1, y = wexComponent_getY(item) + 1;
  WexPointerRecord tap{menu_, 2, 0, x, y};
  wexComponent_processPointer(&tap);
  std::vector<std::string> chosen = {kChosen + "(0,1,0)"};
  EXPECT_EQ(events(), chosen);
  events().clear();
  WexPointerRecord other{menu_, 2, 0, x, wexComponent_getY(wexList_getItem(menu_, 2)) + 1};
  wexComponent_processPointer(&other);
  EXPECT_TRUE(events().empty()) << "an item that is not focused";
}

TEST_F(WexCommandMenuTest, StyleChecks) {
  start(2);
  // Which modes are accepted depends on the property: mode 2 passes for 3 and 7 but not for 8. An
  // expected code of 0 means that nothing was raised.
  struct Case {
    std::int32_t property;
    std::int32_t mode;
    std::int32_t code;
  } cases[] = {
      {2, 1, 0}, {2, 3, kWexErrorBadArgument}, {3, 2, 0},  {3, 0, kWexErrorBadArgument},
      {4, 3, 0}, {4, 4, kWexErrorBadArgument}, {7, 2, 0},  {8, 3, 0},
      {8, 2, kWexErrorBadArgument},             {9, 0, kWexErrorBadArgument}, {11, 1, kWexErrorBadArgument},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raisedBy([&] { wexCommandMenu_setStyle(c.property, c.mode, 0); }), c.code) << c.property << "," << c.mode;
  EXPECT_EQ(raisedBy([] { wexCommandMenu_setTextStyle(1, nullptr, 1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexCommandMenu_setTextStyle(5, u"x", -1); }), kWexErrorBadArgument);
  // A null text is accepted when its length is 0.
  EXPECT_EQ(raisedBy([] { wexCommandMenu_setTextStyle(5, nullptr, 0); }), 0);
  EXPECT_EQ(raisedBy([] { wexCommandMenu_setHandler(44, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexCommandMenu_setKeyHandler(nullptr); }), kWexErrorBadArgument);
  // The select key position labels its key.
  wexCommandMenu_setStyle(4, 1, 0);
  // The table above left the back key at position 3, and the call before this one cleared its
  // text. Both are set again so that "Back@1" can be expected.
  wexCommandMenu_setTextStyle(5, u"Back", 4);
  wexCommandMenu_setStyle(9, 2, 0);
  wexCommandMenu_setTextStyle(10, u"Go", 2);
  addCommands(2);
  open();
  std::vector<std::string> expected = {"reset", "Back@1", "Go@2"};
  ASSERT_GE(labels().size(), 3u);
  EXPECT_EQ(std::vector<std::string>(labels().begin(), labels().begin() + 3), expected);
  events().clear();
  // Soft key position n arrives as key code 20 + n, so the select label at position 2 answers to
  // 22.
  key(22);
  std::vector<std::string> chosen = {kChosen + "(0,1,0)"};
  EXPECT_EQ(events(), chosen) << "the select soft key chooses";
}

TEST(WexCommandMenuPixelTest, TitleCentredAndUnderlinedOverTheItems) {
  PixelHost pixels(240, 300);
  installClasses();
  ASSERT_EQ(wexToolkit_start(0, nullptr, pixels.ops()), 0);
  wexSetEventListener(recordEvents);
  WexHandle menu = wexCommandMenu_create(1);
  wexComponent_setBackground(menu, 0xFF00FF00);
  pixels.clear();
  wexComponent_paint(menu, pixels.graphics());
  std::int32_t font = pixels.font();
  std::int32_t tw = pixels.ops()->getCharsWidth(font, u"Menu", 4), fh = pixels.ops()->getFontHeight(font);
  // The title is centred by its measured width: a width of 24 would give x = 108 and an underline
  // from 108 to 132.
  std::int32_t x = (240 - tw) / 2;
  // Expectations follow the painting order, with the full-screen fill first and the title and
  // underline over it.
  pixels.expectFill(0, 0, 240, 300, 0x00FF00);
  pixels.expectText(u"Menu", x, 0, 0x000000);
  pixels.expectHLine(x, x + tw, fh, 0x000000);
  EXPECT_EQ(pixels.differences(), "") << "an empty menu: background, title and underline";
  // Colours carry alpha in the top byte, so opaque red shows as 0xFF0000. The underline colour
  // below has alpha 0, which is why the second picture expects no line.
  wexCommandMenu_setStyle(2, 1, 0xFFFF0000);
  wexCommandMenu_setStyle(3, 1, 0x000000FF);  // no alpha: not drawn
  pixels.clear();
  wexComponent_paint(menu, pixels.graphics());
  pixels.expectFill(0, 0, 240, 300, 0x00FF00);
  pixels.expectText(u"Menu", x, 0, 0xFF0000);
  EXPECT_EQ(pixels.differences(), "");
  wexCommandMenu_destroy(menu);
  wexToolkit_stop();
}

}  // namespace
