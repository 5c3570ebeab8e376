// Both DEFLATE decoders against zlib's output, and the exact-length rules.
#include "vm/classfile/inflate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

#include "vm/classfile/crc32.h"
#include "vm/tests/zip_builder.h"

namespace quor {
namespace {

using test::Bytes;

// Cursor over borrowed bytes, advanced by readSource. position must stay at or below data->size():
// the remaining count is an unsigned subtraction and would wrap otherwise.
struct ReadSource {
  const Bytes* data;
  std::size_t position;
};

// Block-wise input for inflateJarData. When asked for more than is left it hands over the rest,
// then 0 at the end, so a short input shows in the return value.
int readSource(void* stream, void* destination, int count) {
  auto* source = static_cast<ReadSource*>(stream);
  auto n = std::min<std::size_t>(static_cast<std::size_t>(count), source->data->size() - source->position);
  std::memcpy(destination, source->data->data() + source->position, n);
  source->position += n;
  return static_cast<int>(n);
}

// Byte-wise input for inflateRaw. Past the end it returns 0xFF and leaves position alone. Real
// data can hold 0xFF too, so the value does not mark the end; the decoder has to go by the length
// it was given.
int fetchByte(const void* source, void* state) {
  const auto* data = static_cast<const Bytes*>(source);
  auto* position = static_cast<std::size_t*>(state);
  return *position < data->size() ? (*data)[(*position)++] : 0xFF;
}

// Allocator pair for InflateMemoryContext. live rises on allocate and falls on release, so it is
// back at 0 when the calls balance. The functions are static and reach the counter through
// context.
struct CountingMemory {
  int live = 0;
  static void* allocate(void* context, std::size_t bytes) {
    ++static_cast<CountingMemory*>(context)->live;
    return std::malloc(bytes);
  }
  static void release(void* context, void* block) {
    --static_cast<CountingMemory*>(context)->live;
    std::free(block);
  }
};

// Runs one decoder over compressed, claiming compressedLength and expecting expected
// bytes; the output is checked against want when the decode succeeds.
bool decodeJar(const Bytes& compressed, std::uint32_t compressedLength, std::uint32_t expected, Bytes& out) {
  ReadSource source{&compressed, 0};
  // The 16 spare bytes keep the buffer non-empty when expected is 0 and give an overrun of a few
  // bytes somewhere to land.
  out.assign(expected + 16, 0);
  std::uint8_t* p = out.data();
  int ok = inflateJarData(&source, readSource, compressedLength, &p, expected);
  // The decoder advances p as it writes, so the distance from the start becomes the length of out
  // and a wrong count shows up in the comparison with the input.
  out.resize(static_cast<std::size_t>(p - out.data()));
  return ok == 1;
}

bool decodeRaw(const Bytes& compressed, std::uint32_t compressedLength, std::uint32_t expected, Bytes& out) {
  CountingMemory counter;
  InflateMemoryContext memory{CountingMemory::allocate, CountingMemory::release, &counter};
  std::size_t position = 0;
  out.assign(expected + 16, 0);
  std::uint8_t* p = out.data();
  int ok = inflateRaw(&memory, &compressed, fetchByte, compressedLength, &p, expected, &position);
  out.resize(static_cast<std::size_t>(p - out.data()));
  // Checked whatever the decoder returned, so streams that are refused must release their tables
  // as well.
  EXPECT_EQ(counter.live, 0) << "tables left allocated";
  return ok == 1;
}

using Decoder = bool (*)(const Bytes&, std::uint32_t, std::uint32_t, Bytes&);

Bytes sample(const std::string& kind) {
  if (kind == "empty") return {};
  if (kind == "short") return test::bytesOf("hello, hello, hello");
  if (kind == "text") {
    std::string text;
    // The numbers run 0, 37, 74, 10 and so on, and start over after 101 phrases (about 2500
    // bytes), which gives both near and distant repeats to match.
    for (int i = 0; i < 400; ++i) text += "class " + std::to_string(i * 37 % 101) + " extends Object; ";
    return test::bytesOf(text);
  }
  // Longer than DEFLATE's 32 KiB window. A run like this is coded as matches that overlap the
  // bytes they are still producing.
  if (kind == "runs") return Bytes(70000, 'a');
  Bytes random(5000);
  // Any kind not named above ends up here. The fixed seed gives the same bytes on each call, which
  // the CRC test relies on too.
  std::mt19937 gen(7);
  for (auto& b : random) b = static_cast<std::uint8_t>(gen());
  return random;
}

struct DecodeCase {
  const char* sample;
  int level;
};

class InflateTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(InflateTest, BothDecodersReproduceZlibInput) {
  Bytes input = sample(GetParam().sample);
  Bytes compressed = test::zlibDeflate(input, GetParam().level);
  auto clen = static_cast<std::uint32_t>(compressed.size());
  auto ulen = static_cast<std::uint32_t>(input.size());
  for (Decoder decode : {decodeJar, decodeRaw}) {
    Bytes out;
    // ASSERT leaves the test at once, so out is not compared after a failed decode.
    ASSERT_TRUE(decode(compressed, clen, ulen, out));
    EXPECT_EQ(out, input);
  }
}

TEST_P(InflateTest, LengthsMustMatchExactly) {
  Bytes input = sample(GetParam().sample);
  Bytes compressed = test::zlibDeflate(input, GetParam().level);
  auto clen = static_cast<std::uint32_t>(compressed.size());
  auto ulen = static_cast<std::uint32_t>(input.size());
  Bytes oneLonger = compressed;
  // The stream itself is still sound up to its final block; what must be refused is a claimed
  // length that the decoder does not use up.
  oneLonger.push_back(0);
  // Taking one off end() needs a non-empty stream. Even empty input deflates to a final block, so
  // there is a byte to drop.
  Bytes oneShorter(compressed.begin(), compressed.end() - 1);
  for (Decoder decode : {decodeJar, decodeRaw}) {
    Bytes out;
    EXPECT_FALSE(decode(oneLonger, clen + 1, ulen, out)) << "one trailing byte";
    EXPECT_FALSE(decode(oneShorter, clen - 1, ulen, out)) << "one byte short";
    EXPECT_FALSE(decode(compressed, clen, ulen + 1, out)) << "expects one byte more";
    // With ulen 0 the subtraction would wrap to 0xFFFFFFFF, and expected + 16 in the decode
    // helpers would then wrap to 15.
    if (ulen) {
      EXPECT_FALSE(decode(compressed, clen, ulen - 1, out)) << "expects one byte less";
    }
  }
}

// Level 0 makes zlib emit stored blocks, the other levels compress.
INSTANTIATE_TEST_SUITE_P(Samples, InflateTest,
                         ::testing::Values(DecodeCase{"empty", 6}, DecodeCase{"short", 6}, DecodeCase{"short", 0},
                                           DecodeCase{"text", 9}, DecodeCase{"text", 1}, DecodeCase{"text", 0},
                                           DecodeCase{"runs", 9}, DecodeCase{"random", 6}));

// A bit writer for hand-made streams, least significant bit first.
struct BitWriter {
  Bytes bytes;
  // Bits already filled in the last byte; 0 means that the next bit opens a new one.
  int used = 0;
  // put(1, 1) followed by put(2, 2) sets bits 0 and 2, so the first byte becomes 5. Unused high
  // bits of the last byte stay 0.
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used == 0) bytes.push_back(0);
      bytes.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << used);
      used = (used + 1) % 8;
    }
  }
  // Huffman codes go most significant bit first.
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) put((value >> i) & 1, 1);
  }
};

