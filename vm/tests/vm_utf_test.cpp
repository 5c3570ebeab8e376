/*
 * Checks the converters between UTF-16 and UTF-8, mostly through toUtf8 and toUtf16, which supply
 * a buffer and gather the outputs in one struct. The converters return how many source elements
 * they consumed, or -1 when the output does not fit or an argument is refused; the output length
 * and the errors come back through pointers. The flags choose what happens to malformed input and
 * whether output is written or just counted. The last test runs both directions on generated input
 * and compares converting with counting.
 */
#include "vm/support/vm_utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Utf8Result {
  std::int32_t result;
  std::vector<std::uint8_t> bytes;
  std::int32_t count;
  std::int32_t errors;
};

// The -7 start values show up in a comparison if the converter leaves an output unset. The extra
// buffer element keeps data() pointing at real storage when size is 0.
Utf8Result toUtf8(const std::vector<std::uint16_t>& units, std::int32_t flags, std::int32_t size = 64) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size) + 1, 0xEE);
  Utf8Result r{0, {}, -7, -7};
  r.result = vmUtf16ToUtf8(units.data(), 0, static_cast<std::int32_t>(units.size()), buffer.data(), 0, size, &r.count,
                           &r.errors, flags);
  // A counting call writes nothing, and its count may exceed the buffer, so bytes are copied only
  // after a real conversion.
  if (r.count > 0 && !(flags & VM_UTF_COUNT)) r.bytes.assign(buffer.begin(), buffer.begin() + r.count);
  return r;
}

struct Utf16Result {
  std::int32_t result;
  std::vector<std::uint16_t> units;
  std::int32_t count;
  std::int32_t pending;
  std::int32_t errors;
};

// Counterpart of toUtf8 for the other direction. It also returns pending, which receives a lead
// byte that ends the input.
Utf16Result toUtf16(const std::vector<std::uint8_t>& bytes, std::int32_t flags, std::int32_t size = 64) {
  std::vector<std::uint16_t> buffer(static_cast<std::size_t>(size) + 1, 0xEEEE);
  Utf16Result r{0, {}, -7, -7, 0};
  r.result = vmUtf8ToUtf16(bytes.data(), 0, static_cast<std::int32_t>(bytes.size()), buffer.data(), 0, size, &r.count,
                           &r.pending, &r.errors, flags);
  if (r.count > 0 && !(flags & VM_UTF_COUNT)) r.units.assign(buffer.begin(), buffer.begin() + r.count);
  return r;
}

using Bytes = std::vector<std::uint8_t>;
using Units = std::vector<std::uint16_t>;

}  // namespace

// The result 5 is in units, while the output has 1 + 1 + 1 + 2 + 3 = 8 bytes. NUL is written as a
// single zero byte here.
TEST(VmUtf16ToUtf8, EncodesOneTwoAndThreeByteForms) {
  Utf8Result r = toUtf8({'A', 0x0000, 0x007F, 0x00E9, 0x3042}, 0);
  EXPECT_EQ(r.result, 5);
  EXPECT_EQ(r.bytes, (Bytes{'A', 0x00, 0x7F, 0xC3, 0xA9, 0xE3, 0x81, 0x82}));
  EXPECT_EQ(r.errors, 0);
}

// Plain counting has rules of its own: NUL and 0x007F count two bytes each, although converting
// writes one, and a lone surrogate counts three without any check. The total is 13. An empty range
// sets the count to 0 and accepts null for both the destination and the errors.
TEST(VmUtf16ToUtf8, CountOnlyTakesTwoBytesForNulAndDelete) {
  Utf8Result r = toUtf8({0x0000, 'a', 0x007F, 0x07FF, 0x0800, 0xD800}, VM_UTF_COUNT);
  EXPECT_EQ(r.result, 6);
  EXPECT_EQ(r.count, 2 + 1 + 2 + 2 + 3 + 3);
  std::uint16_t unit = 'a';
  std::int32_t count = -7;
  EXPECT_EQ(vmUtf16ToUtf8(&unit, 0, 0, nullptr, 0, 0, &count, nullptr, VM_UTF_COUNT), 0);
  EXPECT_EQ(count, 0);
}

