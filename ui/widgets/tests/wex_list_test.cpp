// The list model and its items: insert and remove bookkeeping, the selection rule for
// single and multiple selection, titles, wrap policy, states, the column layout and
// scrolling; the item sizes, wrapped heights, image messages and rows height; and the
// painted items (marks, numbers, images, disabled and selected colours, focus frame)
// compared with pictures drawn from the drawing rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/tests/wex_raster_host.h"
#include "ui/widgets/wex_choice_lists.h"
#include "ui/widgets/wex_list.h"
#include "ui/widgets/wex_list_item.h"

using namespace wextest;

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The message handlers are plain functions that can't capture a test's state, so the entries live
// in one static vector shared by all tests. start() empties it, and a test clears it again before
// the step it wants to look at.
std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}

// Logs the list messages 29 to 39 and falls back on the list box handling.
std::int32_t loggingHandler(WexMessage* m) {
  // An entry reads "id(p1,p2,p3)", so 35(2,1,0) is message 35 with the parameters 2, 1 and 0. The
  // expected strings in the tests depend on this exact form, without blanks.
  log().push_back(std::to_string(m->id) + "(" + std::to_string(m->p1) + "," + std::to_string(m->p2) + "," +
                  std::to_string(m->p3) + ")");
  // Passing the message on keeps the list working while it is logged; the tests check the list's
  // state as well as the entries.
  return wexListBox_defaultHandler(m);
}

std::int32_t bareListHandler(WexMessage* m) { return wexList_defaultHandler(m); }

// Appends by inserting at the current count, so it can be called again on a list that already has
// items. A failed ASSERT leaves only this helper, not the test that called it.
void addItems(WexHandle list, const std::vector<std::u16string>& texts) {
  for (const std::u16string& text : texts) {
    std::int32_t at = wexList_getItemCount(list);
    ASSERT_EQ(wexList_insertItem(list, at), 0);
    ASSERT_EQ(wexList_setItemText(list, at, text.data(), static_cast<std::int32_t>(text.size())), 0);
  }
}

std::string textOf(WexHandle string) {
  if (string == kWexInvalidHandle) return "<none>";
  std::string out;
  char16_t* chars = wexString_lockChars(string);
  for (std::int32_t i = 0; i < wexString_length(string); ++i) out += static_cast<char>(chars[i]);
  wexString_unlockChars(string);
  return out;
}

class WexListTest : public ::testing::Test {
 protected:
  // The classes are installed before the toolkit starts. The log is emptied last, so nothing
  // logged during the start reaches a test. The listener answers 1 to every event.
  void start(std::int32_t count = 0, const char* const* options = nullptr) {
    wexChoiceLists_install();
    ASSERT_EQ(wexToolkit_start(count, options, rasterHost()), 0);
    wexSetEventListener([](WexResponseCallback, WexEventRecord*) -> std::int32_t { return 1; });
    log().clear();
  }
  void SetUp() override { start(); }
  // The lists go first, then the free-standing items, and the toolkit stops last because the
  // delete calls still work on its handles. Items made by a list are not in items_; only those
  // from item() are deleted here.
  void TearDown() override {
    for (WexHandle h : radios_) wexRadioButton_delete(h);
    for (WexHandle h : checks_) wexCheckBox_delete(h);
    for (WexHandle h : bare_) {
      // A bare list was set up by hand in numberList(), so it is taken down by hand in reverse:
      // fini while the record is locked, then unlock, then free.
      auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
      wexList_fini(r);
      wexHandle_unlock(h);
      wexHandle_free(h);
    }
    for (WexHandle h : items_) wexListItem_delete(h);
    wexToolkit_stop();
  }
  WexHandle radio() {
    WexHandle h = wexRadioButton_create(4);
    radios_.push_back(h);
    return h;
  }
  WexHandle checkBox() {
    WexHandle h = wexCheckBox_create(4);
    checks_.push_back(h);
    return h;
  }
  // A list of number-marked items with nothing built on it.
  WexHandle numberList() {
    // The block holds the component record and the list part, and wexList_init gets it as a locked
    // record. The lock is held only for the init call; afterwards the list is used through its
    // handle.
    WexHandle h = wexHandle_alloc(sizeof(WexComponentRecord) + sizeof(WexListPart));
    auto* r = static_cast<WexComponentRecord*>(wexHandle_lock(h));
    EXPECT_EQ(wexList_init(h, r, bareListHandler, wexDefaultKeyHandler, wexDefaultActiveKeyHandler,
                           wexDefaultPointerHandler, 0, 12, 0, kWexMarkNumber),
              1);
    wexHandle_unlock(h);
    bare_.push_back(h);
    return h;
  }
  // Makes an item that belongs to no list. With an empty text wexListItem_setText is not called at
  // all, so such an item has no string, which is what ItemSizesPerMarkKind checks with
  // kWexInvalidHandle.
  WexHandle item(std::int32_t markKind, const std::u16string& text) {
    WexHandle h = wexListItem_create(0, markKind);
    items_.push_back(h);
    if (!text.empty()) wexListItem_setText(h, text.data(), static_cast<std::int32_t>(text.size()));
    return h;
  }
  std::vector<WexHandle> radios_, checks_, bare_, items_;
};

