/*
 * Pins the exact behaviour of the two string cores: what each flag does with bad input, how
 * positions and counts are reported, and what happens on a full output or bad arguments. Most
 * conversions go through toUtf16 and toSjis, which run a core on a whole vector and gather its
 * results in a struct. Tests of counting, bad arguments and start offsets call the cores directly,
 * because they need null buffers or ranges the helpers don't offer.
 */
#include "interp/charset/sjis_string_core.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace quor;

namespace {

struct Utf16Result {
  int result;
  int pos;
  int bad;
  std::vector<std::uint16_t> out;
};

Utf16Result toUtf16(std::vector<std::uint8_t> in, std::uint32_t flags, std::uint8_t* pendingLead = nullptr,
                    int cap = 16) {
  // The -7 is a marker that no expected result uses, so a test can tell an output that was never
  // stored from one set to 0.
  Utf16Result r{0, -7, -7, std::vector<std::uint16_t>(static_cast<std::size_t>(cap))};
  r.result = sjisToUtf16Core(in.data(), 0, static_cast<int>(in.size()), r.out.data(), 0, cap, &r.pos, pendingLead,
                             &r.bad, flags);
  // Cuts the buffer to what was written; a position still at -7 gives an empty vector.
  r.out.resize(r.pos > 0 ? static_cast<std::size_t>(r.pos) : 0);
  return r;
}

struct SjisResult {
  int result;
  int pos;
  int unmapped;
  std::vector<std::uint8_t> out;
};

SjisResult toSjis(std::vector<std::uint16_t> in, std::uint32_t flags, int cap = 16) {
  SjisResult r{0, -7, -7, std::vector<std::uint8_t>(static_cast<std::size_t>(cap))};
  r.result = utf16ToSjisCore(in.data(), 0, static_cast<int>(in.size()), r.out.data(), 0, cap, &r.pos, &r.unmapped, flags);
  // After a full output the position is still stored, so out then shows the bytes written before
  // the stop.
  r.out.resize(r.pos > 0 ? static_cast<std::size_t>(r.pos) : 0);
  return r;
}

using U16 = std::vector<std::uint16_t>;
using U8 = std::vector<std::uint8_t>;

// 0x0A can't follow the lead 0x82, so the pair becomes one replacement but counts as two bad
// bytes; 0x58 is then read normally.
TEST(SjisToUtf16Core, InvalidByteAfterLeadIsLostWithIt) {
  auto r = toUtf16({0x82, 0x0A, 0x58}, 0x08);
  EXPECT_EQ(r.result, 3);
  EXPECT_EQ(r.out, (U16{0xFFFD, 0x58}));
  EXPECT_EQ(r.bad, 2);
}

// With neither flag bad bytes vanish but still count as consumed. Bits 16-31 carry the
// replacement, so 0x2A0000 selects 0x2A. Pass-through joins a bad pair into one unit, 0x820A.
TEST(SjisToUtf16Core, BadBytesByFlag) {
  struct Case {
    U8 in;
    std::uint32_t flags;
    U16 out;
    int bad;
  } cases[] = {
      {{0x80}, 0x10, {0x0080}, 1},
      {{0x80}, 0x00, {}, 1},
      {{0x80, 0x41}, 0x08 | 0x2A0000, {0x2A, 0x41}, 1},
      {{0x82, 0x0A}, 0x10, {0x820A}, 2},
      {{0xFD, 0xA1, 0x00}, 0x08, {0xFFFD, 0xFF61, 0x0000}, 1},
      {{0xF0, 0x40}, 0x18, {0xFFFD}, 2},  // replacement wins over pass-through
  };
  for (const auto& c : cases) {
    auto r = toUtf16(c.in, c.flags);
    EXPECT_EQ(r.result, static_cast<int>(c.in.size()));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.bad, c.bad);
  }
}

