// The console: a read-only, unwrapped text view of everything the emulator and the
// handset print. Texts arrive as Shift_JIS bytes from any thread (a MIDlet's output one
// character at a time); whole appends are kept in order and a double-byte character split
// across appends is shown whole. The window keeps the newest kLineLimit lines: what other
// threads append is gathered and shown in batches, so that a MIDlet printing as fast as it
// can neither outruns the window nor fills the memory. With the project's "console to log
// file" option on, each text is also appended to the log file, which keeps every line.
#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "console_log_file.h"

class CConsoleView : public QPlainTextEdit {
 public:
  // Lines the window keeps; older ones are dropped from it.
  static constexpr int kLineLimit = 5000;

  explicit CConsoleView(QWidget* parent = nullptr);
  ~CConsoleView() override;

  // From any thread.
  virtual void AppendText(const char* text, std::size_t length);
  void AppendText(const std::string& text) { AppendText(text.data(), text.size()); }
  // Command 48210.
  void Clear();
  // Shows what other threads have appended so far (the GUI thread does this by itself).
  void Flush();

  static bool IsLeadByte(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool QueueText(const char* text, std::size_t length);
  void FlushSoon();
  void QueueBytes(const char* bytes, std::size_t length);
  void DropOldestQueuedLines();

  std::mutex mutex_;  // one append at a time, from hold-back to queueing
  std::string pending_;
  bool leadOpen_ = false;  // the queued bytes end with a lead byte whose partner is to come
  std::string queued_;     // Shift_JIS bytes not shown yet
  std::size_t queuedLines_ = 0;
  std::uint8_t pendingLead_ = 0;  // the shown text's last lead byte, waiting for its partner (GUI thread)
  bool flushPosted_ = false;
  QElapsedTimer sinceFlush_;        // since the last flush (GUI thread)
  std::size_t lastFlushBytes_ = 0;  // what it showed
  CConsoleLogFile logFile_;
};
