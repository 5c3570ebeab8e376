// The one Shift_JIS <-> UTF-16 mapping of the system: code page 932 narrowed to
// JIS X 0208, NEC row 13 and the handset pictograms, with six codes at their JIS
// X 0208 reading. Pure functions over constant tables; callable from any thread.
#pragma once

#include <cstdint>

namespace quor {

// Byte classes.
int isSjisLeadByte(unsigned byte);   // 0x81-0x9F, 0xE0-0xFC
int isSjisTrailByte(unsigned byte);  // 0x40-0x7E, 0x80-0xFC
int isSjisHalfwidthKana(unsigned byte);  // 0xA1-0xDF

// bytes[0..count) with count 1 or 2, high byte first. 1 with the unit in *out, or
// 0 with 0xFFFD in *out when the code is not a character (or count is neither).
int sjisCodeToUnicode(const std::uint8_t* bytes, int count, std::uint16_t* out);

// -2 when capacity < 2 or out is null; 0 when unmapped (nothing written); 1 or 2 bytes written
// (lead first).
int unicodeToSjisCode(std::uint16_t unit, std::uint8_t* out, int capacity);

// The mapping as a 16-bit Shift_JIS code (single byte when below 0x100); 0 when
// unmapped. U+0000 gives 0 too: test the unit before trusting a 0.
std::uint16_t unicodeToSjisValue(std::uint16_t unit);
// The UTF-16 unit of a code (single byte when the high byte is 0); 0 when none.
// 0x0000 gives 0 as well.
std::uint16_t sjisValueToUnicode(std::uint16_t code);

// Pictograms. A pictogram page p has escape letter "GEFOPQ"[p]; its escape
// characters are bytes from 0x21.
constexpr int kPictogramPageCount = 6;
char pictogramEscapeLetter(int page);
// Page of an escape letter, or -1.
int pictogramPageOfLetter(unsigned letter);
// true with *escapeChar and *page set when (lead, trail) is a pictogram.
bool sjisPictogramToEscapeChar(unsigned lead, unsigned trail, std::uint8_t* escapeChar, int* page);
// The pictogram's Shift_JIS code, or 0 when escapeChar lies outside the page.
std::uint16_t escapeCharToSjisPictogram(unsigned escapeChar, int page);
bool isSjisPictogram(std::uint16_t code);
bool isUnicodePictogram(std::uint16_t unit);

}  // namespace quor
