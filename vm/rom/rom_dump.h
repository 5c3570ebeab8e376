// The ROM image dump: every class of the image with its fields and methods.
#pragma once

#include <cstdio>

namespace quor {

// Writes one line per class, then one per field and method, classes sorted by name.
// Needs the heap (descriptor conversion may add names).
void romDumpImage(std::FILE* out);

}  // namespace quor
