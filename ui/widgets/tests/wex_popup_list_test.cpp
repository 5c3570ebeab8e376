// The pop-up list and its drop-down: sizes and insets, opening on Java's answer to the
// occupy-screen event (placed to fit the screen), choosing in the drop-down and the
// events of closing, items changed while open, the listener it holds while open, the
// style checks, and the painted frames and arrow against pictures built from the
// drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_pixel_host.h"
#include "ui/widgets/wex_list_item.h"
#include "ui/widgets/wex_popup_list.h"
#include "vm/platform/vm_word.h"

using namespace wextest;

namespace {

std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// The callback that came with the last occupy-screen event. recordEvents stores it, and open()
// calls it to play Java's part.
WexResponseCallback gOpening = nullptr;

// Repaint events are left out, because the tests compare the whole list of events and are about
// the screen, the choice and their order.
std::int32_t recordEvents(WexResponseCallback callback, WexEventRecord* e) {
  if (e->id == kWexEventRepaint) return 1;
  if (e->id == kWexEventOccupyScreen) gOpening = callback;
  events().push_back(std::to_string(e->id) + "(" + std::to_string(e->p1) + "," + std::to_string(e->p2) + "," +
                     std::to_string(e->p3) + ")");
  return 1;
}

const std::string kOccupy = std::to_string(kWexEventOccupyScreen) + "(0,0,0)";
const std::string kRelease = std::to_string(kWexEventReleaseScreen) + "(0,0,0)";
const std::string kRepaintScreen = std::to_string(kWexEventRepaintScreen) + "(0,0,0)";
// Only the event's id; the tests add the parameters, since the last one depends on whether the
// item was selected before.
const std::string kChosen = std::to_string(kWexEventClassFirst);

// Goes from the item up to the pop-up, and runs before wexToolkit_start in both places that use
// it.
void installClasses() {
  wexListItem_install();
  wexList_install();
  wexListBox_install();
  wexPopUpList_install();
}

class WexPopUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installClasses();
    ASSERT_EQ(wexToolkit_start(0, nullptr, freshHost()), 0);
    events().clear();
    gOpening = nullptr;
    // In place before the pop-up is created, so opening finds this listener and closing has to
    // give it back.
    wexSetEventListener(recordEvents);
    popUp_ = wexPopUpList_create(1);
    ASSERT_NE(popUp_, kWexInvalidHandle);
  }
  void TearDown() override {
    wexPopUpList_destroy(popUp_);
    wexToolkit_stop();
  }
  void addItems(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(wexList_insertItem(popUp_, i), 0);
      ASSERT_EQ(wexList_setItemText(popUp_, i, u"item", 4), 0);
    }
  }
  // Sends one click to the given component. In these tests 20 selects, 19 moves to the next item
  // and 21 is the back soft key.
  void key(WexHandle h, std::int32_t code) {
    WexKeyRecord k{h, kWexKeyClicked, code, 0};
    wexComponent_processKey(&k);
  }
  // Focus, select, and Java's answer to the occupy-screen event.
  void open() {
    wexComponent_setState(popUp_, kWexFocused);
    // Selecting only asks for the screen; the drop-down is not open until the answer arrives
    // below.
    key(popUp_, 20);
    ASSERT_NE(gOpening, nullptr) << "opening asks for the screen";
    // The answer names the event, the component and its type, in that order; the remaining words
    // are zero.
    std::int32_t response[7] = {kWexEventOccupyScreen, popUp_, kWexPopUpListType, 0, 0, 0, 0};
    gOpening(response);
    ASSERT_EQ(wexPopUpList_part(popUp_).open, 1);
  }
  WexHandle drop() { return wexPopUpList_part(popUp_).dropDown; }
  WexHandle popUp_ = kWexInvalidHandle;
};

TEST_F(WexPopUpTest, NewPopUpHasTheArrowInsetAndADropDown) {
  EXPECT_EQ(wexComponent_getType(popUp_), kWexPopUpListType);
  EXPECT_EQ(wexComponent_getInsetTop(popUp_), 3);
  EXPECT_EQ(wexComponent_getInsetLeft(popUp_), 3);
  // The right inset has 10 pixels more than the left one, which is the room for the arrow.
  EXPECT_EQ(wexComponent_getInsetRight(popUp_), 13);
  EXPECT_EQ(wexComponent_getInsetBottom(popUp_), 3);
  EXPECT_EQ(wexComponent_getMinimumHeight(popUp_), 12 + 6) << "at least the arrow's height";
  ASSERT_NE(drop(), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getType(drop()), kWexDropDownType);
  EXPECT_EQ(wexDropDown_getOwner(drop()), popUp_);
  addItems(2);
  EXPECT_EQ(wexList_getItemCount(drop()), 2) << "the drop-down shares the items";
  // "item" is 4 x 6 = 24 wide, and the insets add 3 + 13 = 16.
  EXPECT_EQ(wexComponent_getPreferredWidth(popUp_), 24 + 16);
}

