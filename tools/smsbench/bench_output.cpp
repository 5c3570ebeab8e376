/*
 * Writes and flushes each text under one lock, and formats text of any length for those calls.
 */
#include "tools/smsbench/bench_output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
// Shared by stdout and stderr, which often end on the same terminal.
std::mutex outputLock;
}

void BenchPrintOut(const std::string& text) {
  std::lock_guard<std::mutex> guard(outputLock);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void BenchPrintErr(const std::string& text) {
  std::lock_guard<std::mutex> guard(outputLock);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

std::string BenchFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}