// The upper 16 bits of the flags hold the replacement, and zero there selects '?'. A replacement
// above one byte is written as its two raw bytes, high byte first: 0x3042 gives 30 42, not the
// UTF-8 form E3 81 82. If both flags are set, replacing wins over passing through.
TEST(VmUtf16ToUtf8, ALoneSurrogateIsReplacedPassedOrDroppedAndAlwaysCounted) {
  struct Case {
    std::int32_t flags;
    Bytes bytes;
  } cases[] = {
      {VM_UTF_REPLACE, {'x', '?', 'y'}},
      {VM_UTF_REPLACE | ('#' << 16), {'x', '#', 'y'}},
      {VM_UTF_REPLACE | (0x3042 << 16), {'x', 0x30, 0x42, 'y'}},
      {VM_UTF_PASS_THROUGH, {'x', 0xD8, 0x01, 'y'}},
      {VM_UTF_REPLACE | VM_UTF_PASS_THROUGH, {'x', '?', 'y'}},
      {0, {'x', 'y'}},
  };
  for (const Case& c : cases) {
    Utf8Result r = toUtf8({'x', 0xD801, 'y'}, c.flags);
    EXPECT_EQ(r.bytes, c.bytes) << c.flags;
    EXPECT_EQ(r.errors, 1) << c.flags;
    EXPECT_EQ(r.result, 3);
  }
}

// The passed-through surrogate counts two bytes, as converting would write it, where plain
// counting takes three.
TEST(VmUtf16ToUtf8, CountingWhileConvertingAppliesTheRulesWithoutWriting) {
  Utf8Result r = toUtf8({'a', 0xDC00, 0x3042}, VM_UTF_COUNT | VM_UTF_COUNT_CONVERTING | VM_UTF_PASS_THROUGH);
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.count, 1 + 2 + 3);
  EXPECT_EQ(r.errors, 1);
}

// 'a' uses one of three bytes, and 0x3042 needs three more. The converter stops without writing
// part of it, so the count stays 1.
TEST(VmUtf16ToUtf8, StopsBeforeAUnitThatDoesNotFit) {
  Utf8Result r = toUtf8({'a', 0x3042}, 0, 3);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.count, 1);
}

TEST(VmUtf16ToUtf8, WritesFromTheStartPositionAndRefusesBadArguments) {
  std::uint16_t units[] = {'a', 'b', 'c'};
  std::uint8_t buffer[8] = {};
  std::int32_t count = 0, errors = 0;
  EXPECT_EQ(vmUtf16ToUtf8(units, 1, 3, buffer, 2, 8, &count, &errors, 0), 2);
  // The count is a position in the buffer: start 2 plus two bytes written gives 4.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(buffer[2], 'b');
  EXPECT_EQ(buffer[3], 'c');
  // Refused in turn: a null source, a source end before its start, and a destination start beyond
  // its end.
  EXPECT_EQ(vmUtf16ToUtf8(nullptr, 0, 1, buffer, 0, 8, &count, &errors, 0), -1);
  EXPECT_EQ(vmUtf16ToUtf8(units, 2, 1, buffer, 0, 8, &count, &errors, 0), -1);
  EXPECT_EQ(vmUtf16ToUtf8(units, 0, 1, buffer, 5, 4, &count, &errors, 0), -1);
}