TEST_F(WexPopUpTest, OpensMovedToFitTheScreenAndChoosingCloses) {
  addItems(3);
  // The screen is 240 by 300, so a drop-down 100 wide at x 200 would end at 300. It moves left to
  // 240 - 100 = 140, and up until its lower edge is at 300.
  wexComponent_setLocation(popUp_, 200, 280);
  wexComponent_setSize(popUp_, 100, 20);
  open();
  std::vector<std::string> expected = {kOccupy};
  EXPECT_EQ(events(), expected);
  WexPopUpPart p = wexPopUpList_part(popUp_);
  EXPECT_EQ(p.dropWidth, 100);
  EXPECT_EQ(p.dropX, 140) << "moved left to end at the screen's edge";
  EXPECT_EQ(p.dropY, 300 - p.dropHeight) << "moved up";
  EXPECT_EQ(wexComponent_getState(drop()), kWexActive);
  EXPECT_EQ(wexListBox_getFocus(drop()), 0) << "nothing selected: the first item";
  // While open, the drop-down has a listener of its own installed; it is given back on closing, as
  // checked further down.
  EXPECT_NE(wexGetEventListener(), recordEvents);
  events().clear();
  key(popUp_, 19);
  EXPECT_EQ(wexListBox_getFocus(drop()), 1) << "keys go to the drop-down";
  key(popUp_, 20);
  // The choice is posted first, with the index, the new flag and the earlier flag. Then the screen
  // is released and repainted.
  expected = {kChosen + "(1,1,0)", kRelease, kRepaintScreen};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(wexPopUpList_part(popUp_).open, 0);
  EXPECT_EQ(wexComponent_getState(popUp_), kWexFocused);
  EXPECT_EQ(wexList_getSelectedIndex(popUp_), 1);
  EXPECT_EQ(wexGetEventListener(), recordEvents) << "the listener is given back";
  // Again: the selected item is highlighted, and choosing it posts the earlier flag 1.
  events().clear();
  // Forgets the first callback, so that the check in open() proves a second request for the screen
  // and does not pass on the old one.
  gOpening = nullptr;
  open();
  EXPECT_EQ(wexListBox_getFocus(drop()), 1);
  events().clear();
  key(popUp_, 20);
  expected = {kChosen + "(1,1,1)", kRelease, kRepaintScreen};
  EXPECT_EQ(events(), expected);
}

TEST_F(WexPopUpTest, ChangingTheItemsWhileOpenClosesIt) {
  addItems(2);
  wexComponent_setSize(popUp_, 100, 20);
  open();
  events().clear();
  // One inserted item is enough to close the drop-down. The screen is released and repainted, but
  // no choice is posted.
  wexList_insertItem(popUp_, 2);
  EXPECT_EQ(wexPopUpList_part(popUp_).open, 0);
  std::vector<std::string> expected = {kRelease, kRepaintScreen};
  EXPECT_EQ(events(), expected);
}

TEST_F(WexPopUpTest, DropDownTallerThanTheScreenIsCut) {
  // 40 rows of 12 make 480, more than the screen's 300, so the height is cut to 300 and the only
  // place left is y 0.
  addItems(40);
  wexComponent_setLocation(popUp_, 0, 100);
  wexComponent_setSize(popUp_, 100, 20);
  open();
  WexPopUpPart p = wexPopUpList_part(popUp_);
  EXPECT_EQ(p.dropHeight, 300);
  EXPECT_EQ(p.dropY, 0);
}

TEST_F(WexPopUpTest, BackSoftKeyClosesWithoutAChoice) {
  addItems(2);
  wexComponent_setSize(popUp_, 100, 20);
  open();
  events().clear();
  key(popUp_, 21);
  std::vector<std::string> expected = {kRelease, kRepaintScreen};
  EXPECT_EQ(events(), expected);
  EXPECT_EQ(wexList_getSelectedIndex(popUp_), -1);
}

