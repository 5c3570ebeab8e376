#include "console_view.h"

#include <QFont>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>

#include <vector>

#include "emulator_app.h"
#include "gui_thread.h"
#include "interp/charset/string_conversion.h"
#include "keypad_frame.h"
#include "settings/project_data.h"
#include "string_table.h"
#include "win_vm_interface.h"

CConsoleView::CConsoleView(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("CConsoleView");
  resize(400, 450);
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setUndoRedoEnabled(false);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont font(QString::fromStdString(LoadString(32100)), 10);
  font.setFamilies({QString::fromStdString(LoadString(32100)), "Noto Sans Mono CJK JP", "IPAGothic", "monospace"});
  font.setStyleHint(QFont::Monospace);
  setFont(font);
}

CConsoleView::~CConsoleView() = default;

// True when the text was queued for display.
bool CConsoleView::QueueText(const char* text, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string bytes;
  if (pending_.empty()) {
    if (length > 0 && IsLeadByte(static_cast<std::uint8_t>(text[0])) && !pendingLead_) {
      pending_.assign(text, length);  // shown with the next text, which holds its second byte
      return false;
    }
    bytes.assign(text, length);
  } else {
    bytes = pending_ + std::string(text, length);
    pending_.clear();
  }
  std::vector<std::uint16_t> units(bytes.size() + 1);
  int written = 0;
  // A lead byte that ends the text is kept for the next one instead of being lost.
  quor::sjisToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), units.data(),
                    static_cast<int>(units.size()), &written, &pendingLead_, nullptr, 0);
  queued_.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(units.data()), written));
  if (flushPosted_) return false;
  flushPosted_ = true;
  return true;
}

void CConsoleView::AppendText(const char* text, std::size_t length) {
  if (!GetVMInterface()) return;
  logFile_.Append(GetCurrentProject(), text, length);
  if (!QueueText(text, length)) return;
  if (IsGuiThread()) {
    Flush();
    return;
  }
  // Queued with the view as context: dropped if the view is gone by then.
  QMetaObject::invokeMethod(this, [this] { Flush(); }, Qt::QueuedConnection);
}

void CConsoleView::Flush() {
  std::deque<QString> texts;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    texts.swap(queued_);
    flushPosted_ = false;
  }
  if (texts.empty()) return;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  for (const QString& text : texts) cursor.insertText(text);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CConsoleView::Clear() {
  Flush();
  setPlainText(QString());
  moveCursor(QTextCursor::Start);
}

void CConsoleView::keyPressEvent(QKeyEvent* event) {
  CEmulatorApp* app = GetEmulatorApp();
  CKeyPadFrame* keypad = app ? app->GetKeyPadFrame() : nullptr;
  if (keypad && keypad->isVisible() && keypad->OnKeyDown(MapQtKey(*event))) return;
  QPlainTextEdit::keyPressEvent(event);
}

void CConsoleView::keyReleaseEvent(QKeyEvent* event) {
  if (IsAutoRepeatRelease(*event)) return;
  CEmulatorApp* app = GetEmulatorApp();
  CKeyPadFrame* keypad = app ? app->GetKeyPadFrame() : nullptr;
  if (keypad && keypad->isVisible() && keypad->OnKeyUp(MapQtKey(*event))) return;
  QPlainTextEdit::keyReleaseEvent(event);
}
