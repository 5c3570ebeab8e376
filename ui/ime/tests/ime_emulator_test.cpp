// The input-method window in the real emulator window (offscreen): entries opened from a
// handset thread, as the VM thread opens them, are typed into as the developer would with
// the PC keyboard; Ctrl confirms, Escape cancels, the pick list gives a phone number, and
// the text that comes back is what was typed, escapes undone.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
#include "ui/ime/ime_dictionary.h"
#include "ui/ime/ime_window.h"
#include "vm/platform/VirtualPlatformThread.h"
#include "win_vm_interface.h"

namespace {

class ImeEntry : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetVirtualPlatformMain(&NAppPlatformMain);
    CopyDefaultApplication();
    ImeDictionarySetPath(Folder() + "/IMDic.ini");  // the words typed here stay in the test's folder
  }
  void TearDown() override {
    if (entry_.joinable()) entry_.join();
    WindowTest::TearDown();
  }
  // Opens an entry from another thread; the result arrives in result_ once confirmed or
  // cancelled (the window answers on the GUI thread meanwhile).
  void Open(std::u16string text, std::int32_t maxSize, std::int32_t constraint, bool password, std::int32_t showMode) {
    ImeShowRequest request;
    request.maxSize = maxSize;
    request.constraint = constraint;
    request.password = password;
    request.showMode = showMode;
    Open(text, request);
  }
  void Open(std::u16string text, ImeShowRequest request) {
    if (entry_.joinable()) entry_.join();
    done_ = false;
    confirmed_ = ended_ = false;
    entry_ = std::thread([=, this]() mutable {
      request.text = text.data();
      request.textLength = static_cast<std::int32_t>(text.size());
      ImeWindowShow(request);
      opened_ = true;
      while (!ended_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const char16_t* back = nullptr;
      std::int32_t length = 0;
      confirmed_ = ImeWindowGetTextAndHide(&back, &length) == 1;
      if (confirmed_) result_.assign(back, static_cast<std::size_t>(length));
      ImeWindowEndEntry();
      done_ = true;
    });
    ASSERT_TRUE(GuiWait([&] { return opened_.load(); }, 20000));
    opened_ = false;
  }
  // The user ended the entry: the handset thread takes the text back.
  void Ended() {
    ended_ = true;
    ASSERT_TRUE(GuiWait([&] { return done_.load(); }, 20000));
  }
  // Keys as the PC's input method hands them over: each character as the text of a key.
  // The lowest row with dark ink (text or caret) inside the control's 4-pixel frame margin.
  static int LowestInkRow(QWidget* control) {
    QImage shown = control->grab().toImage();
    int lowest = -1;
    for (int y = 4; y < shown.height() - 4; ++y)
      for (int x = 4; x < shown.width() - 4; ++x)
        if (qGray(shown.pixel(x, y)) < 80) lowest = y;
    return lowest;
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
    QWidget* lcd = GetVMInterface()->GetMainLcdWindow();
    Widget* found = lcd ? lcd->findChild<Widget*>(name) : nullptr;
    return found && found->isVisible() ? found : nullptr;
  }

  std::thread entry_;
  std::atomic<bool> opened_{false}, ended_{false}, done_{false};
  bool confirmed_ = false;
  std::u16string result_;
};

TEST_F(ImeEntry, TypedTextComesBackAndEscapeOrThePickListEndTheEntry) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct"}));
  ASSERT_TRUE(ExitDefaultApplication()) << Console().toStdString();
  QWidget* lcd = GetVMInterface()->GetMainLcdWindow();
  ASSERT_NE(lcd, nullptr);

  // Plain text: the line feed shows as its escape, the window covers the LCD.
  Open(u"hello\nworld", 10, kImeAny, false, kImeShowNormal);
  auto* edit = Shown<QPlainTextEdit>("ImeEdit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), "hello\\u000aworld");
  EXPECT_EQ(edit->parentWidget()->geometry(), QRect(QPoint(0, 0), lcd->size()));
  edit->moveCursor(QTextCursor::End);
  QTest::keyClick(edit, Qt::Key_Return);  // no line breaks in this entry: nothing typed
  Type(edit, QString::fromUtf8("!日本語だよ"));
  // Twice the maximum of 10 fits in the control: 16 units of text and 4 typed.
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("hello\\u000aworld!日本語"));
  EXPECT_EQ(ImeWindowGetShownFlag(), 1);  // the manager keeps handset keys from the VM now
  QTest::keyRelease(edit, Qt::Key_Control);
  Ended();
  EXPECT_TRUE(confirmed_);
  EXPECT_EQ(result_, u"hello\nworld!日本語");
  EXPECT_FALSE(edit->parentWidget()->isVisible());
  EXPECT_EQ(ImeWindowGetShownFlag(), 0);

  // A password in the lower half; Escape gives no text.
  Open(u"secret", 8, kImeAny, true, kImeShowHalfScreen);
  auto* password = Shown<QLineEdit>("ImePassword");
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->text(), "secret");
  EXPECT_EQ(password->parentWidget()->geometry(), QRect(0, lcd->height() / 2, lcd->width(), lcd->height() / 2));
  QTest::keyClicks(password, "123");
  // Each character shows as "*", on the first line at the top of the window.
  EXPECT_EQ(password->displayText(), "*********");
  int lowestInk = LowestInkRow(password);
  EXPECT_GE(lowestInk, 0) << "the stars show";
  EXPECT_LT(lowestInk, 2 * password->fontMetrics().height());
  QTest::keyRelease(password, Qt::Key_Escape);
  Ended();
  EXPECT_FALSE(confirmed_);

  // A phone number: the pick list first with "CANCEL" selected; a number is taken.
  Open(u"", 20, kImePhoneNumber, false, kImeShowNormal);
  auto* list = Shown<QListWidget>("ImePhoneNumbers");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentRow(), 0);
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(0)->text(), "CANCEL");
  EXPECT_EQ(list->item(1)->text(), "EDIT");
  list->setCurrentRow(3);
  QTest::keyClick(list, Qt::Key_Return);
  Ended();
  EXPECT_TRUE(confirmed_);
  EXPECT_EQ(result_, std::u16string(kImePhoneNumbers[1]));

  // "EDIT" leaves the list for the edit control.
  Open(u"", 20, kImePhoneNumber, false, kImeShowNormal);
  list = Shown<QListWidget>("ImePhoneNumbers");
  ASSERT_NE(list, nullptr);
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Return);
  edit = Shown<QPlainTextEdit>("ImeEdit");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "110");
  QTest::keyRelease(edit, Qt::Key_Control);
  Ended();
  EXPECT_EQ(result_, u"110");
}

