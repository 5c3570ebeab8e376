// Replays the loader fuzzer's seeds and the inputs it once found failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "loader_checks.h"

namespace {

TEST(LoaderFuzzReplay, KeptInputsLoadWithoutLeaks) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(M3G_FUZZ_SEEDS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(m3gfuzz::FeedChunks(bytes.data(), bytes.size())) << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
