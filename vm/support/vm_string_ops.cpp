// Small byte-string operations (see vm_string_ops.h).
#include "vm/support/vm_string_ops.h"

namespace quor {

void replaceChar(char* text, char from, char to) {
  for (; *text; ++text) {
    if (*text == from) *text = to;
  }
}

static int upper(char c) {
  int value = static_cast<signed char>(c);
  return value >= 'a' && value <= 'z' ? value - 'a' + 'A' : value;
}

int compareIgnoreCaseN(const char* a, const char* b, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    int x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x - y;
    if (x == 0) return 0;
  }
  return 0;
}

int compareIgnoreCase(const char* a, const char* b) { return compareIgnoreCaseN(a, b, 0xFFFFFFFFu); }

}  // namespace quor
