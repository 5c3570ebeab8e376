// The list box and the widgets built on it: focus through inserts and removes, the
// active-state keys (focus moves, select, soft keys) and pointer, the selection events
// each widget posts, the soft-key labels, the class properties, the sizes, and the
// painted box (frames per state, arrows, items, focus frame) compared with pictures
// drawn from the drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_screen.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_raster_host.h"
#include "ui/widgets/wex_choice_lists.h"
#include "ui/widgets/wex_list_item.h"

using namespace wextest;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF808080;

// Shared by all tests of the fixture and cleared in SetUp; many tests clear it again after
// activation so that only the events of the step under test remain.
std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::string>& focusLog() {
  static std::vector<std::string> log;
  return log;
}

// Logs each focus change as new<-old, with -1 for no item, and then passes the message on to the
// default handler so that the box behaves as usual.
std::int32_t focusLogger(WexMessage* m) {
  focusLog().push_back(std::to_string(m->p1) + "<-" + std::to_string(m->p2));
  return wexListBox_defaultHandler(m);
}

enum Kind { kCheck, kRadio, kImplicit };

// A 9 by 9 picture of an unselected radio button, one character per pixel; expectedBox stamps it
// beside each item.
const std::vector<std::string> kRadioOff = {"000444000", "044222430", "042222230", "422222223", "422222223",
                                            "422222223", "042222230", "033222330", "000333000"};
const std::vector<std::string> kArrowDown = {"55555", "05550", "00500"};
const std::vector<std::string> kArrowUp = {"00500", "05550", "55555"};

class WexListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The widget classes are installed before the toolkit starts, and the screen is refreshed only
    // once it runs.
    wexChoiceLists_install();
    ASSERT_EQ(wexToolkit_start(0, nullptr, rasterHost()), 0);
    ASSERT_EQ(wexScreen_refresh(), 0);
    events().clear();
    focusLog().clear();
    // Entries read id(p1,p2,p3). For a selection event, 65545, these are the item, its new state
    // and its old one.
    wexSetEventListener([](WexResponseCallback, WexEventRecord* e) -> std::int32_t {
      if (e->id != kWexEventRepaint)
        events().push_back(std::to_string(e->id) + "(" + std::to_string(e->p1) + "," + std::to_string(e->p2) + "," +
                           std::to_string(e->p3) + ")");
      return 1;
    });
  }
  void TearDown() override {
    // Each handle has to go back through the delete call of its own widget, which is why the kind
    // is kept beside it, and before the toolkit stops.
    for (auto& [kind, h] : made_) {
      if (kind == kCheck) wexCheckBox_delete(h);
      if (kind == kRadio) wexRadioButton_delete(h);
      if (kind == kImplicit) wexImplicitList_delete(h);
    }
    wexToolkit_stop();
  }
  // Builds a box with items named a, b, c and so on, always at 10,20 and 80 by 40. The coordinates
  // in the tests and in expectedBox rest on that place and size.
  WexHandle make(Kind kind, std::int32_t items) {
    WexHandle h = kind == kCheck ? wexCheckBox_create(1) : kind == kRadio ? wexRadioButton_create(1)
                                                                          : wexImplicitList_create(1);
    made_.push_back({kind, h});
    for (std::int32_t i = 0; i < items; ++i) {
      // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
      // returns a value.
      EXPECT_EQ(wexList_insertItem(h, i), 0);
      char16_t text = static_cast<char16_t>(u'a' + i);
      wexList_setItemText(h, i, &text, 1);
    }
    wexComponent_setLocation(h, 10, 20);
    wexComponent_setSize(h, 80, 40);
    return h;
  }
  std::int32_t key(WexHandle h, std::int32_t code, std::int32_t kind = kWexKeyClicked) {
    WexKeyRecord k{h, kind, code, 0};
    return wexComponent_processKey(&k);
  }
  // Kind 0 is a press and kind 2 a release. The coordinates are relative to the box, not the
  // screen.
  std::int32_t pointer(WexHandle h, std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t qualifier = 0) {
    WexPointerRecord p{h, kind, qualifier, x, y};
    return wexComponent_processPointer(&p);
  }
  // Kept in order of creation; the type test relies on that when it picks entries by index.
  std::vector<std::pair<Kind, WexHandle>> made_;
};

