// UTF-16 text primitives that the natives and porting functions share: lengths, exact
// comparison, bounded copies, UTF-8 encoding of UTF-16 units and the single-character
// ASCII converters.
#pragma once

#include <cstdint>

// Units before the terminating 0; -2 for null.
std::int32_t Utf16Length(const char16_t* text);
// 0 equal; -1 when either is null, -2 when the lengths differ, -3 when a unit differs.
std::int32_t Utf16Compare(const char16_t* a, std::int32_t na, const char16_t* b, std::int32_t nb);
// Copies min(count, capacity − 1) units and a terminating 0; the number copied.
std::int32_t Utf16CopyBounded(char16_t* dst, std::int32_t capacity, const char16_t* src, std::int32_t count);
// Each unit as one, two or three UTF-8 bytes (surrogate halves one by one), then a 0
// unless only counting; the byte count without the 0.
std::int32_t Utf16ToUtf8Encode(std::uint8_t* buffer, const char16_t* units, std::int32_t count, bool countOnly);
// A byte above 127 gives U+FFFD and 0, a character above 127 gives 0; otherwise the
// character and 1.
std::int32_t AsciiToUtf16Char(std::uint8_t byte, char16_t* character);
std::int32_t Utf16ToAsciiChar(char16_t character, std::uint8_t* byte);
