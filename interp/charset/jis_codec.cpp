/*
 * Converts one character at a time between JIS, EUC-JP, Shift_JIS, UTF-8 and UTF-16, keeping no
 * state between calls. The EUC-JP functions go through the JIS pair: they clear or set the high
 * bit of both bytes and leave the arithmetic to the JIS functions. The byte encoders return the
 * number of bytes written, with 0 for refused input where they can refuse. The EUC-JP converters
 * and the Shift_JIS decoder report separately how much input was used, so a caller can step over a
 * bad character.
 */
#include "interp/charset/jis_codec.h"

#include "interp/charset/sjis_mapping.h"

namespace quor {

int jisToSjis(unsigned j1, unsigned j2, std::uint8_t out[2]) {
  // Controls, space and DEL stand alone, and j2 is ignored.
  if (j1 < 0x21 || j1 == 0x7F) {
    out[0] = static_cast<std::uint8_t>(j1);
    return 1;
  }
  if (j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  // Two JIS rows share a lead byte, and rows from 0x5F jump over 0xA0-0xDF, where the half-width
  // katakana lie: 0x5E gives 0x9F, 0x5F gives 0xE0.
  out[0] = static_cast<std::uint8_t>((j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0));
  // Odd rows take trails 0x40-0x9E without 0x7F, even rows 0x9F-0xFC. So 0x24 0x22 becomes 0x82
  // 0xA0.
  if (j1 & 1)
    out[1] = static_cast<std::uint8_t>(j2 < 0x60 ? j2 + 0x1F : j2 + 0x20);
  else
    out[1] = static_cast<std::uint8_t>(j2 + 0x7E);
  return 2;
}

int sjisToJis(unsigned s1, unsigned s2, std::uint8_t out[2]) {
  if (!isSjisLeadByte(s1)) {
    out[0] = static_cast<std::uint8_t>(s1);
    return 1;
  }
  // A trail below 0x9F means the odd row of the two: 0x81 0x40 gives 0x21 0x21. s2 is not checked
  // here, so callers must pass a valid trail byte.
  unsigned j1 = 2 * (s1 < 0xA0 ? s1 - 0x70 : s1 - 0xB0) - (s2 < 0x9F ? 1 : 0);
  unsigned j2 = s2 < 0x80 ? s2 - 0x1F : s2 < 0x9F ? s2 - 0x20 : s2 - 0x7E;
  out[0] = static_cast<std::uint8_t>(j1);
  out[1] = static_cast<std::uint8_t>(j2);
  return 2;
}

// Needs at least one available byte. On refusal consumed is still 1 or 2, so a caller that skips
// always advances.
int eucCharToSjis(const std::uint8_t* bytes, int available, std::uint8_t out[2], int* consumed) {
  unsigned b0 = bytes[0];
  if (b0 < 0x80) {
    *consumed = 1;
    out[0] = static_cast<std::uint8_t>(b0);
    return 1;
  }
  if (available < 2) {
    *consumed = 1;
    return 0;
  }
  unsigned b1 = bytes[1];
  bool startsPair = b0 == 0x8E || (b0 >= 0xA1 && b0 <= 0xFE);
  // Only the lead is used up, leaving the ASCII byte to be read as its own character.
  if (startsPair && b1 < 0x80) {
    *consumed = 1;
    return 0;
  }
  if (b0 == 0x8E) {
    *consumed = 1;
    if (b1 < 0xA1 || b1 > 0xDF) return 0;
    *consumed = 2;
    out[0] = static_cast<std::uint8_t>(b1);
    return 1;
  }
  *consumed = 2;
  // Here a refused pair is consumed whole, including one led by 0x8F.
  if (!startsPair || b1 < 0xA1 || b1 > 0xFE) return 0;
  return jisToSjis(b0 - 0x80, b1 - 0x80, out);
}

int sjisCharToEuc(const std::uint8_t* bytes, int available, std::uint8_t out[2], int* consumed) {
  unsigned b0 = bytes[0];
  *consumed = 1;
  if (isSjisLeadByte(b0)) {
    // A lead without a valid trail uses up one byte, so the next byte is read afresh.
    if (available < 2 || !isSjisTrailByte(bytes[1])) return 0;
    *consumed = 2;
    sjisToJis(b0, bytes[1], out);
    out[0] = static_cast<std::uint8_t>(out[0] + 0x80);
    out[1] = static_cast<std::uint8_t>(out[1] + 0x80);
    return 2;
  }
  if (isSjisHalfwidthKana(b0)) {
    out[0] = 0x8E;
    out[1] = static_cast<std::uint8_t>(b0);
    return 2;
  }
  out[0] = static_cast<std::uint8_t>(b0);
  return 1;
}

// 0xDE is the voiced mark, taken by U, KA to TO and HA to HO; 0xDF is the semi-voiced mark, taken
// by HA to HO alone.
bool takesVoicedMark(unsigned kana, unsigned mark) {
  bool haToHo = kana >= 0xCA && kana <= 0xCE;
  if (mark == 0xDE) return kana == 0xB3 || (kana >= 0xB6 && kana <= 0xC4) || haToHo;
  if (mark == 0xDF) return haToHo;
  return false;
}

// Relies on Shift_JIS placing the voiced form one after the plain kana and the semi-voiced form
// two after: 0xB6 with 0xDE gives 0x834A + 1. The pairing is not checked, so test it with
// takesVoicedMark first; any other mark value yields the plain kana.
std::uint16_t halfwidthKanaToFullwidth(unsigned kana, unsigned mark) {
  // Full-width counterparts of U+FF61-U+FF9F, the marks as spacing marks.
  static constexpr std::uint16_t kFullwidth[63] = {
      0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
      0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
      0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
      0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
      0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
  };
  if (!isSjisHalfwidthKana(kana)) return 0;
  if (kana == 0xB3 && mark == 0xDE) return 0x8394;  // VU has no code next to U
  std::uint16_t code = unicodeToSjisValue(kFullwidth[kana - 0xA1]);
  if (mark == 0xDE) return static_cast<std::uint16_t>(code + 1);
  if (mark == 0xDF) return static_cast<std::uint16_t>(code + 2);
  return code;
}

// Returns the bytes used, or 0 for both malformed and cut-off input, leaving value untouched. 0xE3
// 0x81 0x82 gives 0x3042.
int decodeUtf8Char(const std::uint8_t* bytes, int available, std::uint32_t* value) {
  if (available < 1) return 0;
  unsigned b0 = bytes[0];
  int length;
  std::uint32_t v;
  if (b0 < 0x80) {
    *value = b0;
    return 1;
  } else if (b0 < 0xC0) {
    return 0;
  } else if (b0 < 0xE0) {
    length = 2, v = b0 & 0x1F;
  } else if (b0 < 0xF0) {
    length = 3, v = b0 & 0x0F;
  } else if (b0 < 0xF8) {
    length = 4, v = b0 & 0x07;
  } else if (b0 < 0xFC) {
    length = 5, v = b0 & 0x03;
  } else if (b0 < 0xFE) {
    length = 6, v = b0 & 0x01;
  } else {
    return 0;
  }
  if (available < length) return 0;
  for (int k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0) != 0x80) return 0;
    v = v << 6 | (bytes[k] & 0x3F);
  }
  // The result must fit one UTF-16 unit, so characters beyond U+FFFF are refused.
  if (v > 0xFFFF) return 0;
  *value = v;
  return length;
}

int encodeUtf8Char(std::uint16_t unit, std::uint8_t out[3]) {
  if (unit < 0x80) {
    out[0] = static_cast<std::uint8_t>(unit);
    return 1;
  }
  if (unit < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | unit >> 6);
    out[1] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
    return 2;
  }
  out[0] = static_cast<std::uint8_t>(0xE0 | unit >> 12);
  out[1] = static_cast<std::uint8_t>(0x80 | (unit >> 6 & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | (unit & 0x3F));
  return 3;
}

// Needs at least one byte. A lead without its trail is looked up as a single byte, and defined
// tells whether the mapping knew the code, so check it before relying on the unit.
std::uint16_t decodeSjisChar(const std::uint8_t* bytes, int available, int* consumed, bool* defined) {
  std::uint16_t unit;
  bool pair = available >= 2 && isSjisLeadByte(bytes[0]) && isSjisTrailByte(bytes[1]);
  *consumed = pair ? 2 : 1;
  *defined = sjisCodeToUnicode(bytes, *consumed, &unit) == 1;
  return unit;
}

}  // namespace quor
