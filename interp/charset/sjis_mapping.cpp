// Single-character Shift_JIS <-> UTF-16 conversion over the generated tables.
#include "interp/charset/sjis_mapping.h"

#include "interp/charset/sjis_tables.h"

namespace quor {

int isSjisLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
int isSjisTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
int isSjisHalfwidthKana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }

std::uint16_t sjisValueToUnicode(std::uint16_t code) {
  unsigned high = code >> 8, low = code & 0xFF;
  if (high == 0) {
    if (low < 0x80) return static_cast<std::uint16_t>(low);
    // The kana block is contiguous in both codes, so an offset is enough: 0xA1 gives U+FF61 and
    // 0xDF gives U+FF9F.
    if (isSjisHalfwidthKana(low)) return static_cast<std::uint16_t>(low - 0xA1 + 0xFF61);
    return 0;
  }
  // This check also keeps the row and column within the table.
  if (!isSjisLeadByte(high) || !isSjisTrailByte(low)) return 0;
  // Lead bytes 0x81-0x9F fill rows 0-30 and 0xE0-0xFC rows 31-59. Code 0x82A0 is row 1, column
  // 0x60.
  int row = high <= 0x9F ? static_cast<int>(high - 0x81) : static_cast<int>(high - 0xE0 + 31);
  return sjis_tables::kDecodeRows[row][low - 0x40];
}

int sjisCodeToUnicode(const std::uint8_t* bytes, int count, std::uint16_t* out) {
  if (!out) return 0;
  if (!bytes || (count != 1 && count != 2)) {
    *out = 0xFFFD;
    return 0;
  }
  std::uint16_t code = count == 2 ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]) : bytes[0];
  std::uint16_t unit = sjisValueToUnicode(code);
  // 0 means "no character" except for code 0 itself, which is a valid NUL.
  if (unit == 0 && code != 0) {
    *out = 0xFFFD;
    return 0;
  }
  *out = unit;
  return 1;
}

std::uint16_t unicodeToSjisValue(std::uint16_t unit) {
  if (unit < 0x80) return unit;
  // The high byte picks a page number and the low byte the entry in that page.
  return sjis_tables::kEncodePages[sjis_tables::kEncodePageIndex[unit >> 8]][unit & 0xFF];
}

int unicodeToSjisCode(std::uint16_t unit, std::uint8_t* out, int capacity) {
  if (!out || capacity < 2) return -2;
  std::uint16_t code = unicodeToSjisValue(unit);
  // Tested before the code is compared with 0, as U+0000 maps to 0 and must still give one byte.
  if (unit < 0x80) {
    out[0] = static_cast<std::uint8_t>(unit);
    return 1;
  }
  if (code == 0) return 0;
  if (code < 0x100) {
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
  }
  out[0] = static_cast<std::uint8_t>(code >> 8);
  out[1] = static_cast<std::uint8_t>(code);
  return 2;
}

}  // namespace quor