TEST_F(ImeEntry, TypingAidsCapitaliseProposeFromIMDicAndLearn) {
  ASSERT_TRUE(Start({WriteProject("demo"), "-direct"}));
  ASSERT_TRUE(ExitDefaultApplication()) << Console().toStdString();
  std::string dictionary = ImeDictionaryPath();
  std::ofstream(dictionary) << "[ANY]\n1=World\n2=\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\n";

  // Sentence capitals and a proposal from the dictionary, accepted with Enter.
  ImeShowRequest request;
  request.predictive = 1;
  request.capitalMode = kImeCapsSentence;
  request.lineBreaks = 1;
  Open(u"", request);
  auto* edit = Shown<QPlainTextEdit>("ImeEdit");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "hi, there. w");
  EXPECT_EQ(edit->toPlainText(), "Hi, there. World");
  EXPECT_EQ(edit->textCursor().selectedText(), "orld");
  QTest::keyClick(edit, Qt::Key_Return);  // accepts: no line break typed
  EXPECT_EQ(edit->toPlainText(), "Hi, there. World");
  EXPECT_FALSE(edit->textCursor().hasSelection());
  // The Japanese word comes from the dictionary too, after the PC's input method commits.
  QTest::keyClicks(edit, " ");
  Type(edit, QString::fromUtf8("日"));
  EXPECT_EQ(edit->toPlainText(), QString::fromUtf8("Hi, there. World 日本語"));
  QTest::keyRelease(edit, Qt::Key_Control);  // confirmed with the proposal still selected
  Ended();
  ASSERT_TRUE(confirmed_);
  EXPECT_EQ(result_, u"Hi, there. World \u65e5");

  // The words typed were learned, most used first.
  std::ifstream in(dictionary);
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(ini.find("1=World"), std::string::npos) << ini;
  EXPECT_NE(ini.find("=Hi,"), std::string::npos) << ini;
  EXPECT_NE(ini.find("=there."), std::string::npos) << ini;

  // A sensitive entry without prediction: no proposal, nothing learned.
  ImeShowRequest quiet;
  quiet.sensitive = 1;
  quiet.capitalMode = kImeCapsWord;
  Open(u"", quiet);
  edit = Shown<QPlainTextEdit>("ImeEdit");
  ASSERT_NE(edit, nullptr);
  QTest::keyClicks(edit, "wor secret");
  EXPECT_EQ(edit->toPlainText(), "Wor Secret");
  QTest::keyRelease(edit, Qt::Key_Control);
  Ended();
  EXPECT_EQ(result_, u"Wor Secret");
  std::ifstream again(dictionary);
  std::string after((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after.find("Secret"), std::string::npos) << after;

  // A password entry, even one asked to predict: no proposal from the dictionary, nothing learned.
  ImeShowRequest password;
  password.password = 1;
  password.predictive = 1;
  Open(u"", password);
  auto* line = Shown<QLineEdit>("ImePassword");
  ASSERT_NE(line, nullptr);
  QTest::keyClicks(line, "W");
  EXPECT_EQ(line->text(), "W");  // "World" is not proposed
  EXPECT_FALSE(line->hasSelectedText());
  QTest::keyClicks(line, " hidden");
  EXPECT_EQ(line->text(), "W hidden");
  QTest::keyRelease(line, Qt::Key_Control);
  Ended();
  EXPECT_EQ(result_, u"W hidden");
  std::ifstream last(dictionary);
  std::string learned((std::istreambuf_iterator<char>(last)), std::istreambuf_iterator<char>());
  EXPECT_EQ(learned.find("hidden"), std::string::npos) << learned;
}

}  // namespace
