/*
 * Runs the transfer converters through their shared streaming signature and compares output bytes,
 * return codes, next pointers and state words with expected values. Most inputs go through
 * driveTransfer with a 65536-byte output buffer; that result is checked against literal bytes, or
 * serves as the reference for a counting call or a run with tiny buffers. The argument and
 * state-word tests call the converters directly and carry next and state from call to call
 * themselves. The last test stands apart and sweeps the ASCII classification functions.
 */
#include "interp/charset/transfer_encoding.h"

#include <gtest/gtest.h>

#include "interp/charset/ascii_class.h"
#include "interp/charset/stream_codes.h"
#include "stream_harness.h"

using namespace quor;
using namespace cs_test;

namespace {

Bytes text(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

// Expects the conversion to finish in one call, so a case must give no more than 65536 bytes. The
// checks are not fatal: the output is returned even after a mismatch.
Bytes whole(TransferFn fn, const Bytes& in) {
  StreamRun run = driveTransfer(fn, in, 1 << 16);
  EXPECT_EQ(run.error, 0);
  EXPECT_EQ(run.calls, 1);
  return run.out;
}

// Counting mode needs dst, next and state null and dstLen 0. An empty vector may return null from
// data(), which would be rejected as a missing src, so a dummy byte lends its address while the
// length stays 0.
int count(TransferFn fn, const Bytes& in) {
  std::uint8_t none = 0;
  return fn(in.empty() ? &none : in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, nullptr);
}

struct Example {
  TransferFn fn;
  Bytes in;
  Bytes out;
};

TEST(TransferEncodings, DocumentedExamples) {
  // 57 zero bytes make 57 / 3 = 19 groups of four 'A' characters, which is one full line of 76.
  Bytes line76 = repeat('A', 76);
  const Example examples[] = {
      {base64Encode, {0x78}, {0x65, 0x41, 0x3D, 0x3D, 0x0D, 0x0A}},
      {base64Encode, repeat(0, 58), concat({line76, text("\r\nAA==\r\n")})},
      {base64Encode, repeat(0, 57), concat({line76, text("\r\n")})},
      {base64Encode, text("Man"), text("TWFu\r\n")},
      {base64Encode, text("Ma"), text("TWE=\r\n")},
      {base64Decode, {0x51, 0x51, 0x3D, 0x3D, 0x51, 0x55, 0x4A, 0x44}, {0x41}},
      {base64Decode, {0x51, 0x51}, {}},
      {base64Decode, {0x51, 0x20, 0x51, 0x20, 0x3D, 0x20, 0x3D}, {0x41}},
      {base64Decode, text("TWFu\r\nTWE="), text("ManMa")},
      {quotedPrintableEncode, repeat('x', 100), concat({repeat('x', 73), text("=\r\n"), repeat('x', 27)})},
      {quotedPrintableEncode, {0x61, 0x20, 0x0D, 0x0A, 0x62}, {0x61, 0x3D, 0x32, 0x30, 0x0D, 0x0A, 0x62}},
      {quotedPrintableEncode, text("a=\tb\r\tc\n\xE9"), text("a=3D\tb=0D\tc=0A=E9")},
      {quotedPrintableEncode, text("\t\r\n"), text("=09\r\n")},
      {quotedPrintableEncode, concat({repeat('x', 73), text("\r\ny")}), concat({repeat('x', 73), text("\r\ny")})},
      {quotedPrintableDecode, {0x61, 0x3D, 0x7A, 0x7A}, {0x61, 0x3D, 0x7A, 0x7A}},
      {quotedPrintableDecode, {0x61, 0x3D, 0x33, 0x64}, {0x61, 0x3D}},
      {quotedPrintableDecode, {0x61, 0x0D, 0x62}, {0x61, 0x62}},
      {quotedPrintableDecode, text("a=\r\nb\r\nc\n\x01\xFF_="), text("ab\r\nc_=")},
      {quotedPrintableDecode, text("a=4"), text("a=4")},
      {qEncodingDecode, {0x61, 0x5F, 0x62}, {0x61, 0x20, 0x62}},
      {qEncodingDecode, text("=E9=e9"), text("\xE9\xE9")},
  };
  for (const auto& e : examples) {
    EXPECT_EQ(whole(e.fn, e.in), e.out);
    EXPECT_EQ(count(e.fn, e.in), static_cast<int>(e.out.size()));
  }
}

// A started group of 3 bytes costs 4 characters and a started line of 57 bytes costs a CR LF. For
// n = 58 that is 2 * 2 + 20 * 4 = 84.
TEST(TransferEncodings, Base64CountFollowsTheLineFormula) {
  for (int n : {1, 2, 3, 56, 57, 58, 113, 114, 115, 1000}) {
    Bytes in = repeat(0x5A, n);
    int expected = ((n + 56) / 57) * 2 + ((n + 2) / 3) * 4;
    EXPECT_EQ(count(base64Encode, in), expected) << n;
    EXPECT_EQ(static_cast<int>(whole(base64Encode, in).size()), expected) << n;
  }
}

TEST(TransferEncodings, RoundTrips) {
  Bytes data;
  // i * 37 alone would repeat after 256 bytes; the i / 5 term shifts the later rounds.
  for (int i = 0; i < 700; ++i) data.push_back(static_cast<std::uint8_t>(i * 37 + i / 5));
  EXPECT_EQ(whole(base64Decode, whole(base64Encode, data)), data);
  // The space and the tab before CR LF and the equals sign must leave the encoder as escapes, or
  // the decoder could not restore them.
  Bytes mail = concat({text("Hello = world \r\n"), data, text("\r\nend\t\r\n")});
  EXPECT_EQ(whole(quotedPrintableDecode, whole(quotedPrintableEncode, mail)), mail);
}

// Split-call equivalence: small output buffers give what one large buffer gives.
TEST(TransferEncodings, SmallOutputBuffersGiveTheSameOutput) {
  Bytes data;
  // 91 is odd, so the first 256 bytes already contain all byte values.
  for (int i = 0; i < 400; ++i) data.push_back(static_cast<std::uint8_t>(i * 91 + 7));
  // The 71 leading characters bring the blanks and escapes close to the 73-character soft break,
  // and the final tab ends the input without a line break.
  Bytes qpText = concat({repeat('x', 71), text(" \t=\r\n\xC0 a\r\r\n"), data, repeat('y', 150), text("\t")});
  struct Corpus {
    TransferFn fn;
    Bytes in;
  } corpora[] = {
      {base64Encode, data},
      {base64Encode, Bytes(data.begin(), data.begin() + 58)},
      {base64Encode, Bytes(data.begin(), data.begin() + 59)},
      {base64Encode, Bytes(data.begin(), data.begin() + 114)},
      {base64Decode, whole(base64Encode, data)},
      {base64Decode, concat({text("QUJD RA=="), text("junk")})},
      {base64Decode, text("QUJDREVG\r\n QUJ")},
      {quotedPrintableEncode, qpText},
      {quotedPrintableEncode, data},
      {quotedPrintableDecode, whole(quotedPrintableEncode, qpText)},
      {quotedPrintableDecode, qpText},
      {qEncodingDecode, text("=?x?_a=3D_b=\r\n=ZZ\r\n")},
  };
  for (const auto& c : corpora) {
    SCOPED_TRACE(&c - corpora);
    StreamRun reference = driveTransfer(c.fn, c.in, 1 << 16);
    ASSERT_EQ(reference.error, 0);
    // None of these sizes is a multiple of 4 or 3, so buffer ends fall inside Base64 groups and
    // =XX escapes.
    for (int size : {1, 5, 7}) {
      StreamRun split = driveTransfer(c.fn, c.in, size);
      EXPECT_EQ(split.error, 0) << size;
      EXPECT_EQ(split.out, reference.out) << size;
      EXPECT_EQ(split.state, 0u) << size;
    }
  }
}

TEST(TransferEncodings, Arguments) {
  std::uint8_t in[1] = {'a'};
  std::uint8_t out[8];
  const std::uint8_t* next = in;
  std::uint32_t state = 7;
  EXPECT_EQ(base64Encode(nullptr, 1, out, 8, &next, &state), kStreamNullArgument);
  EXPECT_EQ(base64Encode(in, 1, out, 8, nullptr, &state), kStreamNullArgument);
  EXPECT_EQ(quotedPrintableEncode(in, 1, nullptr, 8, &next, &state), kStreamNullArgument);
  EXPECT_EQ(quotedPrintableDecode(in, 1, out, 8, &next, nullptr), kStreamNullArgument);
  // A dst with dstLen 0 is neither the counting form, which wants the pointers null, nor a
  // conversion, which wants room for a byte.
  EXPECT_EQ(base64Decode(in, 1, out, 0, &next, &state), kStreamNullArgument);
  // The calls below expect nothing pending, and a leftover 7 would be taken as an interrupted
  // unit.
  state = 0;
  EXPECT_EQ(base64Encode(in, 0, out, 8, &next, &state), 0);
  EXPECT_EQ(qEncodingDecode(in, -3, out, 8, &next, &state), 0);
  // A completed call clears next and the state word.
  EXPECT_EQ(quotedPrintableEncode(in, 1, out, 8, &next, &state), 1);
  EXPECT_EQ(next, nullptr);
  EXPECT_EQ(state, 0u);
}

TEST(TransferEncodings, Base64StateWordsNameWhatIsLeft) {
  // "eA" fits, the "==" and CR LF wait in the state word.
  std::uint8_t in[1] = {0x78};
  std::uint8_t out[2];
  const std::uint8_t* next = nullptr;
  std::uint32_t state = 0;
  EXPECT_EQ(base64Encode(in, 1, out, 2, &next, &state), 2);
  EXPECT_EQ(state & 0xFFFF, 0x400u);
  EXPECT_EQ(next, in + 1);
  // With srcLen 0 the call just continues the pending tail: one "=" is written and the word moves
  // on by 0x100.
  EXPECT_EQ(base64Encode(in + 1, 0, out, 1, &next, &state), 1);
  EXPECT_EQ(state & 0xFFFF, 0x500u);
  // Inside a group: next stays at the group, the state counts its characters.
  std::uint8_t three[3] = {'M', 'a', 'n'};
  state = 0;
  EXPECT_EQ(base64Encode(three, 3, out, 2, &next, &state), 2);
  EXPECT_EQ(next, three);
  EXPECT_EQ(state, 2u);
}

TEST(AsciiClasses, MatchTheirSets) {
  // Starting at -1 also covers a value outside the byte range, which belongs to no class and keeps
  // its case.
  for (int c = -1; c < 0x100; ++c) {
    bool digit = c >= '0' && c <= '9', upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
    bool hex = digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    bool space = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    EXPECT_EQ(asciiIsDigit(c), digit ? c : 0);
    EXPECT_EQ(asciiIsUpper(c), upper ? c : 0);
    EXPECT_EQ(asciiIsLower(c), lower ? c : 0);
    EXPECT_EQ(asciiIsAlpha(c), upper || lower ? c : 0);
    EXPECT_EQ(asciiIsAlnum(c), upper || lower || digit ? c : 0);
    EXPECT_EQ(asciiIsHexDigit(c), hex ? c : 0);
    EXPECT_EQ(asciiIsSpace(c), space ? c : 0);
    // Answers 1 and not the character, because NUL is itself a control character and would read as
    // false.
    EXPECT_EQ(asciiIsControl(c), (c >= 0 && c < 0x20) || c == 0x7F ? 1 : 0);
    EXPECT_EQ(asciiToUpper(c), lower ? c - 32 : c);
    EXPECT_EQ(asciiToLower(c), upper ? c + 32 : c);
  }
  EXPECT_EQ(decodeHexPair('3', 'd'), 0x3D);
  EXPECT_EQ(decodeHexPair('G', '0'), -1);
}

}  // namespace
