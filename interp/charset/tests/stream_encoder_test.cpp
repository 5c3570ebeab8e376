/*
 * Runs the four encoders that turn Shift_JIS into handset text, ISO-2022-JP, EUC-JP and UTF-8, and
 * the lookup that picks a converter for a pair of encoding numbers. The example table checks
 * output, report and final state of whole conversions. The folding tests measure where the two
 * escape-coded encoders break long lines, and the buffer test cuts an escape sequence in the
 * middle to show that the state word carries the rest into the next call. The counting test then
 * holds the count against the bytes really written.
 */
#include <gtest/gtest.h>

#include "interp/charset/stream_codes.h"
#include "interp/charset/stream_converter.h"
#include "stream_test_util.h"

using namespace quor;
using namespace cs_test;

namespace {

struct EncodeExample {
  const char* name;
  StreamConverter fn;
  Bytes in;
  std::uint32_t options;
  Bytes out;
  // Bits the encoder left in the options word. They tell what the input contained even if it was
  // dropped: "iso kana dropped" writes nothing and still reports 0x22.
  std::uint32_t report;
  int error;
};

// Half-width kana in ISO-2022-JP depend on two options: 0x02 writes them as full-width JIS pairs,
// 0x20 as a shift-out run, and with neither they are dropped. After a lead byte with no valid
// trail, option 0x08 keeps the following 0x0A in ISO-2022-JP and UTF-8, while EUC-JP drops both
// bytes.
TEST(StreamEncoders, DocumentedExamples) {
  // Passes through ASCII, a double-byte character, kana and pictograms, so each change of run is
  // written. 0xB1 0xB2 becomes 0x0E 0x31 0x32 0x0F, each kana losing its high bit, and the two
  // pictograms share one escape and one closing 0x0F.
  const Bytes mixed = {0x41, 0x82, 0xA0, 0xB1, 0xB2, 0x42, 0xF9, 0x41, 0xF9, 0x42, 0x43};
  const EncodeExample examples[] = {
      {"handset with pictograms", sjisToHandsetText, mixed, 0x01,
       {0x41, 0x82, 0xA0, 0x0E, 0x31, 0x32, 0x0F, 0x42, 0x1B, 0x24, 0x47, 0x21, 0x22, 0x0F, 0x43}, 0x01, 0},
      {"handset without pictograms", sjisToHandsetText, mixed, 0,
       {0x41, 0x82, 0xA0, 0x0E, 0x31, 0x32, 0x0F, 0x42, 0x43}, 0x01, 0},
      {"space stays in run", sjisToHandsetText, {0x41, 0x20, 0xB1, 0x20, 0x42}, 0,
       {0x41, 0x20, 0x0E, 0x31, 0x20, 0x0F, 0x42}, 0, 0},
      {"pictogram pages", sjisToHandsetText, {0xF9, 0x41, 0xF7, 0x41, 0xB1}, 0x01,
       {0x1B, 0x24, 0x47, 0x21, 0x0F, 0x1B, 0x24, 0x45, 0x21, 0x0F, 0x0E, 0x31, 0x0F}, 0x01, 0},
      {"iso hiragana", sjisToIso2022jp, {0x82, 0xA0}, 0, {0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42}, 0, 0},
      {"iso kana full-width", sjisToIso2022jp, {0xB1}, 0x02, {0x1B, 0x24, 0x42, 0x25, 0x22, 0x1B, 0x28, 0x42}, 0x22, 0},
      {"iso kana voiced", sjisToIso2022jp, {0xB6, 0xDE, 0xCA, 0xDF}, 0x02,
       {0x1B, 0x24, 0x42, 0x25, 0x2C, 0x25, 0x51, 0x1B, 0x28, 0x42}, 0x22, 0},
      {"iso kana shift-out", sjisToIso2022jp, {0xB1}, 0x20, {0x0E, 0x31, 0x0F}, 0x22, 0},
      {"iso kana dropped", sjisToIso2022jp, {0xB1}, 0, {}, 0x22, 0},
      {"iso pictogram", sjisToIso2022jp, {0x82, 0xA0, 0xF9, 0x41, 0x41}, 0x01,
       {0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28, 0x42, 0x1B, 0x24, 0x47, 0x21, 0x0F, 0x41}, 0x01, 0},
      {"iso not a trail", sjisToIso2022jp, {0x82, 0x0A}, 0x08, {0x0A}, 0x08, 0},
      {"iso lone lead", sjisToIso2022jp, {0x41, 0x82}, 0, {}, 0x08, kStreamInvalidInput},
      {"nul", sjisToHandsetText, {0x00, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"euc", sjisToEucjp, {0x82, 0xA0, 0xB1}, 0, {0xA4, 0xA2, 0x8E, 0xB1}, 0, 0},
      {"euc pictogram", sjisToEucjp, {0xF9, 0x41}, 0, {}, 0x01, 0},
      {"euc lead without trail", sjisToEucjp, {0x82, 0x0A, 0x41}, 0x08, {0x41}, 0x08, 0},
      {"utf8", sjisToUtf8, {0x41, 0x82, 0xA0, 0xB1, 0x81, 0x60}, 0,
       {0x41, 0xE3, 0x81, 0x82, 0xEF, 0xBD, 0xB1, 0xE3, 0x80, 0x9C}, 0, 0},
      {"utf8 pictogram", sjisToUtf8, {0xF9, 0x41}, 0, {0xEE, 0x80, 0x81}, 0x01, 0},
      {"utf8 not a trail", sjisToUtf8, {0x82, 0x0A}, 0, {}, 0x08, kStreamInvalidInput},
      {"utf8 not a trail skipped", sjisToUtf8, {0x82, 0x0A}, 0x08, {0x0A}, 0x08, 0},
      {"utf8 undefined pair", sjisToUtf8, {0xFA, 0x40, 0x80, 0x41}, 0x08, {0x41}, 0x08, 0},
  };
  for (const auto& e : examples) {
    SCOPED_TRACE(e.name);
    StreamRun run = convertWhole(e.fn, e.in, e.options);
    EXPECT_EQ(run.out, e.out);
    EXPECT_EQ(run.report, e.report);
    EXPECT_EQ(run.error, e.error);
    // Only a conversion that succeeded has to end with its run closed and no byte left over.
    if (e.error == 0) {
      EXPECT_EQ(run.state & 0xFF0000FFu, 0u);  // ground state in ASCII; the column may stay
    }
  }
}

// Option 0x10 turns folding on: 1000 letters become 988, a CR LF and the remaining 12. Without the
// option the same input comes out as one line.
TEST(StreamEncoders, FoldsAsciiAt988) {
  StreamRun run = convertWhole(sjisToHandsetText, repeat(0x41, 1000), 0x10);
  EXPECT_EQ(run.out, concat({repeat(0x41, 988), {0x0D, 0x0A}, repeat(0x41, 12)}));
  EXPECT_EQ(run.report, 0x10u);
  EXPECT_EQ(convertWhole(sjisToIso2022jp, repeat(0x41, 1000), 0x10).out, run.out);
  EXPECT_EQ(convertWhole(sjisToHandsetText, repeat(0x41, 1000), 0).out, repeat(0x41, 1000));
}

// The closing escape has to fit in the line as well. The opening escape takes 3 bytes and 491
// pairs take 982, which brings the column to 985; the closing 3 bytes then end the line at exactly
// 988.
TEST(StreamEncoders, FoldsJisRunAt984) {
  Bytes hiragana;
  for (int i = 0; i < 600; ++i) hiragana.insert(hiragana.end(), {0x82, 0xA0});
  StreamRun run = convertWhole(sjisToIso2022jp, hiragana, 0x10);
  // The iterators below reach 993 bytes into the output, so a failed run must stop here.
  ASSERT_EQ(run.error, 0);
  Bytes first(run.out.begin(), run.out.begin() + 988);
  EXPECT_EQ(Bytes(first.end() - 3, first.end()), (Bytes{0x1B, 0x28, 0x42}));
  EXPECT_EQ(Bytes(first.begin(), first.begin() + 3), (Bytes{0x1B, 0x24, 0x42}));
  EXPECT_EQ(Bytes(run.out.begin() + 988, run.out.begin() + 993), (Bytes{0x0D, 0x0A, 0x1B, 0x24, 0x42}));
  // The second line reopens the JIS run for the remaining 109 characters: 988 + 2 + 3 + 218 + 3 =
  // 1214 bytes.
  EXPECT_EQ(run.out.size(), 988u + 2 + 3 + 2 * (600 - 491) + 3);
}

// The limits leave room for the shortest complete run. A pictogram needs 3 + 1 + 1 bytes, so from
// column 983 it ends at 988; a kana needs 1 + 1 + 1, so 985 is the last column where it fits.
TEST(StreamEncoders, FoldsPictogramAndKanaRuns) {
  // Open limits: a pictogram run opens only below column 984, a kana run below 986.
  struct Case {
    int asciiBefore;
    Bytes character;
    bool breaksFirst;
  } cases[] = {
      {983, {0xF9, 0x41}, false}, {984, {0xF9, 0x41}, true}, {985, {0xB1}, false}, {986, {0xB1}, true},
  };
  for (const auto& c : cases) {
    Bytes in = concat({repeat(0x41, c.asciiBefore), c.character});
    StreamRun run = convertWhole(sjisToHandsetText, in, 0x11);
    // The two bytes right after the letters are either the line break or the start of the new run.
    Bytes after(run.out.begin() + c.asciiBefore, run.out.begin() + c.asciiBefore + 2);
    EXPECT_EQ(after == (Bytes{0x0D, 0x0A}), c.breaksFirst) << c.asciiBefore;
  }
  // Inside a run a character is written only below column 987; the fold closes the run.
  Bytes in = concat({repeat(0x41, 980), repeat(0xB1, 10)});
  // From column 980 the 0x0E leads to 981 and six kana to 987. The closing 0x0F fills column 988,
  // and the seventh kana opens a new run on the next line.
  StreamRun run = convertWhole(sjisToHandsetText, in, 0x10);
  EXPECT_EQ(Bytes(run.out.begin() + 980, run.out.begin() + 992),
            (Bytes{0x0E, 0x31, 0x31, 0x31, 0x31, 0x31, 0x31, 0x0F, 0x0D, 0x0A, 0x0E, 0x31}));
}

// The opening escape, one pair and the first two bytes of the closing escape fill the buffer, so
// the final 0x42 has to wait in the state word.
TEST(StreamEncoders, SevenByteBufferStopsRightAfterEscParen) {
  Bytes in = {0x82, 0xA0, 0x41};
  std::uint8_t out[7];
  const std::uint8_t* next = nullptr;
  std::uint32_t state = 0, options = 0;
  EXPECT_EQ(sjisToIso2022jp(in.data(), 3, out, 7, &next, &state, &options), 7);
  EXPECT_EQ(Bytes(out, out + 7), (Bytes{0x1B, 0x24, 0x42, 0x24, 0x22, 0x1B, 0x28}));
  // The pointer is used in arithmetic below, and it is non-null because 0x41 is still to be
  // encoded.
  ASSERT_NE(next, nullptr);
  // The first call put its report in this word, so the flags are set again.
  options = 0;
  int n = sjisToIso2022jp(next, static_cast<int>(in.data() + 3 - next), out, 7, &next, &state, &options);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0x42, 0x41}));
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(state & 0xFF0000FFu, 0u);
}

