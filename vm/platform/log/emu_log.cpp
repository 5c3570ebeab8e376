#include "vm/platform/log/emu_log.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

const char* const kLevelNames[] = {"DEBUG", "INFO ", "WARN ", "ERROR", "FATAL"};

std::atomic<int> threshold{EMU_LOG_DEBUG};

std::mutex sinkMutex;
EmuLogSink sinkFunction = nullptr;
void* sinkContext = nullptr;

bool currentSink(EmuLogSink& sink, void*& context) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  sink = sinkFunction;
  context = sinkContext;
  return sink != nullptr;
}

// "%Y/%m/%d %H:%M:%S.mmm" in local time.
std::string timeText() {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[40];
  std::size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(now.tv_usec / 1000));
  return text;
}

std::string formatText(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) throw std::runtime_error("format");
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string buildLine(int level, const char* sourceBaseName, int line, const char* format, va_list args) {
  std::string time = timeText();
  std::string message = formatText(format, args);
  std::string text;
  text.reserve(message.size() + 80);
  text += '[';
  text += kLevelNames[level];
  text += ':';
  text += time;
  text += "](";
  text += std::to_string(static_cast<long>(syscall(SYS_gettid)));
  text += ") ";
  text += message;
  text += " [";
  text += sourceBaseName ? sourceBaseName : "";
  text += ':';
  text += std::to_string(line);
  text += "]\n";
  return text;
}

void logFrom(int level, const char* sourceFile, int line, const char* format, va_list args) {
  EmuLogWrite(level, EmuLogBaseName(sourceFile), line, format, args);
}

}  // namespace

void EmuLogSetSink(EmuLogSink sink, void* context) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  sinkFunction = sink;
  sinkContext = context;
}

namespace {

void writeWhole(std::FILE* stream, const char* text, std::size_t length) {
  std::fwrite(text, 1, length, stream);
  std::fflush(stream);
}

}  // namespace

void EmuLogStdoutSink(void*, const char* text, std::size_t length) { writeWhole(stdout, text, length); }

void EmuLogStderrSink(void*, const char* text, std::size_t length) { writeWhole(stderr, text, length); }

int EmuLogSetThreshold(int level) { return threshold.exchange(level); }
int EmuLogGetThreshold() { return threshold.load(); }

void EmuLogWrite(int level, const char* sourceBaseName, int line, const char* format, va_list args) {
  EmuLogSink sink;
  void* context;
  if (!currentSink(sink, context)) return;
  if (level < EMU_LOG_DEBUG || level > EMU_LOG_FATAL || level < threshold.load()) return;
  if (!format) return;
  std::string text;
  try {
    text = buildLine(level, sourceBaseName, line, format, args);
  } catch (...) {
    text = "Logdump Fail!!\n";
  }
  sink(context, text.data(), text.size());
}

const char* EmuLogBaseName(const char* sourceFile) {
  if (!sourceFile) return "";
  const char* base = sourceFile;
  for (const char* p = sourceFile; *p; ++p) {
    if (*p == '\\' || *p == '/') base = p + 1;
  }
  return base;
}

void EmuLogDebug(const char* sourceFile, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFrom(EMU_LOG_DEBUG, sourceFile, line, format, args);
  va_end(args);
}

void EmuLogInfo(const char* sourceFile, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFrom(EMU_LOG_INFO, sourceFile, line, format, args);
  va_end(args);
}

void EmuLogError(const char* sourceFile, int line, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logFrom(EMU_LOG_ERROR, sourceFile, line, format, args);
  va_end(args);
}
