// A MIDlet's text boxes, a form's text field and its date fields in the real emulator
// window (offscreen): the select key opens the input-method window on the text, which is
// typed through the real Qt control (ASCII and Japanese as the PC's input method commits
// it); Ctrl confirms, Escape cancels, and the text that reaches the MIDlet is what was
// typed, cut to the maximum and refused when it breaks the constraints. A date field's
// select key opens the full-screen editor; its keys change the value and "save" hands
// the chosen date back to the MIDlet.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdlib>
#include <fstream>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "ui/ime/ime_dictionary.h"
#include "ui/ime/ime_window.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"
#include "ams/appbase/tests/suite_descriptor.h"

namespace {

// Platform keys of the emulator's keypad.
constexpr int kUp = 38, kDown = 40, kRight = 39, kSelect = 13, kLeftSoft = 113, kRightSoft = 114;
constexpr std::uint16_t kWhite = 0x7FFF, kBlack = 0, kMarker = 0x7C00;

class TextEntry : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    ImeDictionarySetPath(Folder() + "/IMDic.ini");
  }
  // attributes: further descriptor lines, such as the MIDqlet-API that a MIDlet using the
  // handset's own libraries declares.
  std::string WriteDescriptor(const char* midlet = "TextEntryMidlet", const char* attributes = "") {
    std::string path = Folder() + "/textentry.jad";
    std::ofstream jad(path);
    jad << "MIDlet-Name: TextEntryTests\nMIDlet-Vendor: Quor\nMIDlet-Version: 1.0\n"
        << suite_fixture::InstallAttributes(QUOR_TEXT_ENTRY_JAR) << "MIDlet-1: TextEntry, , " << midlet << "\n"
        << attributes;
    return path;
  }
  // The soft-key bar's labels: the 30 rows below the application's 320, less the two
  // arrow boxes 14 wide round a third and two thirds of the width.
  std::size_t SoftKeyLabels() {
    int row = 0;
    const std::uint16_t* px = Pixels(&row);
    const int third = 240 / 3;
    std::size_t hash = 0;
    for (int y = 320; y < 320 + 30; ++y)
      for (int x = 0; x < 240; ++x)
        if (std::abs(x - third) > 7 && std::abs(x - 2 * third) > 7) hash = hash * 31 + px[y * row + x];
    return hash;
  }
  // Both label boxes of the bar filled white with black text (their outlines left out);
  // an unpainted bar is black all over.
  bool SoftKeyTextShown() {
    const int top = 320 + 1, bottom = 320 + 30;
    for (int left : {8, 169})
      if (Ink(left, top, left + 65, bottom, kWhite) == 0 || Ink(left, top, left + 65, bottom, kBlack) == 0) return false;
    return true;
  }
  std::uint16_t* Pixels(int* rowLength) {
    const LcdFrameDescriptor* frame = GetVMInterface()->GetScreenFrame(0);
    *rowLength = frame->rowLength;
    return reinterpret_cast<std::uint16_t*>(static_cast<std::uintptr_t>(frame->pixels));
  }
  std::uint16_t Pixel(int x, int y) {
    int row = 0;
    return Pixels(&row)[y * row + x];
  }
  void Mark() {
    int row = 0;
    Pixels(&row)[0] = kMarker;
  }
  int Count(std::uint16_t colour, int width, int height) {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  std::size_t Picture() {
    int row = 0;
    const std::uint16_t* px = Pixels(&row);
    std::size_t hash = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) hash = hash * 31 + px[y * row + x];
    return hash;
  }
  // A key whose effect shows on the LCD, waited for before the next: keys typed faster
  // than the handset draws would be more than its key queue holds.
  void KeyShown(int platformKey) {
    std::size_t before = Picture();
    Key(platformKey);
    EXPECT_TRUE(GuiWait([&] { return Picture() != before; }, 20000)) << "key " << platformKey;
  }
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &release);
    }
  }
  template <class Widget>
  Widget* Shown(const char* name) {
    Widget* found = nullptr;
    GuiWait(
        [&] {
          QWidget* lcd = GetVMInterface()->GetMainLcdWindow();
          found = lcd ? lcd->findChild<Widget*>(name) : nullptr;
          return found && found->isVisible();
        },
        20000);
    return found && found->isVisible() ? found : nullptr;
  }
  // The entry ended and the MIDlet's screen was painted again (after the text came back).
  bool EntryDone() {
    return GuiWait([&] { return ImeWindowGetShownFlag() == 0 && Pixel(0, 0) == kWhite; }, 20000);
  }
  // Opens the window on the shown text box or the focused text field.
  void OpenEntry() {
    ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kWhite; }, 20000));
    Key(kSelect);
    ASSERT_TRUE(GuiWait([&] { return ImeWindowGetShownFlag() == 1; }, 20000));
    Mark();  // the lcdui leaves the LCD alone while the window is up
  }
};

