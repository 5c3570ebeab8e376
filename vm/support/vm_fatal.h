// The VM's way out: fatal errors and the exit frame.
//
// VM code leaves a run by throwing VmExit, which the one exit frame set by start-up
// (runInExitFrame) catches; C++ exceptions instead of long jumps so that destructors
// run and no lock stays held. A VmExit must never cross a C library callback.
#pragma once

#include <cstddef>
#include <functional>

namespace quor {

struct VmExit {
  int code;
};

constexpr int kFatalExitCode = 127;
constexpr std::size_t kVmMessageBufferSize = 512;

// The shared buffer every fatal and exception message is built in (VM thread only).
extern char vmMessageBuffer[kVmMessageBufferSize];

// Prints "ALERT: <message>\n" and ends the run with exit code 127.
[[noreturn]] void vmFatalError(const char* message);
[[noreturn]] void vmInternalError(const char* message);
// Prints "ALERT: <message>\n" and goes on (the run does not end).
void vmLogAlert(const char* message);
// printf-style convenience over vmMessageBuffer.
[[noreturn]] void vmFatalErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Leaves the run with the given exit code through the exit frame.
[[noreturn]] void exitVmWithCode(int code);

// Runs body inside an exit frame; returns the exit code (0 when body returns normally).
int runInExitFrame(const std::function<void()>& body);

// Where "ALERT" lines go; stdout unless replaced (the VM log takes it over later).
using VmAlertSink = void (*)(const char* line);
void setVmAlertSink(VmAlertSink sink);

}  // namespace quor
