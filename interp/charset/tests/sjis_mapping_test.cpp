/*
 * Compares the single-character mapping with the oracle over the whole 16-bit range in both
 * directions, then pins chosen cases, argument errors, byte classes and the pictogram helpers. The
 * local encode and decode wrap the mapping functions so that an unmapped character is an empty
 * optional, the same form the oracle returns. The fixed totals guard against the mapping and the
 * oracle losing the same characters together, which a plain comparison can't notice.
 */
#include "interp/charset/sjis_mapping.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "cp932_oracle.h"

using namespace quor;
using cs_test::oracleDecode;
using cs_test::oracleEncode;

namespace {

// The return value is the byte count, 0 meaning unmapped. A two-byte result is joined high byte
// first, so 0x82, 0xA0 becomes 0x82A0.
std::optional<std::uint16_t> encode(std::uint16_t unit) {
  std::uint8_t out[2];
  int n = unicodeToSjisCode(unit, out, 2);
  if (n == 0) return std::nullopt;
  return n == 1 ? out[0] : static_cast<std::uint16_t>(out[0] << 8 | out[1]);
}

std::optional<std::uint16_t> decode(std::uint16_t code) {
  std::uint8_t bytes[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
  std::uint16_t unit = 0;
  // A single-byte code sits in the low half, hence bytes + 1 with length 1; passing both bytes
  // would present 0x41 as the pair 0x00, 0x41.
  int r = code < 0x100 ? sjisCodeToUnicode(bytes + 1, 1, &unit) : sjisCodeToUnicode(bytes, 2, &unit);
  if (r == 0) {
    // Failure must also store U+FFFD; unit starts at 0, so a call that stores nothing is caught.
    EXPECT_EQ(unit, 0xFFFD) << std::hex << code;
    return std::nullopt;
  }
  EXPECT_EQ(r, 1);
  return unit;
}

TEST(SjisMapping, EveryUtf16UnitEncodesAsTheOracleSays) {
  int encodable = 0;
  for (unsigned u = 0; u < 0x10000; ++u) {
    auto got = encode(static_cast<std::uint16_t>(u));
    auto want = oracleEncode(static_cast<std::uint16_t>(u));
    ASSERT_EQ(got, want) << "U+" << std::hex << u;
    encodable += got.has_value();
  }
  // The total is 128 ASCII units, 63 half-width katakana, the one-way 0x00A5 and 0x203E, the six
  // alternative units of the oracle's kJis, and 7438 units reached from double-byte codes. That
  // last figure is 7447 less 9 duplicates in row 13.
  EXPECT_EQ(encodable, 7637);
}

TEST(SjisMapping, EveryCodeDecodesAsTheOracleSays) {
  int decodableDoubleByte = 0;
  for (unsigned code = 0; code < 0x10000; ++code) {
    auto got = decode(static_cast<std::uint16_t>(code));
    auto want = oracleDecode(static_cast<std::uint16_t>(code));
    ASSERT_EQ(got, want) << "0x" << std::hex << code;
    if (code >= 0x100) decodableDoubleByte += got.has_value();
  }
  // The sum of 6879 JIS X 0208 characters, 83 in row 13 and 485 pictograms. Single bytes are left
  // out.
  EXPECT_EQ(decodableDoubleByte, 7447);
}

TEST(SjisMapping, DecodedCharactersEncodeBackExceptRow13Duplicates) {
  for (unsigned code = 0x100; code < 0x10000; ++code) {
    auto unit = decode(static_cast<std::uint16_t>(code));
    if (!unit) continue;
    auto back = encode(*unit);
    ASSERT_TRUE(back.has_value()) << std::hex << code;
    // A few row 13 characters also exist in the 0x81 row, and encoding picks that one: 0x8790
    // decodes to 0x2252, which encodes to 0x81E0.
    if (*back != code) {
      EXPECT_TRUE(code >= 0x8790 && code <= 0x879C) << std::hex << code;
      EXPECT_EQ(*back >> 8, 0x81) << std::hex << code;
    }
  }
}

struct MappingCase {
  std::uint16_t unit;
  // Empty means the unit must be unmapped.
  std::optional<std::uint16_t> encodesTo;
};
TEST(SjisMapping, DocumentedEncodings) {
  const MappingCase cases[] = {
      {0x00A5, 0x5C},   {0x203E, 0x7E},   {0xFF5E, 0x8160}, {0x301C, 0x8160},        {0x2252, 0x81E0},
      {0xE001, 0xF941}, {0xE05B, {}},     {0xE000, {}},     {0x2170, {}},            {0xFF3C, 0x815F},
      {0x2015, 0x815C}, {0x00A6, {}},     {0xFF9F, 0xDF},   {0x3042, 0x82A0},        {0x0391, 0x839F},
      {0x03C9, 0x83D6}, {0xE53E, 0xFBDE}, {0xE44C, 0xFB8D}, {0x2160, 0x8754},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.unit), c.encodesTo) << std::hex << c.unit;
}

struct DecodeCase {
  std::uint16_t code;
  std::optional<std::uint16_t> decodesTo;
};
// Includes the edges: 0x889E lies just before the first kanji 0x889F, and 0xF77F has the excluded
// trail byte 0x7F inside a pictogram page.
TEST(SjisMapping, DocumentedDecodings) {
  const DecodeCase cases[] = {
      {0x5C, 0x005C},   {0x7E, 0x007E},   {0x8160, 0x301C}, {0x8790, 0x2252}, {0xF941, 0xE001},
      {0xF77F, {}},     {0xF040, {}},     {0xFA40, {}},     {0xED40, {}},     {0x80, {}},
      {0xA0, {}},       {0xFD, {}},       {0x0000, 0x0000}, {0xA1, 0xFF61},   {0x817F, {}},
      {0xF9A1, 0xE301}, {0xF9EE, {}},     {0xF7A0, {}},     {0x889F, 0x4E9C}, {0x889E, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.code), c.decodesTo) << std::hex << c.code;
}

TEST(SjisMapping, BadArgumentsOfTheSingleCharacterConverters) {
  std::uint8_t out[2] = {0xAA, 0xAA};
  // A capacity below 2 is refused even for a character that needs one byte.
  EXPECT_EQ(unicodeToSjisCode('A', out, 1), -2);
  EXPECT_EQ(unicodeToSjisCode('A', nullptr, 2), -2);
  std::uint16_t unit = 0;
  const std::uint8_t bytes[3] = {0x82, 0xA0, 0x41};
  EXPECT_EQ(sjisCodeToUnicode(bytes, 3, &unit), 0);
  EXPECT_EQ(unit, 0xFFFD);
  EXPECT_EQ(sjisCodeToUnicode(nullptr, 2, &unit), 0);
  EXPECT_EQ(sjisCodeToUnicode(bytes, 2, nullptr), 0);
  EXPECT_EQ(out[0], 0xAA);
  // An unmapped unit gives 0, not -2, and leaves the buffer as it was.
  EXPECT_EQ(unicodeToSjisCode(0xE05B, out, 2), 0);
  EXPECT_EQ(out[0], 0xAA);
}

TEST(SjisMapping, ByteClasses) {
  for (unsigned b = 0; b < 256; ++b) {
    EXPECT_EQ(isSjisLeadByte(b), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
    // The trail range overlaps ASCII letters and the katakana bytes, so a byte such as 0xB1 can be
    // classified only by knowing whether a lead byte precedes it.
    EXPECT_EQ(isSjisTrailByte(b), b >= 0x40 && b <= 0xFC && b != 0x7F) << b;
    EXPECT_EQ(isSjisHalfwidthKana(b), b >= 0xA1 && b <= 0xDF) << b;
  }
}

TEST(SjisMapping, PictogramEscapeCharactersFollowThePages) {
  // The position in this string is the page number: G is page 0 (0xE0xx) and Q is page 5 (0xE5xx).
  const char letters[] = "GEFOPQ";
  for (int page = 0; page < kPictogramPageCount; ++page) {
    EXPECT_EQ(pictogramEscapeLetter(page), letters[page]);
    EXPECT_EQ(pictogramPageOfLetter(static_cast<unsigned char>(letters[page])), page);
    for (unsigned c = 0; c < 0x100; ++c) {
      // Escape character 0x21 is the first unit of a page: page 1 gives 0xE000 + 0x100 + 0x21 -
      // 0x20 = 0xE101. Characters below 0x21 fall before that unit and must give 0.
      std::uint16_t unit = static_cast<std::uint16_t>(0xE000 + 0x100 * page + c - 0x20);
      std::uint16_t code = escapeCharToSjisPictogram(c, page);
      auto mapped = c >= 0x21 ? encode(unit) : std::nullopt;
      if (!mapped) {
        EXPECT_EQ(code, 0) << page << " " << c;
        continue;
      }
      ASSERT_EQ(code, *mapped) << page << " " << c;
      std::uint8_t escape = 0;
      // Starts at -1 so that page 0 is seen only if the call stores it.
      int pageBack = -1;
      ASSERT_TRUE(sjisPictogramToEscapeChar(code >> 8, code & 0xFF, &escape, &pageBack));
      EXPECT_EQ(escape, c);
      EXPECT_EQ(pageBack, page);
      EXPECT_TRUE(isUnicodePictogram(unit));
    }
  }
  EXPECT_EQ(pictogramPageOfLetter('X'), -1);
}

TEST(SjisMapping, PictogramCodesAreExactlyThePageRanges) {
  int pictograms = 0;
  for (unsigned code = 0x100; code < 0x10000; ++code) {
    bool isPictogram = isSjisPictogram(static_cast<std::uint16_t>(code));
    auto unit = decode(static_cast<std::uint16_t>(code));
    bool privateUse = unit && *unit >= 0xE000 && *unit <= 0xF8FF;
    ASSERT_EQ(isPictogram, privateUse) << std::hex << code;
    pictograms += isPictogram;
  }
  // The sizes of the six pages: 90 + 90 + 90 + 77 + 76 + 62.
  EXPECT_EQ(pictograms, 485);
  for (unsigned u = 0xE000; u <= 0xF8FF; ++u)
    ASSERT_EQ(isUnicodePictogram(static_cast<std::uint16_t>(u)), encode(static_cast<std::uint16_t>(u)).has_value());
}

}  // namespace