// A dynamic block with literals 'a' (code 0) and end of block (code 1), both length 1,
// a single distance code of length 1 and one match "aaa" at distance 1.
Bytes singleDistanceCodeStream() {
  BitWriter w;
  w.put(1, 1), w.put(2, 2);                   // final, dynamic
  w.put(1, 5), w.put(0, 5), w.put(14, 4);     // HLIT 258, HDIST 1, HCLEN 18
  // Code-length code: symbols 0, 1, 2 and 18 get length 2 (complete).
  const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int clLength[19] = {};
  clLength[0] = clLength[1] = clLength[2] = clLength[18] = 2;
  // 18 lengths are the fewest that reach symbol 1, which stands at index 17 of order; symbol 15 is
  // left out.
  for (int i = 0; i < 18; ++i) w.put(static_cast<std::uint32_t>(clLength[order[i]]), 3);
  // Canonical codes of length 2 in symbol order: 0 -> 00, 1 -> 01, 2 -> 10, 18 -> 11.
  auto emit = [&](int symbol) { w.code(symbol == 18 ? 3 : static_cast<std::uint32_t>(symbol), 2); };
  // Literal/length lengths: 97 zeros, 'a' = 2, 158 zeros, 256 = 2 ... then 257 = 1.
  emit(18), w.put(97 - 11, 7);
  emit(2);
  // Symbol 18 covers 11 to 138 zeros. The 158 between 'a' (97) and 256 therefore take two runs,
  // 138 + 20.
  emit(18), w.put(138 - 11, 7);
  emit(18), w.put(20 - 11, 7);
  emit(2);   // 256
  emit(1);   // 257 (length 3)
  emit(1);   // the one distance code
  // Literal code: 257 -> 0, 'a' -> 10, 256 -> 11; distance 0 -> 0.
  w.code(2, 2);       // 'a'
  w.code(0, 1);       // length 3
  // Distance 1 repeats the byte just written, so the literal and the match of 3 give "aaaa".
  w.code(0, 1);       // distance 1
  w.code(3, 2);       // end of block
  return w.bytes;
}

