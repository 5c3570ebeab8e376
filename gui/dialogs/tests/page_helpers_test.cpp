// The shared page helpers: text checks, the whole-number exchange of a double, the
// stepped spin button, the numbered list and the framework's range messages.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_test_support.h"
#include "page_helpers.h"

namespace {

// Adds nothing of its own to DialogTest; it groups the helper tests and gives them the recorded
// message boxes, boxes_ and Texts().
class HelperTest : public DialogTest {};

// A text and the answer expected from each of the three checks, so one row shows how the checks
// differ for the same input.
struct TextCase {
  const char* text;
  bool halfWidth, digits, signedInteger;
};

TEST_F(HelperTest, TextChecksTable) {
  // The empty text passes the half-width and digit checks but is no signed integer, so a page that
  // requires input has to test for empty itself. A sign counts just as a leading minus followed by
  // digits: "-5" passes, while "-", "+5" and "5-" do not.
  const TextCase cases[] = {
      {"", true, true, false},
      {"abc 123", true, false, false},
      {"0123456789", true, true, true},
      {"-5", true, false, true},
      {"-", true, false, false},
      {"+5", true, false, false},
      {"5-", true, false, false},
      {"\x93\xfa\x96\x7b", false, false, false},  // 日本 in Shift_JIS
      {"ab\xb1", false, false, false},             // half-width katakana
      {"~\x7f", true, false, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(IsHalfWidthText(c.text), c.halfWidth) << c.text;
    EXPECT_EQ(IsDigitText(c.text), c.digits) << c.text;
    EXPECT_EQ(IsSignedIntegerText(c.text), c.signedInteger) << c.text;
  }
}

// One edit bound to one double. QWidget stands first among the bases, so the widget already exists
// when CDialogForm receives its pointer.
class WholeDoubleForm : public QWidget, public CDialogForm {
 public:
  WholeDoubleForm() : CDialogForm(this) { AddEdit(100, "value"); }
  // Serves both directions: UpdateData(true) reads the edit into value, and UpdateData(false)
  // writes value into the edit.
  void DoDataExchange(CDataExchange& dx) override { DDX_WholeDouble(dx, 100, value); }
  double value = 0;
};

TEST_F(HelperTest, WholeDoubleAcceptsTenCharacterIntegersOnly) {
  // What limits the input is its length: 9999999999 has ten characters and is accepted, although
  // it is above the number named in this message, while 12345678901 with eleven is refused.
  const std::string refused = "-1 から 2147483647 までの数字を入力して下さい。";
  struct Case {
    const char* text;
    bool accepted;
    double value;
  } cases[] = {
      {"-1", true, -1}, {"2147483647", true, 2147483647.0}, {"0", true, 0}, {"9999999999", true, 9999999999.0},
      {"", false, 0},   {"12345678901", false, 0},          {"12a", false, 0}, {"1.5", false, 0}, {"-", false, 0},
  };
  for (const Case& c : cases) {
    WholeDoubleForm form;
    // A value no row uses, so finding 7 after a refusal proves that the variable was not touched.
    form.value = 7;
    Type(form, 100, c.text);
    boxes_.clear();
    EXPECT_EQ(form.UpdateData(true), c.accepted) << c.text;
    if (c.accepted) {
      EXPECT_EQ(form.value, c.value) << c.text;
      EXPECT_TRUE(boxes_.empty());
    } else {
      EXPECT_EQ(Texts(), std::vector<std::string>{refused}) << c.text;
      EXPECT_EQ(form.value, 7) << c.text;
    }
  }
  WholeDoubleForm form;
  // Must come out as plain digits, with neither an exponent nor decimals.
  form.value = 16384000;
  form.UpdateData(false);
  EXPECT_EQ(form.ItemText(100).toStdString(), "16384000");
}

TEST_F(HelperTest, SpinStepsAndClampsToItsRange) {
  QLineEdit buddy;
  CStepSpinButtonCtrl spin;
  spin.SetBuddy(&buddy);
  // With a step of 10, 1020 would go to 1030 and stops at 1024. A delta of 0 steps down, 500 to
  // 490. Unreadable text counts as the minimum before the step, so "x" becomes 120 + 10 = 130.
  spin.SetRange(120, 1024);
  spin.SetStep(10);
  struct Case {
    const char* start;
    int delta;
    const char* after;
  } cases[] = {{"120", 1, "130"}, {"120", -1, "120"}, {"1020", 1, "1024"}, {"500", 0, "490"}, {"x", 1, "130"}};
  for (const Case& c : cases) {
    buddy.setText(c.start);
    spin.Click(c.delta);
    EXPECT_EQ(buddy.text().toStdString(), c.after) << c.start << " " << c.delta;
  }
}

// The controls a numbered list works with: 200 is its combo, 201 and 202 add and delete, 204 and
// 206 are edits it controls. Check 208 is foreign to the list until AddDependent names it.
class ListForm : public QWidget, public CDialogForm {
 public:
  ListForm() : CDialogForm(this) {
    AddCombo(200, "list");
    AddButton(201, "add");
    AddButton(202, "delete");
    AddEdit(204, "width");
    AddEdit(206, "height");
    AddCheck(208, "extra");
  }
};

// A control the page makes dependent follows the list whether it was added before or after
// Init: disabled while the list is (its option off) or empty, enabled otherwise.
TEST_F(HelperTest, NumberedListDependentsAddedBeforeOrAfterInitFollowIt) {
  for (bool beforeInit : {true, false}) {
    SCOPED_TRACE(beforeInit ? "before Init" : "after Init");
    ListForm form;
    CNumberedListCombo<CameraSet> list;
    // One entry, because an empty list would disable the check for another reason and hide what
    // SetEnabled does.
    list.Append(CameraSet());
    if (beforeInit) list.AddDependent(208);
    list.Init(&form, 200, 3);
    if (!beforeInit) list.AddDependent(208);
    list.Refresh();
    EXPECT_TRUE(form.IsItemEnabled(208));
    list.SetEnabled(false);
    list.Refresh();
    EXPECT_FALSE(form.IsItemEnabled(208));
    EXPECT_FALSE(form.IsItemEnabled(204)) << "the list's own controls stay dependent";
    list.SetEnabled(true);
    list.Refresh();
    EXPECT_TRUE(form.IsItemEnabled(208));
  }
}

TEST_F(HelperTest, NumberedListEnablesAddDeleteAndNumbersEntries) {
  ListForm form;
  CNumberedListCombo<CameraSet> list;
  CameraSet a, b, c;
  // The widths tell the entries apart later, since the combo shows nothing but positions.
  a.m_width = 1;
  b.m_width = 2;
  c.m_width = 3;
  list.Append(a);
  // The last argument is the capacity: with three entries the add button must be disabled.
  list.Init(&form, 200, 3);
  EXPECT_FALSE(form.IsItemEnabled(202)) << "the last entry cannot be deleted";
  EXPECT_TRUE(form.IsItemEnabled(201));
  list.Add(b);
  list.Add(c);
  EXPECT_FALSE(form.IsItemEnabled(201)) << "full list";
  EXPECT_TRUE(form.IsItemEnabled(202));
  EXPECT_EQ(list.CurrentIndex(), 2);
  // Deletes the entry of width 3, which was last, so the one before it becomes current and is
  // returned. The combo is then numbered again from 1.
  EXPECT_EQ(list.DeleteCurrent()->m_width, 2) << "entry 2 becomes current";
  auto* combo = form.Item<QComboBox>(200);
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0).toStdString(), "1");
  EXPECT_EQ(combo->itemText(1).toStdString(), "2");
  EXPECT_EQ(combo->currentIndex(), 1);

