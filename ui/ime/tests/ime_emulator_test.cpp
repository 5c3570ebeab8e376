// The input-method window in the real emulator window (offscreen): entries opened from a
// handset thread, as the VM thread opens them, are typed into as the developer would with
// the PC keyboard; Ctrl confirms, Escape cancels, the pick list gives a phone number, and
// the text that comes back is what was typed, escapes undone.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>

#include "ams/appbase/platform_main.h"
#include "app_test_support.h"
#include "console_view.h"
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
  }
  void TearDown() override {
    if (entry_.joinable()) entry_.join();
    WindowTest::TearDown();
  }
  // Opens an entry from another thread; the result arrives in result_ once confirmed or
  // cancelled (the window answers on the GUI thread meanwhile).
  void Open(std::u16string text, std::int32_t maxSize, std::int32_t constraint, bool password, std::int32_t showMode) {
    if (entry_.joinable()) entry_.join();
    done_ = false;
    confirmed_ = ended_ = false;
    entry_ = std::thread([=, this] {
      ImeShowRequest request;
      request.text = text.data();
      request.textLength = static_cast<std::int32_t>(text.size());
      request.maxSize = maxSize;
      request.constraint = constraint;
      request.password = password;
      request.showMode = showMode;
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
  ASSERT_TRUE(GuiWait([&] { return app_->GetConsoleView()->toPlainText().contains("Goodbye."); }, 60000));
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

}  // namespace
