// The permission confirmation dialog: creation, the answer list built from the
// interaction modes, the preselected answer, the answers OK and cancel post for each
// dialog type, the key-position and handle checks, scrolling a long question, the rows
// it paints, and the native form that forwards keys to the host's two-answer box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/engine/tests/wex_test_host.h"
#include "ui/engine/wex_event.h"
#include "ui/engine/wex_string.h"
#include "ui/engine/wex_toolkit.h"
#include "ui/widgets/wex_confirm.h"
#include "ui/widgets/wex_title_ticker.h"

using namespace wextest;

namespace {

// Indexed in creation order. Once interaction modes are set the list uses another order, so a list
// position is not an index into this array.
const char* const kAnswers[6] = {"Allow and don't ask again", "Allow for this session", "No for this session",
                                 "Allow and ask me next time", "Not now", "Never"};

std::vector<std::string>& events() {
  static std::vector<std::string> log;
  return log;
}

// Commands the dialog sent to the host's box, in order; -1 is the one a paint sends.
std::vector<std::int32_t>& boxCommands() {
  static std::vector<std::int32_t> log;
  return log;
}

// Returned by reference, so a test can choose the box's next answer while the captureless lambda
// in boxHost() reads it.
std::int32_t& boxAnswer() {
  static std::int32_t answer = 0;
  return answer;
}

const WexPlatformOps* boxHost() {
  static WexPlatformOps ops;
  ops = *freshHost();
  // Stands in for the host's two-answer box. It logs each command and returns the prepared answer,
  // except for -1, which gives 0 so that a paint cannot answer the question.
  ops.drawConfirmBox = [](std::int32_t, std::int32_t, std::int32_t command, const char16_t*, std::int32_t,
                          const char16_t*, std::int32_t) {
    boxCommands().push_back(command);
    return command == -1 ? 0 : boxAnswer();
  };
  return &ops;
}

std::string text(WexHandle string) {
  if (string == kWexInvalidHandle) return "<none>";
  char16_t* chars = wexString_lockChars(string);
  std::string out(chars, chars + wexString_length(string));
  wexString_unlockChars(string);
  return out;
}

// Lives outside the fixture and is not reset by SetUp, so a test using it must zero it first.
std::int32_t modesMessages = 0;
std::int32_t countModes(WexMessage* m) {
  if (m->id == kWexConfirmMsgModes) ++modesMessages;
  return 0;
}

class WexConfirmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wexTitleTicker_install();
    wexConfirm_install();
    boxCommands().clear();
    boxAnswer() = 0;
    ASSERT_EQ(wexToolkit_start(0, nullptr, boxHost()), 0);
    events().clear();
    // Repaints are left out so that tests can compare the whole log exactly. Only p1 and p2 are
    // kept, for example "65545(1,4)".
    wexSetEventListener([](WexResponseCallback, WexEventRecord* e) -> std::int32_t {
      if (e->id != kWexEventRepaint)
        events().push_back(std::to_string(e->id) + "(" + std::to_string(e->p1) + "," + std::to_string(e->p2) + ")");
      return 1;
    });
    dialog_ = wexConfirm_create(kWexConfirmVersion);
    ASSERT_NE(dialog_, kWexInvalidHandle);
  }
  void TearDown() override {
    wexConfirm_destroy(dialog_);
    wexToolkit_stop();
  }
  // Reads the list back by position, so a comparison checks order as well as content. The flag
  // picks the exclusive list instead of the permission list.
  std::vector<std::string> items(bool exclusive = false) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < wexConfirm_getListCount(dialog_, exclusive); ++i)
      out.push_back(text(wexConfirm_getListItemText(dialog_, exclusive, i)));
    return out;
  }
  // Shown full screen, laid out by a paint, active: keys reach the dialog.
  void open() {
    wexComponent_setSize(dialog_, 240, 300);
    wexComponent_show(dialog_, 9);
    wexComponent_paint(dialog_, 9);
    wexComponent_setState(dialog_, kWexActive);
  }
  // Sends all three records of one keystroke in order. Tests expect a single event per click, so
  // the dialog must act on just one of them.
  void click(std::int32_t code) {
    for (std::int32_t kind : {0, 1, 3}) {
      WexKeyRecord k{dialog_, kind, code, 0};
      wexComponent_processKey(&k);
    }
  }
  WexHandle dialog_ = kWexInvalidHandle;
};

