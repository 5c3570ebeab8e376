// The inflater's step over arrays that may move between steps: new input and output,
// going on with -1 from where the last step stopped (also in arrays that have moved),
// and positions outside the arrays refused.
#include "net/natives/inflate_step.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using quor::net::InflaterStream;
using quor::net::inflaterStep;
using Bytes = std::vector<std::uint8_t>;

Bytes sample(std::size_t size) {
  Bytes data(size);
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 7));
  return data;
}

Bytes compressed(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

class InflaterStepTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(inflateInit(&stream.z), Z_OK); }
  void TearDown() override { inflateEnd(&stream.z); }
  int step(Bytes& in, std::int32_t inLength, Bytes& out, std::int32_t outLength) {
    return inflaterStep(stream, in.data(), static_cast<std::int32_t>(in.size()), inLength, out.data(),
                        static_cast<std::int32_t>(out.size()), outLength);
  }
  InflaterStream stream{};
};

TEST_F(InflaterStepTest, InflatesWholeInputInOneStep) {
  Bytes data = sample(50000);
  Bytes in = compressed(data);
  Bytes out(60000);
  EXPECT_EQ(step(in, static_cast<std::int32_t>(in.size()), out, static_cast<std::int32_t>(out.size())), Z_STREAM_END);
  EXPECT_EQ(stream.z.avail_in, 0u);
  EXPECT_EQ(stream.z.avail_out, 10000u);
  out.resize(50000);
  EXPECT_EQ(out, data);
}

// -1 goes on from where the last step stopped, even when the arrays have moved: the
// input in pieces of output (the rest of the same input), the output after a step that
// ran out of input (the rest of the same output array).
TEST_F(InflaterStepTest, GoesOnFromWhereTheLastStepStoppedInMovedArrays) {
  Bytes data = sample(30000);
  Bytes in = compressed(data);
  Bytes out(1000);
  Bytes result;
  // The output fills first: the rest of the input waits for the next steps.
  int code = step(in, static_cast<std::int32_t>(in.size()), out, 1000);
  ASSERT_EQ(code, Z_OK);
  ASSERT_EQ(stream.z.avail_out, 0u);
  ASSERT_GT(stream.z.avail_in, 0u);
  result.insert(result.end(), out.begin(), out.end());
  while (code == Z_OK && result.size() < 15000) {
    Bytes movedIn = in;  // the same input, elsewhere
    in.assign(in.size(), 0);
    in.swap(movedIn);
    code = step(in, -1, out, 1000);
    result.insert(result.end(), out.begin(), out.begin() + (1000 - stream.z.avail_out));
  }
  ASSERT_EQ(code, Z_OK);
  // Now the input runs out first: a fresh output array takes what the rest gives, then
  // -1 on the output continues that array after what the last step wrote.
  std::int32_t left = static_cast<std::int32_t>(stream.z.avail_in);
  Bytes rest(in.end() - left, in.end());
  Bytes firstHalf(rest.begin(), rest.begin() + left / 2), secondHalf(rest.begin() + left / 2, rest.end());
  Bytes whole(20000);
  code = step(firstHalf, static_cast<std::int32_t>(firstHalf.size()), whole, static_cast<std::int32_t>(whole.size()));
  ASSERT_EQ(code, Z_OK);
  ASSERT_EQ(stream.z.avail_in, 0u);
  std::int32_t written = stream.outOffset;
  Bytes movedWhole = whole;
  code = step(secondHalf, static_cast<std::int32_t>(secondHalf.size()), movedWhole, -1);
  EXPECT_EQ(code, Z_STREAM_END);
  EXPECT_GT(stream.outOffset, written);
  result.insert(result.end(), movedWhole.begin(), movedWhole.begin() + stream.outOffset);
  EXPECT_EQ(result, data);
}

TEST_F(InflaterStepTest, TakesInputInPieces) {
  Bytes data = sample(20000);
  Bytes all = compressed(data);
  Bytes out(25000);
  Bytes piece(100);
  int code = Z_OK;
  std::size_t at = 0;
  bool first = true;
  while (code == Z_OK || code == Z_BUF_ERROR) {
    ASSERT_LT(at, all.size() + 1);
    std::size_t n = std::min<std::size_t>(piece.size(), all.size() - at);
    std::copy(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + n), piece.begin());
    at += n;
    code = step(piece, static_cast<std::int32_t>(n), out, first ? static_cast<std::int32_t>(out.size()) : -1);
    first = false;
    if (n == 0) break;
  }
  EXPECT_EQ(code, Z_STREAM_END);
  out.resize(out.size() - stream.z.avail_out);
  EXPECT_EQ(out, data);
}

TEST_F(InflaterStepTest, RefusesBadDataAndPositionsOutsideTheArrays) {
  Bytes in = compressed(sample(5000));
  Bytes out(8000);
  Bytes small(10);
  // A length larger than its array.
  EXPECT_EQ(step(in, static_cast<std::int32_t>(in.size()) + 1, out, 100), Z_STREAM_ERROR);
  EXPECT_EQ(step(in, 10, out, static_cast<std::int32_t>(out.size()) + 1), Z_STREAM_ERROR);
  // Going on in an array shorter than the position left in the last one.
  ASSERT_EQ(step(in, 20, out, static_cast<std::int32_t>(out.size())), Z_OK);
  EXPECT_EQ(step(in, -1, small, -1), Z_STREAM_ERROR);
  // Bad data after a good header.
  Bytes broken = in;
  for (std::size_t i = 2; i < broken.size(); ++i) broken[i] = static_cast<std::uint8_t>(~broken[i]);
  InflaterStream other{};
  ASSERT_EQ(inflateInit(&other.z), Z_OK);
  int code = inflaterStep(other, broken.data(), static_cast<std::int32_t>(broken.size()),
                          static_cast<std::int32_t>(broken.size()), out.data(), static_cast<std::int32_t>(out.size()),
                          static_cast<std::int32_t>(out.size()));
  EXPECT_EQ(code, Z_DATA_ERROR);
  inflateEnd(&other.z);
}

}  // namespace