TEST(SjisToUtf16Core, PendingLeadCarriesAcrossCalls) {
  std::uint8_t cell = 0;
  auto first = toUtf16({0x41, 0x42, 0x82}, 0x08, &cell);
  // The final lead counts as consumed although it produced no unit; it now lives only in the cell.
  EXPECT_EQ(first.result, 3);
  EXPECT_EQ(first.out, (U16{0x41, 0x42}));
  EXPECT_EQ(cell, 0x82);
  auto second = toUtf16({0xA0}, 0x08, &cell);
  // The stored 0x82 and the new 0xA0 together form 0x82A0, which is 0x3042.
  EXPECT_EQ(second.out, (U16{0x3042}));
  EXPECT_EQ(cell, 0x82);  // the caller resets it
}

TEST(SjisToUtf16Core, FullOutputLeavesPositionAlone) {
  auto r = toUtf16({0x41, 0x42, 0x43}, 0x08, nullptr, 2);
  EXPECT_EQ(r.result, -1);
  // Still the marker: unlike the other core, this one doesn't report how far it got.
  EXPECT_EQ(r.pos, -7);
}

TEST(SjisToUtf16Core, Counting) {
  U8 in = {0x41, 0x82, 0xA0, 0x82, 0x0A, 0x80, 0x82};
  int count = -7;
  // Quick count: a lead and whatever follows is one; a final lead is not counted.
  EXPECT_EQ(sjisToUtf16Core(in.data(), 0, 7, nullptr, 0, 0, &count, nullptr, nullptr, 0x02), 7);
  // The four are 0x41, 0x82A0, 0x820A and 0x80.
  EXPECT_EQ(count, 4);
  // Exact count with the default (no) replacement drops the bad units.
  EXPECT_EQ(sjisToUtf16Core(in.data(), 0, 7, nullptr, 0, 0, &count, nullptr, nullptr, 0x06), 7);
  // Only 0x41 and 0x82A0 remain.
  EXPECT_EQ(count, 2);
  // A null dst counts too.
  EXPECT_EQ(sjisToUtf16Core(in.data(), 0, 7, nullptr, 0, 0, &count, nullptr, nullptr, 0x08), 7);
  // The pair 0x820A and the byte 0x80 now give one replacement each, and the final lead is dropped
  // because there is no cell for it.
  EXPECT_EQ(count, 4);
  // An empty range is valid and stores a count of 0.
  EXPECT_EQ(sjisToUtf16Core(in.data(), 3, 3, nullptr, 0, 0, &count, nullptr, nullptr, 0x02), 0);
  EXPECT_EQ(count, 0);
}