TEST_F(WexConfirmTest, CreationGivesTheDefaultsAndOnlyVersion276) {
  EXPECT_EQ(wexConfirm_create(275), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getType(dialog_), kWexConfirmType);
  EXPECT_EQ(wexComponent_getUserData(dialog_), kWexConfirmVersion);
  EXPECT_EQ(text(wexTitle_getText(wexConfirm_getTitle(dialog_))), "Use network?");
  EXPECT_EQ(wexComponent_getParent(wexConfirm_getTitle(dialog_)), dialog_);
  // Before any modes are set all six answers are listed, with "No for this session" ahead of
  // "Allow and ask me next time". Setting modes swaps these two.
  EXPECT_EQ(items(), std::vector<std::string>(kAnswers, kAnswers + 6)) << "creation order";
  EXPECT_EQ(wexConfirm_getChoiceCount(dialog_), 6);
  EXPECT_EQ(wexConfirm_getChoiceMask(dialog_), 0);
  // The modes start at -1 and not at 0, so the first real value set counts as a change and builds
  // the list.
  EXPECT_EQ(wexConfirm_getInteractionModes(dialog_), -1);
  EXPECT_EQ(wexConfirm_getMessage(dialog_), kWexInvalidHandle);
  EXPECT_EQ(wexComponent_getPreferredWidth(dialog_), 240);
  EXPECT_EQ(wexComponent_getPreferredHeight(dialog_), 300);
  EXPECT_EQ(wexComponent_getFocusPolicy(dialog_), 1);
}

TEST_F(WexConfirmTest, AnswerListFollowsTheInteractionModes) {
  // Mode 1 brings answer 0, mode 2 answers 1 and 2, mode 4 answers 3 and 4, and mode 8 answer 5.
  // The allowing answers come first, then the refusals, so 15 gives 0, 1, 3, 2, 4, 5. Mask bit n
  // stands for answer n, but 0x20 is set in every row, even where answer 5 is not listed: modes 2
  // gives 0x02 + 0x04 + 0x20 = 0x26.
  struct Case {
    std::int32_t modes;
    std::vector<int> answers;  // indexes into kAnswers
    std::int32_t mask;
  } cases[] = {
      {15, {0, 1, 3, 2, 4, 5}, 0x3F}, {2, {1, 2}, 0x26}, {8, {5}, 0x20},
      {1 | 2 | 4, {0, 1, 3, 2, 4}, 0x3F}, {4, {3, 4}, 0x38}, {6 | 8, {1, 3, 2, 4, 5}, 0x3E},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(wexConfirm_setInteractionModes(dialog_, c.modes), 0);
    std::vector<std::string> expected;
    for (int a : c.answers) expected.push_back(kAnswers[a]);
    EXPECT_EQ(items(), expected) << "modes " << c.modes;
    EXPECT_EQ(wexConfirm_getChoiceMask(dialog_), c.mask) << "modes " << c.modes;
    // The count follows the listed answers and not the mask bits: modes 2 lists two answers while
    // its mask has three bits set.
    EXPECT_EQ(wexConfirm_getChoiceCount(dialog_), static_cast<std::int32_t>(c.answers.size()));
  }
}