TEST_F(WexListTest, InsertAppendsAtTheCountAndRenumbers) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b"});
  // With two items the highest index an insert could take is 2, the append position, so 3 and -1
  // are both refused and the count stays at 2.
  EXPECT_EQ(raisedBy([&] { wexList_insertItem(list, 3); }), kWexErrorBadArgument) << "count + 1";
  EXPECT_EQ(raisedBy([&] { wexList_insertItem(list, -1); }), kWexErrorBadArgument);
  // Inserting at 0 moves "a" from 0 to 1 and "b" from 1 to 2. The loop checks that the stored
  // indexes were renumbered too, and the new item has no text until one is set.
  ASSERT_EQ(wexList_insertItem(list, 0), 0);
  ASSERT_EQ(wexList_getItemCount(list), 3);
  for (std::int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(wexListItem_getIndex(wexList_getItem(list, i)), i);
    EXPECT_EQ(wexComponent_getParent(wexList_getItem(list, i)), list);
    EXPECT_EQ(wexComponent_getType(wexList_getItem(list, i)), kWexListItemType);
    EXPECT_EQ(wexComponent_getBackground(wexList_getItem(list, i)), 0u) << "items are transparent";
  }
  EXPECT_EQ(textOf(wexList_getItemText(list, 1)), "a");
  EXPECT_EQ(textOf(wexList_getItemText(list, 0)), "<none>");
  // Removing and asking for the selection need an existing item: with three items, index 3 is
  // refused here although an insert could use it.
  EXPECT_EQ(raisedBy([&] { wexList_removeItem(list, 3); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexList_isSelected(list, 3); }), kWexErrorBadArgument);
}

TEST_F(WexListTest, SingleSelectionRule) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b", u"c", u"d"});
  // Set after the items are added and only for the selection message, so the log holds nothing but
  // selection changes.
  wexRadioButton_setHandler(kWexListMsgItemSelected, loggingHandler);
  wexList_setSelected(list, 0, 1);
  wexList_setSelected(list, 2, 1);
  // The parameters are the index, the new flag and the earlier flag. Selecting 0 gives (0,1,0);
  // selecting 2 first clears item 0 with (0,0,1) and then sets item 2 with (2,1,0).
  std::vector<std::string> expected = {"35(0,1,0)", "35(0,0,1)", "35(2,1,0)"};
  EXPECT_EQ(log(), expected) << "the previous item is deselected first";
  EXPECT_EQ(wexList_getSelectedIndex(list), 2);
  EXPECT_FALSE(wexList_isSelected(list, 0));
  ASSERT_EQ(wexList_insertItem(list, 1), 0);
  EXPECT_EQ(wexList_getSelectedIndex(list), 3) << "an insert before the selection raises it";
  EXPECT_FALSE(wexList_isSelected(list, 1)) << "the new item is not selected";
  log().clear();
  // Storing follows the same single selection rule as setting: item 3 loses its mark when item 0
  // gets it. Only the message is left out.
  wexList_storeSelected(list, 0, 1);
  EXPECT_TRUE(log().empty()) << "stored silently";
  EXPECT_EQ(wexList_getSelectedIndex(list), 0);
  EXPECT_FALSE(wexList_isSelected(list, 3));
  wexList_removeItem(list, 0);
  EXPECT_EQ(wexList_getSelectedIndex(list), -1) << "the selected item went";
  // Four items are left here. With item 2 selected, removing item 0 moves the selected one to
  // index 1, so the selection stays on the same item, not on the same number.
  wexList_setSelected(list, 2, 1);
  wexList_removeItem(list, 0);
  EXPECT_EQ(wexList_getSelectedIndex(list), 1) << "an item before the selection went";
}

