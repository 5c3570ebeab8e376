// Arithmetic conversions between Shift_JIS, JIS X 0208 (7-bit) and EUC-JP, the
// half-width katakana helpers and single-character UTF-8 forms used by the stream
// converters. No table is consulted by the JIS/EUC arithmetic, so any row converts.
#pragma once

#include <cstdint>

namespace quor {

// 1 or 2 bytes of Shift_JIS in out, or 0 on failure. j1 below 0x21 or 0x7F gives
// the single byte j1.
int jisToSjis(unsigned j1, unsigned j2, std::uint8_t out[2]);
// JIS X 0208 bytes of a Shift_JIS pair; a single byte (not a lead byte) is
// returned alone. Returns the byte count.
int sjisToJis(unsigned s1, unsigned s2, std::uint8_t out[2]);

// One EUC-JP character at bytes[0..available) to Shift_JIS. Returns bytes
// produced (1 or 2) or 0 on failure; *consumed says how much input it took.
int eucCharToSjis(const std::uint8_t* bytes, int available, std::uint8_t out[2], int* consumed);
// One Shift_JIS character to EUC-JP: returns bytes produced (1 or 2) or 0 when a
// lead byte has no trail byte (one byte consumed). *consumed as above.
int sjisCharToEuc(const std::uint8_t* bytes, int available, std::uint8_t out[2], int* consumed);

// Whether the half-width mark (0xDE voiced, 0xDF semi-voiced) combines with kana.
bool takesVoicedMark(unsigned kana, unsigned mark);
// The Shift_JIS code of the full-width katakana for a half-width byte, with a
// combining mark (0 for none); 0 for bytes outside 0xA1-0xDF.
std::uint16_t halfwidthKanaToFullwidth(unsigned kana, unsigned mark);

// UTF-8 of 2 to 6 bytes; returns the length and the value in *value, or 0 on a
// lone continuation byte, 0xFE, 0xFF, a bad continuation, a cut-off sequence or a
// value above 0xFFFF.
int decodeUtf8Char(const std::uint8_t* bytes, int available, std::uint32_t* value);
// 1 to 3 bytes; a surrogate is encoded by itself.
int encodeUtf8Char(std::uint16_t unit, std::uint8_t out[3]);
// A lead byte with a trail byte decodes as a pair, any other first byte alone.
// Returns the unit (0xFFFD when none) and *consumed; *defined is false for 0xFFFD.
std::uint16_t decodeSjisChar(const std::uint8_t* bytes, int available, int* consumed, bool* defined);

}  // namespace quor