TEST_F(WexConfirmTest, UnchangedModesDoNotRebuild) {
  wexConfirm_setHandler(kWexConfirmMsgModes, countModes);
  modesMessages = 0;
  // Goes from -1 to 6 and rebuilds once; the repeat changes nothing, and 14 below is a change
  // again.
  wexConfirm_setInteractionModes(dialog_, 6);
  wexConfirm_setInteractionModes(dialog_, 6);
  EXPECT_EQ(modesMessages, 1);
  wexConfirm_setInteractionModes(dialog_, 14);
  EXPECT_EQ(modesMessages, 2);
}

TEST_F(WexConfirmTest, InitialModePreselectsItsAllowAnswer) {
  // The selected value is a list position. With modes 6 | 8 the list is answers 1, 3, 2, 4, 5, so
  // mode 4 selects answer 3 at position 1. Mode 8 has no allowing answer, and mode 1 is not
  // offered by modes 2; both fall back to position 0.
  struct Case {
    std::int32_t modes, mode, selected;
  } cases[] = {{15, 1, 0}, {15, 2, 1}, {15, 4, 2}, {6 | 8, 4, 1}, {4 | 8, 4, 0}, {2 | 8, 8, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    // Modes go first because they decide the list in which the initial mode's answer is looked up.
    wexConfirm_setInteractionModes(dialog_, c.modes);
    wexConfirm_setInitialInteractionMode(dialog_, c.mode);
    EXPECT_EQ(wexConfirm_getSelectedIndex(dialog_, false), c.selected) << c.modes << "/" << c.mode;
    // Preselecting moves the mark but not the focus, which stays on the first row.
    EXPECT_EQ(wexConfirm_getFocusedIndex(dialog_, false), 0);
    EXPECT_EQ(wexConfirm_getInitialMode(dialog_), c.mode);
  }
}

TEST_F(WexConfirmTest, OkAnswersTheSelectedItem) {
  // The posted pair is allow (1) or refuse (0), then the interaction mode. With modes 15, three
  // downs reach list position 3, "No for this session", which gives (0,2).
  struct Case {
    std::int32_t modes, downs;
    const char* posted;
  } cases[] = {
      {15, 0, "65545(1,1)"}, {15, 1, "65545(1,2)"}, {15, 2, "65545(1,4)"}, {15, 3, "65545(0,2)"},
      {15, 4, "65545(0,4)"}, {15, 5, "65545(0,8)"}, {8, 0, "65545(0,8)"},  {1 | 2 | 4, 4, "65545(0,4)"},
      {6 | 8, 4, "65545(0,8)"},
  };
  for (const Case& c : cases) {
    wexConfirm_setInteractionModes(dialog_, c.modes);
    open();
    // Downs are counted from the first answer. Several cases keep modes 15, which does not rebuild
    // the list, so the focus must be back at the top by the time the dialog is open again.
    for (std::int32_t i = 0; i < c.downs; ++i) click(19);
    click(kWexKeySelect);
    // The select key has already posted an answer on this kind of dialog; clearing the log leaves
    // only what OK posts.
    events().clear();
    click(21);
    EXPECT_EQ(events(), std::vector<std::string>{c.posted}) << c.modes << " after " << c.downs;
    wexComponent_hide(dialog_);
  }
}

// The select key answers a permission question with the focused answer at once; on an
// exclusive dialog it only marks the choice.
TEST_F(WexConfirmTest, SelectAnswersTheQuestionWithTheFocusedAnswer) {
  // Two downs reach list position 2, which holds kAnswers[3] and not kAnswers[2], so the answer is
  // an allow with mode 4.
  struct Case {
    std::int32_t downs;
    const char* posted;
  } cases[] = {{0, "65545(1,1)"}, {2, "65545(1,4)"}, {5, "65545(0,8)"}};
  for (const Case& c : cases) {
    wexConfirm_setInteractionModes(dialog_, 15);
    open();
    for (std::int32_t i = 0; i < c.downs; ++i) click(19);
    events().clear();
    click(kWexKeySelect);
    EXPECT_EQ(events(), std::vector<std::string>{c.posted}) << "after " << c.downs << " downs";
    wexComponent_hide(dialog_);
  }
}

TEST_F(WexConfirmTest, OkWithoutSelectionAndCancelOnANormalDialog) {
  wexConfirm_setInteractionModes(dialog_, 15);
  open();
  // With nothing selected, OK posts the same pair as "Not now": refused, mode 4.
  click(21);
  EXPECT_EQ(events(), std::vector<std::string>{"65545(0,4)"}) << "no answer selected";
  events().clear();
  // Key position n answers to code 20 + n, so position 2 is key 22. It is set on an open dialog,
  // with no reopening before the key is tried.
  wexConfirm_setCancelKeyPosition(dialog_, 2);
  click(22);
  EXPECT_TRUE(events().empty()) << "cancel does nothing on a normal dialog";
}

TEST_F(WexConfirmTest, ExclusiveDialogChoosesOrCancels) {
  // Type 2 makes the dialog use the exclusive list, whose first entry is selected from the start;
  // OK can therefore answer before any key has moved the focus.
  wexConfirm_setDialogType(dialog_, 2);
  ASSERT_EQ(wexConfirm_setExclusiveChoices(dialog_, u"Auto Invocation", 15, u"Network", 7), 0);
  EXPECT_EQ(items(true), (std::vector<std::string>{"Auto Invocation", "Network"}));
  EXPECT_EQ(wexConfirm_getSelectedIndex(dialog_, true), 0);
  open();
  click(21);
  click(19);
  click(kWexKeySelect);
  click(21);
  wexConfirm_setCancelKeyPosition(dialog_, 3);
  click(23);
  // Five clicks give three events: down and select post nothing here. The choice event carries the
  // list position in p1, and cancelling has an event id of its own.
  EXPECT_EQ(events(), (std::vector<std::string>{"65546(0,0)", "65546(1,0)", "65547(0,0)"}));
}

TEST_F(WexConfirmTest, KeyPositionsTypesAndHandlesAreChecked) {
  // Valid positions are 1 to 3, so 0 and 4 are the nearest values outside.
  EXPECT_EQ(raisedBy([&] { wexConfirm_setOkKeyPosition(dialog_, 0); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexConfirm_setOkKeyPosition(dialog_, 4); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexConfirm_setCancelKeyPosition(dialog_, 0); }), kWexErrorBadArgument);
  // The dialog type is stored as given, without a range check, unlike the key positions.
  EXPECT_EQ(raisedBy([&] { wexConfirm_setDialogType(dialog_, 99); }), 0);
  EXPECT_EQ(wexConfirm_getDialogType(dialog_), 99);
  EXPECT_EQ(raisedBy([&] { wexConfirm_setHandler(52, countModes); }), kWexErrorBadArgument);
  EXPECT_EQ(raisedBy([&] { wexConfirm_setHandler(3, nullptr); }), kWexErrorBadArgument);
  // The title is a live component but not a confirm dialog, so this shows that the handle's type
  // is checked and not just its validity.
  WexHandle title = wexConfirm_getTitle(dialog_);
  EXPECT_EQ(raisedBy([&] { wexConfirm_setPermissionIndex(title, 1); }), kWexErrorBadHandle);
}

TEST_F(WexConfirmTest, TextsAreReplacedAndNullClearsTheMessage) {
  ASSERT_EQ(wexConfirm_setMessage(dialog_, u"Allow it?", 9), 0);
  EXPECT_EQ(text(wexConfirm_getMessage(dialog_)), "Allow it?");
  // A null text drops the message altogether: the getter then returns the invalid handle, not an
  // empty string.
  ASSERT_EQ(wexConfirm_setMessage(dialog_, nullptr, 0), 0);
  EXPECT_EQ(wexConfirm_getMessage(dialog_), kWexInvalidHandle);
  ASSERT_EQ(wexConfirm_setTitle(dialog_, u"Network access", 14), 0);
  EXPECT_EQ(text(wexTitle_getText(wexConfirm_getTitle(dialog_))), "Network access");
  // This replaces "Allow and ask me next time", which is kAnswers[3], so the choice number is not
  // an index into that array.
  ASSERT_EQ(wexConfirm_setChoiceText(dialog_, 4, u"Yes, once", 9), 0);
  // The list takes the new text when it is rebuilt, and only a changed mode value rebuilds it;
  // here the modes go from -1 to 4.
  wexConfirm_setInteractionModes(dialog_, 4);
  EXPECT_EQ(items(), (std::vector<std::string>{"Yes, once", "Not now"})) << "new texts at the next rebuild";
}

// A question of 40 lines pushes the list below the screen: 19 and 17 (not taken by the
// unfocused list) scroll by 12 pixels, never below 0 and never past the last offset.
TEST_F(WexConfirmTest, LongQuestionScrollsByTwelvePixels) {
  std::u16string question;
  for (int i = 0; i < 40; ++i) question += u"line\n";
  wexConfirm_setMessage(dialog_, question.data(), static_cast<std::int32_t>(question.size()));
  wexConfirm_setInteractionModes(dialog_, 4 | 8);
  open();
  const std::int32_t titleHeight = wexComponent_getHeight(wexConfirm_getTitle(dialog_));
  const std::int32_t area = 300 - titleHeight;
  // 40 question lines of 12 make 480, and three answer rows of 16 add 48, so the content is 528
  // pixels high. The largest offset is whatever does not fit below the title.
  const std::int32_t content = 40 * 12 + 3 * (12 + kWexConfirmRowExtra);  // no margins
  const std::int32_t largest = content - area;
  // Ensures that two full steps of 12 fit, so the offsets 12 and 24 below are not cut short by the
  // limit.
  ASSERT_GT(largest, 24);
  click(17);
  EXPECT_EQ(wexConfirm_getScrollOffset(dialog_), 0) << "never below 0";
  click(19);
  wexComponent_paint(dialog_, 9);
  EXPECT_EQ(wexConfirm_getScrollOffset(dialog_), 12);
  click(19);
  wexComponent_paint(dialog_, 9);
  EXPECT_EQ(wexConfirm_getScrollOffset(dialog_), 24);
  click(17);
  wexComponent_paint(dialog_, 9);
  EXPECT_EQ(wexConfirm_getScrollOffset(dialog_), 12);
  // Sixty steps of 12 are 720 pixels, more than the whole content, so the limit is certain to be
  // reached. The last step may be shorter than 12, because the limit need not be a multiple of it.
  for (int i = 0; i < 60; ++i) {
    click(19);
    wexComponent_paint(dialog_, 9);
  }
  EXPECT_EQ(wexConfirm_getScrollOffset(dialog_), largest) << "never past the last offset";
}

// With margins 4 on every side, the list starts 4 pixels in, below the title, the top
// margin and the one-line question; rows are 16 high (font 12 + 4).
TEST_F(WexConfirmTest, PaintsRowsWithMarksFocusAndTexts) {
  wexConfirm_setClientInsets(4, 4, 4, 4);
  wexConfirm_setMessage(dialog_, u"Allow?", 6);
  wexConfirm_setForegroundColor(dialog_, 0xFF000000);
  wexConfirm_setInteractionModes(dialog_, 4 | 8);
  wexConfirm_setInitialInteractionMode(dialog_, 4);
  open();
  // open() has already painted once; clearing leaves only the operations of the next paint.
  host().drawn.clear();
  wexComponent_paint(dialog_, 9);
  const std::int32_t titleHeight = wexComponent_getHeight(wexConfirm_getTitle(dialog_));
  const std::int32_t x = 4, y = titleHeight + 4 + 12;
  WexRect bounds{};
  wexConfirm_getListBounds(dialog_, false, &bounds);
  EXPECT_EQ(bounds.x, x);
  EXPECT_EQ(bounds.y, y);
  EXPECT_EQ(bounds.height, 3 * 16);
  // "Allow and ask me next time" has 26 characters of 6 pixels, so the list is 156 + 16 = 172
  // wide.
  EXPECT_EQ(bounds.width, 26 * 6 + 16) << "the widest text + 16";
  // Looks for one exact operation anywhere in the recording, so these checks do not depend on the
  // drawing order.
  auto has = [&](const std::string& op) {
    for (const std::string& d : host().drawn)
      if (d == op) return true;
    return false;
  };
  auto rect = [](const char* kind, int a, int b, int c, int d) {
    return std::string(kind) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
           std::to_string(d);
  };
  EXPECT_TRUE(has("chars Allow? 4," + std::to_string(titleHeight + 4)));
  // Each row has an 8 by 8 mark outline, 2 pixels in and 3 down; only the selected row also gets
  // the 5 by 5 fill inside it.
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(has(rect("drawRect", x + 2, y + row * 16 + 3, 8, 8))) << row;
  EXPECT_TRUE(has(rect("fillRect", x + 4, y + 5, 5, 5))) << "the selected first answer";
  EXPECT_FALSE(has(rect("fillRect", x + 4, y + 16 + 5, 5, 5)));
  // The frame is passed as one less than the row in both directions: 171 by 15 for a row of 172 by
  // 16.
  EXPECT_TRUE(has(rect("drawRect", x, y, bounds.width - 1, 15))) << "the focused row's frame";
  EXPECT_TRUE(has("chars Allow and ask me next time " + std::to_string(x + 14) + "," + std::to_string(y + 2)));
  EXPECT_TRUE(has("chars Never " + std::to_string(x + 14) + "," + std::to_string(y + 32 + 2)));
}

TEST_F(WexConfirmTest, NativeFormForwardsKeysToTheHostBox) {
  // Called after SetUp has created the dialog, yet the existing dialog uses the host box from its
  // next paint on.
  wexConfirm_useNativeDialog();
  wexConfirm_setInteractionModes(dialog_, 4 | 8);
  wexConfirm_setInitialInteractionMode(dialog_, 4);
  open();
  EXPECT_EQ(boxCommands(), std::vector<std::int32_t>{-1}) << "a paint resets the highlight";
  click(16);
  click(18);
  // The box returned 0 for both keys, which means no answer yet, so nothing is posted.
  EXPECT_TRUE(events().empty());
  // An answer of 32 from the box is posted as a refusal and 16 as an allow, both with mode 4.
  boxAnswer() = 32;
  click(kWexKeySelect);
  boxAnswer() = 16;
  click(kWexKeySelect);
  // Each click sends three key records, but the box gets one command per click.
  EXPECT_EQ(boxCommands(), (std::vector<std::int32_t>{-1, 16, 18, 20, 20}));
  EXPECT_EQ(events(), (std::vector<std::string>{"65545(0,4)", "65545(1,4)"}));
}

}  // namespace