TEST_F(WexPopUpTest, StyleChecks) {
  struct Case {
    // A code of 0 means that nothing was raised. The refused cases sit close to accepted ones: 1
    // lacks the 0x200 of the first case, and mode 4 is refused where mode 3 passes.
    std::int32_t flags, mode, code;
  } cases[] = {
      {0x200 | 1, 1, 0}, {0x600 | 2, 3, 0}, {0x400 | 3, 1, kWexErrorBadArgument}, {1, 1, kWexErrorBadArgument},
      {0x200 | 1, 4, kWexErrorBadArgument}, {0x1200 | 1, 1, kWexErrorBadArgument},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raisedBy([&] { wexPopUpList_setStyle(c.flags, c.mode, 0); }), c.code) << std::hex << c.flags;
  EXPECT_EQ(raisedBy([] { wexPopUpList_setStyle(3, 0, 0); }), kWexErrorBadArgument) << "no arrow record";
  EXPECT_EQ(raisedBy([] { wexPopUpList_setHandler(41, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexPopUpList_setKeyHandler(nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(0x800 | 3, 3, 0); }), kWexErrorBadArgument);
  // The value 4 with mode 2 is accepted alone and refused once 0x800 is added in the next check.
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(4, 2, 0); }), 0);
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(0x800 | 4, 2, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(8, 2, 0); }), kWexErrorBadArgument);
  // Static, so that the lambda can use it without a capture and its address can be passed on as a
  // VM word.
  static const char16_t kLabel[] = u"Shut";
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(5, quor::toVmWord(kLabel), 4); }), 0);
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(5, 0, 2); }), kWexErrorBadArgument) << "no text with a length";
  EXPECT_EQ(raisedBy([] { wexDropDown_setStyle(6, 0, 0); }), 0);
}

TEST(WexPopUpPixelTest, FramesAndArrowFollowFocus) {
  // Declared before the toolkit starts and destroyed after it stops, because the toolkit works
  // through this host's table.
  PixelHost pixels(80, 40);
  installClasses();
  ASSERT_EQ(wexToolkit_start(0, nullptr, pixels.ops()), 0);
  wexSetEventListener(recordEvents);
  WexHandle popUp = wexPopUpList_create(1);
  constexpr int x = 5, y = 4, w = 60, h = 20;
  wexComponent_setLocation(popUp, x, y);
  wexComponent_setSize(popUp, w, h);
  // Green is in neither frame nor arrow, so the filled area can be told from both.
  wexComponent_setBackground(popUp, 0xFF00FF00);
  // Indexed by the digits of the arrow rows. These use only 1 to 3, so entry 0 just fills the
  // place.
  const std::uint32_t codes[4] = {0, 0x000000, 0xFFFFFF, 0xC0C0C0};
  const char* arrow[9] = {"333333331", "322222221", "322222221", "321111121", "322111221",
                          "322212221", "322222221", "322222221", "111111111"};
  for (bool focused : {false, true}) {
    wexComponent_setState(popUp, focused ? kWexFocused : kWexEnabled);
    pixels.clear();
    wexComponent_paint(popUp, pixels.graphics());
    // Width and height are distances to the far edge, so the outline covers ow + 1 by oh + 1
    // pixels; w - 1 gives a frame exactly w wide.
    auto outline = [&](int ox, int oy, int ow, int oh, std::uint32_t rgb) {
      pixels.expectHLine(ox, ox + ow, oy, rgb);
      pixels.expectHLine(ox, ox + ow, oy + oh, rgb);
      pixels.expectVLine(ox, oy, oy + oh, rgb);
      pixels.expectVLine(ox + ow, oy, oy + oh, rgb);
    };
    // With focus there are two frames, black outside and grey inside. Without it the inner one is
    // black and the outer ring stays unpainted, so it keeps the white from clear().
    if (focused) outline(x, y, w - 1, h - 1, 0x000000);
    outline(x + 1, y + 1, w - 3, h - 3, focused ? 0x808080 : 0x000000);
    pixels.expectFill(x + 2, y + 2, w - 4, h - 4, 0x00FF00);
    // The content starts at x + 3 and is w - 6 wide; the arrow takes its last 10 pixels. That
    // gives 5 + 3 + 54 - 10 = 52, and the nine columns run from 53 to 61.
    int ax = x + 3 + (w - 6) - 10;
    for (int row = 0; row < 9; ++row)
      for (int col = 0; col < 9; ++col) pixels.expectPixel(ax + 1 + col, y + 4 + row, codes[arrow[row][col] - '0']);
    EXPECT_EQ(pixels.differences(), "") << (focused ? "focused" : "not focused");
  }
  // A disabled pop-up shows its selected item in light grey.
  wexList_insertItem(popUp, 0);
  wexList_setItemText(popUp, 0, u"Pick", 4);
  wexList_setSelected(popUp, 0, 1);
  wexComponent_setState(popUp, kWexDisabled);
  pixels.clear();
  wexComponent_paint(popUp, pixels.graphics());
  // The area leaves out the insets, 3 + 13 = 16 across and 6 down, so frame and arrow pixels are
  // not counted. A few grey pixels and no black one show that the text was drawn in the disabled
  // colour, whatever the glyphs look like.
  EXPECT_GT(pixels.count(x + 3, y + 3, w - 16, h - 6, 0xDFDFDF), 3);
  EXPECT_EQ(pixels.count(x + 3, y + 3, w - 16, h - 6, 0x000000), 0);
  wexPopUpList_destroy(popUp);
  wexToolkit_stop();
}

}  // namespace