TEST_F(WexListBoxTest, FocusFollowsInsertsAndRemoves) {
  WexHandle box = make(kRadio, 0);
  // The handler is set for all radio boxes and takes no handle. It goes in before the first insert
  // so that the log holds the very first focus change.
  wexRadioButton_setHandler(kWexBoxMsgFocus, focusLogger);
  EXPECT_EQ(wexListBox_getFocus(box), -1);
  ASSERT_EQ(wexList_insertItem(box, 0), 0);
  ASSERT_EQ(wexList_insertItem(box, 1), 0);
  ASSERT_EQ(wexList_insertItem(box, 0), 0);
  // Three inserts give two entries, as adding an item behind the focused one moves nothing.
  std::vector<std::string> expected = {"0<-1", "1<-0"};
  // The arrow is followed by a minus sign here: from -1, no focus, to item 0.
  expected[0] = "0<--1";
  EXPECT_EQ(focusLog(), expected) << "the first item is focused; an insert before it keeps the same item";
  wexListBox_setFocus(box, 2);
  wexList_removeItem(box, 2);
  EXPECT_EQ(wexListBox_getFocus(box), 1) << "the focused last item went: the new last one";
  wexList_removeItem(box, 0);
  EXPECT_EQ(wexListBox_getFocus(box), 0) << "an item before the focus went: the same item";
  wexList_removeItem(box, 0);
  EXPECT_EQ(wexListBox_getFocus(box), -1) << "the only item went";
  // The box is empty by now, so even index 0 is out of range. The store call refuses anything
  // below -1.
  EXPECT_EQ(raisedBy([&] { wexListBox_setFocus(box, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexListBox_storeFocus(box, -2); }), kWexErrorBadArgument);
}

TEST_F(WexListBoxTest, ActiveKeysMoveTheFocus) {
  WexHandle box = make(kRadio, 3);
  wexComponent_setState(box, kWexFocused);
  EXPECT_EQ(key(box, kWexKeySelect), 0);
  EXPECT_EQ(wexComponent_getState(box), kWexActive) << "select on a focused box activates it";
  // The steps run on one box, so each starts from the focus the previous one left. Key 19 moves
  // forward and 17 back; the result is 0 even when the focus moved.
  struct Step {
    std::int32_t code, kind, result, focus;
  } steps[] = {
      {19, kWexKeyClicked, 0, 1}, {19, 2, 0, 2},   // repeats move too
      {19, kWexKeyClicked, 0, 2},                  // no wrap at the end
      {19, 0, 0, 2},                               // a press is not a move
      {17, kWexKeyClicked, 0, 1}, {17, 2, 0, 0}, {17, kWexKeyClicked, 0, 0},
      {16, kWexKeyClicked, 0, 0}, {22, kWexKeyClicked, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(key(box, s.code, s.kind), s.result) << s.code << " kind " << s.kind;
    EXPECT_EQ(wexListBox_getFocus(box), s.focus) << s.code << " kind " << s.kind;
  }
  EXPECT_EQ(wexComponent_getState(box), kWexActive);
  // The steps ended on item 0. Two moves reach item 2 and are consumed; the third finds no further
  // item and returns 0, leaving the key to others.
  wexComponent_setFocusPolicy(box, kWexFocusSmooth);
  EXPECT_EQ(key(box, 19), 1) << "a smooth box consumes a move";
  EXPECT_EQ(key(box, 19), 1);
  EXPECT_EQ(key(box, 19), 0) << "nothing to move to";
}

// One select click meets an item that is already chosen, the case where the three widgets differ
// most: the check box clears it, the radio button posts no selection event and the implicit list
// posts the same choice again.
TEST_F(WexListBoxTest, SelectPerWidget) {
  struct Case {
    Kind kind;
    std::vector<std::string> events;  // after activation; 0x10007 gives the keys up
    bool staysActive;
    bool secondSelected;
  } cases[] = {
      // Item 1 is chosen, then select is pressed twice on it.
      {kCheck, {"65545(1,0,1)"}, true, false},                  // toggled off; stays active
      {kRadio, {"65543(0,0,0)"}, false, true},                  // nothing for the chosen item; keys given up
      {kImplicit, {"65545(1,1,1)", "65543(0,0,0)"}, false, true},  // the choice is posted again
  };
  for (const Case& c : cases) {
    WexHandle box = make(c.kind, 3);
    wexListBox_setFocus(box, 1);
    wexList_setSelected(box, 1, 1);
    wexComponent_setState(box, kWexActive);
    // Cleared after the activation, which posts an event of its own.
    events().clear();
    key(box, kWexKeySelect);
    EXPECT_EQ(events(), c.events) << c.kind;
    // An empty hand-back shows in the state too: only the check box keeps the keys, since several
    // items may be chosen in one go.
    EXPECT_EQ(wexComponent_getState(box), c.staysActive ? kWexActive : kWexFocused) << c.kind;
    EXPECT_EQ(wexList_isSelected(box, 1), c.secondSelected) << c.kind;
  }
}

TEST_F(WexListBoxTest, CheckBoxTogglesAndEndLeaves) {
  WexHandle box = make(kCheck, 3);
  wexComponent_setState(box, kWexActive);
  events().clear();
  key(box, kWexKeySelect);
  key(box, 19);
  key(box, kWexKeySelect);
  std::vector<std::string> expected = {"65545(0,1,0)", "65545(1,1,0)"};
  EXPECT_EQ(events(), expected);
  EXPECT_TRUE(wexList_isSelected(box, 0));
  EXPECT_TRUE(wexList_isSelected(box, 1));
  // The label sits in slot 1, which answers to key 21; key 22 belongs to slot 2 and does nothing
  // yet.
  EXPECT_EQ(key(box, 22), 0);
  EXPECT_EQ(wexComponent_getState(box), kWexActive) << "only the soft key of the label's slot leaves";
  EXPECT_EQ(key(box, 21), 0);
  EXPECT_EQ(wexComponent_getState(box), kWexFocused);
  // Property 4 sets the slot of the label. Afterwards the keys swap roles, so 21 is ignored and 22
  // leaves the active state.
  wexCheckBox_setProperty(4, 2, 0);
  wexComponent_setState(box, kWexActive);
  EXPECT_EQ(key(box, 21), 0);
  EXPECT_EQ(wexComponent_getState(box), kWexActive);
  key(box, 22);
  EXPECT_EQ(wexComponent_getState(box), kWexFocused) << "the label moved to slot 2";
}

TEST_F(WexListBoxTest, RadioSelectMovesTheChoice) {
  WexHandle box = make(kRadio, 3);
  wexComponent_setState(box, kWexActive);
  key(box, kWexKeySelect);
  // Choosing item 0 made the box give up the keys, so it must be made active again before the
  // focus can move.
  wexComponent_setState(box, kWexActive);
  key(box, 19);
  key(box, 19);
  events().clear();
  key(box, kWexKeySelect);
  // Item 2 is posted as newly chosen. No separate event reports that item 0 lost its choice.
  std::vector<std::string> expected = {"65545(2,1,0)", "65543(0,0,0)"};
  EXPECT_EQ(events(), expected) << "the choice, then the box gives up the keys";
  EXPECT_FALSE(wexList_isSelected(box, 0));
  EXPECT_EQ(wexList_getSelectedIndex(box), 2);
}

// Keeps one rule from both sides: moving the focus selects the item, and selecting an item moves
// the focus. It must also hold when the focused item is removed.
TEST_F(WexListBoxTest, ImplicitFocusAndSelectionAgree) {
  WexHandle list = make(kImplicit, 4);
  EXPECT_EQ(wexList_getSelectedIndex(list), 0) << "the first focus selects";
  wexComponent_setState(list, kWexActive);
  key(list, 19);
  EXPECT_EQ(wexList_getSelectedIndex(list), 1);
  EXPECT_FALSE(wexList_isSelected(list, 0)) << "the previous one deselected";
  wexList_setSelected(list, 3, 1);
  EXPECT_EQ(wexListBox_getFocus(list), 3) << "selecting moves the focus";
  wexListBox_setFocus(list, 0);
  // Item 0 is focused and chosen when it goes, so the next item slides into index 0 and has to
  // take over both.
  wexList_removeItem(list, 0);
  EXPECT_EQ(wexListBox_getFocus(list), 0);
  EXPECT_TRUE(wexList_isSelected(list, 0)) << "the new first item is chosen";
  EXPECT_EQ(wexList_getSelectedIndex(list), 0);
}

TEST_F(WexListBoxTest, PointerActivatesFocusesAndSelects) {
  WexHandle box = make(kCheck, 3);  // items at y 23, 35, 47 on the screen: 3, 15, 27 in the box
  wexComponent_setState(box, kWexFocused);
  // y 17 lies on item 1, which spans 15 to 26, yet the focus stays on item 0 because this press is
  // used up by the activation.
  pointer(box, 0, 20, 17);
  EXPECT_EQ(wexComponent_getState(box), kWexActive) << "a press on a focused box only activates it";
  EXPECT_EQ(wexListBox_getFocus(box), 0);
  pointer(box, 0, 20, 17);
  EXPECT_EQ(wexListBox_getFocus(box), 1) << "a press on an active box focuses the item under it";
  events().clear();
  // y 5 lies on item 0 while the focus is on item 1. A release selects only when it lands on the
  // focused item.
  pointer(box, 2, 20, 5);
  EXPECT_TRUE(events().empty()) << "a release on another item";
  pointer(box, 2, 20, 17, 1);
  EXPECT_TRUE(events().empty()) << "a qualified release";
  pointer(box, 2, 20, 17);
  std::vector<std::string> expected = {"65545(1,1,0)"};
  EXPECT_EQ(events(), expected);
  // The content starts 3 pixels in and ends at y 3 + 30 = 33. So x 1 misses it on the left and y
  // 36 below, even though item 2 spans 27 to 38; y 30 is still inside.
  EXPECT_EQ(wexListBox_itemAt(box, 1, 17), -1) << "in the frame";
  EXPECT_EQ(wexListBox_itemAt(box, 20, 36), -1) << "in the arrow inset";
  EXPECT_EQ(wexListBox_itemAt(box, 20, 30), 2);
}

TEST_F(WexListBoxTest, SizesAndRowsHeight) {
  WexHandle box = make(kRadio, 0);
  // An empty box is nothing but insets: 3 + 3 across, and 3 above with 7 below, where the arrows
  // go.
  EXPECT_EQ(wexComponent_getMinimumWidth(box), 6);
  EXPECT_EQ(wexComponent_getMinimumHeight(box), 10);
  // Two rows of 12 plus the 10 of insets. The item count checked next shows that the temporary
  // item is gone again.
  EXPECT_EQ(wexListBox_rowsHeight(box, 2), 34) << "measured on a temporary item";
  EXPECT_EQ(wexList_getItemCount(box), 0);
  ASSERT_EQ(wexList_insertItem(box, 0), 0);
  wexList_setItemText(box, 0, u"abcdef", 6);
  ASSERT_EQ(wexList_insertItem(box, 1), 0);
  // The 36 is six characters of 6, and the last 6 the side insets.
  EXPECT_EQ(wexComponent_getPreferredWidth(box), 11 + 1 + 36 + 6);
  EXPECT_EQ(wexComponent_getPreferredHeight(box), 24 + 10);
  EXPECT_EQ(wexComponent_getMinimumWidth(box), 17 + 6);
  EXPECT_EQ(wexComponent_getMinimumHeight(box), 12 + 10);
  // Rows may exceed the items present: 3 * 12 + 10 = 46 for a box that holds two.
  EXPECT_EQ(wexListBox_rowsHeight(box, 3), 46);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(box, 200), 34);
  EXPECT_EQ(raisedBy([&] { wexListBox_rowsHeight(box, -1); }), kWexErrorBadArgument);
}

TEST_F(WexListBoxTest, PropertyChecks) {
  struct Case {
    // Colour properties join state bits 0x200 to 0x800 with a part number: 1 and 2 for the frames,
    // 3 for the arrows. Numbers 4 and 5 stand for the label's slot and text and take no state
    // bits, so 0x200 | 4 fails while plain 4 passes. A text length of 2 without characters is
    // refused, as is a negative one.
    std::int32_t property, value1, value2, code;
  } cases[] = {
      {0x200 | 1, 2, 0, 0},  {0xE00 | 2, 3, 0, 0},          {0x800 | 3, 1, 0x7F00FF00, 0},
      {1, 1, 0, kWexErrorBadArgument},                       // no row
      {0x100 | 0x200 | 1, 1, 0, kWexErrorBadArgument},       // bit 8
      {0x1000 | 0x200 | 1, 1, 0, kWexErrorBadArgument},      // bits 12 up
      {0x200 | 3, 3, 0, kWexErrorBadArgument},               // the arrows take no background
      {0x200 | 1, 4, 0, kWexErrorBadArgument},
      {4, 3, 0, 0},          {4, 4, 0, kWexErrorBadArgument}, {0x200 | 4, 1, 0, kWexErrorBadArgument},
      {5, 0, -1, kWexErrorBadArgument},                      {5, 0, 2, kWexErrorBadArgument},  // no characters
      {6, 0, 0, kWexErrorBadArgument},
  };
  for (const Case& c : cases)
    EXPECT_EQ(raisedBy([&] { wexCheckBox_setProperty(c.property, c.value1, c.value2); }), c.code)
        << std::hex << c.property << " " << c.value1;
  // The implicit list has no soft label of its own to place, so the slot number that suits the
  // check box is refused here.
  EXPECT_EQ(raisedBy([] { wexImplicitList_setProperty(4, 1, 0); }), kWexErrorBadArgument) << "colours only";
  EXPECT_EQ(raisedBy([] { wexImplicitList_setProperty(0x400 | 2, 1, 0); }), 0);
  EXPECT_EQ(raisedBy([] { wexRadioButton_setHandler(44, wexListBox_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexRadioButton_setHandler(3, nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexCheckBox_setPointerHandler(nullptr); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexImplicitList_setActiveKeyHandler(nullptr); }), kWexErrorBadArgument);
}

TEST_F(WexListBoxTest, TypesAndSoftLabelRecords) {
  EXPECT_EQ(wexComponent_getType(make(kCheck, 0)), 2);
  EXPECT_EQ(wexComponent_getType(make(kRadio, 0)), 3);
  EXPECT_EQ(wexComponent_getType(make(kImplicit, 0)), 7);
  EXPECT_TRUE(wexList_isMultiple(made_[0].second));
  EXPECT_FALSE(wexList_isMultiple(made_[1].second));
  WexSoftLabelSet set{};
  // The second argument picks the default text: 1 gives the three letters of "End" and 0, at the
  // end of this test, the six of "Cancel".
  wexSoftLabelSet_init(&set, 1);
  EXPECT_EQ(set.slot, 1);
  EXPECT_EQ(set.labels[0].count, 3);
  // Slots count from 1 and the array from 0, so slot 3 is labels[2]. Moving the label empties the
  // old slot, since only one may hold the text.
  EXPECT_EQ(wexSoftLabelSet_setSlot(&set, 3), 0);
  EXPECT_EQ(set.labels[0].count, 0);
  EXPECT_EQ(set.labels[2].count, 3);
  EXPECT_EQ(wexSoftLabelSet_setSlot(&set, 0), -1);
  EXPECT_EQ(wexSoftLabelSet_setText(&set, u"Done", 4), 0);
  EXPECT_EQ(set.labels[2].count, 4);
  // Null characters are fine with a length of 0, which clears the text, but not with a length of
  // 1.
  EXPECT_EQ(wexSoftLabelSet_setText(&set, nullptr, 0), 0);
  EXPECT_EQ(wexSoftLabelSet_setText(&set, nullptr, 1), -1);
  EXPECT_EQ(wexSoftLabelSet_setText(&set, u"x", -1), -1);
  // A second init starts over in the first slot, although the label had been moved to slot 3.
  wexSoftLabelSet_init(&set, 0);
  EXPECT_EQ(set.labels[0].count, 6);
}

// The expected box at (10, 20), 80 by 40, content (13, 23, 74, 30), with radio items
// a to d 12 high from item y0 on.
Canvas expectedBox(std::int32_t state, std::int32_t y0, std::int32_t focus, bool up, bool down) {
  // Draws the picture from the geometry alone and asks the widget for nothing, so a paint error
  // cannot hide in both canvases. y0 is the top of item a and falls below 23 as the box scrolls.
  Canvas c;
  // Relies on the order of the state constants, with the enabled state below focused and active
  // above it.
  if (state >= kWexFocused) c.outline(10, 20, 79, 39, kBlack, false);
  c.outline(11, 21, 77, 37, state >= kWexFocused ? kGrey : kBlack, false);
  c.fill(12, 22, 76, 36, kWhite);
  if (down) c.pattern(kArrowDown, 14, 54, kBlack);
  if (up) c.pattern(kArrowUp, 20, 54, kBlack);
  // Set only after the arrows, which lie at y 54, below the content's last row at 52. With the
  // clip set earlier they would be cut away.
  c.clip = {13, 23, 74, 30};
  // All four items are drawn and the clip cuts those scrolled out. With y0 at 5, item d covers 41
  // to 52 and ends exactly with the content.
  for (std::int32_t i = 0; i < 4; ++i) {
    std::int32_t y = y0 + 12 * i;
    c.pattern(kRadioOff, 14, y + 1);
    c.text(std::u16string(1, static_cast<char16_t>(u'a' + i)), 24, y, kBlack);
    if (i == focus && state == kWexActive) c.outline(24, y, 62, 11, kBlack, true);
  }
  return c;
}

TEST_F(WexListBoxTest, PaintedBoxPerStateAndScroll) {
  WexHandle box = make(kRadio, 4);
  // The steps build on each other, as the focus and the scroll carry over. Item 2 would cover 47
  // to 58, 6 pixels past the content, so y0 drops from 23 to 17; item 3 takes another 12, down to
  // 5. The soft-key focus value follows the moves left to the focus, not the arrows: it is 3 on
  // item 1 although only the down arrow shows.
  struct Step {
    const char* what;
    std::int32_t state, moves, y0, focus;
    bool up, down;
    std::vector<std::string> softKeys;
  } steps[] = {
      {"enabled: inner frame only, down arrow", kWexEnabled, 0, 23, 0, false, true, {}},
      {"focused: outer frame, grey inner frame", kWexFocused, 0, 23, 0, false, true, {}},
      {"active: the focused item framed", kWexActive, 1, 23, 1, false, true,
       {"focus 3", "reset", "label Cancel 1", "paint"}},
      {"scrolled: both arrows", kWexActive, 1, 17, 2, true, true, {"focus 3", "reset", "label Cancel 1", "paint"}},
      {"at the end: the up arrow only", kWexActive, 1, 5, 3, true, false,
       {"focus 1", "reset", "label Cancel 1", "paint"}},
  };
  for (const Step& s : steps) {
    wexComponent_setState(box, s.state);
    for (std::int32_t i = 0; i < s.moves; ++i) key(box, 19);
    // The canvas and the call log are emptied after the key moves, so only the show and paint
    // below are compared.
    screen() = Canvas{};
    softKeyCalls().clear();
    wexComponent_show(box, host().graphics);
    wexComponent_paint(box, host().graphics);
    Canvas expected = expectedBox(s.state, s.y0, s.focus, s.up, s.down);
    EXPECT_EQ(compare(screen(), expected, {0, 0, 120, 80}), "") << s.what;
    EXPECT_EQ(softKeyCalls(), s.softKeys) << s.what;
  }
  EXPECT_TRUE(wexComponent_isShown(wexList_getItem(box, 3)));
  EXPECT_FALSE(wexComponent_isShown(wexList_getItem(box, 0))) << "scrolled out of the box";
  // Hiding the box has to hide its items too, including the one still in view.
  wexComponent_hide(box);
  EXPECT_FALSE(wexComponent_isShown(wexList_getItem(box, 3)));
}

TEST_F(WexListBoxTest, FlatBoxDrawsFramesAndStillUpdatesSoftKeys) {
  WexHandle box = make(kCheck, 2);
  // With a height of 4 the two frames take all rows: the outer is 3 and the inner 1 high in
  // outline terms, and nothing is left for background or items.
  wexComponent_setSize(box, 80, 4);
  wexComponent_setState(box, kWexActive);
  screen() = Canvas{};
  softKeyCalls().clear();
  wexComponent_paint(box, host().graphics);
  Canvas expected;
  expected.outline(10, 20, 79, 3, kBlack, false);
  expected.outline(11, 21, 77, 1, kGrey, false);
  EXPECT_EQ(compare(screen(), expected, {0, 0, 120, 80}), "");
  // The focus is on the first of two items, so only a move down is possible and the value is 2.
  std::vector<std::string> calls = {"focus 2", "reset", "label End 1", "paint"};
  EXPECT_EQ(softKeyCalls(), calls);
  wexComponent_setVisible(box, 0);
  softKeyCalls().clear();
  screen() = Canvas{};
  wexComponent_paint(box, host().graphics);
  EXPECT_EQ(compare(screen(), Canvas{}, {0, 0, 120, 80}), "") << "an invisible box draws nothing";
  EXPECT_EQ(softKeyCalls(), calls) << "but keeps the soft keys";
  wexComponent_setFocusPolicy(box, kWexFocusSmooth);
  softKeyCalls().clear();
  wexComponent_paint(box, host().graphics);
  // The focus value and the final paint remain; the reset and the label are gone.
  calls = {"focus 2", "paint"};
  EXPECT_EQ(softKeyCalls(), calls) << "a smooth box leaves the labels alone";
}

TEST_F(WexListBoxTest, ColourPropertiesRepaintTheFrames) {
  WexHandle box = make(kImplicit, 1);
  // The outer frame is missing in the enabled state by default, so this shows that the property
  // adds it as well as colouring it. The cast keeps the bits of a colour too large for a signed
  // 32-bit value.
  wexImplicitList_setProperty(0x200 | 1, 1, static_cast<std::int32_t>(0xFFFF0000));
  // Value 3 makes the inner frame take the box's background, so it merges with the fill inside it.
  wexImplicitList_setProperty(0x200 | 2, 3, 0);
  wexComponent_setBackground(box, 0xFF00FFFF);
  wexComponent_setState(box, kWexEnabled);
  screen() = Canvas{};
  wexComponent_paint(box, host().graphics);
  Canvas expected;
  expected.outline(10, 20, 79, 39, 0xFFFF0000, false);
  expected.outline(11, 21, 77, 37, 0xFF00FFFF, false);
  expected.fill(12, 22, 76, 36, 0xFF00FFFF);
  expected.clip = {13, 23, 74, 30};
  // Implicit items have no button picture, so the text starts at the content edge, 13, and not at
  // 24 as for radio items.
  expected.text(u"a", 13, 23, kBlack);
  EXPECT_EQ(compare(screen(), expected, {0, 0, 120, 80}), "");
}

}  // namespace