namespace {

// A dialog 100 pixels wide (margins 4): the list is 92 wide and its texts wrap at 76
// pixels, 12 characters of the test font (whose fitting takes whole characters, where
// the handset's font prefers to break between words); a row is its lines * 12 + 4 high.
TEST_F(WexConfirmTest, LongAnswersWrapAndMakeTheirRowsTaller) {
  wexConfirm_setClientInsets(4, 4, 4, 4);
  wexConfirm_setForegroundColor(dialog_, 0xFF000000);
  wexConfirm_setInteractionModes(dialog_, 4 | 8);
  // Sets the size itself instead of calling open(), which would make the dialog 240 wide and leave
  // the answers unwrapped.
  wexComponent_setSize(dialog_, 100, 300);
  wexComponent_show(dialog_, 9);
  host().drawn.clear();
  wexComponent_paint(dialog_, 9);
  // No message is set, so the list starts right below the title and the top margin, with no
  // question line between them.
  const std::int32_t y = wexComponent_getHeight(wexConfirm_getTitle(dialog_)) + 4;
  WexRect bounds{};
  wexConfirm_getListBounds(dialog_, false, &bounds);
  EXPECT_EQ(bounds.width, 92);
  EXPECT_EQ(bounds.height, (3 * 12 + 4) + (12 + 4) + (12 + 4));
  std::vector<std::string> texts;
  // Keeps the text operations in drawing order and drops the title, so the comparison covers just
  // the answer lines.
  for (const std::string& d : host().drawn)
    if (d.rfind("chars ", 0) == 0 && d.find("Use network?") == std::string::npos) texts.push_back(d);
  const std::string x = " 18,";
  // The 26 characters split into 12, 12 and 2, drawn at 2, 14 and 26 below the row's top. That row
  // is 40 high, so the next ones start at 40 and 56. The x of 18 is the margin of 4 plus 14.
  EXPECT_EQ(texts, (std::vector<std::string>{"chars Allow and as" + x + std::to_string(y + 2),
                                             "chars k me next ti" + x + std::to_string(y + 14),
                                             "chars me" + x + std::to_string(y + 26),
                                             "chars Not now" + x + std::to_string(y + 40 + 2),
                                             "chars Never" + x + std::to_string(y + 56 + 2)}));
  auto has = [&](const std::string& op) {
    for (const std::string& d : host().drawn)
      if (d == op) return true;
    return false;
  };
  EXPECT_TRUE(has("drawRect 4," + std::to_string(y) + ",91,39")) << "the focused row's frame covers its three lines";
  EXPECT_TRUE(has("drawRect 6," + std::to_string(y + 40 + 3) + ",8,8")) << "the second row's mark";
}

}  // namespace

