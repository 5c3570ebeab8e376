// Replays the inputs kept from fuzzing (tests/fixtures/<fuzzer>/) through the
// fuzzers' own checks, so that every input that once failed stays fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Linkage and signature must match the renamed entry points, or the test doesn't link.
extern "C" int replay_stream_converter(const std::uint8_t* data, std::size_t size);
extern "C" int replay_transfer_encoding(const std::uint8_t* data, std::size_t size);
extern "C" int replay_string_conversion(const std::uint8_t* data, std::size_t size);

namespace {

using Replay = int (*)(const std::uint8_t*, std::size_t);

// Feeds each file of the fuzzer's fixture folder, read whole as binary, to its entry point. A
// folder that doesn't exist makes directory_iterator throw, which fails the test.
void replayAll(const char* fuzzer, Replay replay) {
  std::filesystem::path dir = std::filesystem::path(CHARSET_FIXTURE_DIR) / fuzzer;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Names the input file in the message of a failed expectation.
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(replay(data.data(), data.size()), 0);
    ++replayed;
  }
  // An empty folder would otherwise pass without having checked anything.
  EXPECT_GT(replayed, 0) << dir;
}

// The string is the folder name under CHARSET_FIXTURE_DIR, so it must change together with the
// folder.
TEST(FuzzReplay, StreamConverters) { replayAll("stream_converter", replay_stream_converter); }
TEST(FuzzReplay, TransferEncodings) { replayAll("transfer_encoding", replay_transfer_encoding); }
TEST(FuzzReplay, StringConversions) { replayAll("string_conversion", replay_string_conversion); }

}  // namespace