// Several items can be selected at once, and wexList_getSelectedIndex gives the lowest of them.
// Selecting 5, 3 and 6 gives 5, 3 and 3; clearing 3 leaves 5 and 6, so the answer becomes 5.
TEST_F(WexListTest, MultipleSelectionKeepsTheFirstSelected) {
  WexHandle list = checkBox();
  addItems(list, {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
  wexList_setSelected(list, 5, 1);
  wexList_setSelected(list, 3, 1);
  EXPECT_EQ(wexList_getSelectedIndex(list), 3);
  wexList_setSelected(list, 6, 1);
  EXPECT_EQ(wexList_getSelectedIndex(list), 3) << "the smaller one stays";
  wexList_setSelected(list, 3, 0);
  EXPECT_EQ(wexList_getSelectedIndex(list), 5) << "the next selected one";
  // Items 5 and 6 are selected. Removing 5 slides 6 down to 5, so the index reads 5 again but
  // means another item; removing that one leaves no selection, which is -1.
  wexList_removeItem(list, 5);
  EXPECT_EQ(wexList_getSelectedIndex(list), 5) << "the next selected at the removed index (was 6)";
  wexList_removeItem(list, 5);
  EXPECT_EQ(wexList_getSelectedIndex(list), -1);
}

TEST_F(WexListTest, TitlesAndWrapPolicy) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b"});
  wexRadioButton_setHandler(kWexListMsgTitle, loggingHandler);
  wexRadioButton_setHandler(kWexListMsgWrap, loggingHandler);
  struct Case {
    const char16_t* chars;
    std::int32_t count;
    // The order matters: a title is set, removed with a null pointer, set to an empty text while
    // there is none, and set again. Null and empty both end as no title string.
    std::string title;
  } cases[] = {{u"Pick", 4, "Pick"}, {nullptr, 0, "<none>"}, {u"", 0, "<none>"}, {u"xy", 2, "xy"}};
  for (const Case& c : cases) {
    log().clear();
    ASSERT_EQ(wexList_setTitle(list, c.chars, c.count), 0);
    EXPECT_EQ(textOf(wexList_getTitle(list)), c.title);
    // One message comes for each call, even for the empty text that follows the null one and
    // changes nothing. This differs from the wrap policy below, which reports changes only.
    ASSERT_EQ(log().size(), 1u);
    // The first parameter is the title's handle as it is after the call, so for a removed title it
    // is the same value that wexList_getTitle returns.
    EXPECT_EQ(log()[0], "38(" + std::to_string(wexList_getTitle(list)) + ",0,0)");
  }
  log().clear();
  wexList_setWrapPolicy(list, 2);
  // Setting the policy on the list reaches the items it already has, not just later ones.
  EXPECT_EQ(wexListItem_getWrap(wexList_getItem(list, 1)), 2);
  ASSERT_EQ(wexList_insertItem(list, 2), 0);
  EXPECT_EQ(wexListItem_getWrap(wexList_getItem(list, 2)), 2) << "new items take the policy";
  // The policy is 2 already, so this second call must add no entry; the log then still holds only
  // the first change from 0 to 2.
  wexList_setWrapPolicy(list, 2);
  std::vector<std::string> expected = {"36(2,0,0)"};
  EXPECT_EQ(log(), expected) << "only a change is reported";
  EXPECT_EQ(raisedBy([&] { wexList_setWrapPolicy(list, 3); }), kWexErrorBadArgument);
}

TEST_F(WexListTest, ItemStatesFollowTheList) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b", u"c"});
  // Disabling the list disables each item, the focused one included.
  wexComponent_setState(list, kWexDisabled);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(wexComponent_getState(wexList_getItem(list, i)), kWexDisabled);
  wexComponent_setState(list, kWexEnabled);
  // Any state from kWexFocused upwards will do for the item with the focus, so this compares with
  // at least and not with equal. The others go back to plain enabled.
  EXPECT_GE(wexComponent_getState(wexList_getItem(list, 0)), kWexFocused) << "the focused item";
  EXPECT_EQ(wexComponent_getState(wexList_getItem(list, 1)), kWexEnabled);
  EXPECT_EQ(wexComponent_getState(wexList_getItem(list, 2)), kWexEnabled);
}

