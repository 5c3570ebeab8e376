// The emulator's log writer. Every diagnostic line of the GUI, the VM interface, the
// platform layer and the device emulation goes through EmuLogWrite, which stamps it
// with level, local time, thread id and source location:
//   "[LEVEL:YYYY/MM/DD HH:MM:SS.mmm](tid) message [file:line]\n"
// Lines below the threshold are dropped, and so is every line while no sink is set
// (the GUI sets its console view; headless tools set stdout).
#pragma once

#include <cstdarg>
#include <cstddef>

enum EmuLogLevel {
  EMU_LOG_DEBUG = 0,
  EMU_LOG_INFO = 1,
  EMU_LOG_WARN = 2,
  EMU_LOG_ERROR = 3,
  EMU_LOG_FATAL = 4,
};

// Receives one whole line per call; must be callable from any thread.
using EmuLogSink = void (*)(void* context, const char* text, std::size_t length);

void EmuLogSetSink(EmuLogSink sink, void* context);
// Sinks that write to standard output or standard error (for headless tools).
void EmuLogStdoutSink(void* context, const char* text, std::size_t length);
void EmuLogStderrSink(void* context, const char* text, std::size_t length);

// Returns the previous threshold.
int EmuLogSetThreshold(int level);
int EmuLogGetThreshold();

// sourceBaseName is printed as given.
void EmuLogWrite(int level, const char* sourceBaseName, int line, const char* format, va_list args);

// These take a full source path (__FILE__) and pass its base name on.
void EmuLogDebug(const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void EmuLogInfo(const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void EmuLogError(const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The text after the last '\' (the form Windows paths have) or '/'; the whole path
// when it has neither.
const char* EmuLogBaseName(const char* sourceFile);
