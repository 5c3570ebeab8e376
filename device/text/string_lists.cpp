/*
 * Converts between Java String arrays and 0-separated UTF-16 lists. Measuring and writing a list
 * both walk the array through one filter, so for the same unchanged array and arguments the size
 * measured is the size written. The writer does not check its buffer, so the caller must size it
 * with the measuring function first. The way back allocates Strings while it fills the array,
 * which is why that array is registered as a temporary root.
 */
#include "device/text/string_lists.h"

#include <algorithm>

#include "vm/memory/temporary_roots.h"
#include "vm/native/native_interface.h"

using namespace quor;

namespace {

// Calls visit(characters, length) for each String the list takes.
template <class Visit>
void forEachListedString(const void* array, std::int32_t maxItems, std::int32_t length, Visit visit) {
  if (!array || maxItems < 1) return;
  const std::int32_t look = std::min(getObjectArrayLength(array), length);
  std::int32_t taken = 0;
  for (std::int32_t i = 0; i < look && taken < maxItems; ++i) {
    auto* text = static_cast<JavaString*>(getObjectArrayElement(array, i));
    if (!text || getStringLength(text) == 0) continue;
    visit(getStringChars(text), getStringLength(text));
    // Skipped elements do not use up maxItems, only visited ones do.
    ++taken;
  }
}

}  // namespace

std::int32_t StringArrayUtf16Size(const void* array, std::int32_t maxItems, std::int32_t length) {
  if (!array || maxItems < 1) return 0;
  // The 1 is the list's closing 0: "ab" and "c" give 1 + 3 + 2 = 6 units.
  std::int32_t size = 1;
  forEachListedString(array, maxItems, length, [&](const std::uint16_t*, std::int32_t n) { size += n + 1; });
  return size;
}

void StringArrayToUtf16List(const void* array, std::int32_t maxItems, std::int32_t length, std::uint16_t* buffer,
                            std::int32_t* count) {
  std::int32_t at = 0;
  if (array && maxItems >= 1) {
    forEachListedString(array, maxItems, length, [&](const std::uint16_t* chars, std::int32_t n) {
      std::copy(chars, chars + n, buffer + at);
      at += n;
      buffer[at++] = 0;
    });
    buffer[at++] = 0;
  }
  if (count) *count = at;
}

JavaArray* Utf16ListToStringArray(const std::uint16_t* list, std::int32_t units, std::int32_t capacity,
                                  std::int32_t* count) {
  *count = 0;
  TemporaryRootsScope scope;
  JavaArray* array = nativeNewStringArray(capacity);
  if (!array) return nullptr;
  pushTemporaryRoot(&array);
  std::int32_t at = 0;
  while (list && at < units && *count < capacity && list[at] != 0) {
    std::int32_t length = 0;
    while (at + length < units && list[at + length] != 0) ++length;
    const std::int32_t from = at + (list[at] == 9 ? 1 : 0);
    if (from < at + length) {
      JavaString* text = nativeNewStringFromChars(list + from, at + length - from);  // may move the array
      setObjectArrayElement(array, *count, text);
    }
    // An empty item is counted too, so later items keep their positions: a, lone tab, b fills
    // elements 0 and 2 and counts 3.
    ++*count;
    at += length + 1;
  }
  return array;
}
