/*
 * Tests the UTF-16 helpers on plain memory, without a VM: length and comparison, bounded copying,
 * UTF-8 encoding and single-character ASCII conversion. Each test feeds literal texts and checks
 * the exact answers, including those for null texts and unmappable characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/text/utf16_text.h"

namespace {

TEST(Utf16Text, LengthAndCompare) {
  EXPECT_EQ(Utf16Length(u"abc"), 3);
  EXPECT_EQ(Utf16Length(u""), 0);
  EXPECT_EQ(Utf16Length(nullptr), -2);
  const struct {
    const char16_t* a;
    std::int32_t na;
    const char16_t* b;
    std::int32_t nb;
    std::int32_t result;
  } cases[] = {
      {u"abc", 3, u"abc", 3, 0}, {u"abc", 3, u"abd", 3, -3}, {u"abc", 3, u"ab", 2, -2},
      {nullptr, 0, u"", 0, -1},  {u"", 0, nullptr, 0, -1},   {u"", 0, u"", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16Compare(c.a, c.na, c.b, c.nb), c.result);
}

TEST(Utf16Text, BoundedCopyAlwaysTerminates) {
  char16_t out[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(Utf16CopyBounded(out, 1, u"xyz", 3), 0);
  EXPECT_EQ(out[0], 0) << "capacity 1: only the terminator";
  EXPECT_EQ(Utf16CopyBounded(out, 4, u"xyz", 3), 3);
  EXPECT_EQ(std::u16string(out), u"xyz");
  // The capacity includes the terminator, so room for 3 units keeps two of the three characters.
  EXPECT_EQ(Utf16CopyBounded(out, 3, u"xyz", 3), 2);
  EXPECT_EQ(std::u16string(out), u"xy");
  EXPECT_EQ(Utf16CopyBounded(out, 4, u"xyz", 1), 1);
  EXPECT_EQ(std::u16string(out), u"x");
}

// Each unit is encoded by itself, so the surrogate pair D83D DE00 becomes two three-byte
// sequences, not one of four bytes: D83D gives ED A0 BD.
TEST(Utf16Text, Utf8EncodingByUnit) {
  const char16_t text[] = {u'A', 0x00E9, 0x3042, 0xD83D, 0xDE00};
  std::uint8_t out[32];
  EXPECT_EQ(Utf16ToUtf8Encode(nullptr, text, 5, true), 1 + 2 + 3 + 3 + 3);
  ASSERT_EQ(Utf16ToUtf8Encode(out, text, 5, false), 12);
  const std::uint8_t want[] = {0x41, 0xC3, 0xA9, 0xE3, 0x81, 0x82, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0};
  // Thirteen bytes are compared to include the terminator, which the answer of 12 leaves out.
  EXPECT_EQ(std::basic_string<std::uint8_t>(out, 13), std::basic_string<std::uint8_t>(want, 13));
}

TEST(Utf16Text, SingleAsciiCharacters) {
  char16_t c = 0;
  EXPECT_EQ(AsciiToUtf16Char('a', &c), 1);
  EXPECT_EQ(c, u'a');
  EXPECT_EQ(AsciiToUtf16Char(0x80, &c), 0);
  EXPECT_EQ(c, 0xFFFD);
  std::uint8_t b = 0;
  EXPECT_EQ(Utf16ToAsciiChar(u'z', &b), 1);
  EXPECT_EQ(b, 'z');
  EXPECT_EQ(Utf16ToAsciiChar(0x00E9, &b), 0);
}

}  // namespace