// A negative destination start is refused before anything is written, in every mode.
TEST(VmUtfConversions, RefuseANegativeDestinationStart) {
  for (std::int32_t flags : {0, static_cast<int>(VM_UTF_COUNT)}) {
    std::uint16_t units[] = {'a', 'b'};
    std::uint8_t bytes[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    std::int32_t count = 0, pending = 0, errors = 0;
    // The pointer is moved four elements in, so that a write at -2 would land inside the array,
    // where the loop below can see it.
    EXPECT_EQ(vmUtf16ToUtf8(units, 0, 2, bytes + 4, -2, 4, &count, &errors, flags), -1) << flags;
    std::uint16_t chars[8] = {'y', 'y', 'y', 'y', 'y', 'y', 'y', 'y'};
    const std::uint8_t text[] = {'c', 'd'};
    EXPECT_EQ(vmUtf8ToUtf16(text, 0, 2, chars + 4, -2, 4, &count, &pending, &errors, flags), -1) << flags;
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(bytes[i], 'x') << i;
      EXPECT_EQ(chars[i], 'y') << i;
    }
  }
}

TEST(VmUtf8ToUtf16, DecodesValidSequences) {
  Utf16Result r = toUtf16({'A', 0xC3, 0xA9, 0xE3, 0x81, 0x82}, 0);
  EXPECT_EQ(r.result, 6);
  EXPECT_EQ(r.units, (Units{'A', 0x00E9, 0x3042}));
  EXPECT_EQ(r.errors, 0);
}

// The byte after the lead is consumed with it, so 0x41 does not reappear as 'A'. Errors count the
// bytes of the bad sequence, not the sequence itself.
TEST(VmUtf8ToUtf16, ABrokenTwoByteSequenceIsReplacedAndCountsTwo) {
  Utf16Result r = toUtf16({0xC3, 0x41, 0x42}, VM_UTF_REPLACE);
  EXPECT_EQ(r.units, (Units{0xFFFD, 'B'}));
  EXPECT_EQ(r.errors, 2);
  EXPECT_EQ(r.result, 3);
}

// Passing through keeps the low six bits of each following byte: in E3 01 82, 01 acts as 81 and
// the result is 0x3042. All three bytes still count as errors. Without a replacement in the flags,
// this direction uses 0xFFFD.
TEST(VmUtf8ToUtf16, BadSequencesFollowTheFlags) {
  struct Case {
    Bytes input;
    std::int32_t flags;
    Units units;
    std::int32_t errors;
  } cases[] = {
      {{0xC0, 0x80}, VM_UTF_REPLACE, {0xFFFD}, 2},                 // overlong NUL
      {{0xE0, 0x80, 0x80}, VM_UTF_REPLACE | ('?' << 16), {'?'}, 3},  // overlong three-byte form
      {{0xED, 0xA0, 0x80}, VM_UTF_REPLACE, {0xFFFD}, 3},           // a surrogate
      {{0xC3, 0x41}, VM_UTF_PASS_THROUGH, {0x00C1}, 2},            // 0x41 forced to 10 000001
      {{0xE3, 0x01, 0x82}, VM_UTF_PASS_THROUGH, {0x3042}, 3},
      {{0xC3, 0x41, 'z'}, 0, {'z'}, 2},                             // dropped
      {{0x80, 0xBF, 0xF0, 0xFF, 'k'}, 0, {'k'}, 0},                 // stray bytes are skipped silently
  };
  for (const Case& c : cases) {
    Utf16Result r = toUtf16(c.input, c.flags);
    EXPECT_EQ(r.units, c.units);
    EXPECT_EQ(r.errors, c.errors);
  }
}

// E3 81 lacks its third byte and vanishes without an error, a replacement or a pending value,
// though its bytes count as consumed. Only a lead that is the very last byte is handed back in
// pending.
TEST(VmUtf8ToUtf16, ACutOffSequenceIsDroppedAndAFinalLeadIsReported) {
  Utf16Result cut = toUtf16({'a', 0xE3, 0x81}, VM_UTF_REPLACE);
  EXPECT_EQ(cut.units, (Units{'a'}));
  EXPECT_EQ(cut.errors, 0);
  EXPECT_EQ(cut.pending, 0);
  EXPECT_EQ(cut.result, 3);
  Utf16Result lead = toUtf16({'a', 0xE3}, 0);
  EXPECT_EQ(lead.pending, 0xE3);
  EXPECT_EQ(lead.units, (Units{'a'}));
  EXPECT_EQ(toUtf16({'b', 0xC5}, 0).pending, 0xC5);
}