namespace {

// Pointer: a press on an answer focuses it, the release on the same answer selects it
// (OK then answers it); events with a qualifier, and presses outside the list, change
// nothing.
TEST_F(WexConfirmTest, PointerPressAndReleaseChooseAnAnswer) {
  wexConfirm_setInteractionModes(dialog_, 15);
  open();
  WexRect bounds{};
  wexConfirm_getListBounds(dialog_, false, &bounds);
  auto pointer = [&](std::int32_t kind, std::int32_t qualifier, std::int32_t row) {
    // Aims at the middle of a 16-pixel row: row 3 gives 3 * 16 + 8 = 56 pixels below the list's
    // top.
    WexPointerRecord p{dialog_, kind, qualifier, bounds.x + 20, bounds.y + row * 16 + 8};
    wexComponent_processPointer(&p);
  };
  pointer(0, 1, 3);
  pointer(1, 1, 3);
  EXPECT_EQ(wexConfirm_getFocusedIndex(dialog_, false), 0) << "a qualified event is ignored";
  // Five pixels below the last row but within the list's width, so only the vertical bound can
  // reject it.
  WexPointerRecord outside{dialog_, 0, 0, bounds.x + 20, bounds.y + bounds.height + 5};
  wexComponent_processPointer(&outside);
  EXPECT_EQ(wexConfirm_getFocusedIndex(dialog_, false), 0);
  pointer(0, 0, 3);
  EXPECT_EQ(wexConfirm_getFocusedIndex(dialog_, false), 3);
  EXPECT_EQ(wexConfirm_getSelectedIndex(dialog_, false), -1) << "the press only focuses";
  pointer(1, 0, 3);
  EXPECT_EQ(wexConfirm_getSelectedIndex(dialog_, false), 3);
  click(21);
  // List position 3 is "No for this session", a refusal with mode 2. The log holds this one event,
  // so the release selected the answer without posting it, unlike the select key.
  EXPECT_EQ(events(), std::vector<std::string>{"65545(0,2)"}) << "no for this session";
}

}  // namespace
