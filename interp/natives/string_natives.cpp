// String natives.
#include <cstdint>
#include <string>

#include "vm/class_lookup.h"
#include "vm/name_table.h"
#include "vm/native_invoke.h"

using namespace quor;

extern "C" void Java_java_lang_String_intern() {
  auto* self = fromVmWord<JavaString>(nativeParameter(0));
  // Modified UTF-8, the form the interned-string table keys on.
  std::string bytes;
  for (std::int32_t i = 0; i < self->count; ++i) {
    std::uint16_t c = self->value->chars()[self->offset + i];
    if (c != 0 && c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  pushObjectResult(internString(bytes.data(), static_cast<std::uint32_t>(bytes.size()), true));
}