// The broken sequences count one unit each here, although converting with flags 0 would drop them.
TEST(VmUtf8ToUtf16, CountOnlyCountsLeadsWithoutChecking) {
  Utf16Result r = toUtf16({'a', 0xC3, 0x41, 'b', 0xE3, 0x00, 0x00, 0x80, 0xF5}, VM_UTF_COUNT);
  EXPECT_EQ(r.count, 4);  // 'a', C3 (skips 41), 'b', E3 (skips two); 80 and F5 are not counted
  EXPECT_EQ(r.result, 9);
}

// The whole size is usable for text, as no room is kept for a terminator.
TEST(VmUtf8ToUtf16, StopsWhenTheBufferIsFull) {
  Utf16Result r = toUtf16({'a', 'b', 'c'}, 0, 2);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.units, (Units{'a', 'b'}));
}

// Random inputs: the converters never write outside their buffer, and counting while
// converting agrees with converting.
TEST(VmUtfRandom, ConvertersStayInsideTheirBuffersAndCountsAgree) {
  // The fixed seed makes every run use the same inputs. The upper half of the state is returned
  // because the low bits of such a generator repeat after short periods.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const std::int32_t flagSets[] = {0, VM_UTF_REPLACE, VM_UTF_PASS_THROUGH, VM_UTF_REPLACE | (0x3042 << 16)};
  for (int round = 0; round < 2000; ++round) {
    std::int32_t flags = flagSets[round % 4];
    std::int32_t size = static_cast<std::int32_t>(next() % 24);
    Bytes bytes(1 + next() % 32);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(next() & 0xFF);
    // Four guard units follow the size given to the converter; the loop after the call checks that
    // they kept their value.
    std::vector<std::uint16_t> units(static_cast<std::size_t>(size) + 4, 0xBEEF);
    std::int32_t count = 0, pending = 0, errors = 0;
    std::int32_t result = vmUtf8ToUtf16(bytes.data(), 0, static_cast<std::int32_t>(bytes.size()), units.data(), 0, size,
                                        &count, &pending, &errors, flags);
    for (std::size_t i = static_cast<std::size_t>(size); i < units.size(); ++i) ASSERT_EQ(units[i], 0xBEEF);
    std::int32_t counted = 0;
    vmUtf8ToUtf16(bytes.data(), 0, static_cast<std::int32_t>(bytes.size()), nullptr, 0, 0, &counted, nullptr, &errors,
                  flags | VM_UTF_COUNT | VM_UTF_COUNT_CONVERTING);
    if (result >= 0) {
      EXPECT_EQ(count, counted);
    } else {
      // Each output step here is a single unit, so a conversion can run out of room only when the
      // buffer is exactly full.
      EXPECT_EQ(count, size);
    }

    Units wide(1 + next() % 16);
    for (auto& u : wide) u = static_cast<std::uint16_t>(next() * 7);
    Bytes out(static_cast<std::size_t>(size) + 4, 0xEE);
    std::int32_t written = 0;
    result = vmUtf16ToUtf8(wide.data(), 0, static_cast<std::int32_t>(wide.size()), out.data(), 0, size, &written,
                           &errors, flags);
    for (std::size_t i = static_cast<std::size_t>(size); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE);
    vmUtf16ToUtf8(wide.data(), 0, static_cast<std::int32_t>(wide.size()), nullptr, 0, 0, &counted, &errors,
                  flags | VM_UTF_COUNT | VM_UTF_COUNT_CONVERTING);
    if (result >= 0) {
      EXPECT_EQ(written, counted);
    } else {
      // A UTF-8 character can need up to three bytes, so the converter may stop with a byte or two
      // still free.
      EXPECT_LE(written, size);
    }
  }
}
