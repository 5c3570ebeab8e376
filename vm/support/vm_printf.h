// The VM's own printf: every message the VM formats (fatal errors, exception texts,
// log lines) goes through it, into a bounded buffer or straight to the VM console.
//
// Directives: "%" [flags "-+ 0"] [width | "*"] ["." precision | ".*"] [h l L ...]
// conversion, with d i u o x X p c s S n %. Every numeric argument is one 32-bit
// word (pass pointers as uint32_t, never a 64-bit long). Unknown conversions print
// "?" and take no argument. No allocation; re-entrant.
#pragma once

#include <cstdarg>

// Writes one character to the VM console; 0, or -1 on failure.
using VmConsolePutChar = int (*)(int character);

// The console output used with a null buffer; null puts the default (stdout) back.
void vmPrintfSetConsoleOutput(VmConsolePutChar output);

// Formats into buffer (null: to the console, size ignored); a negative size counts
// as unbounded. The buffer is NUL-terminated when size > 0, the text cut to size - 1
// characters. Returns the length of the whole output as if unbounded.
int formatOutput(char* buffer, int size, const char* format, va_list args);
// As formatOutput, but a null buffer writes nothing and returns 0.
int bufferVprintf(char* buffer, int size, const char* format, va_list args);
int bufferPrintf(char* buffer, int size, const char* format, ...);
int consoleVprintf(const char* format, va_list args);
int consolePrintf(const char* format, ...);