// The input is plain ASCII, valid for these four encoders, so the refusal comes from the state
// word alone.
TEST(StreamEncoders, UnknownStateWordsAreRefused) {
  const StreamConverter encoders[] = {sjisToHandsetText, sjisToIso2022jp, sjisToEucjp, sjisToUtf8};
  Bytes in = {0x41};
  for (StreamConverter fn : encoders) {
    for (std::uint32_t word : {0xF0000000u, 0x0F000000u, 0x10000041u, 0x30000000u}) {
      std::uint8_t out[4];
      const std::uint8_t* next = nullptr;
      std::uint32_t state = word;
      EXPECT_EQ(fn(in.data(), 1, out, 4, &next, &state, nullptr), kStreamInvalidInput) << std::hex << word;
    }
  }
  // A JIS X 0208 run is not a mode of handset text.
  std::uint8_t out[4];
  std::uint32_t state = 0x02000000u;
  EXPECT_EQ(sjisToHandsetText(in.data(), 1, out, 4, nullptr, &state, nullptr), kStreamInvalidInput);
}

// The corpus holds the invalid 0x80 and the undefined pair 0xFA 0x40. The option sets therefore
// include 0x08, without which the real conversion would fail and leave no output to compare.
TEST(StreamEncoders, CountingMatchesTheOutput) {
  Bytes corpus = {0x41, 0x82, 0xA0, 0xB1, 0xB6, 0xDE, 0x20, 0xF9, 0x41, 0x0D, 0x0A, 0x88, 0x9F, 0x80, 0xFA, 0x40};
  const StreamConverter encoders[] = {sjisToHandsetText, sjisToIso2022jp, sjisToEucjp, sjisToUtf8};
  for (StreamConverter fn : encoders)
    for (std::uint32_t options : {0x09u, 0x0Bu, 0x28u, 0x18u}) {
      StreamRun run = convertWhole(fn, corpus, options);
      std::uint32_t report = 0;
      // Counting UTF-8 leaves the pictogram (3 bytes) out unless pictograms are asked for.
      int uncounted = fn == sjisToUtf8 && !(options & 0x01) ? 3 : 0;
      EXPECT_EQ(countOutput(fn, corpus, options, &report), static_cast<int>(run.out.size()) - uncounted)
          << std::hex << options;
      EXPECT_EQ(report, run.report);
    }
  // Counting UTF-8 leaves pictograms out unless they are asked for.
  EXPECT_EQ(countOutput(sjisToUtf8, {0xF9, 0x41}, 0), 0);
  EXPECT_EQ(countOutput(sjisToUtf8, {0xF9, 0x41}, 0x01), 3);
}

// For 0, 1, 2 and 4, swapping the number with 3 swaps decoder and encoder. A pair without 3, or 3
// with itself, gives null; conversions are not chained through Shift_JIS.
TEST(StreamConverters, EncodingPairs) {
  EXPECT_EQ(streamConverterFor(0, 3), handsetTextToSjis);
  EXPECT_EQ(streamConverterFor(1, 3), eucjpToSjis);
  EXPECT_EQ(streamConverterFor(2, 3), iso2022jpToSjis);
  EXPECT_EQ(streamConverterFor(4, 3), utf8ToSjis);
  EXPECT_EQ(streamConverterFor(3, 5), ucs2ToSjis);
  EXPECT_EQ(streamConverterFor(3, 0), sjisToHandsetText);
  EXPECT_EQ(streamConverterFor(3, 1), sjisToEucjp);
  EXPECT_EQ(streamConverterFor(3, 2), sjisToIso2022jp);
  EXPECT_EQ(streamConverterFor(3, 4), sjisToUtf8);
  EXPECT_EQ(streamConverterFor(5, 3), nullptr);
  EXPECT_EQ(streamConverterFor(3, 3), nullptr);
  EXPECT_EQ(streamConverterFor(0, 1), nullptr);
}

}  // namespace
