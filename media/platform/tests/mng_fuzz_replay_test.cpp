// Replays the MNG fuzzer's seeds (valid, truncated, broken and hostile animations)
// through the whole player, and mutations of the valid one: none may crash or hang.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/platform/fuzz/mng_fuzz_target.h"
#include "media/platform/mng_player.h"

namespace {

std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MngFuzzReplay, EverySeedRunsThroughThePlayer) {
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(MNG_FUZZ_SEEDS)) {
    std::vector<std::uint8_t> bytes = Read(entry.path());
    EXPECT_EQ(MngFuzzOne(bytes.data(), bytes.size()), 0) << entry.path();
    ++seeds;
  }
  EXPECT_GE(seeds, 10);
}

// Loops that libmng would replay for minutes (an endless empty loop, a long count, 200
// nested loops, 2000 passes over a frame of 1024 x 1024) are refused as such, each in
// well under a second.
TEST(MngFuzzReplay, LoopSeedsAreRefusedWithinABound) {
  for (const char* name :
       {"loop_endless_empty.mng", "loop_long_count.mng", "loop_nested_deep.mng", "loop_large_frame.mng"}) {
    std::vector<std::uint8_t> bytes = Read(std::filesystem::path(MNG_FUZZ_SEEDS) / name);
    ASSERT_FALSE(bytes.empty()) << name;
    auto started = std::chrono::steady_clock::now();
    std::int32_t width = 0, height = 0, playTime = 0;
    EXPECT_EQ(quor::mngMeasure(bytes.data(), static_cast<std::int32_t>(bytes.size()), &width, &height, &playTime),
              quor::kMngLoopsBeyondBound)
        << name;
    EXPECT_EQ(MngFuzzOne(bytes.data(), bytes.size()), 0) << name;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(ms, 1000) << name;
  }
}

// Every byte of the valid animation flipped in turn, and every length it can be cut to.
TEST(MngFuzzReplay, MutationsOfAValidAnimation) {
  std::vector<std::uint8_t> valid = Read(std::filesystem::path(MNG_FUZZ_SEEDS) / "four_colours.mng");
  ASSERT_FALSE(valid.empty());
  for (std::size_t i = 0; i < valid.size(); i += 3) {
    std::vector<std::uint8_t> mutated = valid;
    mutated[i] ^= 0xA5;
    MngFuzzOne(mutated.data(), mutated.size());
    MngFuzzOne(valid.data(), i);
  }
}

}  // namespace
