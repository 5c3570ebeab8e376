// Message description files ("test1.txt" and the like): one "Label:value" line
// per field, labels compared without regard to case, first occurrence wins.
#pragma once

#include "tools/smsbench/bench_message.h"

#include <string>
#include <string_view>

enum class BenchLoadResult { loaded, cannotOpen, failed };

// Fills message from the file's text. On a bad line the load stops there with
// false; the fields set before it stay.
bool BenchParseTestText(std::string_view text, BenchMessage& message);

BenchLoadResult BenchLoadTestFile(const std::string& path, BenchMessage& message);