TEST_F(WexListTest, ColumnLayoutAndScrolling) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b", u"c", u"d", u"e"});
  // The rectangle is x, y, width and height, so it ends at y 33. Five rows of 12 start at 3, 15,
  // 27, 39 and 51; the later ones lie below the rectangle and are laid out all the same.
  WexRect rect{3, 3, 54, 30};
  wexList_layoutItems(list, &rect);
  for (std::int32_t i = 0; i < 5; ++i) {
    WexHandle it = wexList_getItem(list, i);
    EXPECT_EQ(wexComponent_getY(it), 3 + 12 * i);
    EXPECT_EQ(wexComponent_getWidth(it), 54);
    EXPECT_EQ(wexComponent_getHeight(it), 12);
  }
  // Item 3 ends at 39 + 12 = 51, which is 18 below the rectangle's end at 33. All rows move up by
  // 18, which puts item 0 at 3 - 18 = -15.
  wexList_scrollToItem(list, &rect, 3);
  EXPECT_EQ(wexComponent_getY(wexList_getItem(list, 3)) + 12, 33) << "bottom aligned with the rectangle's";
  EXPECT_EQ(wexComponent_getY(wexList_getItem(list, 0)), -15);
  // After the scroll above, item 1 is at 15 - 18 = -3, over the upper edge. It is brought down
  // just far enough to start at 3.
  wexList_scrollToItem(list, &rect, 1);
  EXPECT_EQ(wexComponent_getY(wexList_getItem(list, 1)), 3) << "top aligned";
  // Scrolls down again first, so that the index -1 has something to undo.
  wexList_scrollToItem(list, &rect, 3);
  wexList_scrollToItem(list, &rect, -1);
  EXPECT_EQ(wexComponent_getY(wexList_getItem(list, 0)), 3) << "back to the top";
  // Five rows take 60 pixels and fit into 100, so showing the last item needs no scrolling and the
  // first one stays at the top.
  WexRect tall{3, 3, 54, 100};
  wexList_scrollToItem(list, &tall, 4);
  EXPECT_EQ(wexComponent_getY(wexList_getItem(list, 0)), 3) << "never below the top";
}

TEST_F(WexListTest, ItemSizesPerMarkKind) {
  struct Case {
    std::int32_t kind;
    std::u16string text;
    bool image;
    // Characters are 6 wide and 12 high in this host. A check item prefers 11 + 1 + 18 = 30 and
    // needs at least 11 + 6 = 17. A numbered item prefers 18 + 18 = 36, but its minimum leaves the
    // number out. An image adds its width of 11 to the preferred width, 11 + 18 = 29, and its
    // height of 20 wins over the text's 12.
    std::int32_t minW, minH, prefW, prefH;
  } cases[] = {
      {kWexMarkNone, u"abc", false, 6, 12, 18, 12},
      {kWexMarkCheck, u"abc", false, 17, 12, 30, 12},  // the mark inset and the 1-pixel gap
      {kWexMarkRadio, u"abc", false, 17, 12, 30, 12},
      {kWexMarkNumber, u"abc", false, 6, 12, 36, 12},  // "00." wide
      {kWexMarkNone, u"", false, 6, 12, 6, 12},  // a new item is as large as a "W"
      {kWexMarkNone, u"abc", true, 6, 12, 29, 20},
      {kWexMarkNone, u"ab\ncd", false, 6, 12, 18, 24},
  };
  for (const Case& c : cases) {
    WexHandle it = item(c.kind, c.text);
    if (c.image) wexListItem_setImage(it, kImageHandle);
    std::string label = "kind " + std::to_string(c.kind) + " text length " + std::to_string(c.text.size());
    EXPECT_EQ(wexComponent_getMinimumWidth(it), c.minW) << label;
    EXPECT_EQ(wexComponent_getMinimumHeight(it), c.minH) << label;
    EXPECT_EQ(wexComponent_getPreferredWidth(it), c.prefW) << label;
    EXPECT_EQ(wexComponent_getPreferredHeight(it), c.prefH) << label;
  }
  EXPECT_EQ(wexListItem_getText(item(kWexMarkNone, u"")), kWexInvalidHandle);
  EXPECT_EQ(raisedBy([] { wexListItem_create(0, 4); }), kWexErrorBadArgument);
  // The mark width is the inset the mark takes from the item's width. A number takes none,
  // although the preferred width above leaves room for it.
  EXPECT_EQ(wexListItem_markWidth(kWexMarkCheck), 11);
  EXPECT_EQ(wexListItem_markWidth(kWexMarkNumber), 0);
}

