/*
 * Runs the five stream decoders, which turn handset text, ISO-2022-JP, EUC-JP, UTF-8 and UCS-2
 * into Shift_JIS, and pins down the per-character helpers of the JIS codec. The example table goes
 * through convertWhole, which makes calls with a large buffer and gathers output, report bits and
 * error. Other tests call a decoder directly to see what it stores through next, state and
 * options. The state word links successive calls on one stream, while the options word carries
 * flags in and a report out, so it must be set again before each call. A null output buffer of
 * size 0 asks for a count instead of output.
 */
#include <gtest/gtest.h>

#include "interp/charset/jis_codec.h"
#include "interp/charset/stream_codes.h"
#include "interp/charset/stream_converter.h"
#include "stream_test_util.h"

using namespace quor;
using namespace cs_test;

namespace {

// A call that fails keeps what it wrote out of its result, so an error row lists
// only the output of the calls before it.
struct DecodeExample {
  const char* name;
  StreamConverter fn;
  Bytes in;
  // As the rows show, 0x01 keeps the pictograms of an escape run, 0x02 widens half-width kana,
  // 0x04 copies a run the decoder cannot convert, and 0x08 skips invalid input instead of failing.
  // 0x20000 makes UCS-2 without a mark little-endian.
  std::uint32_t options;
  Bytes out;
  // The options word as the decoder left it. It is not a copy of the flags passed in: "bad escape"
  // passes 0 and gets 0x08 back.
  std::uint32_t report;
  int error;
};

// Rows come in pairs where an option changes the result. For 0x41 0x1B 0x24 0x58 the escape is
// unknown: without 0x08 the call fails, with it only 0x1B is dropped and decoding resumes at 0x24,
// giving 0x41 0x24 0x58. A line end or SI also closes a run, so in "LF ends jis run" the first
// 0x30 0x21 becomes 0x88 0x9F and the second stays two ASCII bytes.
TEST(StreamDecoders, DocumentedExamples) {
  const DecodeExample examples[] = {
      {"jis run", handsetTextToSjis, {0x41, 0x42, 0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42, 0x43}, 0,
       {0x41, 0x42, 0x88, 0x9F, 0x43}, 0, 0},
      {"pictogram on", handsetTextToSjis, {0x1B, 0x24, 0x47, 0x21, 0x0F, 0x58}, 0x01, {0xF9, 0x41, 0x58}, 0x01, 0},
      {"pictogram off", handsetTextToSjis, {0x1B, 0x24, 0x47, 0x21, 0x0F, 0x58}, 0, {0x58}, 0, 0},
      {"opaque copied", handsetTextToSjis, {0x1B, 0x24, 0x44, 0x41, 0x42, 0x43, 0x0F, 0x58}, 0x04,
       {0x1B, 0x24, 0x44, 0x41, 0x42, 0x43, 0x0F, 0x58}, 0x04, 0},
      {"opaque dropped", handsetTextToSjis, {0x1B, 0x24, 0x44, 0x41, 0x42, 0x43, 0x0F, 0x58}, 0, {0x58}, 0x04, 0},
      {"bad escape", handsetTextToSjis, {0x41, 0x1B, 0x24, 0x58}, 0, {}, 0x08, kStreamInvalidInput},
      {"bad escape skipped", handsetTextToSjis, {0x41, 0x1B, 0x24, 0x58}, 0x08, {0x41, 0x24, 0x58}, 0x08, 0},
      {"sjis pass-through", handsetTextToSjis, {0x82, 0xA0}, 0, {0x82, 0xA0}, 0, 0},
      {"sjis refused", iso2022jpToSjis, {0x82, 0xA0}, 0, {}, 0x08, kStreamInvalidInput},
      {"kana full-width", iso2022jpToSjis, {0x0E, 0x36, 0x5E, 0x33, 0x5E, 0x4A, 0x5F, 0x0F}, 0x02,
       {0x83, 0x4B, 0x83, 0x94, 0x83, 0x70}, 0x02, 0},
      {"kana half-width", iso2022jpToSjis, {0x0E, 0x36, 0x5E, 0x33, 0x5E, 0x4A, 0x5F, 0x0F}, 0,
       {0xB6, 0xDE, 0xB3, 0xDE, 0xCA, 0xDF}, 0, 0},
      {"LF ends jis run", handsetTextToSjis, {0x1B, 0x24, 0x42, 0x30, 0x21, 0x0A, 0x30, 0x21}, 0,
       {0x88, 0x9F, 0x0A, 0x30, 0x21}, 0, 0},
      {"CR ends pictogram run", iso2022jpToSjis, {0x1B, 0x24, 0x47, 0x21, 0x0D, 0x21}, 0x01, {0xF9, 0x41, 0x0D, 0x21},
       0x01, 0},
      {"SI ends pictogram run", iso2022jpToSjis, {0x1B, 0x24, 0x45, 0x21, 0x0F, 0x0F}, 0, {0x0F}, 0x01, 0},
      {"LF inside pair", handsetTextToSjis, {0x1B, 0x24, 0x42, 0x30, 0x0A}, 0x08, {0x0A}, 0x08, 0},
      {"handset kana run", handsetTextToSjis, {0x0E, 0x31, 0x20, 0x5F, 0x0F, 0x31}, 0, {0xB1, 0x20, 0xDF, 0x31}, 0, 0},
      {"kana escape", handsetTextToSjis, {0x1B, 0x28, 0x49, 0x31, 0x1B, 0x28, 0x4A, 0x31}, 0, {0xB1, 0x31}, 0, 0},
      {"JIS C 6226", iso2022jpToSjis, {0x1B, 0x24, 0x40, 0x30, 0x21, 0x1B, 0x26, 0x40, 0x24, 0x22}, 0,
       {0x88, 0x9F, 0x82, 0xA0}, 0, 0},
      {"iso opaque refused", iso2022jpToSjis, {0x1B, 0x24, 0x4D, 0x41}, 0x08, {0x41}, 0x0C, 0},
      {"iso opaque copied", iso2022jpToSjis, {0x1B, 0x24, 0x4D, 0x41, 0x0F, 0x42}, 0x04, {0x1B, 0x24, 0x4D, 0x41, 0x42},
       0x04, 0},
      {"escape cut off", handsetTextToSjis, {0x41, 0x1B, 0x24}, 0x08, {0x41}, 0x08, 0},
      {"euc", eucjpToSjis, {0x41, 0xA4, 0xA2, 0x8E, 0xB1, 0xB0, 0xA1}, 0, {0x41, 0x82, 0xA0, 0xB1, 0x88, 0x9F}, 0, 0},
      {"euc SS3", eucjpToSjis, {0x8F, 0xA1, 0xA1}, 0x08, {}, 0x08, 0},
      {"euc bad second", eucjpToSjis, {0xA4, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"euc bad byte", eucjpToSjis, {0xA4, 0x41}, 0, {}, 0x08, kStreamInvalidInput},
      {"utf8 bom", utf8ToSjis, {0xEF, 0xBB, 0xBF, 0x41}, 0, {0x41}, 0, 0},
      {"utf8", utf8ToSjis, {0xE3, 0x81, 0x82, 0xEF, 0xBD, 0xB1, 0xC2, 0xA5}, 0, {0x82, 0xA0, 0xB1, 0x5C}, 0, 0},
      {"utf8 pictogram", utf8ToSjis, {0xEE, 0x80, 0x81}, 0, {0xF9, 0x41}, 0x01, 0},
      {"utf8 four bytes", utf8ToSjis, {0xF0, 0x9F, 0x98, 0x80, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"utf8 six-byte lead", utf8ToSjis, {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"utf8 bad continuation", utf8ToSjis, {0xE3, 0x41, 0x42}, 0x08, {0x41, 0x42}, 0x08, 0},
      {"utf8 unmapped", utf8ToSjis, {0xE2, 0x85, 0xB0, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"ucs2 big-endian", ucs2ToSjis, {0xFE, 0xFF, 0x00, 0x41, 0x30, 0x42, 0xFF, 0x71}, 0, {0x41, 0x82, 0xA0, 0xB1}, 0, 0},
      {"ucs2 little-endian", ucs2ToSjis, {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x30}, 0, {0x41, 0x82, 0xA0}, 0, 0},
      {"ucs2 by option", ucs2ToSjis, {0x41, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0xE0}, 0x20000 | 0x08, {0x41, 0xF9, 0x41},
       0x09, 0},
      {"ucs2 without order", ucs2ToSjis, {0x00, 0x41}, 0, {}, 0x08, kStreamInvalidInput},
      {"ucs2 odd byte", ucs2ToSjis, {0xFE, 0xFF, 0x00, 0x41, 0x00}, 0x08, {0x41}, 0x08, 0},
  };
  for (const auto& e : examples) {
    // Names the row in a failure message, since the rows share the same three checks.
    SCOPED_TRACE(e.name);
    StreamRun run = convertWhole(e.fn, e.in, e.options);
    EXPECT_EQ(run.out, e.out);
    EXPECT_EQ(run.report, e.report);
    EXPECT_EQ(run.error, e.error);
  }
}

// The mark 0xFE 0xFF yields no output, so the four bytes counted are 0x41, then 0x82 0xA0 for
// U+3042, then 0xB1 for U+FF71.
TEST(StreamDecoders, Ucs2StoresItsByteOrder) {
  Bytes in = {0xFE, 0xFF, 0x00, 0x41, 0x30, 0x42, 0xFF, 0x71};
  std::uint8_t out[8];
  // Starts non-null so that the null check below proves the decoder stored null, its sign that the
  // input is used up.
  const std::uint8_t* next = in.data();
  std::uint32_t state = 0, options = 0;
  EXPECT_EQ(ucs2ToSjis(in.data(), 8, out, 8, &next, &state, &options), 4);
  // The top bit of the state word records the big-endian order found in the mark.
  EXPECT_NE(state & 0x80000000u, 0u);
  EXPECT_EQ(next, nullptr);
  // Later calls take the order from the state word, not from a mark.
  Bytes more = {0x00, 0x42};
  EXPECT_EQ(ucs2ToSjis(more.data(), 2, out, 8, &next, &state, &options), 1);
  EXPECT_EQ(out[0], 0x42);
}

// Next points at the byte that ruled the escape out, 0x58 at index 3, not at the 0x1B where the
// sequence began. The report bit is stored even though the call returns an error.
TEST(StreamDecoders, FailureLeavesNextAtTheFailingByte) {
  Bytes in = {0x41, 0x1B, 0x24, 0x58};
  std::uint8_t out[8];
  const std::uint8_t* next = nullptr;
  std::uint32_t state = 0, options = 0;
  EXPECT_EQ(handsetTextToSjis(in.data(), 4, out, 8, &next, &state, &options), kStreamInvalidInput);
  EXPECT_EQ(next, in.data() + 3);
  EXPECT_EQ(options, 0x08u);
}

// A state word must be one a decoder could have stored. 0xC0000000 contains the top bit that the
// UCS-2 decoder uses for its byte order, yet with 0x40000000 added it is refused.
TEST(StreamDecoders, UnknownStateWordsAreRefused) {
  const StreamConverter decoders[] = {handsetTextToSjis, iso2022jpToSjis, eucjpToSjis, utf8ToSjis, ucs2ToSjis};
  Bytes in = {0x41};
  for (StreamConverter fn : decoders) {
    for (std::uint32_t word : {0x7F000000u, 0x00FF0000u, 0x00000041u, 0xC0000000u}) {
      std::uint8_t out[4];
      const std::uint8_t* next = nullptr;
      // Set afresh for each call, because both words are in-out parameters and an earlier call
      // could otherwise influence the next check.
      std::uint32_t state = word, options = 0;
      EXPECT_EQ(fn(in.data(), 1, out, 4, &next, &state, &options), kStreamInvalidInput) << std::hex << word;
    }
  }
}

// The output buffer and its size must agree: a null buffer with size 4 is a null argument, and a
// real buffer with size 0 is a bad length. Only null together with 0 selects counting.
TEST(StreamDecoders, Arguments) {
  const StreamConverter decoders[] = {handsetTextToSjis, iso2022jpToSjis, eucjpToSjis, utf8ToSjis, ucs2ToSjis};
  Bytes in = {0xFE, 0xFF};
  std::uint8_t out[4];
  const std::uint8_t* next;
  std::uint32_t state = 0;
  for (StreamConverter fn : decoders) {
    EXPECT_EQ(fn(nullptr, 1, out, 4, &next, &state, nullptr), kStreamNullArgument);
    EXPECT_EQ(fn(in.data(), -1, out, 4, &next, &state, nullptr), kStreamBadLength);
    EXPECT_EQ(fn(in.data(), 2, nullptr, 4, &next, &state, nullptr), kStreamNullArgument);
    EXPECT_EQ(fn(in.data(), 2, out, 0, &next, &state, nullptr), kStreamBadLength);
    // next, state and options may be null; UCS-2 needs at least its byte order mark.
    EXPECT_EQ(fn(in.data(), 0, out, 4, nullptr, nullptr, nullptr), fn == ucs2ToSjis ? kStreamInvalidInput : 0);
  }
}

// Counting goes on past invalid input even without option 0x08. In the first row 0x41 gives one
// byte, the pair 0x30 0x21 two, 0x80 none and 0x43 one, which makes 4.
TEST(StreamDecoders, CountingSkipsInvalidInput) {
  struct Case {
    StreamConverter fn;
    Bytes in;
    std::uint32_t options;
    // Counts Shift_JIS bytes, not characters. The kana row gives 2 because 0x36 and its voiced
    // mark 0x5E merge into one full-width character, and the UTF-8 pictogram adds its two bytes
    // only under option 0x01.
    int count;
  } cases[] = {
      {handsetTextToSjis, {0x41, 0x1B, 0x24, 0x42, 0x30, 0x21, 0x1B, 0x28, 0x42, 0x80, 0x43}, 0, 4},
      {iso2022jpToSjis, {0x0E, 0x36, 0x5E, 0x0F}, 0x02, 2},
      {eucjpToSjis, {0xA4, 0xA2, 0x8F, 0xA1, 0xA1, 0x41}, 0, 3},
      {utf8ToSjis, {0xEE, 0x80, 0x81, 0x41}, 0, 1},
      {utf8ToSjis, {0xEE, 0x80, 0x81, 0x41}, 0x01, 3},
      {ucs2ToSjis, {0xFE, 0xFF, 0x30, 0x42, 0x00, 0x00}, 0, 2},
  };
  for (const auto& c : cases) {
    std::uint32_t report = 0xDEAD;
    EXPECT_EQ(countOutput(c.fn, c.in, c.options, &report), c.count);
  }
  // The escape-coded decoders leave the report word alone when counting.
  std::uint32_t report = 0;
  // 0x4321 is an arbitrary pattern, so finding it unchanged shows that nothing was stored.
  countOutput(handsetTextToSjis, {0x80}, 0x4321, &report);
  EXPECT_EQ(report, 0x4321u);
  // The EUC decoder, by contrast, replaces the word with its report, here 0x08 for the invalid
  // 0x80.
  countOutput(eucjpToSjis, {0x80}, 0, &report);
  EXPECT_EQ(report, 0x08u);
}

// The result of jisToSjis is the number of bytes written: 2 for a pair, 1 when the first byte is a
// control code and is copied alone, and 0 when the second byte lies outside 0x21 to 0x7E.
TEST(JisCodec, ArithmeticConversions) {
  std::uint8_t out[2];
  EXPECT_EQ(jisToSjis(0x30, 0x21, out), 2);
  EXPECT_EQ(out[0], 0x88);
  EXPECT_EQ(out[1], 0x9F);
  EXPECT_EQ(jisToSjis(0x0F, 0x21, out), 1);
  EXPECT_EQ(out[0], 0x0F);
  EXPECT_EQ(jisToSjis(0x30, 0x7F, out), 0);
  // Every JIS pair survives the round trip through Shift_JIS.
  for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1)
    for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
      // ASSERT stops at the first bad pair; EXPECT could print a failure for each of the 94 * 94
      // pairs.
      std::uint8_t sjis[2], back[2];
      ASSERT_EQ(jisToSjis(j1, j2, sjis), 2);
      ASSERT_EQ(sjisToJis(sjis[0], sjis[1], back), 2);
      ASSERT_EQ(back[0], j1);
      ASSERT_EQ(back[1], j2);
    }
  int consumed;
  const std::uint8_t lone[2] = {0xA4, 0x41};
  // Only the lead 0xA4 is consumed, so the caller reads 0x41 again as ASCII. That is what lets the
  // "euc bad second" row keep its 0x41.
  EXPECT_EQ(eucCharToSjis(lone, 2, out, &consumed), 0);
  EXPECT_EQ(consumed, 1);
  const std::uint8_t ss3[2] = {0x8F, 0x41};
  // 0x8F introduces a three-byte character, so the byte after it is consumed too, even though it
  // is 0x41 here. Zero again means nothing was written.
  EXPECT_EQ(eucCharToSjis(ss3, 2, out, &consumed), 0);
  EXPECT_EQ(consumed, 2);
}

// The second argument is the mark that follows the kana, or 0 for none. With 0xDE, 0xB6 becomes
// the single character 0x834B; a mark standing alone has its own full-width form, 0x814A or
// 0x814B.
TEST(JisCodec, HalfwidthKana) {
  EXPECT_EQ(halfwidthKanaToFullwidth(0xB1, 0), 0x8341);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xB6, 0xDE), 0x834B);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xB3, 0xDE), 0x8394);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xCA, 0xDF), 0x8370);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xDE, 0), 0x814A);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xDF, 0), 0x814B);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xA1, 0), 0x8142);
  EXPECT_EQ(halfwidthKanaToFullwidth(0xA0, 0), 0);
  // These probe the edges: 0xC4 takes the voiced mark and its neighbour 0xC5 does not, while 0xB6
  // takes 0xDE but not the semi-voiced 0xDF.
  EXPECT_TRUE(takesVoicedMark(0xB3, 0xDE));
  EXPECT_TRUE(takesVoicedMark(0xC4, 0xDE));
  EXPECT_FALSE(takesVoicedMark(0xC5, 0xDE));
  EXPECT_FALSE(takesVoicedMark(0xB6, 0xDF));
  EXPECT_TRUE(takesVoicedMark(0xCE, 0xDF));
  std::uint32_t value;
  const std::uint8_t bad[2] = {0xC3, 0x41};
  // Zero reports a bad sequence, here a lead byte followed by ASCII; otherwise the result is the
  // length of the sequence.
  EXPECT_EQ(decodeUtf8Char(bad, 2, &value), 0);
  const std::uint8_t a[3] = {0xE3, 0x81, 0x82};
  EXPECT_EQ(decodeUtf8Char(a, 3, &value), 3);
  EXPECT_EQ(value, 0x3042u);
}

}  // namespace
