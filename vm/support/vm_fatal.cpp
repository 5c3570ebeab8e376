// Fatal errors and the exit frame (see vm_fatal.h).
#include "vm/support/vm_fatal.h"

#include <cstdarg>
#include <cstdio>

#include "vm/rom/vm_data_sections.h"

namespace quor {

VM_BSS char vmMessageBuffer[kVmMessageBufferSize];

static void alertToStdout(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// Native-only: the sink is host configuration, not VM-run state.
static VmAlertSink alertSink = alertToStdout;

void setVmAlertSink(VmAlertSink sink) { alertSink = sink ? sink : alertToStdout; }

void vmLogAlert(const char* message) {
  // Formatted into a local buffer: message may itself point into vmMessageBuffer.
  char line[kVmMessageBufferSize + 16];
  std::snprintf(line, sizeof line, "ALERT: %s\n", message);
  alertSink(line);
}

void vmFatalError(const char* message) {
  vmLogAlert(message);
  throw VmExit{kFatalExitCode};
}

void vmInternalError(const char* message) { vmFatalError(message); }

void vmFatalErrorf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(vmMessageBuffer, sizeof vmMessageBuffer, format, args);
  va_end(args);
  vmFatalError(vmMessageBuffer);
}

void exitVmWithCode(int code) { throw VmExit{code}; }

int runInExitFrame(const std::function<void()>& body) {
  try {
    body();
  } catch (const VmExit& exit) {
    return exit.code;
  }
  return 0;
}

}  // namespace quor