TEST_F(WexListTest, PreferredHeightForAWidth) {
  struct Case {
    std::u16string text;
    bool image;
    // "aaa bbb" is 7 x 6 = 42 wide: one line at 42, two at 30. Beside the 11-pixel image 19 pixels
    // are left at width 30, enough for "aaa" (18), so the height is 20 + 12 = 32. "abcd" needs 24
    // and does not fit there, so two lines follow the image: 20 + 24 = 44.
    std::int32_t width, height;
  } cases[] = {
      {u"aaa bbb", false, 42, 12},  // at the preferred width: the preferred height
      {u"aaa bbb", false, 30, 24},
      {u"aaa bbb", true, 30, 32},   // "aaa" beside the image, the rest below
      {u"abcd ef", true, 30, 44},   // no word fits beside the image: all below it
      {u"", true, 5, 20},
  };
  for (const Case& c : cases) {
    WexHandle it = item(kWexMarkNone, c.text);
    if (c.image) wexListItem_setImage(it, kImageHandle);
    EXPECT_EQ(wexComponent_getPreferredHeightForWidth(it, c.width), c.height)
        << std::string(c.text.begin(), c.text.end()) << " at " << c.width;
    // The same width is asked twice, so a height kept from the first call must agree with the
    // computed one.
    EXPECT_EQ(wexComponent_getPreferredHeightForWidth(it, c.width), c.height) << "cached";
  }
  WexHandle it = item(kWexMarkNone, u"aaa bbb");
  // With wrap policy 2 the text stays on one line at any width, so 30 pixels give 12 where the
  // default policy gives 24. The height of n rows is n times 12 and does not depend on the text.
  wexListItem_setWrap(it, 2);
  EXPECT_EQ(wexComponent_getPreferredHeightForWidth(it, 30), 12) << "no wrap";
  EXPECT_EQ(wexListItem_rowsHeight(it, 3), 36);
  EXPECT_EQ(raisedBy([&] { wexListItem_rowsHeight(it, -1); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexListItem_setWrap(it, 3); }), kWexErrorBadArgument);
}

TEST_F(WexListTest, ImageKindsReportInOrder) {
  WexHandle list = radio();
  addItems(list, {u"a", u"b"});
  for (std::int32_t id : {kWexListMsgItemImage, kWexListMsgItemOffScreen, kWexListMsgItemText, kWexListMsgItemFont})
    wexRadioButton_setHandler(id, loggingHandler);
  // The image handle shows up as 50 in the log. The parameters are the index, the new value and
  // the earlier one, with -1 for none, so this call logs 32(1,50,-1).
  wexList_setItemImage(list, 1, kImageHandle);
  // An item has either an image or an off-screen image. Setting the second kind first takes the
  // image away with 32(1,-1,50) and then reports 33(1,60,-1); afterwards the image getter gives -1
  // and the kind is 1.
  wexList_setItemOffScreen(list, 1, 60);
  EXPECT_EQ(wexList_getItemImage(list, 1), -1);
  EXPECT_EQ(wexList_getItemOffScreen(list, 1), 60);
  EXPECT_EQ(wexList_getItemImageKind(list, 1), 1);
  // The same off-screen image again is no change and adds no entry, so the next one in the log is
  // the font's, with 77 as the earlier font.
  wexList_setItemOffScreen(list, 1, 60);
  wexList_setItemFont(list, 1, 88);
  EXPECT_EQ(wexList_getItemFont(list, 1), 88);
  std::vector<std::string> expected = {"32(1,50,-1)", "32(1,-1,50)", "33(1,60,-1)", "34(1,88,77)"};
  EXPECT_EQ(log(), expected) << "the image is removed before the off-screen image comes";
}

