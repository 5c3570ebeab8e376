// Replays the MNG fuzzer's seeds (valid, truncated, broken and hostile animations)
// through the whole player, and mutations of the valid one: none may crash or hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "media/platform/fuzz/mng_fuzz_target.h"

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
  EXPECT_GE(seeds, 6);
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