// The date editor shows its own soft keys ("back", "save"); once it closes either way
// the form's commands are on the keys again, in the picture and in what the keys run.
TEST_F(TextEntry, TheFormsSoftKeysComeBackWhenTheDateEditorCloses) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("DateSoftKeysMidlet")}));
  ASSERT_TRUE(WaitForConsole("form shown\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kWhite; }, 20000));
  const int W = 240, H = 320;
  // The focused field is the toolkit's date field below the title (23 high), the form's
  // top gap (2) and the label (20): across the form (x 2 to 237), the font's height and
  // its insets of 2 high (y 45 to 68), with a solid black outline, white inside, and a
  // dotted mark round the date line's row inside the insets (x 4 to 235, y 47 to 66).
  const int x1 = 2, y1 = 23 + 2 + 20, x2 = W - 3, y2 = y1 + 20 + 4 - 1;
  ASSERT_TRUE(GuiWait([&] { return Ink(x1, y1, x2 + 1, y1 + 1, kBlack) == x2 - x1 + 1; }, 20000))
      << "the outline's top, solid";
  EXPECT_EQ(Ink(x1, y2, x2 + 1, y2 + 1, kBlack), x2 - x1 + 1) << "its bottom";
  EXPECT_EQ(Ink(x1, y1, x1 + 1, y2 + 1, kBlack), y2 - y1 + 1) << "its left side";
  EXPECT_EQ(Ink(x2, y1, x2 + 1, y2 + 1, kBlack), y2 - y1 + 1) << "its right side";
  EXPECT_EQ(Ink(x1 + 1, y1 + 1, x2, y1 + 2, kWhite), x2 - x1 - 1) << "white inside";
  EXPECT_EQ(Pixel(x2 + 1, y1), kWhite);
  EXPECT_EQ(Pixel(x1, y2 + 1), kWhite);
  const int markWidth = x2 - x1 - 3;
  int dots = Ink(x1 + 2, y1 + 2, x2 - 1, y1 + 3, kBlack);
  EXPECT_GT(dots, markWidth / 2) << "the focus mark's top, dotted";
  EXPECT_LT(dots, markWidth);
  EXPECT_EQ(Pixel(x1 + 2, y1 + 2), kBlack);
  int side = Ink(x1 + 2, y1 + 2, x1 + 3, y2 - 1, kBlack);
  EXPECT_GT(side, 10) << "the mark's left side, dotted";
  EXPECT_LT(side, 20);
  EXPECT_GT(Ink(x1 + 2, y1 + 3, x1 + 60, y2 - 2, kBlack), 50) << "the date from the left";
  // The bar is painted after the screen: the form's keys are read once both labels show.
  ASSERT_TRUE(GuiWait([&] { return SoftKeyTextShown(); }, 20000)) << "the form's soft-key labels";
  std::size_t formKeys = SoftKeyLabels();
  Screenshot("date_soft_keys_form.png");
  for (int closeKey : {kLeftSoft, kRightSoft}) {
    SCOPED_TRACE(closeKey);
    KeyShown(kSelect);
    ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000)) << "the editor";
    EXPECT_NE(SoftKeyLabels(), formKeys) << "the editor's own soft keys";
    if (closeKey == kRightSoft) {
      KeyShown(kSelect);  // from the day to the year
      KeyShown(kRight);   // 2007
    }
    KeyShown(closeKey);
    ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000)) << "the form again";
    EXPECT_TRUE(GuiWait([&] { return SoftKeyLabels() == formKeys; }, 20000)) << "the form's soft keys";
    Screenshot(closeKey == kLeftSoft ? "date_soft_keys_back.png" : "date_soft_keys_save.png");
  }
  EXPECT_TRUE(WaitForConsole("saved 2007\n")) << Console().toStdString();
  // The keys run what they show: the screen command on the right, the exit on the left,
  // which ends the application.
  Key(kRightSoft);
  EXPECT_TRUE(WaitForConsole("command Next\n")) << Console().toStdString();
  Key(kLeftSoft);
  EXPECT_TRUE(WaitForConsole("command Quit\n")) << Console().toStdString();
  EXPECT_EQ(Console().count("command "), 2);
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) != kWhite; }, 20000)) << "the manager's menu";
  PowerOff();
}

