/*
 * Shows the handset's text entry as Qt widgets over the main LCD window: an editor, a password
 * line and a phone-number list, one visible at a time. The view's methods may be called from any
 * thread; each does its work on the GUI thread and waits for it. In the other direction keys and
 * text changes go to the ImeWindow functions, which may confirm, cancel or hand back a rewritten
 * text. The widgets are made by show, and without them move, hide and showAgain do nothing and
 * contents is empty.
 */
#include "ime_window_view.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include "gui_thread.h"
#include "ui/ime/ime_dictionary.h"
#include "win_vm_interface.h"

namespace {

class CImeWindow : public QObject, public ImeWindowView {
 public:
  void clientRect(std::int32_t* x, std::int32_t* y, std::int32_t* right, std::int32_t* bottom) override {
    // The outputs can be captured by reference because CallOnGuiThread returns only after the
    // lambda has run. With no LCD window the rectangle is empty.
    CallOnGuiThread([&]() -> LRESULT {
      QWidget* lcd = lcdWindow();
      *x = 0, *y = 0;
      *right = lcd ? lcd->width() : 0;
      *bottom = lcd ? lcd->height() : 0;
      return 0;
    });
  }

  void show(const ImeLayout& layout, const std::u16string& text, std::int32_t maxChars, bool password,
            bool phoneList, bool lineBreaks) override {
    CallOnGuiThread([&]() -> LRESULT {
      if (!makeWidgets()) return 0;
      lineBreaks_ = lineBreaks;
      // The limit and the password flag are set before any text, because filling the editor fires
      // textChanged, whose handlers trim to maxChars_ and consult the typing aids.
      maxChars_ = maxChars;
      ctrlChord_ = false;
      password_ = password;
      QString initial = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
      line_->setMaxLength(maxChars);
      // Both controls get the text, whichever one is shown. Unlike the editor, the line does not
      // report text set by the program, so here it bypasses the typing aids.
      line_->setText(initial);
      edit_->setPlainText(initial);
      place(layout);
      base_->show();
      base_->raise();
      showControl(phoneList);
      return 0;
    });
  }

  void move(const ImeLayout& layout) override {
    CallOnGuiThread([&]() -> LRESULT {
      if (base_) place(layout);
      return 0;
    });
  }

  void hide() override {
    CallOnGuiThread([&]() -> LRESULT {
      if (!base_) return 0;
      base_->hide();
      // Returns the focus to the LCD window, so that typed keys go to the handset again.
      if (QWidget* lcd = lcdWindow()) lcd->setFocus();
      return 0;
    });
  }

  void showAgain() override {
    CallOnGuiThread([&]() -> LRESULT {
      if (!base_) return 0;
      // Shown before control() is asked, because a child of a hidden widget counts as not visible
      // and the phone list would be passed over.
      base_->show();
      control()->setFocus();
      return 0;
    });
  }

  std::u16string text() override { return contents().text; }

  ImeEditState contents() override {
    ImeEditState edit;
    CallOnGuiThread([&]() -> LRESULT {
      // The password flag alone decides which control is read, even while the phone list is
      // showing.
      if (base_) edit = password_ ? lineContents() : editContents();
      return 0;
    });
    return edit;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool release = event->type() == QEvent::KeyRelease;
    // Ctrl going down clears the flag and A pressed with it sets it, so Ctrl's release then
    // confirms nothing; Ctrl pressed and released alone leaves it clear and confirms. Auto-repeats
    // do not count.
    if (!release && !key->isAutoRepeat())
      ctrlChord_ = key->key() != Qt::Key_Control && (ctrlChord_ || (key->modifiers() & Qt::ControlModifier));
    // Function keys pass: the main window's shortcuts take them before the control does.
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F24) return false;
    // What the controls leave unhandled (every release, some presses) would go on up to the
    // LCD window, to the handset and its letter shortcuts: typed keys end here.
    if (watched == base_) {
      event->accept();
      return true;
    }
    if (watched == list_) return listKey(key, release);
    // Asked before the Enter rule below, so that Enter can accept a proposed word even where line
    // breaks are not allowed.
    if (completionKey(key, release)) return true;
    // Ctrl's release confirms, unless Ctrl made a chord (Ctrl+A, Ctrl+End), which edits.
    if (release && key->key() == Qt::Key_Control && !key->isAutoRepeat()) {
      if (!ctrlChord_) ImeWindowConfirm();
      ctrlChord_ = false;
      return true;
    }
    if (release && key->key() == Qt::Key_Escape) {
      ImeWindowCancel();
      return true;
    }
    // In a single-line entry Enter is swallowed, both press and release, so the editor adds no
    // line.
    if (!lineBreaks_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) return true;
    return false;
  }

