// The console: a read-only, unwrapped text view of everything the emulator and the
// handset print. Texts arrive as Shift_JIS bytes from any thread; whole appends are
// kept in order and a double-byte character split across appends is shown whole. With the
// project's "console to log file" option on, each text is also appended to the log file.
#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "console_log_file.h"

class CConsoleView : public QPlainTextEdit {
 public:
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

  std::mutex mutex_;  // one append at a time, from hold-back to queueing
  std::string pending_;
  std::uint8_t pendingLead_ = 0;  // a lead byte that ended the previous text
  std::deque<QString> queued_;
  bool flushPosted_ = false;
  CConsoleLogFile logFile_;
};