TEST_F(WexListTest, NumbersShowWhileTheListIsShortEnough) {
  WexHandle list = numberList();
  std::vector<std::u16string> texts(10, u"x");
  addItems(list, texts);
  WexRect rect{0, 0, 60, 200};
  // Paints the list on a fresh canvas and compares it with rows built here. Only the first
  // `numbered` rows get a number; the text starts at 18, the width of "00.", whether a number is
  // there or not.
  auto paintAndCompare = [&](std::int32_t count, std::int32_t numbered, const char* what) {
    wexList_layoutItems(list, &rect);
    screen() = Canvas{};
    wexList_paintItems(list, host().graphics, &rect);
    Canvas expected;
    for (std::int32_t i = 0; i < count; ++i) {
      // Index 0 to 8 give the digits 1 to 9, and index 9 gives 0, so the number stays one digit
      // wide.
      if (i < numbered) expected.text(std::u16string{i >= 9 ? u'0' : static_cast<char16_t>(u'1' + i), u'.'}, 0, 12 * i, kBlack);
      expected.text(u"x", 18, 12 * i, kBlack);
    }
    EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 200}), "") << what;
  };
  paintAndCompare(10, 10, "ten items: 1 to 9 and 0");
  // One item more than ten takes the numbers away from all rows, not just from the eleventh.
  addItems(list, {u"x"});
  paintAndCompare(11, 0, "eleven items: no numbers");
}

TEST_F(WexListTest, BrioStyleNumbersTheFirstNineAlways) {
  // SetUp has already started the toolkit without options, and the style is given at the start, so
  // it is stopped and started again before any handle is made.
  wexToolkit_stop();
  const char* options[] = {"style_brio"};
  start(1, options);
  WexHandle list = numberList();
  std::vector<std::u16string> texts(11, u"x");
  addItems(list, texts);
  WexRect rect{0, 0, 60, 200};
  wexList_layoutItems(list, &rect);
  wexList_paintItems(list, host().graphics, &rect);
  Canvas expected;
  for (std::int32_t i = 0; i < 11; ++i) {
    // Rows ten and eleven have no number here, but their text still starts at 18 in line with the
    // others.
    if (i < 9) expected.text(std::u16string{static_cast<char16_t>(u'1' + i), u'.'}, 0, 12 * i, kBlack);
    expected.text(u"x", 18, 12 * i, kBlack);
  }
  EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 200}), "");
}

// Mark patterns as the drawing rules give them, rows top to bottom.
const std::vector<std::string> kCheckOn = {"111111113", "122222223", "122222123", "122221123", "121211223",
                                           "121112223", "122122223", "122222223", "333333333"};
const std::vector<std::string> kRadioOff = {"000444000", "044222430", "042222230", "422222223", "422222223",
                                            "422222223", "042222230", "033222330", "000333000"};