 private:
  static QWidget* lcdWindow() {
    CWinVMInterface* vm = GetVMInterface();
    return vm ? vm->GetMainLcdWindow() : nullptr;
  }

  QWidget* control() { return list_->isVisible() ? static_cast<QWidget*>(list_) : password_ ? static_cast<QWidget*>(line_) : edit_; }

  // The widgets live in the LCD window; a new LCD window (a new project) gets new ones.
  bool makeWidgets() {
    QWidget* lcd = lcdWindow();
    if (!lcd) return false;
    // The widgets are reused only while their parent is the current LCD window. If the old window
    // was deleted, it took them along and base_ is already null.
    if (base_ && base_->parentWidget() == lcd) return true;
    // Deletes the three controls too, as its children; deleting null does nothing.
    delete base_;
    base_ = new QWidget(lcd);
    base_->setObjectName("gui_baseWnd");
    edit_ = new QPlainTextEdit(base_);
    edit_->setObjectName("ImeEdit");
    line_ = new QLineEdit(base_);
    line_->setObjectName("ImePassword");
    line_->setEchoMode(QLineEdit::Password);
    // The handset's entry: a "*" for each character, on the first line as in the plain edit.
    line_->setStyleSheet("QLineEdit { lineedit-password-character: 42; lineedit-password-mask-delay: 0; }");
    line_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    list_ = new QListWidget(base_);
    list_->setObjectName("ImePhoneNumbers");
    list_->addItems({"CANCEL", "EDIT"});
    for (const char16_t* number : kImePhoneNumbers) list_->addItem(QString::fromUtf16(number));
    for (QWidget* w : {base_.data(), static_cast<QWidget*>(edit_), static_cast<QWidget*>(line_),
                       static_cast<QWidget*>(list_)})
      w->installEventFilter(this);
    // Fires for text set by the program as well as for typing, so handlers that write back block
    // signals first. The trim runs ahead of the typing aids, which therefore see text within the
    // limit.
    QObject::connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
      limitEdit();
      editChanged();
    });
    QObject::connect(line_, &QLineEdit::textEdited, this, [this] { lineChanged(); });
    base_->hide();
    return true;
  }

  void place(const ImeLayout& layout) {
    base_->setGeometry(layout.x, layout.y, layout.width, layout.height);
    // Each control fills the whole window, so switching between them needs no new layout.
    for (QWidget* w : {static_cast<QWidget*>(edit_), static_cast<QWidget*>(line_), static_cast<QWidget*>(list_)})
      w->setGeometry(0, 0, layout.width, layout.height);
  }

  void showControl(bool phoneList) {
    edit_->setVisible(!password_ && !phoneList);
    line_->setVisible(password_ && !phoneList);
    list_->setVisible(phoneList);
    if (phoneList) list_->setCurrentRow(0);
    // Comes after the visibility changes, because control() picks by what is visible.
    control()->setFocus();
  }

  // The plain edit control has no length limit of its own.
  void limitEdit() {
    QString text = edit_->toPlainText();
    if (text.size() <= maxChars_) return;
    // Keeps the shortened text from firing textChanged again. With a limit of 10, a paste that
    // makes 14 UTF-16 units leaves the first 10 and puts the caret at the end.
    QSignalBlocker block(edit_);
    edit_->setPlainText(text.left(maxChars_));
    edit_->moveCursor(QTextCursor::End);
  }

  static std::u16string unitsOf(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
  }
  static QString stringOf(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  }

  ImeEditState editContents() {
    ImeEditState edit;
    edit.text = unitsOf(edit_->toPlainText());
    QTextCursor cursor = edit_->textCursor();
    edit.caret = cursor.position();
    edit.selectionStart = cursor.selectionStart();
    edit.selectionEnd = cursor.selectionEnd();
    return edit;
  }

  ImeEditState lineContents() {
    ImeEditState edit;
    edit.text = unitsOf(line_->text());
    edit.caret = line_->cursorPosition();
    // QLineEdit gives -1 as the start when nothing is selected, so the caret stands in for both
    // ends and the selection is empty.
    edit.selectionStart = line_->hasSelectedText() ? line_->selectionStart() : edit.caret;
    edit.selectionEnd = line_->hasSelectedText() ? line_->selectionEnd() : edit.caret;
    return edit;
  }

  // Each change goes through the typing aids, which may capitalise or propose a word.
  void editChanged() {
    // False from the typing aids means the text stands as typed; otherwise the changed state is
    // written back with signals blocked, so that it is not taken for another edit.
    ImeEditState edit = editContents();
    if (!ImeWindowEditChanged(edit)) return;
    QSignalBlocker block(edit_);
    edit_->setPlainText(stringOf(edit.text));
    QTextCursor cursor = edit_->textCursor();
    // The anchor goes to the end of the selection opposite the caret. For a selection from 2 to 5
    // with the caret at 5 it is set at 2 and the caret then moves to 5; with the caret at 2 it is
    // the other way round.
    cursor.setPosition(edit.caret == edit.selectionEnd ? edit.selectionStart : edit.selectionEnd);
    cursor.setPosition(edit.caret, QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
  }

  void lineChanged() {
    ImeEditState edit = lineContents();
    if (!ImeWindowEditChanged(edit)) return;
    QSignalBlocker block(line_);
    line_->setText(stringOf(edit.text));
    // QLineEdit wants a start and a length, so 2 to 5 becomes start 2, length 3. With no selection
    // only the caret is placed.
    if (edit.selectionEnd > edit.selectionStart) line_->setSelection(edit.selectionStart, edit.selectionEnd - edit.selectionStart);
    else line_->setCursorPosition(edit.caret);
  }

  // Backspace and Delete hold back the next proposal; Enter accepts a proposed word.
  bool completionKey(QKeyEvent* key, bool release) {
    ImeEditKey which = key->key() == Qt::Key_Backspace ? ImeEditKey::kBackspace
                       : key->key() == Qt::Key_Delete  ? ImeEditKey::kDelete
                       : key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? ImeEditKey::kEnter
                                                                                     : ImeEditKey::kOther;
    if (which == ImeEditKey::kOther) return false;
    // Told of presses and releases alike. Any answer but kPass uses the key up, so it does not
    // reach the control.
    ImeKeyAnswer answer = ImeWindowEditKey(which, release);
    if (answer == ImeKeyAnswer::kPass) return false;
    // Moving the caret to the end of the selection drops the selection, so the proposed word stays
    // as ordinary text and further typing does not replace it.
    if (answer == ImeKeyAnswer::kAcceptCompletion) {
      if (password_) {
        line_->setCursorPosition(line_->selectionEnd());
      } else {
        QTextCursor cursor = edit_->textCursor();
        cursor.setPosition(cursor.selectionEnd());
        edit_->setTextCursor(cursor);
      }
    }
    return true;
  }

  bool listKey(QKeyEvent* key, bool release) {
    // Other keys, such as the arrows, are left to the list itself.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The press has already done the work; the release is only kept from going further.
    if (release) return true;
    int row = list_->currentRow();
    if (row == 0) {
      ImeWindowCancel();
    } else if (row == 1) {
      // Swaps the list for the editor or the password line and moves the focus there, with the
      // text given to show still in place.
      showControl(false);
    } else if (row > 1) {
      QString number = list_->item(row)->text();
      // Written to both controls because contents() reads the one the password flag selects, and
      // before confirming, so that the number is there to be read.
      edit_->setPlainText(number);
      line_->setText(number);
      ImeWindowConfirm();
    }
    return true;
  }

  // Owns the three controls below as its children, so their plain pointers may be used only while
  // this is not null.
  QPointer<QWidget> base_;
  QPlainTextEdit* edit_ = nullptr;
  QLineEdit* line_ = nullptr;
  QListWidget* list_ = nullptr;
  bool lineBreaks_ = false;
  bool password_ = false;
  bool ctrlChord_ = false;  // a key was pressed with Ctrl held since Ctrl went down
  std::int32_t maxChars_ = 2 * kImeMaxSize;
};

}  // namespace

void InstallImeWindowView() {
  // Made once, however often this is called, and not deleted, so the registered view stays valid
  // until the program ends.
  static CImeWindow* window = new CImeWindow;
  ImeDictionaryPath();  // beside the program unless already set; a path that cannot be made ends the run
  ImeWindowSetView(window);
}