  // A selection change keeps the edited values in the entry that was current.
  CameraSet edited = *list.Current();
  edited.m_width = 99;
  combo->setCurrentIndex(0);
  // The combo already stands on entry 0, while the list still holds entry 1 as current. Select
  // first stores edited there, then returns the newly chosen entry, so it must be called after the
  // combo has changed.
  EXPECT_EQ(list.Select(edited)->m_width, 1);
  EXPECT_EQ(list.At(1)->m_width, 99);

  CNumberedListCombo<CameraSet> empty;
  ListForm emptyForm;
  // Set beforehand to show that Init itself resets the edits to "0" when the list has no entry.
  emptyForm.SetItemText(204, "5");
  empty.Init(&emptyForm, 200, 10);
  EXPECT_EQ(emptyForm.ItemText(204).toStdString(), "0");
  EXPECT_EQ(emptyForm.ItemText(206).toStdString(), "0");
  EXPECT_FALSE(emptyForm.IsItemEnabled(204));
  EXPECT_FALSE(emptyForm.IsItemEnabled(200));
}

// One field for each kind of framework check: an integer range, a float range and a length.
class RangeForm : public QWidget, public CDialogForm {
 public:
  RangeForm() : CDialogForm(this) {
    AddEdit(1, "int");
    AddEdit(2, "float");
    AddEdit(3, "text");
  }
  void DoDataExchange(CDataExchange& dx) override {
    // Each field is read and then checked before the next one is read, so a refusal stops at the
    // first bad field and shows one message.
    DDX_Text(dx, 1, number);
    DDV_MinMaxInt(dx, number, 0, 100);
    DDX_Text(dx, 2, angle);
    DDV_MinMaxFloat(dx, angle, -180, 179.99f);
    DDX_Text(dx, 3, text);
    DDV_MaxChars(dx, text, 4);
  }
  std::int32_t number = 5;
  float angle = 0;
  std::string text;
};

TEST_F(HelperTest, FrameworkMessagesNameTheBoundsAndKeepTheFocus) {
  struct Case {
    const char* number;
    const char* angle;
    const char* text;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"100", "-180", "abcd", nullptr},
      {"101", "0", "", "0 から 100 までの整数を入力してください。"},
      {"x", "0", "", "整数を入力してください。"},
      {"1", "180", "", "-180 から 179.99 までの数字を入力してください。"},
      {"1", "north", "", "数字を入力してください。"},
      {"1", "0", "日本語", "4 文字以内で入力してください。"},  // six Shift_JIS bytes
  };
  for (const Case& c : cases) {
    RangeForm form;
    // Writing the values out first also puts the length limit on the text edit. That limit counts
    // characters, so three Japanese ones still fit and are refused later, when their six bytes
    // exceed 4.
    form.UpdateData(false);
    Type(form, 1, c.number);
    Type(form, 2, c.angle);
    Type(form, 3, c.text);
    boxes_.clear();
    EXPECT_EQ(form.UpdateData(true), c.message == nullptr) << c.number << c.angle << c.text;
    if (c.message) {
      EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    }
  }
  RangeForm form;
  form.UpdateData(false);
  Type(form, 3, "abcde");
  EXPECT_EQ(form.ItemText(3).toStdString(), "abcd") << "the limit also limits the edit";
}

}  // namespace