TEST(SjisToUtf16Core, BadArguments) {
  std::uint8_t in[2] = {0x41, 0x42};
  std::uint16_t out[2];
  int pos;
  // A null source is refused even when the range is empty.
  EXPECT_EQ(sjisToUtf16Core(nullptr, 0, 0, out, 0, 2, &pos, nullptr, nullptr, 0), -1);
  EXPECT_EQ(sjisToUtf16Core(in, 2, 1, out, 0, 2, &pos, nullptr, nullptr, 0), -1);
  EXPECT_EQ(sjisToUtf16Core(in, 0, 2, out, 2, 1, &pos, nullptr, nullptr, 0), -1);
  EXPECT_EQ(sjisToUtf16Core(in, 0, 2, out, 0, 2, nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(sjisToUtf16Core(in, -1, 2, out, 0, 2, &pos, nullptr, nullptr, 0), -1);
}

// After 0x41 one byte is free, but 0x3042 needs two. The core stops there and doesn't go on to
// 0x42, which would have fitted.
TEST(Utf16ToSjisCore, CharacterIsNeverSplit) {
  auto r = toSjis({0x41, 0x3042, 0x42}, 0x08, 2);
  EXPECT_EQ(r.result, -1);
  EXPECT_EQ(r.pos, 1);
  EXPECT_EQ(r.out, (U8{0x41}));
}

// A replacement above 0xFF is written as two bytes, a smaller one as a single byte. Pass-through
// writes two bytes for each unit here, so 0x0080 becomes 0x00, 0x80.
TEST(Utf16ToSjisCore, ReplacementAndPassThrough) {
  struct Case {
    std::uint32_t flags;
    U8 out;
  } cases[] = {
      {0x08 | 0x81A60000, {0x41, 0x81, 0xA6, 0x81, 0xA6}},
      {0x08 | 0x2A0000, {0x41, 0x2A, 0x2A}},
      {0x08, {0x41, 0x3F, 0x3F}},
      {0x10, {0x41, 0x21, 0x70, 0x00, 0x80}},
      {0x00, {0x41}},
  };
  for (const auto& c : cases) {
    auto r = toSjis({0x41, 0x2170, 0x0080}, c.flags);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.out, c.out) << std::hex << c.flags;
    EXPECT_EQ(r.unmapped, 2);
  }
}

TEST(Utf16ToSjisCore, CountingModes) {
  U16 in = {0xFF9F};
  int count = -7, unmapped = -7;
  EXPECT_EQ(utf16ToSjisCore(in.data(), 0, 1, nullptr, 0, 0, &count, &unmapped, 0x02), 1);
  // The quick count can exceed the real length: 0xFF9F counts as 2 here, while the exact count
  // below gives its single byte.
  EXPECT_EQ(count, 2);
  // The quick count converts nothing, so it leaves the unmapped counter alone.
  EXPECT_EQ(unmapped, -7);
  EXPECT_EQ(utf16ToSjisCore(in.data(), 0, 1, nullptr, 0, 0, &count, &unmapped, 0x06), 1);
  EXPECT_EQ(count, 1);
  U16 mixed = {0x41, 0x80, 0xA0, 0x3042, 0xFF61, 0x2170};
  EXPECT_EQ(utf16ToSjisCore(mixed.data(), 0, 6, nullptr, 0, 0, &count, nullptr, 0x02), 6);
  EXPECT_EQ(count, 1 + 1 + 1 + 2 + 1 + 2);
  EXPECT_EQ(utf16ToSjisCore(mixed.data(), 0, 6, nullptr, 0, 0, &count, &unmapped, 0x0E), 6);
  // In order: 0x41, then "?" for 0x80 and for 0xA0, two bytes for 0x3042, one for 0xFF61, and "?"
  // for 0x2170. The quick count allowed 2 for that last unit.
  EXPECT_EQ(count, 1 + 1 + 1 + 2 + 1 + 1);
  EXPECT_EQ(unmapped, 3);
  EXPECT_EQ(utf16ToSjisCore(mixed.data(), 2, 2, nullptr, 0, 0, &count, nullptr, 0x02), 0);
  EXPECT_EQ(count, 0);
}

TEST(Utf16ToSjisCore, BadArguments) {
  U16 in = {0x41};
  std::uint8_t out[2];
  int pos;
  EXPECT_EQ(utf16ToSjisCore(nullptr, 0, 0, out, 0, 2, &pos, nullptr, 0), -1);
  EXPECT_EQ(utf16ToSjisCore(in.data(), 1, 0, out, 0, 2, &pos, nullptr, 0), -1);
  EXPECT_EQ(utf16ToSjisCore(in.data(), 0, 1, out, 2, 0, &pos, nullptr, 0), -1);
  // A null dst without the count flag is an error here, whereas sjisToUtf16Core takes it as a
  // request to count.
  EXPECT_EQ(utf16ToSjisCore(in.data(), 0, 1, nullptr, 0, 2, &pos, nullptr, 0x08), -1);
}

TEST(Utf16ToSjisCore, WritesFromDstStart) {
  U16 in = {0x3042};
  std::uint8_t out[4] = {};
  int pos;
  EXPECT_EQ(utf16ToSjisCore(in.data(), 0, 1, out, 1, 4, &pos, nullptr, 0x08), 1);
  // The position is an index into dst, not a length: start 1 plus two bytes gives 3.
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(out[1], 0x82);
  EXPECT_EQ(out[2], 0xA0);
}

}  // namespace
