// For tests: collects every log line written while it lives, with the threshold it
// was given, and puts the previous threshold back (the sink is cleared at the end).
#pragma once

#include "vm/platform/log/emu_log.h"

#include <mutex>
#include <string>
#include <vector>

class EmuLogCapture {
 public:
  explicit EmuLogCapture(int threshold = EMU_LOG_DEBUG) : previousThreshold_(EmuLogSetThreshold(threshold)) {
    EmuLogSetSink(&EmuLogCapture::append, this);
  }
  ~EmuLogCapture() {
    EmuLogSetSink(nullptr, nullptr);
    EmuLogSetThreshold(previousThreshold_);
  }
  EmuLogCapture(const EmuLogCapture&) = delete;
  EmuLogCapture& operator=(const EmuLogCapture&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  // The message part of each line: between ") " and the last " [".
  std::vector<std::string> messages() const {
    std::vector<std::string> result;
    for (const std::string& line : lines()) {
      std::size_t start = line.find(") ");
      std::size_t end = line.rfind(" [");
      if (start == std::string::npos || end == std::string::npos || end < start + 2) continue;
      result.push_back(line.substr(start + 2, end - start - 2));
    }
    return result;
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  static void append(void* context, const char* text, std::size_t length) {
    auto* self = static_cast<EmuLogCapture*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.emplace_back(text, length);
  }

  int previousThreshold_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};
