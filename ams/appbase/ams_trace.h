// The application manager's diagnostics: TracePrintf formats under the trace lock and
// hands the text to the diagnostic hook, which discards it unless a test or tool has
// installed a sink. Only the installer's error lines reach the process's output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

constexpr std::int32_t kTraceBufferSize = 102400;

std::int32_t NAppTraceInitialize();
void NAppTraceFinalize();
// 0, -1 no format, -2 format error, -3 the text would need the whole buffer, -4 the hook failed.
std::int32_t TracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The diagnostic hook (RkStubZero's place): every trace and diagnostic text.
void NAppDiagnostic(const char* text);
// Tests and tools: where the diagnostic texts go (none discards them).
void NAppSetDiagnosticSink(std::function<void(const std::string&)> sink);
// The lines the user must see (install errors, copy failures): the process's output.
void NAppConsoleLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The second line of an install refusal, under its numbered line and indented: what the
// numbered line leaves out (which attribute, which value, which file, what to do). Goes
// where the console lines go; nothing for an empty text.
void NAppConsoleDetail(const std::string& text);
// While one lives, the console lines of its thread go to the standard error as well: the
// refusals of an installation asked for on the command line reach the shell that asked.
class NAppConsoleLinesToStderr {
 public:
  NAppConsoleLinesToStderr();
  ~NAppConsoleLinesToStderr();
  NAppConsoleLinesToStderr(const NAppConsoleLinesToStderr&) = delete;
  NAppConsoleLinesToStderr& operator=(const NAppConsoleLinesToStderr&) = delete;

 private:
  bool earlier_;
};
// What a command-line run tells the user it did not do (a -direct refusal): the shell's
// standard error and the emulator's console, since a command-line install shows no result
// screen on the handset.
void NAppShellAndConsoleLine(const std::string& text);
// A notice about the user's stored data (a damaged database record): the emulator's
// console (and with it the console log file), and the diagnostic hook.
void NAppConsoleNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