TEST_F(WexListTest, PaintedItems) {
  struct Case {
    const char* what;
    std::int32_t kind;
    std::int32_t state;
    bool selected;
    bool image;
    std::u16string text;
  } cases[] = {
      {"disabled text", kWexMarkNone, kWexDisabled, false, false, u"ab"},
      {"checked mark, colours kept", kWexMarkCheck, kWexEnabled, true, false, u"ab"},
      {"radio mark", kWexMarkRadio, kWexEnabled, false, false, u"ab"},
      {"focused: dotted frame round the content", kWexMarkRadio, kWexFocused, false, false, u"ab"},
      {"image, the text below it", kWexMarkNone, kWexEnabled, false, true, u"abcd ef"},
      {"image, the first line beside it", kWexMarkNone, kWexEnabled, false, true, u"ab cdefgh"},
  };
  for (const Case& c : cases) {
    WexHandle it = item(c.kind, c.text);
    if (c.image) wexListItem_setImage(it, kImageHandle);
    wexListItem_setSelected(it, c.selected ? 1 : 0);
    wexComponent_setLocation(it, 10, 10);
    wexComponent_setSize(it, c.image ? 30 : 50, c.image ? 44 : 12);
    wexComponent_setState(it, c.state);
    screen() = Canvas{};
    // Both pictures start with a colour that no item uses, so a pixel painted outside the item, or
    // one left unpaint within it, shows up as a difference.
    screen().fill(0, 0, 240, 300, 0xFF123456);
    wexComponent_paint(it, host().graphics);
    Canvas expected;
    expected.fill(0, 0, 240, 300, 0xFF123456);
    // A free-standing item paints a white background of its own, unlike the transparent items a
    // list makes.
    expected.fill(10, 10, c.image ? 30 : 50, c.image ? 44 : 12, kWhite);
    std::uint32_t fg = c.state == kWexDisabled ? 0xFFDFDFDF : kBlack;
    // The text starts behind the mark's inset: 10 + 11 = 21. The mark's 9 pixels are drawn from 11
    // to 19, which leaves one free on either side.
    std::int32_t textX = c.kind == kWexMarkNone ? 10 : 21;
    if (c.kind == kWexMarkCheck) expected.pattern(kCheckOn, 11, 11);
    if (c.kind == kWexMarkRadio) expected.pattern(kRadioOff, 11, 11);
    if (c.image) {
      expected.fill(10, 10, kImageWidth, kImageHeight, kImageColor);
      if (c.text == u"abcd ef") {
        // Beside the image 30 - 11 = 19 pixels are left, too few for "abcd" with 24, so the text
        // starts under the image at 10 + 20 = 30 and goes on at 42.
        expected.text(u"abcd ", 10, 30, fg);
        expected.text(u"ef", 10, 42, fg);
      } else {
        // "ab " takes 18 of the 19 pixels. Its line ends level with the image, so it starts at 10
        // + 20 - 12 = 18. The word after it is wider than the item and is cut after five
        // characters, 5 x 6 = 30.
        expected.text(u"ab ", 21, 18, fg);  // beside the image, on its lower edge
        expected.text(u"cdefg", 10, 30, fg);
        expected.text(u"h", 10, 42, fg);
      }
    } else {
      expected.text(c.text, textX, 10, fg);
    }
    // The frame goes round the content without the mark: 50 - 11 = 39 wide and 12 high. An outline
    // covers one pixel more than the sizes it is given, hence 38 and 11.
    if (c.state == kWexFocused) expected.outline(21, 10, 38, 11, kBlack, true);
    EXPECT_EQ(compare(screen(), expected, {0, 0, 100, 80}), "") << c.what;
  }
}

TEST_F(WexListTest, SelectedColoursFromTheStyleTable) {
  // The pictures below show what the numbers select: property 6 is the background and 5 the
  // foreground of a selected item, and kind 1 uses the colour given as the third value.
  wexListItem_setStyle(6, 1, 0xFF0000C0);
  wexListItem_setStyle(5, 1, 0xFFFFFF00);
  WexHandle plain = item(kWexMarkNone, u"ab");
  WexHandle checked = item(kWexMarkCheck, u"ab");
  // Both items get the same selection and size, so only the kind of mark can make them look
  // different.
  for (WexHandle it : {plain, checked}) {
    wexListItem_setSelected(it, 1);
    wexComponent_setLocation(it, 0, 0);
    wexComponent_setSize(it, 40, 12);
  }
  screen() = Canvas{};
  wexComponent_paint(plain, host().graphics);
  Canvas expected;
  expected.fill(0, 0, 40, 12, 0xFF0000C0);
  expected.text(u"ab", 0, 0, 0xFFFFFF00);
  EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 20}), "") << "a selected plain item takes the fixed colours";
  screen() = Canvas{};
  wexComponent_paint(checked, host().graphics);
  expected = Canvas{};
  expected.pattern(kCheckOn, 1, 1);
  expected.text(u"ab", 11, 0, kBlack);
  EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 20}), "") << "a check item shows its selection in the mark only";
  struct Case {
    // Each pair is refused, for an unknown property or for a kind the property does not take.
    // Property 1, for example, takes 2 and 3 in the next test but not 4.
    std::int32_t property, kind;
  } bad[] = {{0, 1}, {1, 4}, {2, 3}, {3, 7}, {5, 4}, {6, 5}, {7, 0}, {9, 1}};
  for (const Case& c : bad)
    EXPECT_EQ(raisedBy([&] { wexListItem_setStyle(c.property, c.kind, 0); }), kWexErrorBadArgument) << c.property;
  // 38 is the list's title message, which an item's handler table does not accept.
  EXPECT_EQ(raisedBy([] { wexListItem_setHandler(38, wexComponent_defaultHandler); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([] { wexListItem_setKeyHandler(nullptr); }), kWexErrorBadArgument);
}

TEST_F(WexListTest, FocusedColoursFromTheStyleTable) {
  wexListItem_setStyle(4, 1, 0xFF0000C0);  // focused background: this colour
  wexListItem_setStyle(3, 3, 0);           // focused foreground: the item's background
  WexHandle it = item(kWexMarkNone, u"ab");
  wexComponent_setLocation(it, 0, 0);
  wexComponent_setSize(it, 40, 12);
  wexComponent_setState(it, kWexFocused);
  screen() = Canvas{};
  screen().fill(0, 0, 240, 300, 0xFF123456);
  wexComponent_paint(it, host().graphics);
  Canvas expected;
  expected.fill(0, 0, 240, 300, 0xFF123456);
  expected.fill(0, 0, 40, 12, 0xFF0000C0);
  expected.text(u"ab", 0, 0, kWhite);
  expected.outline(0, 0, 39, 11, kWhite, true);  // the frame in the foreground in effect
  EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 20}), "");
  // The second paint goes over the first without clearing. The solid red frame covers the dotted
  // one completely, so the expected picture is built up in the same way.
  wexListItem_setStyle(1, 2, 0);  // solid frame
  wexListItem_setStyle(2, 1, 0xFFFF0000);
  wexComponent_paint(it, host().graphics);
  expected.outline(0, 0, 39, 11, 0xFFFF0000, false);
  EXPECT_EQ(compare(screen(), expected, {0, 0, 60, 20}), "");
  wexListItem_setStyle(1, 3, 0);  // no frame
  // Without a frame nothing would cover the red one, so this time the screen has to be cleared
  // before painting.
  screen() = Canvas{};
  wexComponent_paint(it, host().graphics);
  Canvas plain;
  plain.fill(0, 0, 40, 12, 0xFF0000C0);
  plain.text(u"ab", 0, 0, kWhite);
  EXPECT_EQ(compare(screen(), plain, {0, 0, 60, 20}), "");
}

