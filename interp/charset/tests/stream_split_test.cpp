// Split-call equivalence: every converter, fed through output buffers of 1, 5 and
// 7 bytes and called again from *next with its state word, writes exactly what
// one call with a large buffer writes.
#include <gtest/gtest.h>

#include "interp/charset/stream_converter.h"
#include "stream_test_util.h"

using namespace quor;
using namespace cs_test;

namespace {

// Must stay valid Shift_JIS, because the tests convert it without option 0x08 and require success.
// The 1200 letters and the 700 mixed groups exceed the fold limit of 988, and the short mixture at
// both ends shows that the text after the long part still converts properly.
Bytes sjisCorpus() {
  Bytes s = {0x41, 0x82, 0xA0, 0x82, 0xA2, 0xB1, 0xB6, 0xDE, 0x20, 0xB2, 0x20, 0x42, 0xF9, 0x41, 0xF9, 0x42,
             0xF7, 0x41, 0xB1, 0xFB, 0xA1, 0x88, 0x9F, 0x0D, 0x0A, 0x81, 0x60, 0x87, 0x40, 0xCA, 0xDF, 0x43};
  Bytes longLine;
  for (int i = 0; i < 700; ++i) longLine.insert(longLine.end(), {0x82, 0xA0, 0xB1, 0x41, 0xF9, 0x41});
  return concat({s, repeat(0x41, 1200), longLine, s});
}

struct SplitCase {
  const char* name;
  StreamConverter fn;
  StreamConverter makeInput;  // encoder that writes this decoder's input, or null
  std::uint32_t inputOptions;
  // Options of the converter under test; inputOptions belongs to the encoder that prepares its
  // input. For example 0x13 combines folding, full-width kana and pictograms.
  std::uint32_t options;
};

// Decoders are fed with what the matching encoder writes, so their input holds real escape runs
// and folded lines. UCS-2 has no encoder here and gets its own test below.
TEST(StreamSplitCalls, SmallOutputBuffersGiveTheSameOutput) {
  const SplitCase cases[] = {
      {"handset encode", sjisToHandsetText, nullptr, 0, 0x01},
      {"handset encode folded", sjisToHandsetText, nullptr, 0, 0x11},
      {"iso encode full-width", sjisToIso2022jp, nullptr, 0, 0x13},
      {"iso encode shift-out", sjisToIso2022jp, nullptr, 0, 0x31},
      {"euc encode", sjisToEucjp, nullptr, 0, 0},
      {"utf8 encode", sjisToUtf8, nullptr, 0, 0x01},
      {"handset decode", handsetTextToSjis, sjisToHandsetText, 0x11, 0x01},
      {"handset decode, iso input", handsetTextToSjis, sjisToIso2022jp, 0x31, 0x01},
      {"iso decode full-width", iso2022jpToSjis, sjisToIso2022jp, 0x31, 0x03},
      {"iso decode", iso2022jpToSjis, sjisToIso2022jp, 0x21, 0x01},
      {"euc decode", eucjpToSjis, sjisToEucjp, 0, 0},
      {"utf8 decode", utf8ToSjis, sjisToUtf8, 0x01, 0x01},
  };
  Bytes sjis = sjisCorpus();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes in = sjis;
    if (c.makeInput) {
      StreamRun made = convertWhole(c.makeInput, sjis, c.inputOptions);
      ASSERT_EQ(made.error, 0);
      in = made.out;
    }
    StreamRun reference = convertWhole(c.fn, in, c.options);
    ASSERT_EQ(reference.error, 0);
    // Makes sure the reference really is a single call; otherwise the comparison would set one
    // split run against another.
    ASSERT_EQ(reference.calls, 1);
    // With one byte per call, each escape sequence and multi-byte character is cut at every
    // position. Sizes 5 and 7 are odd, so two-byte characters do not line up with the end of the
    // buffer.
    for (int size : {1, 5, 7}) {
      StreamRun split = driveConverter(c.fn, in, size, c.options);
      // Also catches a converter that stops advancing, which driveStream reports as error 1 once
      // its call limit is reached.
      EXPECT_EQ(split.error, 0) << size;
      EXPECT_EQ(split.out, reference.out) << size;
      EXPECT_EQ(split.report, reference.report) << size;
    }
  }
}

// The byte order mark is seen by the first call only, so later calls depend on the order kept in
// the state word. U+FEFF also turns up inside the text and must not cause an error.
TEST(StreamSplitCalls, Ucs2InPieces) {
  Bytes in = {0xFE, 0xFF};
  for (std::uint16_t u : {0x0041, 0x3042, 0xFF71, 0xE001, 0xFEFF, 0x4E9C, 0x00A5})
    for (int k = 0; k < 40; ++k) in.insert(in.end(), {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)});
  StreamRun reference = convertWhole(ucs2ToSjis, in, 0);
  ASSERT_EQ(reference.error, 0);
  // Comparing two StreamRun values covers output, error and report, but not the number of calls,
  // which differs by design.
  for (int size : {1, 5, 7}) EXPECT_EQ(driveConverter(ucs2ToSjis, in, size, 0), reference) << size;
}

TEST(StreamSplitCalls, RoundTripsThroughEachEncoding) {
  Bytes sjis = sjisCorpus();
  struct Pair {
    StreamConverter encode, decode;
    std::uint32_t encodeOptions, decodeOptions;
  } pairs[] = {
      {sjisToHandsetText, handsetTextToSjis, 0x01, 0x01},
      {sjisToHandsetText, handsetTextToSjis, 0x11, 0x01},
      {sjisToEucjp, eucjpToSjis, 0, 0},
      {sjisToUtf8, utf8ToSjis, 0x01, 0x01},
  };
  for (const auto& p : pairs) {
    StreamRun encoded = convertWhole(p.encode, sjis, p.encodeOptions);
    StreamRun decoded = convertWhole(p.decode, encoded.out, p.decodeOptions);
    ASSERT_EQ(decoded.error, 0);
    Bytes expected = sjis;
    if (p.encode == sjisToEucjp) {
      // EUC-JP has no pictograms: they are dropped on the way out.
      expected.clear();
      for (std::size_t i = 0; i < sjis.size(); ++i) {
        // 0xF7 to 0xFB are the pictogram lead bytes in this corpus. The scan does not track
        // character boundaries, so it holds only while no other character has a trail byte in that
        // range.
        if (sjis[i] >= 0xF7 && sjis[i] <= 0xFB && i + 1 < sjis.size()) {
          // Steps over the trail byte; the loop's own increment passes the lead.
          ++i;
          continue;
        }
        expected.push_back(sjis[i]);
      }
    }
    // A folded pair is therefore checked only for decoding without an error.
    if (p.encodeOptions & 0x10) continue;  // folding adds line breaks
    EXPECT_EQ(decoded.out, expected);
  }
}

}  // namespace
