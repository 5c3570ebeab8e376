// Small byte-string operations of the VM.
#pragma once

#include <cstdint>

namespace quor {

// Replaces every occurrence of from by to in place ('.' to '/' in user class names).
void replaceChar(char* text, char from, char to);
// Compares after mapping 'a'-'z' to 'A'-'Z', bytes taken as signed; the bounded form stops after n bytes.
int compareIgnoreCase(const char* a, const char* b);
int compareIgnoreCaseN(const char* a, const char* b, std::uint32_t n);

}  // namespace quor
