// The VM's two UTF-8 codecs, kept apart on purpose: the lenient modified UTF-8 of
// class files and names (NUL as C0 80), and the strict standard UTF-8 used by the
// VM's text conversions. Pure functions, shared with the romizer.
#pragma once

#include <cstdint>

namespace quor {

// Modified UTF-8, lenient. Reads one UTF-16 unit at *cursor (never past end) and
// advances; every malformed case yields 0x80.
std::uint16_t utf8DecodeChar(const char** cursor, const char* end);

// UTF-16 units of a modified UTF-8 string; -1 for a bad lead byte (0x80-0xBF, 0xF0-0xFF).
std::int32_t utf8CharCount(const char* bytes, std::uint32_t length);

// Encodes chars as modified UTF-8 into buffer; stops before a character that would not
// fit together with the NUL, always writes the NUL (size 0 writes nothing). Returns buffer.
char* charsToModifiedUtf8(const std::uint16_t* chars, std::uint32_t count, char* buffer, std::uint32_t size);

// Bytes of the modified UTF-8 form, without the NUL.
std::uint32_t modifiedUtf8Length(const std::uint16_t* chars, std::uint32_t count);

// Standard UTF-8 of one to three bytes: 1 with the code point, or 0 with 0xFFFD for an
// overlong form, a surrogate, a four-byte form or a sequence longer than available.
int utf8DecodeStrict(const std::uint8_t* bytes, std::uint32_t available, std::uint32_t* code);

// Bytes written for code: -1 when size is below 4, 0 for a surrogate.
int utf8EncodeStrict(std::uint32_t code, std::uint8_t* buffer, std::uint32_t size);

}  // namespace quor