TEST(InflateHandMade, SingleDistanceCodeOfLengthOneDecodesInBothDecoders) {
  Bytes stream = singleDistanceCodeStream();
  for (Decoder decode : {decodeJar, decodeRaw}) {
    Bytes out;
    ASSERT_TRUE(decode(stream, static_cast<std::uint32_t>(stream.size()), 4, out));
    EXPECT_EQ(out, test::bytesOf("aaaa"));
  }
}

// As above, but the literal/length code is incomplete ('a' and 256 of length 2, 257
// of length 3: three codes of length 3 unused).
Bytes incompleteLiteralCodeStream() {
  BitWriter w;
  w.put(1, 1), w.put(2, 2);
  w.put(1, 5), w.put(0, 5), w.put(14, 4);
  const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int clLength[19] = {};
  // This code is complete (3/4 + 2/8), so a refusal can be put down to the literal code alone.
  clLength[0] = clLength[1] = clLength[2] = 2;
  clLength[3] = clLength[18] = 3;
  for (int i = 0; i < 18; ++i) w.put(static_cast<std::uint32_t>(clLength[order[i]]), 3);
  // Code-length codes: 0 -> 00, 1 -> 01, 2 -> 10, 3 -> 110, 18 -> 111.
  auto emit = [&](int symbol) {
    if (symbol <= 2) w.code(static_cast<std::uint32_t>(symbol), 2);
    else w.code(symbol == 3 ? 6 : 7, 3);
  };
  emit(18), w.put(97 - 11, 7);
  emit(2);
  emit(18), w.put(138 - 11, 7);
  emit(18), w.put(20 - 11, 7);
  emit(2);  // 256
  // Length 3 here, where the stream above has 1, is what leaves the literal code incomplete: 1/4 +
  // 1/4 + 1/8 = 5/8.
  emit(3);  // 257
  emit(1);  // the distance code
  // Literal code: 'a' -> 00, 256 -> 01, 257 -> 100; distance 0 -> 0.
  w.code(0, 2), w.code(4, 3), w.code(0, 1), w.code(1, 2);
  return w.bytes;
}

TEST(InflateHandMade, OnlyTheHostDecoderAcceptsAnIncompleteCode) {
  Bytes stream = incompleteLiteralCodeStream();
  Bytes out;
  EXPECT_FALSE(decodeJar(stream, static_cast<std::uint32_t>(stream.size()), 4, out));
  ASSERT_TRUE(decodeRaw(stream, static_cast<std::uint32_t>(stream.size()), 4, out));
  EXPECT_EQ(out, test::bytesOf("aaaa"));
}

TEST(InflateHandMade, MalformedStreamsFail) {
  struct Case {
    const char* what;
    Bytes stream;
  };
  // In the first stored case LEN is 3, whose complement is 0xFFFC, but NLEN holds 0xFFFB. In the
  // second, 0xFFF6 does match LEN 9, but three bytes follow.
  const Case cases[] = {
      {"block type 3", {0x07, 0x00}},
      {"stored LEN and NLEN disagree", {0x01, 0x03, 0x00, 0xFB, 0xFF, 'a', 'b', 'c'}},
      {"stored LEN past the input", {0x01, 0x09, 0x00, 0xF6, 0xFF, 'a', 'b', 'c'}},
      {"fixed distance past the output", {0x63, 0x00, 0x02, 0x00}},
      {"nothing at all", {}},
  };
  for (const Case& c : cases) {
    for (Decoder decode : {decodeJar, decodeRaw}) {
      Bytes out;
      // Expecting 3 bytes fits the payload "abc", so the stored case with the bad NLEN cannot fail
      // on its output length.
      EXPECT_FALSE(decode(c.stream, static_cast<std::uint32_t>(c.stream.size()), 3, out)) << c.what;
    }
  }
}

TEST(Crc32, MatchesTheCheckValueAndZlib) {
  EXPECT_EQ(crc32Update(0, "123456789", 9), 0xCBF43926u);
  Bytes data = sample("random");
  EXPECT_EQ(crc32Update(0, data.data(), data.size()), test::referenceCrc32(data));
  // The result of one call is the start value of the next, so 100 bytes and then 4900 must give
  // the same CRC as one pass.
  std::uint32_t split = crc32Update(crc32Update(0, data.data(), 100), data.data() + 100, data.size() - 100);
  EXPECT_EQ(split, test::referenceCrc32(data));
}

}  // namespace
}  // namespace quor
