#include "console_view.h"

#include <QFont>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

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
  setMaximumBlockCount(kLineLimit);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QFont font(QString::fromStdString(LoadString(32100)), 10);
  font.setFamilies({QString::fromStdString(LoadString(32100)), "Noto Sans Mono CJK JP", "IPAGothic", "monospace"});
  font.setStyleHint(QFont::Monospace);
  setFont(font);
}

CConsoleView::~CConsoleView() = default;

namespace {

// What a flush shows at most; a longer queue loses its oldest lines, which the window
// would drop anyway. Lines without end are bounded by their bytes.
constexpr std::size_t kQueuedLineLimit = CConsoleView::kLineLimit;
constexpr std::size_t kQueuedByteLimit = 8u << 20;
// In a flood, flushes are this far apart at least: it is shown in batches, not each
// character as it comes.
constexpr int kFlushDelayMs = 20;
// A flush of this much is a flood's.
constexpr std::size_t kFloodBytes = 16 * 1024;

}  // namespace

// True when a flush must be posted for the queued text.
bool CConsoleView::QueueText(const char* text, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.empty()) {
    if (length > 0 && IsLeadByte(static_cast<std::uint8_t>(text[0])) && !leadOpen_) {
      pending_.assign(text, length);  // shown with the next text, which holds its second byte
      return false;
    }
    QueueBytes(text, length);
  } else {
    pending_.append(text, length);
    QueueBytes(pending_.data(), pending_.size());
    pending_.clear();
  }
  if (flushPosted_) return false;
  flushPosted_ = true;
  return true;
}

// Under mutex_.
void CConsoleView::QueueBytes(const char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    char c = bytes[i];
    // The converter's pairing: a byte after an open lead byte is its partner.
    if (leadOpen_) leadOpen_ = false;
    else if (IsLeadByte(static_cast<std::uint8_t>(c))) leadOpen_ = true;
    if (c == '\n') ++queuedLines_;
  }
  queued_.append(bytes, length);
  if (queuedLines_ > 2 * kQueuedLineLimit || queued_.size() > kQueuedByteLimit) DropOldestQueuedLines();
}

// Keeps the newest kQueuedLineLimit lines (and at most half the byte limit) of the queue,
// cut after a line end, which is never half of a double-byte character.
void CConsoleView::DropOldestQueuedLines() {
  std::size_t cut = queued_.size() > kQueuedByteLimit / 2 ? queued_.size() - kQueuedByteLimit / 2 : 0;
  std::size_t lines = 0;
  for (std::size_t at = queued_.size(); at > cut; --at) {
    if (queued_[at - 1] == '\n' && ++lines > kQueuedLineLimit) {
      cut = at;
      break;
    }
  }
  if (cut > 0 && queued_[cut - 1] != '\n') {
    std::size_t lineEnd = queued_.find('\n', cut);
    if (lineEnd != std::string::npos) cut = lineEnd + 1;
  }
  queued_.erase(0, cut);
  queuedLines_ = static_cast<std::size_t>(std::count(queued_.begin(), queued_.end(), '\n'));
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
  QMetaObject::invokeMethod(this, [this] { FlushSoon(); }, Qt::QueuedConnection);
}

// A text shows at once, in order with what the GUI does next, unless it follows closely
// on a large flush: then the output floods, and it waits for the rest of its batch.
void CConsoleView::FlushSoon() {
  const qint64 since = sinceFlush_.isValid() ? sinceFlush_.elapsed() : kFlushDelayMs;
  if (since >= kFlushDelayMs || lastFlushBytes_ < kFloodBytes) {
    Flush();
    return;
  }
  QTimer::singleShot(static_cast<int>(kFlushDelayMs - since), this, [this] { Flush(); });
}

void CConsoleView::Flush() {
  std::string bytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes.swap(queued_);
    queuedLines_ = 0;
    flushPosted_ = false;
  }
  sinceFlush_.start();
  lastFlushBytes_ = bytes.size();
  logFile_.Flush();
  if (bytes.empty()) return;
  std::vector<std::uint16_t> units(bytes.size() + 1);
  int written = 0;
  // A lead byte that ends the text is kept for the next one instead of being lost.
  quor::sjisToUtf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), units.data(),
                    static_cast<int>(units.size()), &written, &pendingLead_, nullptr, 0);
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromUtf16(reinterpret_cast<const char16_t*>(units.data()), written));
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