TEST_F(WexListTest, RightToLeftPutsTheMarkOnTheRight) {
  WexHandle it = item(kWexMarkCheck, u"ab");
  // The item exists already when the direction changes; the relayout moves its inset from the left
  // to the right, as the next checks show.
  wexSetLanguageDirection(1);
  wexRelayoutAll();
  EXPECT_EQ(wexComponent_getInsetLeft(it), 0);
  EXPECT_EQ(wexComponent_getInsetRight(it), 11);
  wexComponent_setLocation(it, 10, 10);
  // The item covers 10 to 59. Taking 11 off on the right leaves 39 for the content, which ends
  // before 49; the two characters are 12 wide and start at 37, and the mark starts one pixel past
  // the content at 50.
  wexComponent_setSize(it, 50, 12);
  wexListItem_setSelected(it, 1);
  screen() = Canvas{};
  wexComponent_paint(it, host().graphics);
  Canvas expected;
  expected.pattern(kCheckOn, 10 + 39 + 1, 11);  // right of the content, which ends at 49
  expected.text(u"ab", 49 - 12, 10, kBlack);    // aligned by the reading direction
  EXPECT_EQ(compare(screen(), expected, {0, 0, 100, 40}), "");
  // Going back to left to right must restore the insets as well, and it leaves the direction as
  // the other tests expect it.
  wexSetLanguageDirection(0);
  wexRelayoutAll();
  EXPECT_EQ(wexComponent_getInsetLeft(it), 11);
  EXPECT_EQ(wexComponent_getInsetRight(it), 0);
}

TEST_F(WexListTest, PreferredImageSizeFollowsTheDefaultFont) {
  EXPECT_EQ(wexList_getPrefImageWidth(), 11);
  EXPECT_EQ(wexList_getPrefImageHeight(), 11);
  // Once a size is set, it replaces the one taken from the font, and width and height are set
  // together. A negative width is refused.
  wexList_setPrefImageSize(16, 8);
  EXPECT_EQ(wexList_getPrefImageWidth(), 16);
  EXPECT_EQ(wexList_getPrefImageHeight(), 8);
  EXPECT_EQ(raisedBy([] { wexList_setPrefImageSize(-1, 8); }), kWexErrorBadArgument);
}

}  // namespace