TEST_F(TextEntry, TextBoxesFieldsAndDatesTakeWhatWasEntered) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct", WriteDescriptor("TextEntryMidlet", "MIDqlet-API: NXCL\n")}));

  // {typed, how it ends, what the MIDlet gets}: the constraints and maxima of the MIDlet's cases.
  struct Case {
    const char* typed;
    enum { kConfirm, kCancel, kPassword, kPickNumber, kEditNumber } end;
    const char* result;
  };
  const Case cases[] = {
      {"hello 日本語", Case::kConfirm, "hello \\u65e5\\u672c\\u8a9e"},  // ANY 10
      {"abcdefgh", Case::kConfirm, "abcde"},            // ANY 5: the box keeps the maximum
      {"-123", Case::kConfirm, "-123"},                 // NUMERIC
      {"12a", Case::kConfirm, ""},                      // NUMERIC: refused
      {"3.14", Case::kConfirm, "3.14"},                 // DECIMAL
      {"1.2.3", Case::kConfirm, ""},                    // DECIMAL: refused
      {"", Case::kPickNumber, nullptr},                 // PHONENUMBER from the pick list
      {"a@b.jp", Case::kConfirm, "a@b.jp"},             // EMAILADDR
      {"http://x.jp/", Case::kConfirm, "http://x.jp/"},  // URL
      {"secret", Case::kPassword, "secret"},            // ANY | PASSWORD
      {"zzz", Case::kCancel, "keep"},                   // Escape keeps the text
      {"12ab", Case::kEditNumber, ""},                  // localized PHONENUMBER: the handset's check refuses
      {"+81-3", Case::kEditNumber, "+81-3"},            // localized PHONENUMBER
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(WaitForConsole(QString("case %1 shown\n").arg(i))) << Console().toStdString();
    OpenEntry();
    if (c.end == Case::kEditNumber) {
      auto* list = Shown<QListWidget>("ImePhoneNumbers");
      ASSERT_NE(list, nullptr);
      list->setCurrentRow(1);  // "EDIT"
      QTest::keyClick(list, Qt::Key_Return);
      auto* edit = Shown<QPlainTextEdit>("ImeEdit");
      ASSERT_NE(edit, nullptr);
      QTest::keyClicks(edit, c.typed);
      QTest::keyRelease(edit, Qt::Key_Control);
    } else if (c.end == Case::kPickNumber) {
      auto* list = Shown<QListWidget>("ImePhoneNumbers");
      ASSERT_NE(list, nullptr);
      list->setCurrentRow(2);
      QTest::keyClick(list, Qt::Key_Return);
    } else if (c.end == Case::kPassword) {
      auto* password = Shown<QLineEdit>("ImePassword");
      ASSERT_NE(password, nullptr);
      EXPECT_EQ(password->echoMode(), QLineEdit::Password);
      QTest::keyClicks(password, c.typed);
      QTest::keyRelease(password, Qt::Key_Control);
    } else {
      auto* edit = Shown<QPlainTextEdit>("ImeEdit");
      ASSERT_NE(edit, nullptr);
      edit->moveCursor(QTextCursor::End);
      Type(edit, QString::fromUtf8(c.typed));
      if (c.end == Case::kCancel) QTest::keyRelease(edit, Qt::Key_Escape);
      else QTest::keyRelease(edit, Qt::Key_Control);
    }
    ASSERT_TRUE(EntryDone());
    Key(kRightSoft);  // the OK command
    std::string result = c.result ? c.result : QString::fromStdU16String(kImePhoneNumbers[0]).toStdString();
    EXPECT_TRUE(WaitForConsole(QString::fromUtf8(("case " + std::to_string(i) + ": [" + result + "]\n").c_str())))
        << Console().toStdString();
    ++i;
  }
  EXPECT_TRUE(Console().contains("text refused by the constraints\n"));
  EXPECT_TRUE(Console().contains("property TextEntryTests null\n")) << Console().toStdString();

  // The form: the text field has the focus; its text reaches the item-state listener.
  ASSERT_TRUE(WaitForConsole("form shown\n"));
  OpenEntry();
  auto* edit = Shown<QPlainTextEdit>("ImeEdit");
  ASSERT_NE(edit, nullptr);
  Type(edit, QString::fromUtf8("名前 ok"));
  QTest::keyRelease(edit, Qt::Key_Control);
  ASSERT_TRUE(WaitForConsole("Name: [\\u540d\\u524d ok]\n")) << Console().toStdString();
  ASSERT_TRUE(EntryDone());

  // The date field (31 January 2006): the calendar page with the day selected on grey;
  // select steps from the day to the year, right gives 2007, select to the month, right
  // gives February, whose last day the 31st becomes; "save" hands the date to the MIDlet.
  const int W = 240, H = 320;
  KeyShown(kDown);
  ASSERT_TRUE(GuiWait([&] { return Pixel(0, 0) == kWhite; }, 20000));
  KeyShown(kSelect);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000)) << "the selected day on opaque grey";
  KeyShown(kSelect);
  KeyShown(kRight);
  KeyShown(kSelect);
  KeyShown(kRight);
  KeyShown(kRightSoft);
  EXPECT_TRUE(WaitForConsole("Day: 2007-2-28 0:0\n")) << Console().toStdString();

  // The clock (no value: 00:00): up on the hour, select to the minute, up twice.
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000)) << "the form again";
  KeyShown(kDown);
  KeyShown(kSelect);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000));
  KeyShown(kUp);
  KeyShown(kSelect);
  KeyShown(kUp);
  KeyShown(kUp);
  KeyShown(kRightSoft);
  EXPECT_TRUE(WaitForConsole("Clock: 1970-1-1 1:2\n")) << Console().toStdString();

  // "back" leaves the value as it was.
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000));
  KeyShown(kSelect);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000));
  KeyShown(kUp);
  KeyShown(kLeftSoft);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000));
  EXPECT_EQ(Console().count("Clock: "), 1);

  // Date and time (31 January 2006 10:20): select edits the date line (the year to 2007),
  // down moves to the time line, whose select opens the clock (the hour to 11).
  KeyShown(kDown);
  KeyShown(kSelect);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000));
  KeyShown(kSelect);
  KeyShown(kRight);
  KeyShown(kRightSoft);
  EXPECT_TRUE(WaitForConsole("Both: 2007-1-31 10:20\n")) << Console().toStdString();
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000));
  KeyShown(kDown);
  KeyShown(kSelect);
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) > 20; }, 20000));
  KeyShown(kUp);
  KeyShown(kRightSoft);
  EXPECT_TRUE(WaitForConsole("Both: 2007-1-31 11:20\n")) << Console().toStdString();

  // The localized mail field adds the handset's check: half-width katakana is refused.
  ASSERT_TRUE(GuiWait([&] { return Count(0x4631, W, H) == 0; }, 20000));
  KeyShown(kDown);  // from the time line out of the field to the next item
  for (const char* typed : {"\xef\xbd\xb1@b.jp", "a@b.jp"}) {
    OpenEntry();
    auto* mailEdit = Shown<QPlainTextEdit>("ImeEdit");
    ASSERT_NE(mailEdit, nullptr);
    Type(mailEdit, QString::fromUtf8(typed));
    QTest::keyRelease(mailEdit, Qt::Key_Control);
    ASSERT_TRUE(EntryDone());
  }
  EXPECT_TRUE(WaitForConsole("Mail: [a@b.jp]\n")) << Console().toStdString();
  EXPECT_EQ(Console().count("Mail: "), 1);
  EXPECT_EQ(Console().count("text refused by the constraints\n"), 4);
}

}  // namespace
