// Console output of smsbench. The console thread and the receive thread both
// write; each call writes its text whole so dumps do not interleave.
#pragma once

#include <string>

// Start-up lines, the prompt and the help text.
void BenchPrintOut(const std::string& text);
// Everything else: receive-thread lines, dumps, the scripted test, errors.
void BenchPrintErr(const std::string& text);

std::string BenchFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
