/*
 * Formats printf-style texts and passes them to one process-wide sink, to stdout and stderr, or to
 * the GUI console. TracePrintf, NAppConsoleLine and NAppConsoleNotice end in NAppDiagnostic, which
 * drops the text when no sink is set. traceLock exists only between NAppTraceInitialize and
 * NAppTraceFinalize; outside that span TracePrintf still delivers, without it.
 */
#include "ams/appbase/ams_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <mutex>
#include <vector>

#include "vm/platform/Psai.h"
#include "vm/platform/PsaiGuiServices.h"

namespace {

PsaiMutexId traceLock = -1;
std::mutex sinkMutex;
std::function<void(const std::string&)> diagnosticSink;
thread_local bool linesToStderr = false;

}  // namespace

std::int32_t NAppTraceInitialize() {
  if (traceLock < 0) traceLock = PsaiMutexCreate();
  return traceLock < 0 ? -1 : 0;
}

void NAppTraceFinalize() {
  if (traceLock >= 0) PsaiMutexDelete(traceLock);
  traceLock = -1;
}

void NAppSetDiagnosticSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  diagnosticSink = std::move(sink);
}

void NAppDiagnostic(const char* text) {
  std::lock_guard<std::mutex> lock(sinkMutex);
  // Runs with sinkMutex held, so a sink must not call back into NAppDiagnostic or
  // NAppSetDiagnosticSink.
  if (diagnosticSink && text) diagnosticSink(text);
}

std::int32_t TracePrintf(const char* format, ...) {
  if (!format) return -1;
  // One buffer per call: the lock only orders the texts, so a slow hook delays but never mixes them.
  static thread_local std::vector<char> buffer(kTraceBufferSize);
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (length < 0) return -2;
  // length leaves out the terminator: 102398 bytes is the longest text passed on, and a longer one
  // is dropped whole, not cut.
  if (length >= kTraceBufferSize - 1) return -3;
  bool locked = traceLock >= 0 && PsaiMutexGet(traceLock) == PSAI_OK;
  NAppDiagnostic(buffer.data());
  if (locked) PsaiMutexRelease(traceLock);
  return 0;
}

void NAppConsoleLine(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fputs(text, stdout);
  std::fflush(stdout);
  if (linesToStderr) std::fputs(text, stderr);
  NAppDiagnostic(text);
}

void NAppConsoleDetail(const std::string& text) {
  if (text.empty()) return;
  // Within the console line's buffer, so that the line keeps its end; cut at a character.
  constexpr std::size_t kLongest = 900;
  // A three-byte character starting at 899 makes text[900] a continuation byte, so kept steps back
  // to 899 and the character is left out whole.
  std::size_t kept = std::min(text.size(), kLongest);
  while (kept < text.size() && kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80) --kept;
  NAppConsoleLine("    %s%s\n", text.substr(0, kept).c_str(), kept < text.size() ? "..." : "");
}

NAppConsoleLinesToStderr::NAppConsoleLinesToStderr() : earlier_(linesToStderr) { linesToStderr = true; }

// Restoring the earlier value, not false, lets these objects nest.
NAppConsoleLinesToStderr::~NAppConsoleLinesToStderr() { linesToStderr = earlier_; }

void NAppShellAndConsoleLine(const std::string& text) {
  std::fputs(text.c_str(), stderr);
  PsaiGetGuiServices().consoleAppend(text.data(), text.size());
}

void NAppConsoleNotice(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length < 0) return;
  // After a cut, length still counts the full text and may exceed the buffer, hence strlen.
  PsaiGetGuiServices().consoleAppend(text, std::strlen(text));
  NAppDiagnostic(text);
}
