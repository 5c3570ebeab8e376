// Whole-string conversions that the rest of the system calls: Shift_JIS and UTF-8
// to and from UTF-16, with length queries and single-character forms. Lengths are
// counts of units (bytes, or 16-bit units); nothing needs or writes a final zero.
// Results: -2 bad arguments, -1 output too small, else as documented per function.
// Pure functions: callable from any thread.
#pragma once

#include <cstdint>

namespace quor {

// Unmapped bytes become `replacement` (0: U+FFFD). Returns srcLen, or -1 when the
// output is full. A null pendingLead drops a lead byte that ends the input;
// callers converting a stream in pieces pass their own cell.
int sjisToUtf16(const std::uint8_t* src, int srcLen, std::uint16_t* dst, int dstCap, int* outWritten,
                std::uint8_t* pendingLead, int* outBadBytes, std::uint16_t replacement);
// The quick character count (-1 for a null src or negative srcLen).
int sjisToUtf16Length(const std::uint8_t* src, int srcLen);

// Unmapped units become `replacement` (0: "?"; above 0xFF: two bytes, high first).
int utf16ToSjis(const std::uint16_t* src, int srcLen, std::uint8_t* dst, int dstCap, int* outWritten,
                int* outUnmapped, std::uint16_t replacement);
// An upper bound of the byte length for the default replacement.
int utf16ToSjisLength(const std::uint16_t* src, int srcLen);

// Codes are single bytes when bits 8-15 are 0. Unmapped gives "?" (0x3F).
std::uint16_t sjisCharToUtf16(int code);
std::uint16_t utf16CharToSjis(std::uint16_t unit);

// Each unit is encoded by itself (a surrogate pair becomes two three-byte forms).
// Returns count, or -1 when a unit does not fit (*outWritten: bytes before it).
int utf16ToUtf8(const std::uint16_t* src, int count, std::uint8_t* dst, int dstLen, int* outWritten);
int utf16ToUtf8Length(const std::uint16_t* src, int count);

// Lenient: overlong forms and encoded surrogates are taken as their values; bad
// sequences and characters outside the BMP become `replacement` (0: U+FFFD) and
// count in *outBad. Returns the bytes consumed: fewer than srcLen when the input
// ends inside a sequence, which the caller keeps for the next piece.
int utf8ToUtf16(const std::uint8_t* src, int srcLen, std::uint16_t* dst, int dstLen, int* outWritten, int* outBad,
                std::uint16_t replacement);
int utf8ToUtf16Length(const std::uint8_t* src, int srcLen);

}  // namespace quor
