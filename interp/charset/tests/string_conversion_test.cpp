/*
 * Tests the whole-string conversions between Shift_JIS, UTF-16 and UTF-8, along with work buffers
 * and bit ranges. A conversion returns how much input it consumed and stores the output size
 * separately, so the tests check both. Negative results differ by cause: -1 means the output ran
 * out of room, and -2 a bad argument. The length functions are compared with what the conversions
 * write, and they return -1 for bad arguments.
 */
#include "interp/charset/string_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "interp/charset/bit_range.h"
#include "interp/charset/work_buffer.h"
#include "vm/platform/vm_word.h"

using namespace quor;

namespace {

using U16 = std::vector<std::uint16_t>;
using U8 = std::vector<std::uint8_t>;

// The five bytes form four characters: 0x41, the pair 0x82 0xA0, the invalid 0x80 and the kana
// 0xB1. The result 5 counts bytes and written counts units. A replacement of 0 selects U+FFFD, and
// the invalid byte still takes one unit in the length.
TEST(SjisStrings, ConvertWithDefaultsAndCounts) {
  U8 in = {0x41, 0x82, 0xA0, 0x80, 0xB1};
  std::uint16_t out[8];
  int written = -1, bad = -1;
  EXPECT_EQ(sjisToUtf16(in.data(), 5, out, 8, &written, nullptr, &bad, 0), 5);
  EXPECT_EQ(U16(out, out + written), (U16{0x41, 0x3042, 0xFFFD, 0xFF71}));
  EXPECT_EQ(bad, 1);
  EXPECT_EQ(sjisToUtf16(in.data(), 5, out, 8, &written, nullptr, &bad, '#'), 5);
  EXPECT_EQ(out[2], '#');
  EXPECT_EQ(sjisToUtf16(in.data(), 5, out, 3, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(sjisToUtf16Length(in.data(), 5), 4);
  EXPECT_EQ(sjisToUtf16Length(in.data(), 0), 0);
}

// The lone lead counts as consumed either way. Given a cell, the function stores the lead there,
// so the caller does not lose it.
TEST(SjisStrings, LeadByteAtEndDroppedWithoutCell) {
  U8 in = {0x41, 0x82};
  std::uint16_t out[4];
  int written = -1;
  EXPECT_EQ(sjisToUtf16(in.data(), 2, out, 4, &written, nullptr, nullptr, 0), 2);
  EXPECT_EQ(written, 1);
  std::uint8_t cell = 0;
  EXPECT_EQ(sjisToUtf16(in.data(), 2, out, 4, &written, &cell, nullptr, 0), 2);
  EXPECT_EQ(cell, 0x82);
}

TEST(SjisStrings, BadArguments) {
  U8 in = {0x41};
  U16 units = {0x41};
  std::uint16_t out16[2];
  std::uint8_t out8[2];
  EXPECT_EQ(sjisToUtf16(in.data(), 1, nullptr, 2, nullptr, nullptr, nullptr, 0), -2);
  EXPECT_EQ(sjisToUtf16(nullptr, 1, out16, 2, nullptr, nullptr, nullptr, 0), -2);
  EXPECT_EQ(sjisToUtf16(in.data(), -1, out16, 2, nullptr, nullptr, nullptr, 0), -2);
  EXPECT_EQ(sjisToUtf16(in.data(), 1, out16, -1, nullptr, nullptr, nullptr, 0), -2);
  EXPECT_EQ(sjisToUtf16Length(nullptr, 1), -1);
  EXPECT_EQ(sjisToUtf16Length(in.data(), -1), -1);
  EXPECT_EQ(utf16ToSjis(units.data(), 1, nullptr, 2, nullptr, nullptr, 0), -2);
  EXPECT_EQ(utf16ToSjis(units.data(), -1, out8, 2, nullptr, nullptr, 0), -2);
  EXPECT_EQ(utf16ToSjisLength(nullptr, 1), -1);
  EXPECT_EQ(utf16ToUtf8(units.data(), 1, nullptr, 2, nullptr), -2);
  EXPECT_EQ(utf16ToUtf8(units.data(), -1, out8, 2, nullptr), -2);
  EXPECT_EQ(utf16ToUtf8Length(nullptr, 1), -1);
  EXPECT_EQ(utf8ToUtf16(nullptr, 1, out16, 2, nullptr, nullptr, 0), -2);
  EXPECT_EQ(utf8ToUtf16(in.data(), 1, out16, -1, nullptr, nullptr, 0), -2);
  EXPECT_EQ(utf8ToUtf16Length(in.data(), -1), -1);
}

// U+FF9F is counted as 2 bytes but written as the single byte 0xDF. The length is good for sizing
// a buffer, not for predicting the written size.
TEST(SjisStrings, Utf16ToSjisLengthIsAnUpperBound) {
  U16 in = {0xFF9F};
  std::uint8_t out[4];
  int written = -1, unmapped = -1;
  EXPECT_EQ(utf16ToSjisLength(in.data(), 1), 2);
  EXPECT_EQ(utf16ToSjis(in.data(), 1, out, 4, &written, &unmapped, 0), 1);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(out[0], 0xDF);
  EXPECT_EQ(unmapped, 0);
  U16 unmappable = {0x2170, 0x41};
  // The replacement is a Shift_JIS code, so 0x81A6 goes out as two bytes. The result 2 counts the
  // UTF-16 units consumed, although three bytes were written.
  EXPECT_EQ(utf16ToSjis(unmappable.data(), 2, out, 4, &written, &unmapped, 0x81A6), 2);
  EXPECT_EQ(U8(out, out + written), (U8{0x81, 0xA6, 0x41}));
  EXPECT_EQ(unmapped, 1);
}

// A double-byte character is passed as lead * 256 + trail. With no error result available,
// unmapped input turns into a question mark in both directions.
TEST(SjisStrings, SingleCharacters) {
  EXPECT_EQ(sjisCharToUtf16(0x82A0), 0x3042);
  EXPECT_EQ(sjisCharToUtf16(0x41), 0x41);
  EXPECT_EQ(sjisCharToUtf16(0xB1), 0xFF71);
  EXPECT_EQ(sjisCharToUtf16(0xFA40), '?');
  EXPECT_EQ(sjisCharToUtf16(0x80), '?');
  EXPECT_EQ(utf16CharToSjis(0x3042), 0x82A0);
  EXPECT_EQ(utf16CharToSjis(0x00A6), 0x3F);
  EXPECT_EQ(utf16CharToSjis(0x00A5), 0x5C);
  EXPECT_EQ(utf16CharToSjis(0), 0);
}

// A unit that does not fit is left out completely: with room for 2 bytes, 0x41 is written and
// U+00E9 is not. Surrogates are not combined, so each half becomes three bytes of its own. The
// fourth row needs 1 + 2 + 3 + 3 bytes and fills its 9 exactly.
TEST(Utf8Strings, Utf16ToUtf8WritesWholeUnitsOnly) {
  struct Case {
    U16 in;
    int cap;
    int result;
    U8 out;
  } cases[] = {
      {{0x00E9}, 1, -1, {}},
      {{0x0041, 0x00E9}, 2, -1, {0x41}},
      {{0xD83D, 0xDE00}, 8, 2, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      {{0x0041, 0x07FF, 0x0800, 0xFFFF}, 9, 4, {0x41, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
      {{}, 0, 0, {}},
      {{0x41}, 0, -1, {}},
  };
  for (const auto& c : cases) {
    // One spare element keeps the vector from being empty at capacity 0, where data() might return
    // null and look like a bad argument.
    U8 out(static_cast<std::size_t>(c.cap) + 1);
    int written = -7;
    std::uint16_t none = 0;
    const std::uint16_t* in = c.in.empty() ? &none : c.in.data();
    EXPECT_EQ(utf16ToUtf8(in, static_cast<int>(c.in.size()), out.data(), c.cap, &written), c.result);
    EXPECT_EQ(U8(out.begin(), out.begin() + written), c.out);
  }
  U16 lengths = {0x7F, 0x80, 0x7FF, 0x800};
  EXPECT_EQ(utf16ToUtf8Length(lengths.data(), 4), 1 + 2 + 2 + 3);
}

// Overlong forms and lone surrogates are decoded by their bits: 0xC0 0x80 gives 0 without counting
// as bad. A four-byte value above 16 bits becomes one replacement. In 0xC3 0x41 the wrong second
// byte is consumed with its lead, so only 0x42 survives. A sequence cut off at the end is neither
// consumed nor counted as bad, hence the result 1 for 0x41 0xE3 0x81.
TEST(Utf8Strings, Utf8ToUtf16IsLenient) {
  struct Case {
    U8 in;
    std::uint16_t replacement;
    int result;
    U16 out;
    int bad;
    int length;
  } cases[] = {
      {{0xF0, 0x9F, 0x98, 0x80}, 0, 4, {0xFFFD}, 1, 1},
      {{0x41, 0xE3, 0x81}, 0, 1, {0x41}, 0, 1},
      {{0x80}, 0x3F, 1, {0x3F}, 1, 1},
      {{0xC3, 0x41, 0x42}, 0, 3, {0xFFFD, 0x42}, 1, 2},
      {{0xC0, 0x80}, 0, 2, {0x0000}, 0, 1},
      {{0xED, 0xA0, 0x80}, 0, 3, {0xD800}, 0, 1},
      {{0xF0, 0x80, 0x80, 0x80}, 0, 4, {0x0000}, 0, 1},
      {{0xFE, 0xFF, 0x41}, 0, 3, {0xFFFD, 0xFFFD, 0x41}, 2, 3},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, 0, 6, {0xFFFD}, 1, 1},
      {{0xE3, 0x81, 0x82, 0xC3, 0xA9}, 0, 5, {0x3042, 0x00E9}, 0, 2},
      {{}, 0, 0, {}, 0, 0},
  };
  for (const auto& c : cases) {
    U16 out(8);
    int written = -7, bad = -7;
    int n = static_cast<int>(c.in.size());
    // Gives the empty row a valid pointer, because an empty vector may return null from data().
    std::uint8_t none = 0;
    const std::uint8_t* in = c.in.empty() ? &none : c.in.data();
    EXPECT_EQ(utf8ToUtf16(in, n, out.data(), 8, &written, &bad, c.replacement), c.result);
    EXPECT_EQ(U16(out.begin(), out.begin() + written), c.out);
    EXPECT_EQ(bad, c.bad);
    EXPECT_EQ(utf8ToUtf16Length(in, n), c.length);
  }
}

// Even when the result is -1, written tells how many units in the buffer are valid.
TEST(Utf8Strings, Utf8ToUtf16StopsWhenOutputRunsOut) {
  U8 in = {0x41, 0x42, 0x43};
  std::uint16_t out[2];
  int written = -7;
  EXPECT_EQ(utf8ToUtf16(in.data(), 3, out, 2, &written, nullptr, 0), -1);
  EXPECT_EQ(written, 2);
}

// Zero, negative and oversized requests give null rather than a block, and freeing null is
// allowed.
TEST(WorkBuffers, ZeroFilledBelowTwoGigabytes) {
  EXPECT_EQ(allocWorkBuffer(0), nullptr);
  EXPECT_EQ(allocWorkBuffer(-5), nullptr);
  EXPECT_EQ(allocWorkBuffer(kWorkBufferMaxSize + 1), nullptr);
  auto* block = static_cast<std::uint8_t*>(allocWorkBuffer(100));
  ASSERT_NE(block, nullptr);
  // The address must come back unchanged from a VM word.
  EXPECT_EQ(fromVmWord<std::uint8_t>(toVmWord(block)), block);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(block[i], 0);
  freeWorkBuffer(block);
  freeWorkBuffer(nullptr);
}

// Bits are numbered from the lowest bit of each byte, and a range may cross bytes: bit 8 is the
// lowest bit of the second byte.
TEST(BitRanges, CopyBothWays) {
  std::uint8_t bitmap[3] = {0b10100101, 0b00000001, 0};
  std::uint8_t flags[10];
  getBitRange(bitmap, 5, 10, flags);
  // Each flag is the bit under its own mask, not 1: bit 5 gives 0x20 and bit 7 gives 0x80. Callers
  // should test for nonzero.
  const std::uint8_t expected[10] = {0x20, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(U8(flags, flags + 10), U8(expected, expected + 10));
  const std::uint8_t set[4] = {1, 0, 0, 7};
  // Any nonzero flag sets its bit, as the 7 shows, and zero clears it. Bits 6 and 9 become set, 7
  // and 8 become clear, and the bits outside the range keep their values.
  setBitRange(bitmap, 6, 4, set);
  EXPECT_EQ(bitmap[0], 0b01100101);
  EXPECT_EQ(bitmap[1], 0b00000010);
}

}  // namespace
