/*
 * Stateless helpers over buffers the caller owns; null input, misfits and truncation show in the
 * return value, so callers have to check it.
 */
#include "device/text/utf16_text.h"

#include <algorithm>

#include "interp/charset/string_conversion.h"

std::int32_t Utf16Length(const char16_t* text) {
  if (!text) return -2;
  std::int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

std::int32_t Utf16Compare(const char16_t* a, std::int32_t na, const char16_t* b, std::int32_t nb) {
  if (!a || !b) return -1;
  if (na != nb) return -2;
  return std::equal(a, a + na, b) ? 0 : -3;
}

std::int32_t Utf16CopyBounded(char16_t* dst, std::int32_t capacity, const char16_t* src, std::int32_t count) {
  if (!dst || capacity < 1) return 0;
  // One unit is kept for the terminator: capacity 4 and count 10 copy 3 units. A null source or
  // negative count copies none and leaves an empty text.
  std::int32_t n = src ? std::max(0, std::min(count, capacity - 1)) : 0;
  std::copy(src, src + n, dst);
  dst[n] = 0;
  return n;
}

// The system's one UTF-16 to UTF-8 encoder, unit by unit.
std::int32_t Utf16ToUtf8Encode(std::uint8_t* buffer, const char16_t* units, std::int32_t count, bool countOnly) {
  const auto* source = reinterpret_cast<const std::uint16_t*>(units);
  // Measured first, because the second call needs the exact size. The buffer must hold one byte
  // more for the 0; on a negative length nothing is written.
  std::int32_t bytes = quor::utf16ToUtf8Length(source, count);
  if (bytes < 0 || countOnly) return std::max(bytes, 0);
  int written = 0;
  quor::utf16ToUtf8(source, count, buffer, bytes, &written);
  buffer[written] = 0;
  return written;
}

std::int32_t AsciiToUtf16Char(std::uint8_t byte, char16_t* character) {
  *character = byte > 127 ? u'\uFFFD' : static_cast<char16_t>(byte);
  return byte > 127 ? 0 : 1;
}

std::int32_t Utf16ToAsciiChar(char16_t character, std::uint8_t* byte) {
  if (character > 127) return 0;
  *byte = static_cast<std::uint8_t>(character);
  return 1;
}
